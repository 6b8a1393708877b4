#include <mutex>

#include "engine/ImageWriters.h"

namespace tolvane {

namespace {
unsigned DLL_CALLCONV ReadStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV WriteStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV SeekStream(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV TellStream(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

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
    FreeImageIO io{ReadStream, WriteStream, SeekStream, TellStream};
    const auto turn = TurnForWriter(format);
    return FreeImage_SaveToHandle(format, bitmap, &io, static_cast<fi_handle>(stream), flags) && !std::ferror(stream);
}

}  // namespace tolvane
