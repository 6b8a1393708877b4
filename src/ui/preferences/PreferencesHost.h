#pragma once
// What the preferences window needs from the desktop around it.

#include <QIcon>

#include <functional>
#include <string>
#include <vector>

#include "settings/ConversionSettings.h"
#include "settings/MessageCatalogue.h"
#include "settings/RunState.h"
#include "ui/Themes.h"
#include "ui/preferences/PreferencesPickers.h"

namespace tolvane {

struct PreferencesHost {
    ConversionSettings& settings;
    RunState& run;
    const MessageCatalogue& catalogue;
    PreferencesPickers& pickers;
    // The themes in the order offered (sorted, at most 128, each with a name).
    std::vector<ThemeInfo> themes;
    // The picture beside each format name.
    QIcon formatPicture;
    // Writes the settings file; false when it could not be written.
    std::function<bool(const ConversionSettings&)> saveSettings;
    // Brings the main window up to date; gets the output format index the
    // window had selected.
    std::function<void(int formatIndex)> refreshInterface;
    // Called, shortly after the user edits a control, with the settings the
    // window would store; nothing is stored by it. May be empty.
    std::function<void(const ConversionSettings& edited)> settingsEdited;
    // The desktop size the window position defaults are centred on.
    int desktopWidth = 0;
    int desktopHeight = 0;
    // Off in a distribution's build (Desktop::updateCheck).
    bool updateCheck = true;
};

}  // namespace tolvane
