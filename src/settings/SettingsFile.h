#pragma once
// config.ini: the desktop's settings between runs. One key table drives both
// reading and writing, in the order the file is written.

#include <string>

#include "settings/ConversionSettings.h"

namespace tolvane {

// Fills `settings` from the file. Missing keys take their defaults (an absent
// CFG reads as 0, an absent X or Y as 100); older layouts are then upgraded by
// their CFG. When the file cannot be read, every setting takes the desktop
// defaults with the window centred on a desktop of the given size, and the
// answer is false.
bool LoadSettingsFile(const std::string& path, ConversionSettings& settings, int desktopWidth = 0,
                      int desktopHeight = 0);

// The complete file as written: every group in order, each closed by "; ".
std::string SettingsFileText(const ConversionSettings& settings);

// "Group/Key" of the first text setting beyond the text limits
// (settings/TextLimits.h); empty when every text is within them.
std::string FirstOverlongSetting(const ConversionSettings& settings);

// Replaces the file in one step; on failure (read-only folder or file, full
// disk) the previous file stays as it was and the answer is false.
bool SaveSettingsFile(const std::string& path, const ConversionSettings& settings);

}  // namespace tolvane
