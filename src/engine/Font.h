#pragma once
// A font request, as the watermark settings resolve it once per run and the
// drawing layer (overlays/Drawing.h) takes it. The family is used as given,
// so callers resolve it first (see drawing::ResolveFontFamily).

#include <string>

namespace tolvane::drawing {

struct Font {
    std::string family;
    double points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

}  // namespace tolvane::drawing
