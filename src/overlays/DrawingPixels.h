#pragma once
// Conversions between cairo's premultiplied ARGB32 words and straight RGBA,
// shared by the drawing layer's own sources.

#include <png.h>

#include <cstdint>
#include <vector>

#include "overlays/Drawing.h"

namespace tolvane::drawing::detail {

inline uint32_t Premultiply(Rgba c) {
    auto scale = [a = c.a](uint32_t v) { return (v * a + 127) / 255; };
    return uint32_t{c.a} << 24 | scale(c.r) << 16 | scale(c.g) << 8 | scale(c.b);
}

inline Rgba Unpremultiply(uint32_t word) {
    const uint32_t a = word >> 24;
    if (a == 0) return {};
    if (a == 255) return {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), 255};
    auto unscale = [a](uint32_t v) {
        const uint32_t value = (v * 255 + a / 2) / a;
        return static_cast<uint8_t>(value > 255 ? 255 : value);
    };
    return {unscale(word >> 16 & 0xFF), unscale(word >> 8 & 0xFF), unscale(word & 0xFF), static_cast<uint8_t>(a)};
}

// Pixels of a picture as decoded: straight RGBA rows, top row first.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint8_t> rgba;
};

// libpng handlers that stay silent: errors jump back to the caller's setjmp.
void PngQuietError(png_structp png, png_const_charp message);
void PngQuietWarning(png_structp png, png_const_charp message);

// Largest side the drawing layer accepts (cairo's own limit).
inline constexpr int kMaxSide = 32767;

}  // namespace tolvane::drawing::detail
