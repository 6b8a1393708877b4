#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "overlays/Drawing.h"

namespace tolvane::drawing {

namespace {
// Pango maps points to pixels at this resolution over 72, so 12 points come out as 16 pixels.
constexpr double kDotsPerInch = 96.0;

// Calls Free only on non-null pointers, so each unique_ptr releases its fontconfig or GObject
// pointer once.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;

// Matches the void(*)(T*) shape the Deleter template takes, so a PangoLayout* held as void* can be
// released with g_object_unref.
void UnrefObject(void* object) { g_object_unref(object); }
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, UnrefObject>>;

// Family names compare as fontconfig compares them: blanks and case ignored.
bool SameFamily(const FcChar8* a, const FcChar8* b) {
    // Skips blanks and returns the current character lowered in ASCII, leaving p on it so the loop
    // can step past it; "DejaVu Sans" and "dejavusans" therefore compare equal.
    auto next = [](const FcChar8*& p) {
        while (*p == ' ') ++p;
        return static_cast<unsigned char>(g_ascii_tolower(static_cast<char>(*p)));
    };
    for (;;) {
        const unsigned char ca = next(a), cb = next(b);
        if (ca != cb) return false;
        // Reached only when both strings end together after blanks, so "Sans" and "Sans Mono"
        // differ at the terminator against 'm'.
        if (ca == 0) return true;
        ++a;
        ++b;
    }
}
}  // namespace

ResolvedFamily ResolveFontFamily(std::string_view family) {
    const std::string name(family);
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return {};
    // An empty name adds no family, so the choice is left to configured substitutions and
    // defaults.
    if (!name.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Adds the configured aliases with the bindings read below; FcDefaultSubstitute then fills in
    // the remaining defaults before matching.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return {};
    FcDefaultSubstitute(pattern.get());

    // The families bound as strongly as the requested one are the request
    // itself and the aliases configured to stand in for it; fontconfig's
    // generic fallbacks are weakly bound and do not count.
    std::vector<const FcChar8*> accepted;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        // The pointers stay owned by `pattern`, which lives until the return, so they remain valid
        // for the comparison below.
        if (value.type == FcTypeString && binding != FcValueBindingWeak) accepted.push_back(value.u.s);
    }

    FcResult result;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* primary = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &primary) != FcResultMatch) return {};
    FcChar8* matched = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &matched) == FcResultMatch; ++i) {
        for (const FcChar8* candidate : accepted) {
            if (SameFamily(matched, candidate)) return {reinterpret_cast<const char*>(primary), false};
        }
    }
    // The name is copied into the result before `match` is destroyed, so it outlives the pattern.
    return {reinterpret_cast<const char*>(primary), true};
}

namespace {
// A one-line layout for `text` on `cr`, set up for the rendering style.
LayoutPtr MakeLayout(cairo_t* cr, const Font& font, TextRendering rendering, std::string_view text) {
    // Plain text gets no antialiasing and hinted metrics, so glyphs and extents snap to whole
    // pixels; vector text gets grey antialiasing with unhinted metrics and no hinting, so outlines
    // stay at their exact positions.
    const bool plain = rendering == TextRendering::Plain;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, plain ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, plain ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
    if (!plain) cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);

    PangoContext* context = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(context, kDotsPerInch);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);

    LayoutPtr layout(pango_layout_new(context));
    g_object_unref(context);

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    // Far beyond any drawable size, and safe from overflowing pango's units.
    const double points = std::clamp(font.points, 0.0, 100000.0);
    // Pango sizes are in 1/PANGO_SCALE points, rounded to nearest; 10.5 points gives 10752 when
    // PANGO_SCALE is 1024.
    pango_font_description_set_size(description, static_cast<gint>(points * PANGO_SCALE + 0.5));
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);

    PangoAttrList* attributes = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);

    // Line breaks are the caller's business: a newline is drawn, not obeyed.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    // Invalid UTF-8 is replaced before pango sees it; -1 passes the null-terminated copy whole.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout.get(), valid, -1);
    g_free(valid);
    return layout;
}

TextExtent Extent(PangoLayout* layout, TextRendering rendering) {
    if (rendering == TextRendering::Plain) {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        return {static_cast<double>(logical.width), static_cast<double>(logical.height)};
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}
}  // namespace

// A context is needed only for font options and metrics, so a 1x1 image serves; a failed image or
// context yields a zero extent.
TextExtent MeasureText(const Font& font, TextRendering rendering, std::string_view text) {
    Image scratch = Image::Create(1, 1);
    if (!scratch.valid()) return {};
    cairo_t* cr = cairo_create(scratch.surface());
    TextExtent extent;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        LayoutPtr layout = MakeLayout(cr, font, rendering, text);
        extent = Extent(layout.get(), rendering);
    }
    // Destroyed even when its status is an error, since cairo_create returns an object in every
    // case.
    cairo_destroy(cr);
    return extent;
}

void Canvas::DrawText(const Font& font, TextRendering rendering, std::string_view text, double x, double y,
                      const Rgba* background) {
    // A canvas without a context draws nothing.
    if (!cr_) return;
    const bool plain = rendering == TextRendering::Plain;
    // Save and restore keep the antialias setting, source and path from leaking into later
    // drawing.
    cairo_save(cr_);
    cairo_set_antialias(cr_, plain ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    LayoutPtr layout = MakeLayout(cr_, font, rendering, text);
    if (plain && background) {
        const TextExtent cell = Extent(layout.get(), rendering);
        // The ink source is referenced before set_source_rgba replaces it, so it survives to be
        // set back for the text; our own reference is dropped afterwards.
        cairo_pattern_t* ink = cairo_get_source(cr_);
        cairo_pattern_reference(ink);
        cairo_set_source_rgba(cr_, background->r / 255.0, background->g / 255.0, background->b / 255.0,
                              background->a / 255.0);
        // The background covers exactly the plain layout's logical extent at the same x, y, so it
        // lines up with the glyphs; vector text gets no background here.
        cairo_rectangle(cr_, x, y, cell.width, cell.height);
        cairo_fill(cr_);
        cairo_set_source(cr_, ink);
        cairo_pattern_destroy(ink);
    }
    // The layout's top-left corner goes at the current point, so y is the top of the line, not its
    // baseline.
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout.get());
    cairo_restore(cr_);
}

}  // namespace tolvane::drawing
