#pragma once
// Putting a theme's pictures into the interface's image sets.

#include <string>
#include <vector>

#include "settings/ConversionSettings.h"
#include "ui/ImageSets.h"
#include "themes/ThemeFiles.h"

namespace tolvane {

struct ImageSetFlags {
    bool buttons = false;
    bool smallIcons = false;
    bool toolbarIcons = false;
};

// Replaces the pictures of the flagged sets from the theme `UI Theme` names;
// toolbar icons at the size `UI Size` gives. A missing archive falls back to
// the last scanned theme (and `UI Theme` follows it); anything unreadable
// leaves the current pictures in place. False when the theme is damaged: its
// archive does not open or holds no theme.cfg, or it names pictures and not
// one of them reads.
bool LoadThemeImages(InterfaceSettings& interface, const std::vector<ThemeInfo>& themes, ImageSets& images,
                     ImageSetFlags flags);

}  // namespace tolvane
