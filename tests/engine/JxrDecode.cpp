/*
 * Decodes a JPEG XR file by matching its pixel format against a fixed table, allocating a
 * FreeImage bitmap of that kind and copying the decoder's rows into it. The decoder writes rows
 * top down into a padded buffer, and they are copied in reverse because FreeImage keeps the bottom
 * row first. An unopenable file or an unlisted format yields an empty bitmap with `bpp` 0; a
 * failed allocation or copy yields an empty bitmap with `bpp` set.
 */
#include "engine/JxrDecode.h"

#include <cstring>
#include <vector>

#pragma push_macro("_WINDOWS_")
#undef _WINDOWS_
#include <JXRGlue.h>
#pragma pop_macro("_WINDOWS_")
#undef min
#undef max

namespace tolvane::test {

namespace {
// One JPEG XR pixel format, with the FreeImage image type and depth it is decoded into.
struct Kind {
    const PKPixelFormatGUID* format;
    FREE_IMAGE_TYPE type;
    int bpp;
};
}  // namespace

Bitmap DecodeJxr(const std::string& path, int& bpp) {
    const Kind kinds[] = {
        {&GUID_PKPixelFormatBlackWhite, FIT_BITMAP, 1},     {&GUID_PKPixelFormat8bppGray, FIT_BITMAP, 8},
        {&GUID_PKPixelFormat16bppRGB565, FIT_BITMAP, 16},   {&GUID_PKPixelFormat16bppRGB555, FIT_BITMAP, 16},
        {&GUID_PKPixelFormat24bppBGR, FIT_BITMAP, 24},      {&GUID_PKPixelFormat32bppBGRA, FIT_BITMAP, 32},
        {&GUID_PKPixelFormat48bppRGB, FIT_RGB16, 48},       {&GUID_PKPixelFormat96bppRGBFloat, FIT_RGBF, 96},
    };
    bpp = 0;
    PKImageDecode* decoder = nullptr;
    // An unopenable file returns before any decoder exists to release.
    if (Failed(PKCodecFactory_CreateDecoderFromFile(path.c_str(), &decoder)) || !decoder) return Bitmap();
    Bitmap bitmap;
    PKPixelFormatGUID format{};
    I32 width = 0;
    I32 height = 0;
    decoder->GetPixelFormat(decoder, &format);
    decoder->GetSize(decoder, &width, &height);
    for (const Kind& kind : kinds) {
        if (!IsEqualGUID(format, *kind.format)) continue;
        bpp = kind.bpp;
        // The decoder leaves an alpha plane out unless asked for it.
        if (kind.bpp == 32) decoder->WMP.wmiSCP.uAlphaMode = 2;
        // Packed 16-bit pixels need the masks of their layout, 565 or 555, so FreeImage reads the
        // bits as the decoder wrote them.
        if (kind.bpp == 16) {
            const bool is565 = IsEqualGUID(format, GUID_PKPixelFormat16bppRGB565);
            bitmap.reset(FreeImage_Allocate(width, height, 16, is565 ? FI16_565_RED_MASK : FI16_555_RED_MASK,
                                            is565 ? FI16_565_GREEN_MASK : FI16_555_GREEN_MASK,
                                            is565 ? FI16_565_BLUE_MASK : FI16_555_BLUE_MASK));
        } else {
            bitmap.reset(FreeImage_AllocateT(kind.type, width, height, kind.bpp));
        }
        if (!bitmap) break;
        // 1- and 8-bit formats are grey, so the palette is a ramp: with 8 bits entry i is i, with
        // 1 bit the entries are 0 and 255.
        if (kind.bpp <= 8) {
            RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
            const int colours = 1 << kind.bpp;
            for (int i = 0; i < colours; ++i) {
                const BYTE grey = static_cast<BYTE>(i * 255 / (colours - 1));
                palette[i] = RGBQUAD{grey, grey, grey, 0};
            }
        }
        const unsigned line = FreeImage_GetLine(bitmap.get());
        // Rows are rounded up to a multiple of 16 bytes, e.g. 120 to 128; only `line` bytes of
        // each are copied.
        const unsigned stride = (line + 15) / 16 * 16;
        std::vector<U8> pixels(static_cast<size_t>(stride) * height);
        PKRect rect{0, 0, width, height};
        if (Failed(decoder->Copy(decoder, &rect, pixels.data(), stride))) {
            bitmap.reset();
            break;
        }
        for (I32 y = 0; y < height; ++y) {
            std::memcpy(FreeImage_GetScanLine(bitmap.get(), height - 1 - y), &pixels[static_cast<size_t>(y) * stride],
                        line);
        }
        break;
    }
    decoder->Release(&decoder);
    return bitmap;
}

}  // namespace tolvane::test
