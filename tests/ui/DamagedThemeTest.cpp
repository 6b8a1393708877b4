/*
 * Checks that picking a theme whose archive cannot be read leaves the window's icons as they were,
 * shows one warning that names the archive's path, and still clears the pending interface change.
 */
#include <filesystem>

#include "support/TempDir.h"
#include "themes/ThemeFiles.h"
#include "ui/DesktopFixture.h"

namespace tolvane::test {
namespace {

using DamagedThemeTest = DesktopTest;

// Choosing a theme whose archive does not read says so, and the window keeps
// the pictures it had.
TEST_F(DamagedThemeTest, ChoosingADamagedThemeIsReported) {
    std::filesystem::create_directories(temp / "gfx");
    // The file is not a zip archive, yet the scan lists it as one theme, and the theme named
    // "broken" below is this file.
    WriteFile(temp / "gfx/broken.zip", "not a zip at all");
    desktop.themes = ScanThemes({temp.str()});
    ASSERT_EQ(desktop.themes.size(), 1u);
    // Taken as an image so the pixels can be compared after the refresh.
    const QImage before = desktop.images.smallIcons["New"].toImage();

    app.settings.interface.uiTheme = "broken";
    // The change flag is set before the refresh, and the refresh is expected to reset it to None
    // even though loading failed.
    app.run.interfaceChanged = InterfaceChange::Theme;
    window->RefreshInterface();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Warning");
    EXPECT_EQ(dialogs.messages[0].text,
              "The theme archive is damaged or cannot be read, so the pictures stay as they were:\r\n" +
                  Q(temp.str() + "gfx/broken.zip"));
    EXPECT_EQ(desktop.images.smallIcons["New"].toImage(), before);
    EXPECT_EQ(app.run.interfaceChanged, InterfaceChange::None);
}

}  // namespace
}  // namespace tolvane::test
