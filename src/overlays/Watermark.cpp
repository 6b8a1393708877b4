#include "overlays/Watermark.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "formats/PictureGuard.h"
#include "overlays/Frame.h"
#include "overlays/Overlay.h"
#include "settings/TextLimits.h"
#include "settings/SettingValues.h"

namespace tolvane {

namespace {

using drawing::Image;
using drawing::TextRendering;

constexpr int kMinimumLineExtent = 10;
constexpr int kLargestBlock = 32767;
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

bool Turns(int rotation) { return rotation > 0 && rotation < 360; }

// The part of the image a watermark is placed in: the whole image, or the
// inside of the frame.
struct Area {
    int width = 0, height = 0, x = 0, y = 0;
};

Area AvailableArea(const Placement& p, const FrameSettings& frame, int width, int height) {
    if (Is(frame.doFrame, FrameKind::None) || !Is(p.boundary, Boundary::Frame)) return {width, height, 0, 0};
    const FrameSides sides = FitFrameSides(frame, width, height);
    return {width - sides.left - sides.right, height - sides.top - sides.bottom, sides.left, sides.top};
}

// How much of an unturned watermark can show: the offsets act as margins and
// the top-left part is kept. A turned one is cut only after turning.
struct Visible {
    long long width = LLONG_MAX, height = LLONG_MAX;
};

Visible VisiblePart(const Placement& p, const Area& area) {
    if (Turns(p.rotation)) return {};
    return {area.width - static_cast<long long>(p.xOffset), area.height - static_cast<long long>(p.yOffset)};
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
    // What gets drawn: the top-left part of the block that can show.
    int drawnWidth = 0;
    int drawnHeight = 0;
    int lineStep = 0;
    int padding = 0;
};

TextLayout LayOutText(const WatermarkSettings& s, const drawing::Font& font, const std::string& text,
                      const Visible& visible) {
    TextLayout layout;
    layout.lines = SplitLines(text);
    // No drawing is larger than kLargestBlock on a side, so clamping keeps the
    // arithmetic below from overflowing without changing any block that can
    // be drawn.
    layout.padding = std::clamp(s.textPadding, 0, kLargestBlock);
    const int leading = std::clamp(s.fontLeading, -kLargestBlock, kLargestBlock);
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
        layout.lineStep = lineHeight + leading;
        const long long height = lineHeight + static_cast<long long>(layout.lines.size() - 1) * layout.lineStep;
        textHeight = static_cast<int>(std::clamp(height, -4LL * kLargestBlock, 4LL * kLargestBlock));
    }
    layout.blockWidth = textWidth + 2 * layout.padding;
    layout.blockHeight = textHeight + 2 * layout.padding;
    layout.drawnWidth = static_cast<int>(std::min<long long>(layout.blockWidth, visible.width));
    layout.drawnHeight = static_cast<int>(std::min<long long>(layout.blockHeight, visible.height));
    return layout;
}

double LineTop(const TextLayout& layout, size_t line) {
    return layout.padding + static_cast<double>(line) * layout.lineStep;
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
    Image block = Image::Create(layout.drawnWidth, layout.drawnHeight);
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
        const double y = LineTop(layout, i);
        if (y >= layout.drawnHeight) break;
        canvas.DrawText(font, TextRendering::Plain, layout.lines[i], x, y, &background);
    }
    return block;
}

Image DrawVectorBlock(const WatermarkSettings& s, const drawing::Font& font, const TextLayout& layout) {
    const int w = layout.drawnWidth, h = layout.drawnHeight;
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
                x = AlignedX(s.textAlignment, layout.blockWidth, static_cast<int>(std::lround(width)), layout.padding);
            }
            const double y = LineTop(layout, i);
            if (y >= h) break;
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

// Answers false, building nothing, when the text is beyond the text limits
// once its tokens are expanded: file names can make a short text long.
bool BuildTextBlock(const WatermarkSettings& s, const WatermarkResources* resources,
                    const TokenExpander& expandTokens, const Visible& visible, Image& block) {
    if (!resources || !resources->fontLoaded) return true;
    std::string text = s.text;
    // A single "%" is literal text, never the start of a token.
    if (std::count(text.begin(), text.end(), '%') >= 2 && expandTokens) text = expandTokens(text);
    if (!WithinTextLimits(text)) return false;
    const TextLayout layout = LayOutText(s, resources->font, text, visible);
    block = s.textAntialiasing == 1 ? DrawVectorBlock(s, resources->font, layout)
                                    : DrawPlainBlock(s, resources->font, layout);
    return true;
}

Image BuildPicture(const WatermarkSettings& s, const std::vector<uint8_t>& bytes) {
    const Image picture = Image::DecodePicture(bytes.data(), bytes.size());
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
// Offsets may be anything the command line takes, so the sums are 64-bit.
void Anchor(int position, long long aw, long long ah, long long w, long long h, long long xOffset, long long yOffset,
            long long& x, long long& y) {
    const long long left = xOffset, centre = (aw - w) / 2, right = aw - w - xOffset;
    const long long top = yOffset, middle = (ah - h) / 2, bottom = ah - h - yOffset;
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

// The watermark as drawn, turned when the settings ask for it.
Bitmap MarkFromDrawing(const Image& drawn, const Placement& p) {
    Bitmap mark = OverlayToBitmap(drawn);
    if (mark && Turns(p.rotation)) mark = Turn(std::move(mark), p.rotation);
    return mark;
}

// `mark` is only read: a picture watermark is shared by the files of a run.
Bitmap PlaceAndBlend(Bitmap image, FIBITMAP* mark, const Placement& p, const Area& area) {
    const int width = static_cast<int>(FreeImage_GetWidth(image.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(image.get()));

    // The offsets act as margins when cutting; the top-left part is kept.
    const int w = static_cast<int>(FreeImage_GetWidth(mark));
    const int h = static_cast<int>(FreeImage_GetHeight(mark));
    Bitmap cut;
    const long long keptWidth = w + 1LL * p.xOffset > area.width ? area.width - 1LL * p.xOffset : w;
    const long long keptHeight = h + 1LL * p.yOffset > area.height ? area.height - 1LL * p.yOffset : h;
    if (keptWidth != w || keptHeight != h) {
        if (keptWidth <= 0 || keptHeight <= 0) return image;
        cut = Bitmap(FreeImage_Copy(mark, 0, 0, static_cast<int>(keptWidth), static_cast<int>(keptHeight)));
        if (!cut) return image;
        mark = cut.get();
    }

    long long x = 0, y = 0;
    Anchor(p.position, area.width, area.height, keptWidth, keptHeight, p.xOffset, p.yOffset, x, y);
    x += area.x;
    y += area.y;

    // A watermark that would stick out of the image, or start left of or
    // above it, is not stamped at all.
    if (x < 0 || y < 0 || x + keptWidth > width || y + keptHeight > height) return image;
    CompositeAt(image.get(), mark, static_cast<int>(x), static_cast<int>(y));
    return image;
}

// Guarded, decoded and drawn once; a picture the guard lets through but no
// decoder can read leaves the files without a watermark.
bool LoadPicture(const WatermarkSettings& s, WatermarkResources& resources) {
    resources.pictureLoaded = true;
    std::vector<uint8_t> bytes;
    PictureFacts facts;
    const PictureVerdict verdict = ReadCheckedPicture(s.image, bytes, &facts);
    switch (verdict) {
        case PictureVerdict::TooLarge:
        case PictureVerdict::Implausible:
        case PictureVerdict::FileTooLarge:
            resources.pictureRefusal = DescribePictureVerdict(verdict, facts);
            return false;
        default: break;
    }
    if (verdict != PictureVerdict::Accepted) return true;
    try {
        const Image drawn = BuildPicture(s, bytes);
        bytes = {};
        if (drawn.valid()) resources.picture = MarkFromDrawing(drawn, PicturePlacement(s));
    } catch (const std::bad_alloc&) {
        resources.pictureRefusal = "does not fit in memory";
        return false;
    }
    return true;
}

}  // namespace

bool overlays::LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources) {
    resources = {};
    const WatermarkSettings& s = settings.watermark;
    if (Is(s.doWatermark, WatermarkKind::Image)) return LoadPicture(s, resources);
    if (!Is(s.doWatermark, WatermarkKind::Text)) return true;
    if (s.fontSize <= 0) return false;
    drawing::ResolvedFamily resolved = drawing::ResolveFontFamily(s.font);
    if (resolved.family.empty()) return false;
    resources.font.family = std::move(resolved.family);
    resources.fontStandIn = resolved.standIn;
    resources.font.points = s.fontSize;
    resources.font.bold = Is(s.fontStyle, FontStyle::Bold) || Is(s.fontStyle, FontStyle::BoldItalic);
    resources.font.italic = Is(s.fontStyle, FontStyle::Italic) || Is(s.fontStyle, FontStyle::BoldItalic);
    resources.font.underline = Is(s.fontEffect, FontEffect::Underline);
    resources.font.strikeOut = Is(s.fontEffect, FontEffect::StrikeOut);
    resources.fontLoaded = true;
    return true;
}

Bitmap overlays::ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                                  const TokenExpander& expandTokens) {
    const WatermarkSettings& s = settings.watermark;
    if (Is(s.doWatermark, WatermarkKind::None) || !bitmap) return bitmap;
    bitmap = ConvertTo24Bits(std::move(bitmap));

    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
    const Placement placement = Is(s.doWatermark, WatermarkKind::Text) ? TextPlacement(s) : PicturePlacement(s);
    const Area area = AvailableArea(placement, settings.frame, width, height);
    const Visible visible = VisiblePart(placement, area);
    if (visible.width <= 0 || visible.height <= 0) return bitmap;

    if (Is(s.doWatermark, WatermarkKind::Image)) {
        WatermarkResources own;
        if (!resources || !resources->pictureLoaded) {
            LoadPicture(s, own);
            resources = &own;
        }
        if (!resources->picture) return bitmap;
        return PlaceAndBlend(std::move(bitmap), resources->picture.get(), placement, area);
    }
    Image drawn;
    if (Is(s.doWatermark, WatermarkKind::Text) && !BuildTextBlock(s, resources, expandTokens, visible, drawn))
        return Bitmap();
    if (!drawn.valid()) return bitmap;
    const Bitmap mark = MarkFromDrawing(drawn, placement);
    if (!mark) return bitmap;
    return PlaceAndBlend(std::move(bitmap), mark.get(), placement, area);
}

}  // namespace tolvane
