/*
 * Opens the preferences window for the main window, backed by the desktop's shared settings, run
 * state, catalogue and themes. The PreferencesHost it fills sends saving to SaveSettingsFile at
 * SettingsFilePath(), and sends interface refreshes and live edits back to the window. After
 * OpenPreferencesWindow returns, PostPreview runs whether the user accepted or cancelled.
 */
#include "ui/preferences/DesktopPreferences.h"

#include <QGuiApplication>
#include <QScreen>

#include "settings/SettingsFolder.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindow.h"
#include "ui/preferences/PreferencesDialog.h"

namespace tolvane {

void OpenDesktopPreferences(MainWindow& window, PreferencesPickers& pickers) {
    Desktop& desktop = window.desktop();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the default QSize gives -1 for both width and height.
    const QSize desktopSize = screen ? screen->size() : QSize();
    PreferencesHost host{
        .settings = desktop.app.settings,
        .run = desktop.app.run,
        .catalogue = desktop.app.catalogue,
        .pickers = pickers,
        .themes = ThemeChoices(desktop.themes),
        .formatPicture = desktop.images.Icon(QStringLiteral("New")),
        .saveSettings =
            [](const ConversionSettings& settings) { return SaveSettingsFile(SettingsFilePath(), settings); },
        .refreshInterface = [&window](int formatIndex) { window.RefreshInterface(formatIndex); },
        .settingsEdited = [&window](const ConversionSettings& edited) { window.PreviewSettings(edited); },
        .desktopWidth = desktopSize.width(),
        .desktopHeight = desktopSize.height(),
        .updateCheck = desktop.updateCheck,
    };
    // The host's lambdas capture the window by reference, so they are only valid while the window
    // exists; the host itself lives only for this call.
    OpenPreferencesWindow(host, &window);
    // Cancelled edits leave the preview too.
    window.PostPreview();
}

}  // namespace tolvane
