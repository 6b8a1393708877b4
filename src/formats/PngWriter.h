#pragma once
// PNG output: each row's filter chosen as libpng chooses it by default (the
// least sum of the filtered bytes taken as signed, over the filters allowed,
// the earlier on a tie; None alone for palettes and depths below 8 bits),
// the filtered rows deflated by libdeflate in one zlib stream.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace tolvane {

enum class PngColourType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

inline constexpr uint8_t kAllPngFilters = 0x1F;
inline constexpr uint8_t kNoneSubPaethFilters = 0x13;

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 8;  // 1, 2, 4, 8 or 16 as the colour type allows
    PngColourType colourType = PngColourType::Rgb;
    bool interlaced = false;  // Adam7
    // The filters a row may take, a bit per filter type (1 << 0 None to
    // 1 << 4 Paeth); the image library's writer allowed None, Sub and Paeth
    // for colour pictures.
    uint8_t filters = kAllPngFilters;
    // Fills `row` with the samples of row `y` (the top row is 0) as the
    // format stores them: packed bits, 16-bit samples most significant byte
    // first.
    std::function<void(uint32_t y, uint8_t* row)> fillRow;
};

// A chunk written between IHDR and the image data, in the order given.
struct PngChunk {
    std::string type;  // four letters
    std::string data;
};

// The bytes of one row without its filter byte; 0 for a depth the colour
// type does not take.
size_t PngRowBytes(uint32_t width, uint8_t bitDepth, PngColourType colourType);

// libdeflate's level for zlib's: 0 (stored) for 0, and the level whose files
// are no larger than zlib's at the same level on photographs and drawings.
int DeflateLevelForZlib(int zlibLevel);

// Writes the signature, IHDR, the chunks, the image data at `deflateLevel`
// (libdeflate's, 0 to 12) and IEND. False when the picture or the stream
// fails, or memory runs out.
bool WritePng(const PngPicture& picture, std::span<const PngChunk> chunks, int deflateLevel, FILE* stream);

// A complete chunk (length, type, data, CRC) in PNG's byte order.
std::string PngChunkBytes(const PngChunk& chunk);

}  // namespace tolvane
