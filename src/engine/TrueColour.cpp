/*
 * Reduces 16-bit integer FreeImage bitmaps to 8 bits per channel and builds 24-bit colour from any
 * bitmap after that reduction. Each scaler allocates a new bitmap of the same size and copies rows
 * one to one through Scaled's rounding. KeepingResolution then copies across the dots per metre,
 * the only property besides the pixels that carries over.
 */
#include "engine/TrueColour.h"

namespace tolvane {

namespace {

// Adding 32767 before dividing rounds to the nearest level: 32768 × 255 + 32767 = 8388607, and
// dividing by 65535 gives 128. Each multiple of 257 lands exactly on a level, for example 257
// becomes 1.
BYTE Scaled(WORD sample) { return static_cast<BYTE>((sample * 255u + 32767u) / 65535u); }

// Samples are integers, not light levels: 16-bit pictures are scaled, never
// tone mapped, so a flat grey stays that grey.
template <typename Pixel, int channels>
Bitmap ScaleColour(FIBITMAP* in) {
    const unsigned width = FreeImage_GetWidth(in);
    const unsigned height = FreeImage_GetHeight(in);
    Bitmap out(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8 * channels));
    // A failed allocation returns empty, and KeepingResolution passes it on empty.
    if (!out) return out;
    for (unsigned y = 0; y < height; ++y) {
        // Both bitmaps use the same row index, so the bottom-up row order is kept without a flip.
        const auto* from = reinterpret_cast<const Pixel*>(FreeImage_GetScanLine(in, static_cast<int>(y)));
        BYTE* to = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, to += channels) {
            to[FI_RGBA_RED] = Scaled(from[x].red);
            to[FI_RGBA_GREEN] = Scaled(from[x].green);
            to[FI_RGBA_BLUE] = Scaled(from[x].blue);
            if constexpr (channels == 4) to[FI_RGBA_ALPHA] = Scaled(from[x].alpha);
        }
    }
    return out;
}

Bitmap ScaleGrey(FIBITMAP* in) {
    const unsigned width = FreeImage_GetWidth(in);
    const unsigned height = FreeImage_GetHeight(in);
    Bitmap out(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8));
    if (!out) return out;
    RGBQUAD* palette = FreeImage_GetPalette(out.get());
    // The 8-bit result is a palette image; a ramp where entry i is grey i makes each index its own
    // grey level.
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (unsigned y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(in, static_cast<int>(y)));
        BYTE* to = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) to[x] = Scaled(from[x]);
    }
    return out;
}

Bitmap KeepingResolution(Bitmap out, FIBITMAP* in) {
    if (!out) return out;
    FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(in));
    FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(in));
    return out;
}

}  // namespace

Bitmap ToEightBitsPerChannel(Bitmap bitmap) {
    if (!bitmap) return bitmap;
    FIBITMAP* in = bitmap.get();
    switch (FreeImage_GetImageType(in)) {
    case FIT_RGB16: return KeepingResolution(ScaleColour<FIRGB16, 3>(in), in);
    case FIT_RGBA16: return KeepingResolution(ScaleColour<FIRGBA16, 4>(in), in);
    case FIT_UINT16: return KeepingResolution(ScaleGrey(in), in);
    // Types other than the three 16-bit ones, 8-bit and floating point included, come back
    // unchanged.
    default: return bitmap;
    }
}

Bitmap ToTrueColour(Bitmap bitmap) {
    // The reduction runs first, so 16-bit pictures reach the 24-bit conversion already at 8 bits
    // per channel.
    return Replace(ToEightBitsPerChannel(std::move(bitmap)), FreeImage_ConvertTo24Bits);
}

bool IsGreyPalette(FIBITMAP* bitmap) {
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (!palette) return false;
    // Only the entries in use are checked, and zero entries in use counts as grey.
    for (unsigned i = 0; i < FreeImage_GetColorsUsed(bitmap); ++i) {
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbRed != palette[i].rgbBlue) return false;
    }
    return true;
}

}  // namespace tolvane
