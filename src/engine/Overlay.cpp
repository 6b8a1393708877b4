/*
 * Helpers around FreeImage for the frame and watermark steps. The converting and compositing
 * helpers take the image by value and hand it back unchanged when FreeImage returns null. The
 * drawn overlay crosses from the drawing layer as encoded PNG bytes.
 */
#include "engine/Overlay.h"

#include <algorithm>

#include "engine/Colour.h"

namespace tolvane {

Bitmap ConvertTo24Bits(Bitmap bitmap) {
    if (!bitmap || FreeImage_GetBPP(bitmap.get()) == 24) return bitmap;
    Bitmap converted(FreeImage_ConvertTo24Bits(bitmap.get()));
    return converted ? std::move(converted) : std::move(bitmap);
}

Bitmap OverlayToBitmap(const drawing::Image& overlay) {
    std::vector<uint8_t> png;
    // The size test keeps the byte count within the 32-bit DWORD that FreeImage's memory stream
    // takes.
    if (!overlay.EncodePng(png) || png.size() > UINT32_MAX) return {};
    FIMEMORY* stream = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
    if (!stream) return {};
    Bitmap loaded(FreeImage_LoadFromMemory(FIF_PNG, stream, 0));
    FreeImage_CloseMemory(stream);
    return loaded;
}

Bitmap CompositeOver(Bitmap image, FIBITMAP* foreground) {
    if (!image || !foreground) return image;
    Bitmap blended(FreeImage_Composite(foreground, FALSE, nullptr, image.get()));
    return blended ? std::move(blended) : std::move(image);
}

drawing::Rgba ColourOf(const std::string& text, int alpha) {
    const uint32_t colour = HexToColour(text, std::clamp(alpha, 0, 255));
    return {RedOf(colour), GreenOf(colour), BlueOf(colour), AlphaOf(colour)};
}

}  // namespace tolvane
