#include "engine/Watermark.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/Frame.h"
#include "engine/Overlay.h"

namespace tolvane {

namespace {

using drawing::Image;
using drawing::TextRendering;

constexpr int kMinimumLineExtent = 10;
constexpr std::string_view kLineBreak = "%eol%";

// Where and how the watermark goes: the text or the picture settings.
struct Placement {
    int position = 0;
    int xOffset = 0;
    int yOffset = 0;
    int boundary = 0;
    int rotation = 0;
};

Placement TextPlacement(const WatermarkSettings& s) {
    return {s.textPosition, s.textXOffset, s.textYOffset, s.textBoundary, s.textRotation};
}

Placement PicturePlacement(const WatermarkSettings& s) {
    return {s.imagePosition, s.imageXOffset, s.imageYOffset, s.imageBoundary, s.imageRotation};
}

bool IsLineBreakAt(const std::string& text, size_t at) {
    if (at + kLineBreak.size() > text.size()) return false;
    for (size_t i = 0; i < kLineBreak.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != kLineBreak[i]) return false;
    return true;
}

// The break is recognised in any letter case.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size();) {
        if (IsLineBreakAt(text, i)) {
            lines.emplace_back();
            i += kLineBreak.size();
        } else {
            lines.back() += text[i++];
        }
    }
    return lines;
}

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;  // plain widths
    int blockWidth = 0;
    int blockHeight = 0;
    int lineStep = 0;
    int padding = 0;
};

TextLayout LayOutText(const WatermarkSettings& s, const drawing::Font& font, const std::string& text) {
    TextLayout layout;
    layout.lines = SplitLines(text);
    layout.padding = std::max(s.textPadding, 0);
    int textWidth = 0, textHeight = 0;
    if (layout.lines.size() == 1) {
        const drawing::TextExtent extent = drawing::MeasureText(font, TextRendering::Plain, layout.lines[0]);
        textWidth = static_cast<int>(extent.width);
        textHeight = static_cast<int>(extent.height);
        layout.lineWidths.push_back(textWidth);
    } else {
        int lineHeight = kMinimumLineExtent;
        textWidth = kMinimumLineExtent;
        for (const std::string& line : layout.lines) {
            const drawing::TextExtent extent = drawing::MeasureText(font, TextRendering::Plain, line);
            layout.lineWidths.push_back(static_cast<int>(extent.width));
            textWidth = std::max(textWidth, static_cast<int>(extent.width));
            lineHeight = std::max(lineHeight, static_cast<int>(extent.height));
        }
        layout.lineStep = lineHeight + s.fontLeading;
        textHeight = lineHeight + static_cast<int>(layout.lines.size() - 1) * layout.lineStep;
    }
    layout.blockWidth = textWidth + 2 * layout.padding;
    layout.blockHeight = textHeight + 2 * layout.padding;
    return layout;
}

// Left edge of a line of `lineWidth` pixels in a multi-line block.
int AlignedX(int alignment, int blockWidth, int lineWidth, int padding) {
    switch (alignment) {
        case 0: return padding;
        case 1: return static_cast<int>(std::lround((blockWidth - lineWidth) / 2.0));
        case 2: return blockWidth - lineWidth - padding;
        default: return 0;
    }
}

Image DrawPlainBlock(const WatermarkSettings& s, const drawing::Font& font, const TextLayout& layout) {
    Image block = Image::Create(layout.blockWidth, layout.blockHeight);
    drawing::Canvas canvas(block);
    if (!canvas.ok()) return {};
    const drawing::Rgba ink = ColourOf(s.fontColor, s.textOpacity);
    const drawing::Rgba background = ColourOf(s.backColor, s.backOpacity);
    // Every pixel is written as it is, so the block holds exactly the
    // background's and the glyphs' own opacities.
    canvas.SetBlend(drawing::Blend::Replace);
    canvas.SetColour(background);
    canvas.FillAll();
    canvas.SetColour(ink);
    const bool single = layout.lines.size() == 1;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const int x = single ? layout.padding
                             : AlignedX(s.textAlignment, layout.blockWidth, layout.lineWidths[i], layout.padding);
        const int y = layout.padding + static_cast<int>(i) * layout.lineStep;
        canvas.DrawText(font, TextRendering::Plain, layout.lines[i], x, y, &background);
    }
    return block;
}

Image DrawVectorBlock(const WatermarkSettings& s, const drawing::Font& font, const TextLayout& layout) {
    const int w = layout.blockWidth, h = layout.blockHeight;
    Image background = Image::Filled(w, h, ColourOf(s.backColor, 255));
    Image text = Image::Create(w, h);
    {
        drawing::Canvas canvas(text);
        if (!canvas.ok()) return {};
        canvas.SetColour(ColourOf(s.fontColor, 255));
        const bool single = layout.lines.size() == 1;
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            int x = layout.padding;
            if (!single) {
                const double width = drawing::MeasureText(font, TextRendering::Vector, layout.lines[i]).width;
                x = AlignedX(s.textAlignment, w, static_cast<int>(std::lround(width)), layout.padding);
            }
            const int y = layout.padding + static_cast<int>(i) * layout.lineStep;
            canvas.DrawText(font, TextRendering::Vector, layout.lines[i], x, y);
        }
    }
    Image block = Image::Create(w, h);
    drawing::Canvas canvas(block);
    if (!canvas.ok()) return {};
    canvas.DrawImage(background, 0, 0, s.backOpacity);
    canvas.DrawImage(text, 0, 0, s.textOpacity);
    return block;
}

Image BuildTextBlock(const WatermarkSettings& s, const WatermarkResources* resources,
                     const TokenExpander& expandTokens) {
    if (!resources || !resources->fontLoaded) return {};
    std::string text = s.text;
    // A single "%" is literal text, never the start of a token.
    if (std::count(text.begin(), text.end(), '%') >= 2 && expandTokens) text = expandTokens(text);
    const TextLayout layout = LayOutText(s, resources->font, text);
    return s.textAntialiasing == 1 ? DrawVectorBlock(s, resources->font, layout)
                                   : DrawPlainBlock(s, resources->font, layout);
}

Image BuildPicture(const WatermarkSettings& s) {
    const Image picture = Image::LoadPicture(s.image);
    if (!picture.valid()) return {};
    Image canvas = picture.depth() == 32 ? Image::Create(picture.width(), picture.height())
                                         : Image::Filled(picture.width(), picture.height(), {0, 0, 0, 255});
    if (!canvas.valid()) return {};
    drawing::PixelFilter grey;
    if (s.imageGreyscale == 1) {
        grey = [](drawing::Rgba p) {
            const auto level = static_cast<uint8_t>((77 * p.r + 150 * p.g + 29 * p.b) >> 8);
            return drawing::Rgba{level, level, level, p.a};
        };
    }
    drawing::WritePixels(canvas, picture, s.imageOpacity, grey);
    return canvas;
}

void UnpremultiplyAlpha(FIBITMAP* bitmap) {
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* pixel = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[FI_RGBA_ALPHA];
            if (alpha == 255) continue;
            for (int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                pixel[channel] = alpha == 0 ? 0 : static_cast<BYTE>(std::min(255u, (pixel[channel] * 255u + alpha / 2) / alpha));
        }
    }
}

// Turns by FreeImage's rule for the angle. Between quarter turns FreeImage
// interpolates each channel on its own; doing that on premultiplied colours
// keeps the colour of transparent pixels from showing as dark seams along
// anti-aliased edges.
Bitmap Turn(Bitmap mark, int angle) {
    const bool interpolated = angle % 90 != 0 && FreeImage_GetBPP(mark.get()) == 32;
    if (interpolated && !FreeImage_PreMultiplyWithAlpha(mark.get())) return {};
    Bitmap turned(FreeImage_Rotate(mark.get(), static_cast<double>(angle), nullptr));
    if (turned && interpolated) UnpremultiplyAlpha(turned.get());
    return turned;
}

// Anchor of a w x h watermark inside an area of aw x ah; a centred axis
// ignores its offset.
void Anchor(int position, int aw, int ah, int w, int h, int xOffset, int yOffset, int& x, int& y) {
    const int left = xOffset, centre = (aw - w) / 2, right = aw - w - xOffset;
    const int top = yOffset, middle = (ah - h) / 2, bottom = ah - h - yOffset;
    switch (position) {
        case 0: x = left, y = top; break;
        case 1: x = centre, y = top; break;
        case 2: x = right, y = top; break;
        case 3: x = left, y = middle; break;
        case 4: x = centre, y = middle; break;
        case 5: x = right, y = middle; break;
        case 6: x = left, y = bottom; break;
        case 7: x = centre, y = bottom; break;
        case 8: x = right, y = bottom; break;
        default: x = 0, y = 0; break;
    }
}

Bitmap PlaceAndBlend(Bitmap image, Bitmap mark, const Placement& p, const FrameSettings& frame) {
    if (p.rotation > 0 && p.rotation < 360) {
        mark = Turn(std::move(mark), p.rotation);
        if (!mark) return image;
    }

    const int width = static_cast<int>(FreeImage_GetWidth(image.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(image.get()));
    int areaWidth = width, areaHeight = height, originX = 0, originY = 0;
    if (frame.doFrame != 0 && p.boundary == 1) {
        const FrameSides sides = FitFrameSides(frame, width, height);
        areaWidth = width - sides.left - sides.right;
        areaHeight = height - sides.top - sides.bottom;
        originX = sides.left;
        originY = sides.top;
    }

    // The offsets act as margins when cutting; the top-left part is kept.
    const int w = static_cast<int>(FreeImage_GetWidth(mark.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(mark.get()));
    const int keptWidth = w + p.xOffset > areaWidth ? areaWidth - p.xOffset : w;
    const int keptHeight = h + p.yOffset > areaHeight ? areaHeight - p.yOffset : h;
    if (keptWidth != w || keptHeight != h) {
        if (keptWidth <= 0 || keptHeight <= 0) return image;
        mark = Bitmap(FreeImage_Copy(mark.get(), 0, 0, keptWidth, keptHeight));
        if (!mark) return image;
    }

    int x = 0, y = 0;
    Anchor(p.position, areaWidth, areaHeight, keptWidth, keptHeight, p.xOffset, p.yOffset, x, y);
    x += originX;
    y += originY;

    // A watermark that would stick out of the image, or start left of or
    // above it, is not stamped at all.
    CompositeAt(image.get(), mark.get(), x, y);
    return image;
}

}  // namespace

bool LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources) {
    resources = {};
    const WatermarkSettings& s = settings.watermark;
    if (s.doWatermark != 1) return true;
    if (s.fontSize <= 0) return false;
    std::string family = drawing::ResolveFontFamily(s.font);
    if (family.empty()) return false;
    resources.font.family = std::move(family);
    resources.font.points = s.fontSize;
    resources.font.bold = s.fontStyle == 1 || s.fontStyle == 3;
    resources.font.italic = s.fontStyle == 2 || s.fontStyle == 3;
    resources.font.underline = s.fontEffect == 1;
    resources.font.strikeOut = s.fontEffect == 2;
    resources.fontLoaded = true;
    return true;
}

Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens, int /*width*/, int /*height*/) {
    const WatermarkSettings& s = settings.watermark;
    if (s.doWatermark == 0 || !bitmap) return bitmap;
    bitmap = ConvertTo24Bits(std::move(bitmap));

    Image drawn;
    Placement placement;
    if (s.doWatermark == 1) {
        drawn = BuildTextBlock(s, resources, expandTokens);
        placement = TextPlacement(s);
    } else if (s.doWatermark == 2) {
        drawn = BuildPicture(s);
        placement = PicturePlacement(s);
    }
    if (!drawn.valid()) return bitmap;
    Bitmap mark = OverlayToBitmap(drawn);
    if (!mark) return bitmap;
    return PlaceAndBlend(std::move(bitmap), std::move(mark), placement, settings.frame);
}

}  // namespace tolvane
