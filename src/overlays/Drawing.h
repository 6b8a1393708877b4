#pragma once
// A small 2D drawing layer for the overlays the pipeline blends in (frames,
// text blocks, pictures). Images are 32-bit ARGB held by cairo, which stores
// premultiplied alpha internally; everything this API hands out (pixels,
// PNG bytes, filter callbacks) carries straight alpha.
//
// Text is laid out by pango at 96 dpi (pixels = points x 96 / 72). "Plain"
// text is drawn without anti-aliasing and with hinted metrics; "vector" text
// is anti-aliased with unhinted, fractional metrics.
//
// Nothing here throws or prints: failures answer false or an empty image.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Font.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace tolvane::drawing {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class Image {
public:
    Image() = default;
    // A transparent image; empty when the size is not positive or too large.
    static Image Create(int width, int height);
    // An image filled with one colour.
    static Image Filled(int width, int height, Rgba colour);
    // A BMP, PNG or JPEG picture in memory, recognised by its content.
    // `depth` is the picture's bits per pixel: 32 when it carries alpha, 24
    // otherwise. The bytes are trusted to declare a size worth decoding.
    static Image DecodePicture(const uint8_t* data, size_t size);

    bool valid() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    int depth() const { return depth_; }

    Rgba Pixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba colour);

    // PNG bytes (8-bit RGBA, straight alpha) of the whole image or of the
    // part at (x, y) of width x height; false when encoding fails or the part
    // is not inside the image.
    bool EncodePng(std::vector<uint8_t>& out) const;
    bool EncodePng(std::vector<uint8_t>& out, int x, int y, int width, int height) const;

    cairo_surface_t* surface() const { return surface_.get(); }

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    int depth_ = 32;
};

enum class TextRendering { Plain, Vector };

struct TextExtent {
    double width = 0;
    double height = 0;
};

struct ResolvedFamily {
    std::string family;       // empty when no font is installed at all
    bool standIn = false;     // fontconfig's best match for a family not installed
};

// The installed family fontconfig uses for `family`: the family itself or a
// metric-compatible alias configured for it (Arial -> Liberation Sans), else
// the best match fontconfig finds, so that text draws on a system with any
// one font.
ResolvedFamily ResolveFontFamily(std::string_view family);

// Size of a single line of text; newlines are not line breaks.
TextExtent MeasureText(const Font& font, TextRendering rendering, std::string_view text);

enum class Blend {
    Over,     // source blended over the target by its alpha
    Replace,  // all four channels written as they are, no blending
};

// A drawing session on one image. Shapes are filled anti-aliased.
class Canvas {
public:
    explicit Canvas(Image& image);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return cr_ != nullptr; }

    void SetBlend(Blend blend);
    // Shifts everything drawn afterwards by (-x, -y): the image then shows the
    // part of a larger drawing whose top-left corner is at (x, y).
    void ShowPartAt(double x, double y);
    void SetColour(Rgba colour);

    void AddRectangle(double x, double y, double width, double height);
    // Path data with the commands M (absolute move), l (relative line) and
    // Z (close). False, with nothing added, for anything else.
    bool AddPathData(std::string_view data);
    // Fills and clears the current path.
    void Fill();
    // Fills the whole image with the current colour.
    void FillAll();

    // Everything drawn between these two goes to a layer that is merged back
    // at `opacity` (0-255). Layers nest.
    void PushLayer(int opacity);
    void PopLayer();

    // Draws `source` with its top-left corner at (x, y), scaled by a constant
    // opacity 0-255.
    void DrawImage(const Image& source, int x, int y, int opacity);

    // Draws one line of text with its top-left corner at (x, y) in the
    // current colour. Plain text with a background first paints the text's
    // cell in that colour.
    void DrawText(const Font& font, TextRendering rendering, std::string_view text, double x, double y,
                  const Rgba* background = nullptr);

private:
    cairo_t* cr_ = nullptr;
    std::vector<int> layerOpacities_;
};

// Writes `source` into `target` at (0, 0), replacing all four channels: each
// pixel keeps its colour and gets alpha = opacity x alpha / 255. A filter, when
// given, receives that pixel and returns what is written.
using PixelFilter = std::function<Rgba(Rgba)>;
void WritePixels(Image& target, const Image& source, int opacity, const PixelFilter& filter = {});

}  // namespace tolvane::drawing
