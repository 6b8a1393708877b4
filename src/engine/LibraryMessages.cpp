/*
 * Routes warnings and errors from libtiff, FreeImage and lcms2 to the line list the current thread
 * has registered. TakeLibraryMessages installs the three handlers once per process. Each handler
 * turns its text into a string and passes it to ReportLibraryMessage, which prefixes the library
 * name and appends it to the thread-local collector. LibraryMessageCollector sets that collector
 * for its lifetime and then restores the one before it, so collectors nest on a thread.
 */
#include "engine/LibraryMessages.h"

#include <FreeImage.h>
#include <lcms2.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tolvane {

namespace {

// Null means this thread's messages are dropped.
thread_local std::vector<std::string>* tCollector = nullptr;

void FromTiff(const char* module, const char* format, va_list arguments) {
    // Checked before formatting, so a thread without a collector skips vsnprintf; longer texts are
    // cut at 1023 characters.
    if (!tCollector) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string message = module ? std::string(module) + ": " + text : std::string(text);
    ReportLibraryMessage("libtiff", message);
}

void FromFreeImage(FREE_IMAGE_FORMAT format, const char* message) {
    // A known format adds its name, e.g. "FreeImage PNG".
    const char* name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
    ReportLibraryMessage(name ? std::string("FreeImage ") + name : "FreeImage", message ? message : "");
}

void FromLcms(cmsContext, cmsUInt32Number, const char* text) { ReportLibraryMessage("lcms2", text ? text : ""); }

}  // namespace

void TakeLibraryMessages() {
    static std::once_flag taken;
    std::call_once(taken, [] {
        TIFFSetWarningHandler(FromTiff);
        TIFFSetErrorHandler(FromTiff);
        FreeImage_SetOutputMessage(FromFreeImage);
        cmsSetLogErrorHandler(FromLcms);
    });
}

void ReportLibraryMessage(std::string_view library, std::string_view message) {
    if (!tCollector) return;
    std::string line = "Library message (" + std::string(library) + "): " + std::string(message);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    tCollector->push_back(std::move(line));
}

// Restoring previous_ in the destructor requires collectors on a thread to end in reverse order of
// creation.
LibraryMessageCollector::LibraryMessageCollector(std::vector<std::string>* lines) : previous_(tCollector) {
    tCollector = lines;
}

LibraryMessageCollector::~LibraryMessageCollector() { tCollector = previous_; }

}  // namespace tolvane
