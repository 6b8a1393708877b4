/*
 * Draws a solid frame onto a bitmap's edges. FitFrameSides first brings each pair of opposite
 * sides within the image. ApplyFrame then draws the frame into up to four band-sized overlays, one
 * per edge strip, each under a layer with the frame's opacity. It blends them onto the 24-bit
 * image only after all of them are drawn, so a failure along the way returns the image converted
 * but unframed.
 */
#include "overlays/Frame.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "overlays/Drawing.h"
#include "overlays/Overlay.h"
#include "settings/SettingValues.h"

namespace tolvane {

namespace {

// Opposite sides that meet still give a clean, fully mitred frame.
void FitPair(int& first, int& second, int extent) {
    first = std::max(first, 0);
    second = std::max(second, 0);
    const long long sum = static_cast<long long>(first) + second;
    if (sum <= extent) return;
    // In 64 bits so first * extent cannot overflow; the first side is rounded down and the second
    // takes the rest, so both sum to the extent exactly. For 30 and 10 on a width of 20, the sum
    // is 40, first becomes 15 and second 5.
    first = static_cast<int>(static_cast<long long>(first) * extent / sum);
    second = extent - first;
}

std::string Number(int value) { return std::to_string(value); }

// Corners first, then the four mitred sides over them: the corner squares
// close the seam anti-aliasing would leave along each diagonal.
void DrawFrame(drawing::Canvas& canvas, const FrameSettings& settings, const FrameSides& s, int w, int h) {
    // The colours are opaque; the frame's opacity comes from the layer the caller pushes.
    const drawing::Rgba left = ColourOf(settings.solidLeftColor, 255);
    const drawing::Rgba right = ColourOf(settings.solidRightColor, 255);
    const drawing::Rgba top = ColourOf(settings.solidTopColor, 255);
    const drawing::Rgba bottom = ColourOf(settings.solidBottomColor, 255);
    auto rectangle = [&canvas](drawing::Rgba colour, int x, int y, int width, int height) {
        canvas.SetColour(colour);
        canvas.AddRectangle(x, y, width, height);
        canvas.Fill();
    };
    auto path = [&canvas](drawing::Rgba colour, const std::string& data) {
        canvas.SetColour(colour);
        // A path the canvas rejects leaves that side unfilled, while the rest of the frame is
        // still drawn.
        if (canvas.AddPathData(data)) canvas.Fill();
    };
    // Each side becomes a trapezoid in relative path moves, from its outer edge to the inner
    // rectangle. For the top with w 100, left 10, right 20 and top 5, the corners are (0,0),
    // (100,0), (80,5) and (10,5).
    const std::string W = Number(w), H = Number(h), L = Number(s.left), R = Number(s.right), T = Number(s.top),
                      B = Number(s.bottom);
    const std::string innerWidth = Number(w - s.left - s.right), innerHeight = Number(h - s.top - s.bottom);

    // Each corner square takes the colour of the side that follows it clockwise, and the
    // trapezoids drawn afterwards paint the other side's half along the diagonal.
    rectangle(top, 0, 0, s.left, s.top);
    rectangle(right, w - s.right, 0, s.right, s.top);
    rectangle(bottom, w - s.right, h - s.bottom, s.right, s.bottom);
    rectangle(left, 0, h - s.bottom, s.left, s.bottom);
    path(top, "M 0 0 l " + W + " 0 l -" + R + " " + T + " l -" + innerWidth + " 0 Z");
    path(right, "M " + W + " 0 l 0 " + H + " l -" + R + " -" + B + " l 0 -" + innerHeight + " Z");
    path(bottom, "M " + W + " " + H + " l -" + W + " 0 l " + L + " -" + B + " l " + innerWidth + " 0 Z");
    path(left, "M 0 " + H + " l 0 -" + H + " l " + L + " " + T + " l 0 " + innerHeight + " Z");
}

}  // namespace

// Left and right share the width and top and bottom share the height, each pair fitted on its own.
FrameSides FitFrameSides(const FrameSettings& settings, int width, int height) {
    FrameSides sides{settings.solidLeft, settings.solidRight, settings.solidTop, settings.solidBottom};
    FitPair(sides.left, sides.right, width);
    FitPair(sides.top, sides.bottom, height);
    return sides;
}

Bitmap overlays::ApplyFrame(Bitmap bitmap, const FrameSettings& settings) {
    // Any kind other than None is converted to 24 bits, but only Solid is drawn.
    if (Is(settings.doFrame, FrameKind::None) || !bitmap) return bitmap;
    bitmap = ConvertTo24Bits(std::move(bitmap));
    if (!Is(settings.doFrame, FrameKind::Solid)) return bitmap;

    const int w = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
    const FrameSides sides = FitFrameSides(settings, w, h);
    // Out-of-range opacities become fully transparent or fully opaque.
    const int opacity = std::clamp(settings.solidOpacity, 0, 255);
    const bool visible = sides.left + sides.right + sides.top + sides.bottom > 0 && opacity > 0;
    if (!visible) return bitmap;

    // Every shape lies within these four bands, so each band is drawn and
    // blended on its own; the pixels are those of one full-size overlay.
    const int innerHeight = h - sides.top - sides.bottom;
    // The top and bottom bands span the full width, corners included, and the side bands lie only
    // between them, so no pixel is blended twice.
    const Region bands[] = {{0, 0, w, sides.top},
                            {0, h - sides.bottom, w, sides.bottom},
                            {0, sides.top, sides.left, innerHeight},
                            {w - sides.right, sides.top, sides.right, innerHeight}};
    std::vector<std::pair<Region, Bitmap>> parts;
    for (const Region& band : bands) {
        if (band.width <= 0 || band.height <= 0) continue;
        drawing::Image overlay = drawing::Image::Create(band.width, band.height);
        drawing::Canvas canvas(overlay);
        if (!canvas.ok()) return bitmap;
        // DrawFrame keeps drawing in whole-image coordinates; the band's offset is given to the
        // canvas first.
        canvas.ShowPartAt(band.x, band.y);
        canvas.PushLayer(opacity);
        DrawFrame(canvas, settings, sides, w, h);
        canvas.PopLayer();
        Bitmap part = OverlayToBitmap(overlay);
        if (!part) return bitmap;
        parts.emplace_back(band, std::move(part));
    }
    // Compositing waits until every band has been drawn, so an early return above never leaves a
    // partly framed image.
    for (const auto& [band, part] : parts) CompositeAt(bitmap.get(), part.get(), band.x, band.y);
    return bitmap;
}

}  // namespace tolvane
