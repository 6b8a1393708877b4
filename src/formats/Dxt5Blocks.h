#pragma once
// DXT5 (BC3) block compression: a 4 x 4 block of RGBA pixels in 16 bytes,
// alpha as two 8-bit ends and six or eight steps between them, colour as two
// 5-6-5 ends and two steps between them.
//
// Error bounds, per block, that the tests hold the encoder to:
//   alpha   within (largest - smallest) / 14 + 1 of every pixel's alpha;
//   colour  a block of one colour within the 5-6-5 rounding (4 in red and
//           blue, 2 in green); a block of colours on one line through the
//           colour cube within the rounding plus a sixth of the line's
//           length in each channel.

#include <array>
#include <cstdint>

namespace tolvane {

// 16 pixels of R, G, B, A, in rows from the top.
using RgbaBlock = std::array<uint8_t, 64>;

std::array<uint8_t, 16> CompressDxt5Block(const RgbaBlock& pixels);

}  // namespace tolvane
