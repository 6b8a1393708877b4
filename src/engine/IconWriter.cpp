/*
 * Writes a FreeImage bitmap as a single-image ICO file. The file is a 22-byte directory (a 6-byte
 * header plus one 16-byte entry), then a 40-byte bitmap header, a palette for depths up to 8, the
 * colour rows and a 1-bit mask. The whole file is built in memory and written with one call.
 * IsClear supplies the mask bits from alpha or from the palette's transparency table.
 */
#include <cstring>
#include <string>

#include "engine/ImageWriters.h"

namespace tolvane {

namespace {

// Appends the lowest `bytes` bytes of `value`, least significant first; 22 with 4 bytes appends 16
// 00 00 00 in hex.
void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Rows are padded to whole 32-bit words: 10 pixels at 1 bit give (10 + 31) / 32 * 4 = 4 bytes, and
// 10 pixels at 24 bits give 240 bits, so 32 bytes.
size_t PaddedRow(size_t bits) { return (bits + 31) / 32 * 4; }

// Whether the pixel at (x, y) is transparent: alpha 0 in 32-bit images, a
// fully transparent palette entry in palette images.
bool IsClear(FIBITMAP* bitmap, unsigned x, unsigned y) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    if (bpp == 32) return line[4 * x + FI_RGBA_ALPHA] == 0;
    if (bpp > 8 || !FreeImage_IsTransparent(bitmap)) return false;
    unsigned index = 0;
    // 1-bit pixels take the high bit first, and 4-bit pixels take the high nibble for even x.
    if (bpp == 1) index = line[x / 8] >> (7 - x % 8) & 1;
    else if (bpp == 4) index = line[x / 2] >> (x % 2 ? 0 : 4) & 0x0F;
    else index = line[x];
    const BYTE* table = FreeImage_GetTransparencyTable(bitmap);
    // An index beyond the transparency table's count is opaque.
    return index < FreeImage_GetTransparencyCount(bitmap) && table[index] == 0;
}

}  // namespace

bool WriteIcon(FIBITMAP* bitmap, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    // 256 is the largest side the directory entry can hold, and it is stored there as 0.
    if (width < 1 || width > 256 || height < 1 || height > 256) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    // Icons know 16-bit colour only as 5-5-5.
    if (bpp == 16 && FreeImage_GetGreenMask(bitmap) != FI16_555_GREEN_MASK) return false;

    const unsigned colours = bpp <= 8 ? 1u << bpp : 0;
    const size_t colourRow = PaddedRow(static_cast<size_t>(width) * bpp);
    const size_t maskRow = PaddedRow(width);
    // For 16 x 16 at 8 bits: 256 colours, colour rows of 16 bytes and mask rows of 4, so 40 + 1024
    // + 20 * 16 = 1384 bytes.
    const size_t imageBytes = 40 + 4 * colours + (colourRow + maskRow) * height;

    std::string file;
    file.reserve(22 + imageBytes);
    // Directory: one image.
    PutLittle(file, 0, 2);
    PutLittle(file, 1, 2);
    PutLittle(file, 1, 2);
    // A side of 256 does not fit in one byte and is written as 0.
    PutLittle(file, width == 256 ? 0 : width, 1);
    PutLittle(file, height == 256 ? 0 : height, 1);
    // 8-bit images with 256 colours and every depth above 8 (0 colours) write 0 here.
    PutLittle(file, colours < 256 ? colours : 0, 1);
    PutLittle(file, 0, 1);
    PutLittle(file, 1, 2);  // planes
    PutLittle(file, bpp, 2);
    PutLittle(file, static_cast<uint32_t>(imageBytes), 4);
    // The image data starts at offset 22, right after the header and this single entry.
    PutLittle(file, 22, 4);
    // Bitmap header: the height counts the colour data and the mask.
    PutLittle(file, 40, 4);
    PutLittle(file, width, 4);
    PutLittle(file, 2 * height, 4);
    PutLittle(file, 1, 2);
    PutLittle(file, bpp, 2);
    for (int i = 0; i < 6; ++i) PutLittle(file, 0, 4);  // BI_RGB, size, resolution, colours
    if (colours) {
        const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (unsigned i = 0; i < colours; ++i) {
            // Palette slots beyond the colours the bitmap uses are written black.
            const RGBQUAD entry = palette && i < FreeImage_GetColorsUsed(bitmap) ? palette[i] : RGBQUAD{};
            file += static_cast<char>(entry.rgbBlue);
            file += static_cast<char>(entry.rgbGreen);
            file += static_cast<char>(entry.rgbRed);
            file += '\0';
        }
    }
    // Both FreeImage and icons keep rows bottom-up.
    const unsigned line = FreeImage_GetLine(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const size_t at = file.size();
        file.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(bitmap, static_cast<int>(y))), line);
        // Brings each row to exactly colourRow bytes, padding with zeros where FreeImage's line is
        // shorter.
        file.resize(at + colourRow, '\0');
    }
    for (unsigned y = 0; y < height; ++y) {
        const size_t at = file.size();
        file.resize(at + maskRow, '\0');
        for (unsigned x = 0; x < width; ++x) {
            // A set bit marks a transparent pixel, counted from each byte's high bit: x = 9 sets
            // 0x40 in the row's second byte.
            if (IsClear(bitmap, x, y)) file[at + x / 8] = static_cast<char>(file[at + x / 8] | (0x80 >> (x % 8)));
        }
    }
    // True only when every byte reached the stream.
    return std::fwrite(file.data(), 1, file.size(), stream) == file.size();
}

}  // namespace tolvane
