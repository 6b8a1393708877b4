#pragma once
// Text and picture watermarks. See Bitmap.h for the rules every step follows.

#include <functional>
#include <string>

#include "formats/Bitmap.h"
#include "engine/Font.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

// What a run loads once, before its first file, and every file then shares
// read-only.
struct WatermarkResources {
    bool fontLoaded = false;
    drawing::Font font;  // family as fontconfig resolved it
    bool fontStandIn = false;  // the family asked for is not installed; font.family stands in
    // The picture as every file stamps it: faded, greyed and turned, 32 bits.
    // Empty when the picture could not be decoded; those files get none.
    Bitmap picture;
    bool pictureLoaded = false;
    // Why the picture was refused before decoding; empty when it was not.
    std::string pictureRefusal;
};

// Prepares what the configured watermark needs. For a text watermark that is
// the font: its family, a metric-compatible alias, else fontconfig's best
// match (`fontStandIn`); false when no font is installed at all or the size
// is not positive. For a picture watermark it is the picture, decoded once after
// the picture guard (engine/PictureGuard.h) let it through: false, with the
// reason in `pictureRefusal`, when the guard refused it or memory ran out.
bool LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources);

// Expands the file-name tokens of a text for the file being converted.
using TokenExpander = std::function<std::string(const std::string&)>;

// Stamps the watermark onto the image, which always comes back at 24 bits
// unless the watermark is off. Without loaded resources no text is drawn, and
// a picture is prepared for this call alone. A text beyond the text limits
// (settings/TextLimits.h) once its tokens are expanded fails the file.
Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens);

}  // namespace tolvane
