#pragma once
// Theme archives: gfx/<key>.zip beside the program, each with a theme.cfg
// that names the theme and maps image keys to entries.

#include <string>
#include <vector>

#include "settings/ConversionSettings.h"
#include "ui/ImageSets.h"

namespace tolvane {

struct ThemeInfo {
    std::string key;   // archive file name without ".zip"
    std::string name;  // display name from theme.cfg, may be empty
};

// Every gfx/*.zip of the program folder, ordered by file name.
std::vector<ThemeInfo> ScanThemes(const std::string& programFolder);

// The `Name` of the theme's theme.cfg; the key itself when the archive is
// missing, empty or does not open.
std::string ThemeDisplayName(const std::string& programFolder, const std::string& key);

// What the preferences window offers: keys sorted without regard to case, at
// most 128, without the themes whose display name is empty.
std::vector<ThemeInfo> ThemeChoices(const std::vector<ThemeInfo>& themes);

struct ImageSetFlags {
    bool buttons = false;
    bool smallIcons = false;
    bool toolbarIcons = false;
};

// Replaces the pictures of the flagged sets from the theme `UI Theme` names;
// toolbar icons at the size `UI Size` gives. A missing archive falls back to
// the last scanned theme (and `UI Theme` follows it); anything unreadable
// leaves the current pictures in place.
void LoadThemeImages(InterfaceSettings& interface, const std::vector<ThemeInfo>& themes,
                     const std::string& programFolder, ImageSets& images, ImageSetFlags flags);

}  // namespace tolvane
