/*
 * Test helpers that build single-colour FreeImage bitmaps and read single pixels back, comparing
 * colours exactly through Rgb's defaulted equality or within a tolerance through Near. SolidBitmap
 * fills rows in FreeImage's own scanline order, while PixelAt flips y so that callers count rows
 * from the top. Both index channels with FreeImage's FI_RGBA offsets, so they agree on byte order.
 */
#pragma once
// Small helpers for pixel-level checks on FreeImage bitmaps, addressed with
// the top row as y = 0.

#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "engine/Bitmap.h"

namespace tolvane::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Each channel is compared on its own: with tolerance 2, (10,10,10) is near (12,8,10) but not
// (13,10,10).
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A bitmap of the given depth (24 or 32) filled with one colour.
inline Bitmap SolidBitmap(int width, int height, int bpp, Rgb colour, int alpha = 255) {
    Bitmap bitmap(FreeImage_Allocate(width, height, bpp));
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
        // The pointer steps bpp / 8 bytes per pixel, so 3 at 24 bits and 4 at 32.
        for (int x = 0; x < width; ++x, line += bpp / 8) {
            line[FI_RGBA_RED] = static_cast<BYTE>(colour.r);
            line[FI_RGBA_GREEN] = static_cast<BYTE>(colour.g);
            line[FI_RGBA_BLUE] = static_cast<BYTE>(colour.b);
            // Only a 32-bit pixel has a fourth byte, so alpha is written just then.
            if (bpp == 32) line[FI_RGBA_ALPHA] = static_cast<BYTE>(alpha);
        }
    }
    return bitmap;
}

inline Rgb PixelAt(FIBITMAP* bitmap, int x, int y) {
    const int bytes = static_cast<int>(FreeImage_GetBPP(bitmap)) / 8;
    // FreeImage keeps scanlines bottom-up, so top-based y maps to height - 1 - y: with height 10,
    // y = 0 reads scanline 9.
    const BYTE* p = FreeImage_GetScanLine(bitmap, static_cast<int>(FreeImage_GetHeight(bitmap)) - 1 - y) + x * bytes;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

}  // namespace tolvane::test
