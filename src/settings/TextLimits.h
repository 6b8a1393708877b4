#pragma once
// Limits on the texts the settings hold. Profiles and config.ini can carry a
// text of any length, and a watermark text is measured and drawn line by
// line: a few hundred megabytes of it would run for minutes and exhaust
// memory. Longer texts are refused before a run starts; a watermark text is
// held to the same limits again once its tokens are expanded.

#include <cstddef>
#include <string_view>

namespace tolvane {

inline constexpr size_t kMaxSettingTextBytes = size_t{64} << 10;
inline constexpr size_t kMaxSettingTextLines = 1000;

// True when the text is within both limits; lines are counted at the "%eol%"
// breaks of a watermark text, in any letter case, and at line feeds.
bool WithinTextLimits(std::string_view text);

}  // namespace tolvane
