#include <mutex>

#include "engine/ImageWriters.h"
#include "formats/StdioHandle.h"

namespace tolvane {

namespace {
// Two of FreeImage's writers format into one static buffer: the Radiance
// writer names the library through FreeImage_GetVersion, and the X11 pixmap
// writer spells each colour's characters in another. Two such writers at once
// race on it and write wrong pixels, so they take turns; the lock guards the
// library, not any state of ours.
std::unique_lock<std::mutex> TurnForWriter(FREE_IMAGE_FORMAT format) {
    static std::mutex staticBuffers;
    return format == FIF_HDR || format == FIF_XPM ? std::unique_lock(staticBuffers) : std::unique_lock<std::mutex>();
}
}  // namespace

bool WriteWithFreeImage(FIBITMAP* bitmap, int formatCode, int flags, FILE* stream) {
    if (!bitmap || !stream) return false;
    const auto format = static_cast<FREE_IMAGE_FORMAT>(formatCode);
    if (!FreeImage_FIFSupportsWriting(format)) return false;
    FreeImageIO io = StdioHandleIO();
    const auto turn = TurnForWriter(format);
    return FreeImage_SaveToHandle(format, bitmap, &io, static_cast<fi_handle>(stream), flags) && !std::ferror(stream);
}

}  // namespace tolvane
