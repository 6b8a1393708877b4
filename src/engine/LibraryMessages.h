#pragma once
// The image libraries report warnings and errors on their own, some straight
// to standard error (libtiff prints dozens of lines for every TIFF FreeImage
// writes). They are taken from them here: a message goes to the collector of
// the thread that caused it, that is into the debug lines of the file being
// converted, and is dropped when the thread has none.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Takes over the message handlers of libtiff, lcms2 and FreeImage (through
// which FreeImage's own codecs, libpng among them, report). Safe to call
// again.
void TakeLibraryMessages();

// Hands a message to the calling thread's collector, if it has one.
void ReportLibraryMessage(std::string_view library, std::string_view message);

// While alive, the library messages of this thread are appended to `lines`
// (nothing is collected for a null `lines`).
class LibraryMessageCollector {
public:
    explicit LibraryMessageCollector(std::vector<std::string>* lines);
    ~LibraryMessageCollector();
    LibraryMessageCollector(const LibraryMessageCollector&) = delete;
    LibraryMessageCollector& operator=(const LibraryMessageCollector&) = delete;

private:
    std::vector<std::string>* previous_;
};

}  // namespace tolvane
