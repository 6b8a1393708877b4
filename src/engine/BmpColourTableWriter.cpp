/*
 * Writes an 8-bit palette bitmap as BMP with a colour table cut down to the highest index the
 * pixels use. FreeImage first saves the BMP to memory, and its signature and pixel offset are
 * checked. A new file is then assembled: a fresh file header, FreeImage's info header with its
 * size, compression, image size and colour counts rewritten, the shortened table, and FreeImage's
 * pixel bytes, plain or RLE, copied unchanged.
 */
#include <cstring>
#include <memory>
#include <string>

#include "engine/ImageWriters.h"

namespace tolvane {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

struct MemoryRelease {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// BMP header fields are little-endian, so bytes are combined low first.
uint32_t ReadLittle32(const BYTE* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void PutLittle(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The number of colour-table entries the pixels need.
unsigned UsedColours(FIBITMAP* bitmap) {
    unsigned highest = 0;
    const unsigned width = FreeImage_GetWidth(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) highest = line[x] > highest ? line[x] : highest;
    }
    // The table must reach the highest index used: pixels using only indices 0 and 4 still need 5
    // entries. Only `width` bytes of each scan line are read, never the padding.
    return highest + 1;
}

}  // namespace

bool WriteBmpWithColourTable(FIBITMAP* bitmap, int flags, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 8)
        return false;
    std::unique_ptr<FIMEMORY, MemoryRelease> memory(FreeImage_OpenMemory(nullptr, 0));
    if (!memory || !FreeImage_SaveToMemory(FIF_BMP, bitmap, memory.get(), flags)) return false;
    BYTE* data = nullptr;
    DWORD size = 0;
    // `data` points into the memory stream, which `memory` keeps alive until after the copy below.
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size) || !data) return false;

    // Trust nothing about the layout FreeImage produced without checking it.
    if (size < kHeadersSize || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = ReadLittle32(data + 10);
    // The pixel data must begin after both headers and no later than the end of the file.
    if (pixelOffset < kHeadersSize || pixelOffset > size) return false;
    // Everything after the offset is taken as pixel data, whether plain or RLE.
    const size_t pixelBytes = size - pixelOffset;

    const unsigned colours = UsedColours(bitmap);
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(bitmap);
    // The bitmap's palette must hold at least as many entries as the pixels index.
    if (!palette || !info || colours > FreeImage_GetColorsUsed(bitmap)) return false;

    const size_t tableBytes = 4 * static_cast<size_t>(colours);
    const size_t total = kHeadersSize + tableBytes + pixelBytes;
    // The BMP size fields are 32 bits wide, so a file that does not fit is refused.
    if (total > UINT32_MAX) return false;
    std::string file(total, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLittle(file, 2, static_cast<uint32_t>(total), 4);
    // The pixels begin right after the shortened table: with 5 colours that is 54+20 = 74.
    PutLittle(file, 10, static_cast<uint32_t>(kHeadersSize + tableBytes), 4);

    // FreeImage's info header supplies the width, height, bit depth and resolution; the fields
    // that follow are then overwritten.
    std::memcpy(&file[kFileHeaderSize], info, kInfoHeaderSize);
    PutLittle(file, kFileHeaderSize + 0, kInfoHeaderSize, 4);                       // biSize
    // Code 1 is RLE8, matching the flag FreeImage was given when it saved.
    PutLittle(file, kFileHeaderSize + 16, (flags & BMP_SAVE_RLE) ? 1 : 0, 4);      // biCompression: RLE8 or none
    PutLittle(file, kFileHeaderSize + 20, static_cast<uint32_t>(pixelBytes), 4);  // biSizeImage
    PutLittle(file, kFileHeaderSize + 32, colours, 4);                             // biClrUsed
    PutLittle(file, kFileHeaderSize + 36, colours, 4);                             // biClrImportant

    for (unsigned i = 0; i < colours; ++i) {
        const size_t at = kHeadersSize + 4 * static_cast<size_t>(i);
        file[at] = static_cast<char>(palette[i].rgbBlue);
        file[at + 1] = static_cast<char>(palette[i].rgbGreen);
        file[at + 2] = static_cast<char>(palette[i].rgbRed);
        // Table entries are stored blue, green, red, with the fourth byte reserved as 0.
        file[at + 3] = 0;
    }
    std::memcpy(&file[kHeadersSize + tableBytes], data + pixelOffset, pixelBytes);
    return std::fwrite(file.data(), 1, file.size(), stream) == file.size();
}

}  // namespace tolvane
