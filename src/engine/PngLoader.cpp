#include "engine/PngLoader.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/PngPrecheck.h"
#include "engine/StdioHandle.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// Files up to this size are read whole, checked and decoded from memory: a
// run of thousands of small files spends more on system calls than on pixels.
constexpr off_t kReadWhole = 1 << 20;

Bitmap DecodeFromMemory(std::vector<uint8_t>& bytes) {
    if (PrecheckPngBytes(bytes.data(), bytes.size()) != PngVerdict::Accepted) return Bitmap();
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory) return Bitmap();
    Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, PNG_DEFAULT));
    FreeImage_CloseMemory(memory);
    return bitmap;
}

// The large file stays on disk: checked through the descriptor, then decoded
// through a stream on the same one.
Bitmap DecodeFromFile(int& fd, off_t size) {
    if (PrecheckPngDescriptor(fd, static_cast<uint64_t>(size)) != PngVerdict::Accepted) return Bitmap();
    if (lseek(fd, 0, SEEK_SET) != 0) return Bitmap();
    FILE* stream = fdopen(fd, "rb");
    if (!stream) return Bitmap();
    fd = -1;  // the stream owns it now
    FreeImageIO io = StdioHandleIO();
    Bitmap bitmap(FreeImage_LoadFromHandle(FIF_PNG, &io, stream, PNG_DEFAULT));
    std::fclose(stream);
    return bitmap;
}

}  // namespace

Bitmap LoadCheckedPng(const std::string& path) {
    uint64_t size = 0;
    int fd = OpenRegularFile(path, &size);
    if (fd < 0) return Bitmap();
    Bitmap bitmap;
    if (size <= static_cast<uint64_t>(kReadWhole)) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (ReadFully(fd, bytes.data(), bytes.size()) == bytes.size()) bitmap = DecodeFromMemory(bytes);
    } else {
        bitmap = DecodeFromFile(fd, static_cast<off_t>(size));
    }
    if (fd >= 0) close(fd);
    return bitmap;
}

}  // namespace tolvane
