#include "ui/WatermarkFont.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>
#include <string>

namespace tolvane {

namespace {
struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

bool IsGeneric(const char* family) {
    for (const char* generic : {"sans-serif", "serif", "monospace", "sans", "mono"})
        if (strcasecmp(family, generic) == 0) return true;
    return false;
}
}  // namespace

bool WatermarkFontLoads(const WatermarkSettings& watermark) {
    if (watermark.font.empty() || !FcInit()) return false;
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(watermark.font.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return false;
    // The families fontconfig lists before the first generic name are the
    // requested one and its strong aliases; anything after is a fallback.
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        const char* name = reinterpret_cast<const char*>(family);
        if (IsGeneric(name)) return false;
        if (strcasecmp(name, reinterpret_cast<const char*>(matched)) == 0) return true;
    }
    return false;
}

}  // namespace tolvane
