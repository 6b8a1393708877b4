#include <mutex>

#include "engine/ImageWriters.h"
#include "engine/StdioHandle.h"

namespace tolvane {

namespace {
// FreeImage's Radiance writer names the library in its header through
// FreeImage_GetVersion, which formats into one static buffer each time, so
// two such writers at once race on it. They take turns; the lock guards the
// library, not any state of ours.
std::unique_lock<std::mutex> TurnForWriter(FREE_IMAGE_FORMAT format) {
    static std::mutex versionBuffer;
    return format == FIF_HDR ? std::unique_lock(versionBuffer) : std::unique_lock<std::mutex>();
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
