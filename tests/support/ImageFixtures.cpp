/*
 * Makes test pictures: a gradient written to disk through FreeImage, and raw BMP, JPEG and PNG
 * byte strings whose headers declare any size. The byte builders share Little and Big, which
 * append an integer's low bytes in little-endian or big-endian order.
 */
#include "support/ImageFixtures.h"

#include <zlib.h>

#include <memory>

namespace tolvane::test {

bool WriteImage(const std::filesystem::path& path, int width, int height, FREE_IMAGE_FORMAT format) {
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(FreeImage_Allocate(width, height, 24), FreeImage_Unload);
    if (!bitmap) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            RGBQUAD colour{};
            // Red runs from 0 to 255 across the image and green runs up from FreeImage's bottom
            // row. For width 8, x = 3 gives 765 / 7 = 109. A width or height of 1 divides by 1, so
            // that channel stays 0.
            colour.rgbRed = static_cast<BYTE>(255 * x / (width > 1 ? width - 1 : 1));
            colour.rgbGreen = static_cast<BYTE>(255 * y / (height > 1 ? height - 1 : 1));
            colour.rgbBlue = 128;
            FreeImage_SetPixelColor(bitmap.get(), static_cast<unsigned>(x), static_cast<unsigned>(y), &colour);
        }
    }
    return FreeImage_Save(format, bitmap.get(), path.string().c_str(), 0) != 0;
}

namespace {

// Bytes beyond the value's four are zero (a shift by 32 or more would be undefined).
char ByteOf(uint32_t value, int i) { return static_cast<char>(i < 4 ? value >> (8 * i) & 0xFF : 0); }

void Little(std::string& out, uint32_t value, int bytes) {
    // Little(out, 0x0102, 2) appends 02 01, where Big below appends 01 02.
    for (int i = 0; i < bytes; ++i) out += ByteOf(value, i);
}

void Big(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += ByteOf(value, i);
}

}  // namespace

std::string BmpBytes(int32_t width, int32_t height, int bpp, uint32_t compression, size_t stored) {
    std::string out = "BM";
    Little(out, static_cast<uint32_t>(54 + stored), 4);
    Little(out, 0, 4);
    Little(out, 54, 4);
    Little(out, 40, 4);
    Little(out, static_cast<uint32_t>(width), 4);
    Little(out, static_cast<uint32_t>(height), 4);
    Little(out, 1, 2);
    Little(out, static_cast<uint32_t>(bpp), 2);
    Little(out, compression, 4);
    // Zero bytes for the info header's fields after compression.
    Little(out, 0, 4 * 6);
    out.append(stored, '\0');
    return out;
}

std::string JpegHeaderBytes(uint16_t width, uint16_t height) {
    std::string out = "\xFF\xD8";
    out += "\xFF\xC0";
    // The segment length 11 counts its own two bytes plus the nine after it: the precision byte,
    // height, width and the four bytes appended below.
    Big(out, 11, 2);
    out += '\x08';
    Big(out, height, 2);
    Big(out, width, 2);
    // The length is given explicitly because the literal holds a zero byte, where a plain C string
    // would stop.
    out += std::string("\x01\x01\x11\x00", 4);
    out += "\xFF\xD9";
    return out;
}

std::string PngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string& imageData) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&out](const std::string& type, const std::string& data) {
        // Each chunk is its data length, big-endian, then its type and data, then a CRC-32 of type
        // and data together, as PNG lays chunks out.
        Big(out, static_cast<uint32_t>(data.size()), 4);
        const std::string body = type + data;
        out += body;
        Big(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))), 4);
    };
    std::string header;
    Big(header, width, 4);
    Big(header, height, 4);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    // The compression, filter and interlace bytes, all zero.
    header += std::string(3, '\0');
    chunk("IHDR", header);
    chunk("IDAT", imageData);
    chunk("IEND", "");
    return out;
}

}  // namespace tolvane::test
