#pragma once
// The preferences window over the desktop's own state: its settings, themes
// and pictures; OK and Defaults write config.ini and refresh the main window.

namespace tolvane {

class MainWindow;
class PreferencesPickers;

void OpenDesktopPreferences(MainWindow& window, PreferencesPickers& pickers);

}  // namespace tolvane
