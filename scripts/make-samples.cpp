// Draws the sample pictures that ship in assets/samples/: gradients and
// shapes, some with transparency, one in a subfolder, so that a first run
// shows folders, subfolders and alpha handling at work.
// Built and run by scripts/make-samples.sh.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each stop is {offset, red, green, blue}. cairo_set_source takes its own reference, so destroying
// the pattern here leaves it alive as the source; callers pass a freshly created pattern and must
// not touch it afterwards.
void Gradient(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<std::array<double, 4>> stops) {
    for (const auto& s : stops) cairo_pattern_add_color_stop_rgb(pattern, s[0], s[1], s[2], s[3]);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void Sunset(cairo_t* cr, int w, int h) {
    Gradient(cr, cairo_pattern_create_linear(0, 0, 0, h),
             {{0.0, 0.13, 0.10, 0.35}, {0.55, 0.93, 0.42, 0.35}, {1.0, 0.99, 0.80, 0.45}});
    cairo_paint(cr);
    // The gradient runs from radius 4 to h * 0.22 but the disc ends at h * 0.16, so the rim stops
    // part-way: with h = 320 the edge at 51.2 sits at offset (51.2 - 4) / (70.4 - 4) ≈ 0.71.
    Gradient(cr, cairo_pattern_create_radial(w * 0.62, h * 0.58, 4, w * 0.62, h * 0.58, h * 0.22),
             {{0.0, 1.0, 0.97, 0.80}, {0.6, 1.0, 0.85, 0.45}, {1.0, 0.98, 0.60, 0.35}});
    cairo_arc(cr, w * 0.62, h * 0.58, h * 0.16, 0, 2 * kPi);
    cairo_fill(cr);
    // Each row is red, green, blue and the hill line's height as a fraction of h; later rows are
    // darker and lower and are drawn last, so they stand in front.
    const double layers[][4] = {{0.30, 0.16, 0.30, 0.62}, {0.22, 0.11, 0.24, 0.72}, {0.12, 0.06, 0.16, 0.84}};
    // A fixed seed draws the same hills on every run, so the samples come out the same each time.
    std::mt19937 random(7);
    for (const auto& layer : layers) {
        cairo_set_source_rgb(cr, layer[0], layer[1], layer[2]);
        cairo_move_to(cr, 0, h);
        // Steps of w / 8 give nine points for w = 480 (x = 0, 60, …, 480); jitter moves each by up
        // to 0.08 h, so the first layer's line lies between 172.8 and 224 for h = 320.
        for (int x = 0; x <= w; x += w / 8) {
            std::uniform_real_distribution<double> jitter(-0.08, 0.08);
            cairo_line_to(cr, x, h * (layer[3] + jitter(random)));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void Rings(cairo_t* cr, int w, int h) {
    Gradient(cr, cairo_pattern_create_linear(0, 0, w, h), {{0.0, 0.05, 0.16, 0.24}, {1.0, 0.02, 0.05, 0.10}});
    cairo_paint(cr);
    // With ADD the three translucent circles sum where they overlap, so their crossings come out
    // brighter.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    const double colours[][3] = {{0.95, 0.30, 0.35}, {0.25, 0.75, 0.95}, {0.98, 0.80, 0.25}};
    for (int n = 0; n < 3; ++n) {
        // Starting at -π/2 puts the first circle straight above the centre, since cairo's y axis
        // points down; the others follow at 120° steps.
        const double angle = n * 2 * kPi / 3 - kPi / 2;
        cairo_set_source_rgba(cr, colours[n][0], colours[n][1], colours[n][2], 0.55);
        cairo_arc(cr, w / 2.0 + std::cos(angle) * h * 0.16, h / 2.0 + std::sin(angle) * h * 0.16, h * 0.27, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Back to OVER so the rings blend normally; their alpha rises from 0.13 to 0.28 and their
    // radius from 45 to 150 for h = 300.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(cr, 2);
    for (int r = 1; r <= 6; ++r) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10 + 0.03 * r);
        cairo_arc(cr, w / 2.0, h / 2.0, h * 0.07 * r + h * 0.08, 0, 2 * kPi);
        cairo_stroke(cr);
    }
}

void Bokeh(cairo_t* cr, int w, int h) {
    Gradient(cr, cairo_pattern_create_radial(w * 0.3, h * 0.3, 10, w * 0.5, h * 0.5, w * 0.7),
             {{0.0, 0.20, 0.45, 0.40}, {1.0, 0.03, 0.10, 0.12}});
    cairo_paint(cr);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 45; ++n) {
        // Radii run from 8 to 46; each dot's last stop has alpha 0, which gives it a soft edge.
        const double x = unit(random) * w, y = unit(random) * h, r = 8 + unit(random) * 38;
        cairo_pattern_t* dot = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(dot, 0.0, 0.9, 1.0, 0.7, 0.35);
        cairo_pattern_add_color_stop_rgba(dot, 0.8, 0.6, 0.9, 0.5, 0.22);
        cairo_pattern_add_color_stop_rgba(dot, 1.0, 0.6, 0.9, 0.5, 0.0);
        cairo_set_source(cr, dot);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(dot);
    }
}

// Transparent background: shows what each output format does with alpha.
void Badge(cairo_t* cr, int w, int h) {
    const double cx = w / 2.0, cy = h / 2.0, r = h * 0.42;
    // With no current point, the first cairo_line_to acts as a move_to, so the loop opens the
    // hexagon itself.
    cairo_new_path(cr);
    for (int n = 0; n < 6; ++n) {
        // The π/6 offset puts vertices at 90° and 270°, pointing straight down and up.
        const double angle = n * kPi / 3 + kPi / 6;
        cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    cairo_close_path(cr);
    Gradient(cr, cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r),
             {{0.0, 0.35, 0.20, 0.85}, {1.0, 0.90, 0.25, 0.55}});
    // fill_preserve keeps the hexagon path for the white outline stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_move_to(cr, cx - r * 0.35, cy + r * 0.05);
    cairo_line_to(cr, cx - r * 0.08, cy + r * 0.32);
    cairo_line_to(cr, cx + r * 0.40, cy - r * 0.28);
    cairo_set_line_width(cr, 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Stripes(cairo_t* cr, int w, int h) {
    const double colours[][3] = {{0.93, 0.33, 0.31}, {0.98, 0.62, 0.24}, {0.99, 0.85, 0.36},
                                 {0.47, 0.78, 0.46}, {0.27, 0.62, 0.85}, {0.53, 0.40, 0.78}};
    // The bands slant by h over the height, so six of width (w + h) / 6 span w at the top and
    // still reach the right edge at the bottom: w = 360, h = 240 gives bands of 100, the last
    // ending at 601 on top and 361 below.
    const double band = (w + h) / 6.0;
    for (int n = 0; n < 6; ++n) {
        cairo_set_source_rgb(cr, colours[n][0], colours[n][1], colours[n][2]);
        cairo_move_to(cr, n * band, 0);
        // One pixel of overlap so no seam shows between two bands.
        cairo_line_to(cr, (n + 1) * band + 1, 0);
        cairo_line_to(cr, (n + 1) * band + 1 - h, h);
        cairo_line_to(cr, n * band - h, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    Gradient(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0.0, 1, 1, 1}, {1.0, 0, 0, 0}});
    // A white-to-black wash at alpha 0.18 lightens the top and darkens the bottom.
    cairo_paint_with_alpha(cr, 0.18);
}

void Tiles(cairo_t* cr, int w, int h) {
    const int size = 40;
    for (int y = 0; y < h; y += size) {
        for (int x = 0; x < w; x += size) {
            // t runs from 0 at the top-left toward, but never reaching, 1, shifting the colour
            // across the picture.
            const double t = static_cast<double>(x + y) / (w + h);
            // Odd cells are opaque and even ones 0.55 alpha, and the 2-pixel margins stay
            // transparent, since a new ARGB32 surface starts fully transparent.
            cairo_set_source_rgba(cr, 0.15 + 0.7 * t, 0.55 - 0.3 * t, 0.85 - 0.5 * t, ((x / size + y / size) % 2) ? 1.0 : 0.55);
            cairo_rectangle(cr, x + 2, y + 2, size - 4, size - 4);
            cairo_fill(cr);
        }
    }
}

// name is relative to the output folder and may hold a subfolder; RGB24 drops alpha while ARGB32
// keeps it.
struct Sample {
    const char* name;
    int width, height;
    cairo_format_t format;
    std::function<void(cairo_t*, int, int)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 for wrong usage, 1 when a picture cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const Sample samples[] = {
        {"sunset.png", 480, 320, CAIRO_FORMAT_RGB24, Sunset},
        {"rings.png", 400, 300, CAIRO_FORMAT_RGB24, Rings},
        {"bokeh.png", 400, 300, CAIRO_FORMAT_RGB24, Bokeh},
        {"badge.png", 256, 256, CAIRO_FORMAT_ARGB32, Badge},
        {"shapes/stripes.png", 360, 240, CAIRO_FORMAT_RGB24, Stripes},
        {"shapes/tiles.png", 320, 240, CAIRO_FORMAT_ARGB32, Tiles},
    };
    for (const Sample& sample : samples) {
        const std::filesystem::path path = folder / sample.name;
        // Makes shapes/ when needed; this overload throws on failure.
        std::filesystem::create_directories(path.parent_path());
        cairo_surface_t* surface = cairo_image_surface_create(sample.format, sample.width, sample.height);
        cairo_t* cr = cairo_create(surface);
        sample.draw(cr, sample.width, sample.height);
        cairo_destroy(cr);
        const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        // Stops at the first failed write; files written before it stay in place.
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), cairo_status_to_string(status));
            return 1;
        }
    }
    return 0;
}
