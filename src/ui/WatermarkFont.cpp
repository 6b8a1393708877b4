/*
 * Checks through fontconfig whether the watermark's font family resolves to an installed family.
 * It substitutes the requested pattern, matches it, and then compares the matched family with the
 * names the pattern holds under a strong or "same" binding.
 */
#include "ui/WatermarkFont.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>
#include <string>

namespace tolvane {

namespace {
// Destroys each pattern on every return path.
struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

}  // namespace

bool WatermarkFontLoads(const WatermarkSettings& watermark) {
    if (watermark.font.empty() || !FcInit()) return false;
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(watermark.font.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    // Substitution expands the family list with configured aliases and defaults, which is what
    // lets a metric-compatible alias count.
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* matched = nullptr;
    // No match, or a match without a family, counts as not installed.
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return false;
    // The requested family is bound strongly and its metric-compatible
    // aliases as "same"; the generic fallbacks fontconfig adds are weak.
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        // Weakly bound names are the generic fallbacks, so a match on one of them does not count.
        if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
        const char* name = reinterpret_cast<const char*>(value.u.s);
        // Compared without regard to case.
        if (strcasecmp(name, reinterpret_cast<const char*>(matched)) == 0) return true;
    }
    return false;
}

}  // namespace tolvane
