// The preferences window opened from the main window: where it opens, what it
// writes and what it rebuilds when it closes with OK or Defaults.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <set>

#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "ui/DesktopFixture.h"
#include "ui/preferences/DesktopPreferences.h"
#include "ui/preferences/PreferencesFixture.h"

namespace tolvane::test {
namespace {

class DesktopPreferencesTest : public DesktopTest {
protected:
    // `config` is declared before `configHome`, so the path string exists before `XDG_CONFIG_HOME`
    // is pointed at it for the fixture's lifetime.
    DesktopPreferencesTest() : config(temp.str() + "config"), configHome("XDG_CONFIG_HOME", config) {
        std::filesystem::create_directories(config);
        desktop.themes = {{"handdrawn", "Hand-drawn"}, {"plain", "Plain"}};
    }

    // The settings file the window wrote, empty when there is none.
    std::string WrittenSettings() const {
        // The search walks the whole tree and takes the first config.ini found below the config
        // folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
            if (entry.path().filename() == "config.ini") return ReadFile(entry.path());
        }
        return {};
    }

    // Runs `inside` on the window once it is open.
    void WhileOpen(const std::function<void(PreferencesDialog&)>& inside) {
        // A zero-delay timer fires once the modal window's own event loop runs, so `inside` sees
        // the open window. An ASSERT failing there only leaves the lambda.
        QTimer::singleShot(0, [inside] {
            auto* open = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(open, nullptr);
            inside(*open);
            // Rejecting a window the step left open lets the call that opened it return.
            if (open->isVisible()) open->reject();
        });
    }

    // Collects the top-level menu entries and one level of their items, so the sets can be
    // compared by identity before and after a rebuild.
    std::set<QAction*> MenuActions() const {
        std::set<QAction*> actions;
        for (QAction* top : window->menuBar()->actions()) {
            actions.insert(top);
            if (top->menu())
                for (QAction* item : top->menu()->actions()) actions.insert(item);
        }
        return actions;
    }

    std::string config;
    ScopedEnv configHome;
    ScriptedPickers pickers;
};

TEST_F(DesktopPreferencesTest, OptionsButtonOpensTheOutputPageOnce) {
    app.settings.output.format = "webp";
    int page = -1;
    bool panelShown = false;
    WhileOpen([&](PreferencesDialog& open) {
        page = open.CurrentPage();
        // Area 21 of the Output page belongs to webp, the format set above.
        panelShown = open.Area(kOutputPage, 21)->isVisibleTo(&open);
    });
    window->Run(Command::OutputFormatOptions);
    EXPECT_EQ(page, kOutputPage);
    EXPECT_TRUE(panelShown);

    WhileOpen([&](PreferencesDialog& open) { page = open.CurrentPage(); });
    // The output page was requested only for the previous opening, so a plain Preferences command
    // opens at page 0.
    window->Run(Command::Preferences);
    EXPECT_EQ(page, 0);
}

TEST_F(DesktopPreferencesTest, IconSizeAloneRebuildsOnlyTheToolbar) {
    const std::set<QAction*> menusBefore = MenuActions();
    const QList<QAction*> toolbarBefore = window->mainToolbar()->actions();
    WhileOpen([](PreferencesDialog& open) {
        // The `UI Size` row's first widget is a combo box, and index 4 means 64-pixel icons.
        qobject_cast<QComboBox*>(open.FindRow("Interface", "UI Size")->widgets().front())->setCurrentIndex(4);
        open.okButton()->click();
    });
    OpenDesktopPreferences(*window, pickers);

    EXPECT_EQ(app.settings.interface.uiSize, 4);
    // After the rebuild, the reported interface change is back to None.
    EXPECT_EQ(app.run.interfaceChanged, InterfaceChange::None);
    EXPECT_EQ(window->mainToolbar()->iconSize(), QSize(64, 64));
    // Every toolbar action is new while the menu actions stay the same objects.
    for (QAction* action : window->mainToolbar()->actions()) EXPECT_FALSE(toolbarBefore.contains(action));
    EXPECT_EQ(MenuActions(), menusBefore);
    EXPECT_NE(WrittenSettings().find("UI Size = 4"), std::string::npos);
}

TEST_F(DesktopPreferencesTest, ThemeChangeRebuildsMenusToo) {
    const std::set<QAction*> menusBefore = MenuActions();
    WhileOpen([](PreferencesDialog& open) {
        // Index 1 of the `UI Theme` box is the second theme given in the constructor, "plain".
        qobject_cast<QComboBox*>(open.FindRow("Interface", "UI Theme")->widgets().front())->setCurrentIndex(1);
        open.okButton()->click();
    });
    OpenDesktopPreferences(*window, pickers);
    EXPECT_EQ(app.settings.interface.uiTheme, "plain");
    // The preview pane's switch belongs to the pane and stays.
    for (QAction* action : MenuActions())
        EXPECT_EQ(menusBefore.contains(action), action == window->previewDock()->toggleViewAction());
}

TEST_F(DesktopPreferencesTest, DefaultsKeepTheFormatTheWindowShowed) {
    app.settings.output.format = "gif";
    // The main window is made to show format index 3 before Defaults.
    window->RefreshInterface(3);
    WhileOpen([](PreferencesDialog& open) { open.defaultsButton()->click(); });
    OpenDesktopPreferences(*window, pickers);
    EXPECT_EQ(pickers.questionsAsked, 1);
    // Defaults switch the stored format to bmp, yet the main window's format box stays at index 3
    // and the file records bmp.
    EXPECT_EQ(app.settings.output.format, "bmp");
    EXPECT_EQ(window->formatBox()->currentIndex(), 3);
    EXPECT_NE(WrittenSettings().find("Format = bmp"), std::string::npos);
}

TEST_F(DesktopPreferencesTest, CancelWritesNothing) {
    WhileOpen([](PreferencesDialog& open) { open.cancelButton()->click(); });
    OpenDesktopPreferences(*window, pickers);
    EXPECT_EQ(WrittenSettings(), "");
}

// The Read Formats row decides what the file dialog offers and what a folder
// import takes. A list that cannot be read is named to the user, png is taken
// meanwhile, and the list stays as typed.
TEST_F(DesktopPreferencesTest, ReadFormatsDecideWhatTheDesktopAdds) {
    MakePng("tree/a.png");
    ASSERT_TRUE(WriteImage(temp / "tree/b.jpg", 4, 4, FIF_JPEG));
    std::filesystem::create_directories(temp / "tree/sub");
    ASSERT_TRUE(WriteImage(temp / "tree/sub/c.tif", 4, 4, FIF_TIFF));
    // Types a formats list into the Input page and confirms with OK.
    const auto typeFormats = [&](const char* text) {
        WhileOpen([text](PreferencesDialog& open) {
            qobject_cast<QLineEdit*>(open.FindRow("Input", "Input Formats")->widgets().front())->setText(text);
            open.okButton()->click();
        });
        OpenDesktopPreferences(*window, pickers);
    };

    typeFormats("jpg, TIF");
    EXPECT_TRUE(dialogs.messages.empty());
    // `chosenFile` is empty, so no file is added and only the filter offered to the picker is
    // checked.
    EXPECT_FALSE(window->AddFilesDialog());  // no answer: only the filter is looked at
    EXPECT_EQ(dialogs.lastFilter,
              "All Supported Files (*.jpg *.jpeg *.jpe *.jif *.tiff *.tif);;JPEG File (*.jif *.jpe *.jpeg *.jpg);;"
              "Tagged Image File Format (*.tif *.tiff);;All Files (*)");
    app.run.inputRoot = temp.str() + "tree/";
    window->RunFolderImport();
    // The folder import takes b.jpg and sub/c.tif, recursing into sub, and skips a.png because png
    // is not in the list.
    EXPECT_EQ(RowTexts(), QStringList({Q(temp.str() + "tree/b.jpg"), Q(temp.str() + "tree/sub/c.tif")}));

    typeFormats("jpg,nonsense");
    // An unreadable list brings exactly one warning, is stored as typed, and narrows the picker to
    // png.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, UserDialogs::Icon::Warning);
    EXPECT_EQ(dialogs.messages[0].text,
              "The input formats chosen in the preferences cannot be read:\r\njpg,nonsense\r\n\r\n"
              "Only PNG files are taken until the list is corrected on the Input page.");
    EXPECT_EQ(app.settings.input.formats, "jpg,nonsense");
    EXPECT_NE(WrittenSettings().find("Input Formats = jpg,nonsense"), std::string::npos);
    EXPECT_FALSE(window->AddFilesDialog());
    EXPECT_EQ(dialogs.lastFilter, "All Supported Files (*.png);;Portable Network Graphics (*.png);;All Files (*)");
}

// Edits show in the preview before OK; Cancel takes them back.
TEST_F(DesktopPreferencesTest, ThePreviewFollowsTheControlsWhileTheWindowIsOpen) {
    window->OfferFile(MakePng("in/a.png", 64, 48));
    QSignalSpy rendered(window->preview(), &PreviewPane::Rendered);
    window->fileList()->setCurrentItem(window->fileList()->topLevelItem(0));
    // Waits for the first render, so the next `Rendered` signal comes from the edits.
    ASSERT_TRUE(rendered.wait(10000));
    QSize whileOpen;
    WhileOpen([&](PreferencesDialog& open) {
        qobject_cast<QCheckBox*>(open.FindRow("Transform", "Image Resize")->widgets().front())->setChecked(true);
        qobject_cast<QLineEdit*>(open.FindRow("Transform", "Image Width")->widgets().front())->setText("16");
        qobject_cast<QLineEdit*>(open.FindRow("Transform", "Image Height")->widgets().front())->setText("12");
        // The edits re-render while the window is open. The window then closes by rejection, since
        // no button was pressed.
        if (rendered.wait(10000)) whileOpen = QSize(window->preview()->shown().width, window->preview()->shown().height);
    });
    OpenDesktopPreferences(*window, pickers);
    EXPECT_EQ(whileOpen, QSize(16, 12));
    // The cancelled resize is not stored, and a further render restores the file's own 64 by 48
    // pixels.
    EXPECT_EQ(app.settings.transform.doImageResize, 0);
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(QSize(window->preview()->shown().width, window->preview()->shown().height), QSize(64, 48));
}

}  // namespace
}  // namespace tolvane::test
