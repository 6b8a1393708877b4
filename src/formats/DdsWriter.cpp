/*
 * Writes a DXT5 DDS texture: the magic and a 124-byte header, then each mipmap level compressed in
 * 4 x 4 blocks, top level first. WriteDds works out the top level's byte size and the level count,
 * writes the header through a ByteWriter that remembers any failed write, then alternates HalfOf
 * and WriteLevel. Each level is built from the one before it, so at most two levels are held at
 * once.
 */
#include "formats/DdsWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/ByteWriter.h"
#include "formats/Dxt5Blocks.h"

namespace tolvane {

namespace {

// One mipmap level as packed RGBA, 4 bytes a pixel, rows from the top.
struct Level {
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> rgba;
};

Level TopLevel(const PackedPixels& pixels) {
    Level level{pixels.width, pixels.height, std::vector<uint8_t>(static_cast<size_t>(pixels.width) * pixels.height * 4)};
    uint8_t* to = level.rgba.data();
    const uint8_t* from = pixels.samples.data();
    const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
    for (size_t i = 0; i < count; ++i, to += 4, from += pixels.channels) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        // The source is read as `channels` bytes a pixel with no row padding; a 3-channel picture
        // gets alpha 255.
        to[3] = pixels.channels == 4 ? from[3] : 255;
    }
    return level;
}

// Each pixel the rounded mean of the 2 x 2 pixels above it; a side of one
// pixel stays one, and an odd side drops its last column or row.
Level HalfOf(const Level& above) {
    Level level{std::max(1u, above.width / 2), std::max(1u, above.height / 2), {}};
    level.rgba.resize(static_cast<size_t>(level.width) * level.height * 4);
    for (uint32_t y = 0; y < level.height; ++y) {
        // Clamping lets a side of one pixel average its single row or column with itself; for a
        // height of 1, y0 and y1 are both 0.
        const uint32_t y0 = std::min(2 * y, above.height - 1);
        const uint32_t y1 = std::min(2 * y + 1, above.height - 1);
        for (uint32_t x = 0; x < level.width; ++x) {
            const uint32_t x0 = std::min(2 * x, above.width - 1);
            const uint32_t x1 = std::min(2 * x + 1, above.width - 1);
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](uint32_t px, uint32_t py) {
                    return above.rgba[(static_cast<size_t>(py) * above.width + px) * 4 + c];
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds the mean of four to the nearest value: a sum of 5 gives 1, and a
                // sum of 6 gives 2.
                level.rgba[(static_cast<size_t>(y) * level.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return level;
}

// Blocks covering a side, rounded up: 5 pixels need 2 blocks.
uint32_t Blocks(uint32_t side) { return (side + 3) / 4; }

// Blocks at the right and bottom edges repeat the last column and row.
void WriteLevel(const Level& level, ByteWriter& out) {
    std::vector<uint8_t> row(static_cast<size_t>(Blocks(level.width)) * 16);
    RgbaBlock block;
    // Checking Ok() for each block row stops compressing once a write has failed.
    for (uint32_t by = 0; by < Blocks(level.height) && out.Ok(); ++by) {
        for (uint32_t bx = 0; bx < Blocks(level.width); ++bx) {
            for (uint32_t i = 0; i < 16; ++i) {
                // For a width of 5, block column 1 covers x 4 to 7, and all four read column 4.
                const uint32_t x = std::min(4 * bx + i % 4, level.width - 1);
                const uint32_t y = std::min(4 * by + i / 4, level.height - 1);
                std::copy_n(&level.rgba[(static_cast<size_t>(y) * level.width + x) * 4], 4, &block[4 * i]);
            }
            const auto compressed = CompressDxt5Block(block);
            std::copy(compressed.begin(), compressed.end(), row.begin() + 16 * bx);
        }
        out.Bytes(row);
    }
}

}  // namespace

bool WriteDds(const PackedPixels& pixels, FILE* stream) {
    // Each block takes 16 bytes. The product is computed in 64 bits, so the check against the
    // header's 32-bit linear-size field cannot overflow.
    const uint64_t topBytes = uint64_t{Blocks(pixels.width)} * Blocks(pixels.height) * 16;
    if (!pixels.Complete() || topBytes > UINT32_MAX) return false;
    uint32_t levels = 1;
    // The count is one plus the halvings of the longer side down to 1: a side of 5 gives 5, 2 and
    // 1, so three levels.
    for (uint32_t side = std::max(pixels.width, pixels.height); side > 1; side /= 2) ++levels;

    ByteWriter out(stream);
    out.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("DDS "), 4));
    out.Little32(124);
    // caps, height, width, pixel format, mipmap count, linear size
    out.Little32(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    out.Little32(pixels.height);
    out.Little32(pixels.width);
    out.Little32(static_cast<uint32_t>(topBytes));
    out.Little32(0);  // depth
    out.Little32(levels);
    // Eleven reserved words.
    out.Zeros(11 * 4);
    out.Little32(32);   // the pixel format's size
    out.Little32(0x4);  // a four-character code
    out.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("DXT5"), 4));
    out.Zeros(5 * 4);  // bit count and masks
    out.Little32(0x1000 | 0x8 | 0x400000);  // texture, complex, mipmap
    out.Zeros(4 * 4);                        // caps 2 to 4, reserved

    Level level = TopLevel(pixels);
    WriteLevel(level, out);
    for (uint32_t i = 1; i < levels && out.Ok(); ++i) {
        level = HalfOf(level);
        WriteLevel(level, out);
    }
    return out.Ok();
}

}  // namespace tolvane
