/*
 * Shared helpers for the overlay steps: a 24-bit conversion that falls back to its input, transfer
 * of a drawing into FreeImage through an in-memory PNG, blending of a foreground into one region
 * of an image, and parsing of colour text into the drawing layer's colour type.
 */
#include "overlays/Overlay.h"

#include <algorithm>
#include <vector>

#include "engine/Colour.h"

namespace tolvane {

Bitmap ConvertTo24Bits(Bitmap bitmap) {
    if (!bitmap || FreeImage_GetBPP(bitmap.get()) == 24) return bitmap;
    Bitmap converted(FreeImage_ConvertTo24Bits(bitmap.get()));
    // If the conversion fails, the original bitmap comes back unconverted rather than empty.
    return converted ? std::move(converted) : std::move(bitmap);
}

Bitmap OverlayToBitmap(const drawing::Image& overlay, const Region& part) {
    std::vector<uint8_t> png;
    // The size check keeps the length within the 32-bit DWORD that FreeImage takes.
    if (!overlay.EncodePng(png, part.x, part.y, part.width, part.height) || png.size() > UINT32_MAX) return {};
    FIMEMORY* stream = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
    if (!stream) return {};
    Bitmap loaded(FreeImage_LoadFromMemory(FIF_PNG, stream, 0));
    // The stream only wraps the buffer of `png`, which stays alive until after the stream is
    // closed.
    FreeImage_CloseMemory(stream);
    return loaded;
}

Bitmap OverlayToBitmap(const drawing::Image& overlay) {
    return OverlayToBitmap(overlay, {0, 0, overlay.width(), overlay.height()});
}

bool CompositeAt(FIBITMAP* image, FIBITMAP* foreground, int x, int y) {
    if (!image || !foreground) return false;
    const int w = static_cast<int>(FreeImage_GetWidth(foreground));
    const int h = static_cast<int>(FreeImage_GetHeight(foreground));
    if (x < 0 || y < 0 || x + w > static_cast<int>(FreeImage_GetWidth(image)) ||
        y + h > static_cast<int>(FreeImage_GetHeight(image)))
        return false;
    // Blends against a copy of the covered region: with no application background, Composite uses
    // `under` as the background, and the result is pasted back over the same spot.
    Bitmap under(FreeImage_Copy(image, x, y, x + w, y + h));
    if (!under) return false;
    Bitmap blended(FreeImage_Composite(foreground, FALSE, nullptr, under.get()));
    // An alpha above 255 makes FreeImage copy the pixels as they are; 255
    // would still mix in 1/256 of what lies underneath.
    return blended && FreeImage_Paste(image, blended.get(), x, y, 256);
}

drawing::Rgba ColourOf(const std::string& text, int alpha) {
    // The alpha is clamped to 0..255 before being passed on.
    const uint32_t colour = HexToColour(text, std::clamp(alpha, 0, 255));
    return {RedOf(colour), GreenOf(colour), BlueOf(colour), AlphaOf(colour)};
}

}  // namespace tolvane
