/*
 * Implements the cairo-backed Image and Canvas: an Image owns one ARGB32 image surface, and every
 * direct pixel access flushes cairo before touching the memory and marks it dirty after writing,
 * with colours passing through Premultiply and Unpremultiply so callers see straight alpha. A
 * Canvas wraps one cairo context on an image's surface, and each of its methods does nothing when
 * that context could not be created. PNG export and WritePixels walk the surface rows themselves,
 * using the stride cairo reports.
 */
#include "overlays/Drawing.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>

#include "overlays/DrawingPixels.h"

namespace tolvane::drawing {

using detail::Premultiply;
using detail::Unpremultiply;

void Image::SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

Image Image::Create(int width, int height) {
    Image image;
    // An image that fails here keeps a null surface, so valid() is false and width() and height()
    // report 0.
    if (width <= 0 || height <= 0 || width > detail::kMaxSide || height > detail::kMaxSide) return image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo answers a failed creation with an error surface rather than null, so the status
    // decides, and that surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return image;
    }
    image.surface_.reset(surface);
    return image;
}

Image Image::Filled(int width, int height, Rgba colour) {
    Image image = Create(width, height);
    if (!image.valid()) return image;
    Canvas canvas(image);
    // A canvas that cannot be created gives an empty image rather than an unfilled transparent
    // one.
    if (!canvas.ok()) return {};
    // Replace writes the colour's alpha as it is instead of blending it over the transparent
    // start.
    canvas.SetBlend(Blend::Replace);
    canvas.SetColour(colour);
    canvas.FillAll();
    return image;
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

namespace {
uint32_t* Row(cairo_surface_t* surface, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    // cairo may pad each row, so rows are found by the stride rather than width x 4; the size_t
    // cast keeps y x stride from overflowing int.
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface));
}
}  // namespace

Rgba Image::Pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return {};
    // Flushing finishes cairo's pending drawing before the memory is read directly.
    cairo_surface_flush(surface_.get());
    return Unpremultiply(Row(surface_.get(), y)[x]);
}

void Image::SetPixel(int x, int y, Rgba colour) {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return;
    cairo_surface_flush(surface_.get());
    Row(surface_.get(), y)[x] = Premultiply(colour);
    // Marks the surface dirty so cairo drops anything it cached from the earlier contents.
    cairo_surface_mark_dirty(surface_.get());
}

namespace detail {
// libpng needs its error handler not to return; this one jumps back to the setjmp in the caller
// without printing, and warnings are ignored.
void PngQuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuietWarning(png_structp, png_const_charp) {}
}  // namespace detail

namespace {
struct PngSink {
    std::vector<uint8_t>* out;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // libpng hands the encoded stream in chunks; each is appended to the caller's vector.
    sink->out->insert(sink->out->end(), data, data + length);
}

// Nothing to flush: the output is a vector in memory.
void FlushSink(png_structp) {}

// libpng reports errors by longjmp; everything it touches lives in this frame.
bool EncodeRows(cairo_surface_t* surface, int left, int top, int width, int height, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngQuietError,
                                              detail::PngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngSink sink{&out};
    // The row buffer is created before setjmp, so a jump back lands in this frame and the vector
    // is still destroyed normally on return.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    // setjmp returns nonzero when the error handler jumps back; `out` may then hold partial bytes,
    // which EncodePng clears.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, WriteToSink, FlushSink);
    // The bytes only travel from here to the blender in memory: favour speed.
    png_set_compression_level(png, 1);
    // No row filtering, together with compression level 1, trades output size for encoding speed.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The part was already checked to lie inside the surface, so offsetting by `left` and
        // `top` stays within the rows.
        const uint32_t* source = Row(surface, top + y) + left;
        for (int x = 0; x < width; ++x) {
            // Converts to straight alpha and writes the bytes in R, G, B, A order, matching the
            // 8-bit RGBA header set above.
            const Rgba c = Unpremultiply(source[x]);
            uint8_t* p = &row[static_cast<size_t>(x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

// An empty image reports width 0, so the call below refuses it.
bool Image::EncodePng(std::vector<uint8_t>& out) const { return EncodePng(out, 0, 0, width(), height()); }

bool Image::EncodePng(std::vector<uint8_t>& out, int x, int y, int partWidth, int partHeight) const {
    out.clear();
    // A part must lie wholly inside: for a 100 x 50 image, x 90 with width 20 reaches 110 and is
    // refused.
    if (!surface_ || x < 0 || y < 0 || partWidth <= 0 || partHeight <= 0 || x + partWidth > width() ||
        y + partHeight > height())
        return false;
    cairo_surface_flush(surface_.get());
    if (!EncodeRows(surface_.get(), x, y, partWidth, partHeight, out)) {
        // Clearing again means a failure always leaves `out` empty.
        out.clear();
        return false;
    }
    return true;
}

Canvas::Canvas(Image& image) {
    if (!image.valid()) return;
    cairo_t* cr = cairo_create(image.surface());
    // Like surfaces, a failed context comes back as an error object; `cr_` then stays null and
    // ok() is false.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return;
    }
    cr_ = cr;
}

// The context holds its own reference to the surface, so the image may be
// moved elsewhere while drawing still goes on.
Canvas::~Canvas() {
    if (!cr_) return;
    cairo_surface_t* target = cairo_get_target(cr_);
    // Flushing before the context goes leaves the finished drawing in the surface memory that the
    // pixel and PNG code read.
    cairo_surface_flush(target);
    cairo_destroy(cr_);
}

void Canvas::SetBlend(Blend blend) {
    // cairo's SOURCE operator writes all four channels; OVER blends by the source's alpha.
    if (cr_) cairo_set_operator(cr_, blend == Blend::Replace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

void Canvas::ShowPartAt(double x, double y) {
    // Translating by the negative offset maps (x, y) of the larger drawing to (0, 0): after
    // ShowPartAt(100, 50), a rectangle at (110, 60) lands at (10, 10).
    if (cr_) cairo_translate(cr_, -x, -y);
}

void Canvas::SetColour(Rgba colour) {
    // cairo takes channels from 0 to 1, so each byte is divided by 255: alpha 128 becomes about
    // 0.502.
    if (cr_) cairo_set_source_rgba(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0);
}

void Canvas::AddRectangle(double x, double y, double width, double height) {
    if (cr_) cairo_rectangle(cr_, x, y, width, height);
}

namespace {
struct PathStep {
    // ParsePathData also stores 'L' for the pairs that follow a move.
    char command;  // 'M', 'l' or 'Z'
    double x = 0, y = 0;
};

bool ParsePathData(std::string_view data, std::vector<PathStep>& steps) {
    // The copy supplies the terminating NUL that strtod and the separator loop rely on.
    const std::string text(data);
    const char* p = text.c_str();
    char command = 0;
    auto skipSeparators = [&p] {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    };
    // strtod skips leading spaces and takes signs, decimals and exponents; a position where
    // nothing parses fails the whole path.
    auto readNumber = [&p](double& value) {
        char* end = nullptr;
        value = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
        return true;
    };
    // Trace: "M 10,20 30 40 l 5 0 Z" gives M(10, 20), L(30, 40), l(5, 0) and Z.
    for (skipSeparators(); *p; skipSeparators()) {
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
            // Lower-case z also closes; clearing the command makes a number right after a close
            // fail.
            if (command == 'Z' || command == 'z') {
                steps.push_back({'Z'});
                command = 0;
                continue;
            }
            // Any other letter, including L and m, makes the whole data invalid.
            if (command != 'M' && command != 'l') return false;
            continue;
        }
        // A number before any command letter is invalid.
        if (!command) return false;
        PathStep step{command};
        if (!readNumber(step.x)) return false;
        skipSeparators();
        if (!readNumber(step.y)) return false;
        steps.push_back(step);
        // Further pairs after a move are absolute lines; after l, relative ones.
        if (command == 'M') command = 'L';
    }
    return true;
}
}  // namespace

bool Canvas::AddPathData(std::string_view data) {
    std::vector<PathStep> steps;
    // The whole data is parsed before anything reaches the context, so invalid data adds nothing
    // to the path.
    if (!ParsePathData(data, steps)) return false;
    // Without a context, valid data still answers true and simply draws nothing.
    if (!cr_) return true;
    for (const PathStep& step : steps) {
        switch (step.command) {
            case 'M': cairo_move_to(cr_, step.x, step.y); break;
            case 'L': cairo_line_to(cr_, step.x, step.y); break;
            case 'l': cairo_rel_line_to(cr_, step.x, step.y); break;
            case 'Z': cairo_close_path(cr_); break;
        }
    }
    return true;
}

void Canvas::Fill() {
    if (cr_) cairo_fill(cr_);
}

// cairo_paint ignores the current path and covers the whole surface.
void Canvas::FillAll() {
    if (cr_) cairo_paint(cr_);
}

void Canvas::PushLayer(int opacity) {
    if (!cr_) return;
    // Saving before pushing the group lets PopLayer restore the drawing state of the time the
    // layer began; the opacity is clamped, so 300 becomes 255.
    cairo_save(cr_);
    cairo_push_group(cr_);
    layerOpacities_.push_back(std::clamp(opacity, 0, 255));
}

void Canvas::PopLayer() {
    // A PopLayer without a matching PushLayer does nothing.
    if (!cr_ || layerOpacities_.empty()) return;
    const int opacity = layerOpacities_.back();
    layerOpacities_.pop_back();
    cairo_pop_group_to_source(cr_);
    // The layer's contents become the source and are painted once at the layer's opacity: 128
    // gives alpha about 0.502.
    cairo_paint_with_alpha(cr_, opacity / 255.0);
    cairo_restore(cr_);
}

void Canvas::DrawImage(const Image& source, int x, int y, int opacity) {
    if (!cr_ || !source.valid()) return;
    // Saving and restoring keeps the colour from SetColour as the source after the image is drawn.
    cairo_save(cr_);
    cairo_set_source_surface(cr_, source.surface(), x, y);
    cairo_paint_with_alpha(cr_, std::clamp(opacity, 0, 255) / 255.0);
    cairo_restore(cr_);
}

void WritePixels(Image& target, const Image& source, int opacity, const PixelFilter& filter) {
    if (!target.valid() || !source.valid()) return;
    const uint32_t scale = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
    // Only the overlap is written: a 100 x 80 target and a 60 x 120 source change the top-left 60
    // x 80, and the rest of the target stays as it was.
    const int width = std::min(target.width(), source.width());
    const int height = std::min(target.height(), source.height());
    cairo_surface_flush(source.surface());
    cairo_surface_flush(target.surface());
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = Row(source.surface(), y);
        uint32_t* to = Row(target.surface(), y);
        for (int x = 0; x < width; ++x) {
            Rgba pixel = Unpremultiply(from[x]);
            // The top byte of the stored word is the straight alpha; in 32-bit arithmetic, opacity
            // 128 and alpha 200 give 128 x 200 / 255 = 100.
            pixel.a = static_cast<uint8_t>(scale * (from[x] >> 24) / 255);
            if (filter) pixel = filter(pixel);
            // The premultiplied result replaces the target pixel with no blending.
            to[x] = Premultiply(pixel);
        }
    }
    // Marks the target dirty because its memory was written outside cairo.
    cairo_surface_mark_dirty(target.surface());
}

}  // namespace tolvane::drawing
