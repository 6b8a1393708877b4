/*
 * Writes BMP files that FreeImage's own writer does not give directly: run-length BMPs at 4 and 8
 * bits, and 8-bit BMPs whose colour table stops at the highest index the pixels use. Each writer
 * first has FreeImage save the bitmap to memory, where FreeImageBmp checks the signature and pixel
 * offset. The headers and colour table are then taken from that image. RLE8 keeps FreeImage's
 * pixel data and patches its size fields; RLE4 replaces the pixels with runs encoded here; the
 * trimmed-table writer builds a new file around FreeImage's pixel data.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/ImageWriters.h"

namespace tolvane {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
// 54 bytes: no pixel offset below this is accepted, and a table-less file's pixels start here.
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// The caller must have four readable bytes at `at`; the constructor's size check guarantees that
// for offset 10.
uint32_t ReadLittle32(const BYTE* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Overwrites existing characters least significant byte first and never grows the string, so at +
// bytes must not exceed out.size(); 0x1234 with 4 bytes gives 34 12 00 00.
void PutLittle(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The number of colour-table entries the pixels need.
unsigned UsedColours(FIBITMAP* bitmap) {
    // Reads each scanline byte as a palette index, so this is only meaningful for 8-bit bitmaps;
    // indices 0, 3 and 7 give 8, and a bitmap with no rows gives 1.
    unsigned highest = 0;
    const unsigned width = FreeImage_GetWidth(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) highest = line[x] > highest ? line[x] : highest;
    }
    return highest + 1;
}

// A BMP as FreeImage's writer makes it, in memory, with its layout checked.
class FreeImageBmp {
public:
    FreeImageBmp(FIBITMAP* bitmap, int flags) : memory_(FreeImage_OpenMemory(nullptr, 0)) {
        // Every early return leaves size_ at 0, so ok() answers false for any failed step.
        if (!memory_ || !FreeImage_SaveToMemory(FIF_BMP, bitmap, memory_.get(), flags)) return;
        DWORD size = 0;
        // data_ points into the memory stream's buffer and stays valid only while memory_ lives.
        if (!FreeImage_AcquireMemory(memory_.get(), &data_, &size) || !data_) return;
        if (size < kHeadersSize || data_[0] != 'B' || data_[1] != 'M') return;
        pixelOffset_ = ReadLittle32(data_ + 10);
        // The offset must lie past both headers and inside the data, so Head() and pixels() stay
        // within the buffer.
        if (pixelOffset_ < kHeadersSize || pixelOffset_ > size) return;
        size_ = size;
    }
    bool ok() const { return size_ != 0; }
    // Everything before the pixel data: headers and colour table.
    std::string Head() const { return std::string(reinterpret_cast<const char*>(data_), pixelOffset_); }
    const BYTE* pixels() const { return data_ + pixelOffset_; }
    // Everything after the offset counts as pixel data, so for an uncompressed save this is the
    // padded rows.
    size_t pixelBytes() const { return size_ - pixelOffset_; }

private:
    MemoryStream memory_;
    BYTE* data_ = nullptr;
    size_t size_ = 0;
    uint32_t pixelOffset_ = 0;
};

// The file size and image size fields, which FreeImage's writer leaves at
// the uncompressed size and 0 for run-length data.
bool WriteWithSizes(std::string head, const BYTE* pixels, size_t pixelBytes, uint32_t compression, FILE* stream) {
    const size_t total = head.size() + pixelBytes;
    // Both size fields are 32 bits wide, so larger files are refused rather than truncated.
    if (total > UINT32_MAX) return false;
    PutLittle(head, 2, static_cast<uint32_t>(total), 4);
    // Compression at offset 16 of the info header: 1 is RLE8, 2 is RLE4.
    PutLittle(head, kFileHeaderSize + 16, compression, 4);
    PutLittle(head, kFileHeaderSize + 20, static_cast<uint32_t>(pixelBytes), 4);
    return std::fwrite(head.data(), 1, head.size(), stream) == head.size() &&
           std::fwrite(pixels, 1, pixelBytes, stream) == pixelBytes;
}

// One row of 4-bit pixels as RLE4: runs of up to 255 pixels of one colour
// (or of two alternating ones), and the rest as literal groups of 3 to 255
// pixels, each group padded to a whole 16-bit word.
void EncodeRle4Row(const std::vector<BYTE>& row, std::string& out) {
    const size_t width = row.size();
    const auto sameFrom = [&](size_t x) {
        size_t n = 1;
        while (x + n < width && n < 255 && row[x + n] == row[x]) ++n;
        return n;
    };
    size_t x = 0;
    while (x < width) {
        const size_t same = sameFrom(x);
        // A run of three or more same pixels is written as an encoded run, and so are the last one
        // or two pixels of the row, which are too few for a literal group.
        if (same >= 3 || width - x < 3) {
            const size_t count = same >= 3 ? same : width - x;
            // For a run of three or more, row[x + 1] equals row[x], so both nibbles hold one
            // colour; for two leftover pixels they hold the two colours that alternate.
            const BYTE second = count > 1 ? row[x + 1] : row[x];
            out += static_cast<char>(count);
            out += static_cast<char>(row[x] << 4 | second);
            x += count;
            continue;
        }
        size_t end = x;
        while (end < width && end - x < 255 && (sameFrom(end) < 3 || end == x)) ++end;
        // Literal counts 1 and 2 would read as the end-of-picture and delta escapes; for 5,6,7,7,7
        // the literal holds only 5,6 and is written as run 2, 0x56, then 3, 0x77.
        if (end - x < 3) {  // too few for a literal group: one two-colour run
            out += static_cast<char>(end - x);
            out += static_cast<char>(row[x] << 4 | (end - x > 1 ? row[x + 1] : row[x]));
            x = end;
            continue;
        }
        out += '\0';
        out += static_cast<char>(end - x);
        const size_t start = out.size();
        // Two pixels per byte, high nibble first; an odd count leaves the last low nibble 0.
        for (size_t i = x; i < end; i += 2)
            out += static_cast<char>(row[i] << 4 | (i + 1 < end ? row[i + 1] : 0));
        // Five pixels fill three bytes, so one zero byte pads the group to four.
        if ((out.size() - start) % 2) out += '\0';
        x = end;
    }
}

std::string EncodeRle4(FIBITMAP* bitmap) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    std::string out;
    std::vector<BYTE> row(width);
    for (unsigned y = 0; y < height; ++y) {  // bottom row first, as in the file
        const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        // Even x takes the high nibble of the packed byte and odd x the low one.
        for (unsigned x = 0; x < width; ++x) row[x] = x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4;
        EncodeRle4Row(row, out);
        out += '\0';
        out += y + 1 < height ? '\0' : '\1';  // end of line, or of the picture
    }
    return out;
}

}  // namespace

bool WriteRunLengthBmp(FIBITMAP* bitmap, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 4 && bpp != 8) return false;  // the format has runs at these depths only
    // At 4 bits FreeImage writes uncompressed pixels; only its headers and colour table are used,
    // and EncodeRle4 supplies the pixels.
    const FreeImageBmp bmp(bitmap, bpp == 8 ? BMP_SAVE_RLE : BMP_DEFAULT);
    if (!bmp.ok()) return false;
    if (bpp == 8) return WriteWithSizes(bmp.Head(), bmp.pixels(), bmp.pixelBytes(), 1, stream);
    const std::string runs = EncodeRle4(bitmap);
    return WriteWithSizes(bmp.Head(), reinterpret_cast<const BYTE*>(runs.data()), runs.size(), 2, stream);
}

bool WriteBmpWithColourTable(FIBITMAP* bitmap, int flags, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 8)
        return false;
    const FreeImageBmp bmp(bitmap, flags);
    if (!bmp.ok()) return false;
    const size_t pixelBytes = bmp.pixelBytes();

    const unsigned colours = UsedColours(bitmap);
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(bitmap);
    // Refused when a pixel indexes past the palette FreeImage reports for the bitmap.
    if (!palette || !info || colours > FreeImage_GetColorsUsed(bitmap)) return false;

    const size_t tableBytes = 4 * static_cast<size_t>(colours);
    const size_t total = kHeadersSize + tableBytes + pixelBytes;
    if (total > UINT32_MAX) return false;
    // Zero-filled, so the reserved header fields and anything not set below stay 0.
    std::string file(total, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLittle(file, 2, static_cast<uint32_t>(total), 4);
    // Pixel offset: 8 colours give 54 + 32 = 86.
    PutLittle(file, 10, static_cast<uint32_t>(kHeadersSize + tableBytes), 4);

    // The bitmap's own info header supplies width, height, planes and depth; the fields after it
    // are overwritten.
    std::memcpy(&file[kFileHeaderSize], info, kInfoHeaderSize);
    PutLittle(file, kFileHeaderSize + 0, kInfoHeaderSize, 4);                       // biSize
    PutLittle(file, kFileHeaderSize + 16, (flags & BMP_SAVE_RLE) ? 1 : 0, 4);      // biCompression: RLE8 or none
    PutLittle(file, kFileHeaderSize + 20, static_cast<uint32_t>(pixelBytes), 4);  // biSizeImage
    PutLittle(file, kFileHeaderSize + 32, colours, 4);                             // biClrUsed
    PutLittle(file, kFileHeaderSize + 36, colours, 4);                             // biClrImportant

    for (unsigned i = 0; i < colours; ++i) {
        // Entries are written blue, green, red, then a zero reserved byte, four bytes each.
        const size_t at = kHeadersSize + 4 * static_cast<size_t>(i);
        file[at] = static_cast<char>(palette[i].rgbBlue);
        file[at + 1] = static_cast<char>(palette[i].rgbGreen);
        file[at + 2] = static_cast<char>(palette[i].rgbRed);
        file[at + 3] = 0;
    }
    // FreeImage's pixel data, compressed or not as `flags` chose, follows the trimmed table
    // directly.
    std::memcpy(&file[kHeadersSize + tableBytes], bmp.pixels(), pixelBytes);
    return std::fwrite(file.data(), 1, file.size(), stream) == file.size();
}

}  // namespace tolvane
