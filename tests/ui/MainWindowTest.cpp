/*
 * Tests the main window built by DesktopTest. It covers adding inputs through the file and folder
 * pickers, drops and a worker thread, and editing the list with delete, copy and select all. It
 * also covers the recent output folders, the format box, theme, icon size and layout, stored
 * window geometry, the Help menu and update check, and the preview pane. Dialog answers are queued
 * in the fake dialogs before each call; the tests then read back what those recorded, together
 * with the list rows and the app's settings and run state. Several tests rebuild the window after
 * changing desktop or settings, because the constructor reads them.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "formats/FormatCatalogue.h"
#include "inputs/InputGathering.h"
#include "platform/Paths.h"
#include "support/ImageFixtures.h"
#include "ui/DesktopFixture.h"
#include "ui/InputChoicePopup.h"
#include "ui/LayoutChecks.h"
#include "ui/UiText.h"
#include "update/LocalHttpServer.h"

namespace tolvane::test {
namespace {

using MainWindowTest = DesktopTest;

// Four picks, one a duplicate and one a JPEG while the filter offers only PNG, add two rows; the
// upper-case .PNG extension is accepted. The folder of the first files becomes the output folder,
// the box's current entry and the recent folder.
TEST_F(MainWindowTest, AddFilesDialogAddsSupportedFilesOnceAndChoosesTheFirstFilesFolder) {
    const std::string a = MakePng("in/a.png");
    const std::string b = MakePng("in/b.PNG");
    const std::string jpg = (temp / "in/c.jpg").string();
    WriteImage(jpg, 4, 4, FIF_JPEG);
    const std::string other = MakePng("elsewhere/d.png");
    // The second answer serves the next AddFilesDialog call; the third call finds none and acts as
    // a cancel.
    dialogs.fileAnswers.push_back({Q(a), Q(jpg), Q(b), Q(a)});
    dialogs.fileAnswers.push_back({Q(other)});

    EXPECT_TRUE(window->AddFilesDialog());
    EXPECT_EQ(RowTexts(), QStringList({Q(a), Q(b)}));
    EXPECT_EQ(app.inputs.Size(), 2u);
    const std::string folder = temp.str() + "in/";
    EXPECT_EQ(app.run.outputFolder, folder);
    EXPECT_EQ(window->folderBox()->currentText(), Q(folder));
    EXPECT_EQ(app.settings.file.recentOutFolders, folder);
    // Adding files this way leaves the job's input path unset.
    EXPECT_TRUE(app.job.file.inputPath.empty());
    EXPECT_EQ(dialogs.pickerTitles.back(), "Select Input Files");
    EXPECT_EQ(dialogs.lastFilter, "All Supported Files (*.png);;Portable Network Graphics (*.png);;All Files (*)");

    // Later files leave the chosen folder alone.
    EXPECT_TRUE(window->AddFilesDialog());
    EXPECT_EQ(app.run.outputFolder, folder);
    // A cancelled dialog adds nothing.
    EXPECT_FALSE(window->AddFilesDialog());
    EXPECT_EQ(RowTexts().size(), 3);
}

// The popup is modal, so its checks run from a zero-delay timer inside the popup's own event loop;
// each pass clicks one of the two buttons by object name, and afterwards no modal widget may
// remain.
TEST_F(MainWindowTest, InputChoicePopupLeadsToTheFilePickerAndTheFolderPicker) {
    const std::string a = MakePng("in/a.png");
    MakePng("tree/x.png");
    MakePng("tree/sub/y.png");
    dialogs.fileAnswers.push_back({Q(a)});
    dialogs.folderAnswers.push_back(Q(temp.str() + "tree"));
    for (const char* button : {"fileButton", "folderButton"}) {
        QTimer::singleShot(0, [button] {
            auto* popup = qobject_cast<InputChoicePopup*>(QApplication::activeModalWidget());
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->windowTitle(), "Add Input Files...");
            EXPECT_EQ(popup->size(), QSize(270, 160));
            popup->findChild<QToolButton*>(button)->click();
        });
        window->Run(Command::SelectInputFiles);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Folder entries are taken in byte order.
    EXPECT_EQ(RowTexts(), QStringList({Q(a), Q(temp.str() + "tree/sub/y.png"), Q(temp.str() + "tree/x.png")}));
    // Rows follow byte order, so tree/sub/y.png precedes tree/x.png because 's' sorts before 'x';
    // that entry's subfolder is relative to the picked root, and the root is stored with a
    // trailing slash.
    EXPECT_EQ(app.inputs[1].subfolder, "sub/");
    EXPECT_EQ(app.run.inputRoot, temp.str() + "tree/");
    EXPECT_EQ(window->statusText(), "Import complete, new files added: 2");
}

// One drop mixes a folder, an image file, a text file and a non-local URL; only the folder's image
// and the loose image are added, in drop order, and a drop holding only the non-local URL returns
// false.
TEST_F(MainWindowTest, DroppedFolderAndFilesAreAddedInOrderAndOthersIgnored) {
    MakePng("drop/one.png");
    const std::string loose = MakePng("loose/two.png");
    const std::string text = (temp / "loose/notes.txt").string();
    WriteFile(text, "x");
    EXPECT_TRUE(window->DropUrls({QUrl::fromLocalFile(Q(temp.str() + "drop")), QUrl::fromLocalFile(Q(loose)),
                                  QUrl::fromLocalFile(Q(text)), QUrl("https://example.org/x.png")}));
    EXPECT_FALSE(window->DropUrls({QUrl("https://example.org/x.png")}));
    EXPECT_EQ(RowTexts(), QStringList({Q(temp.str() + "drop/one.png"), Q(loose)}));
    // The first file came from the dropped folder, which becomes the output folder.
    EXPECT_EQ(app.run.outputFolder, temp.str() + "drop/");
}

TEST_F(MainWindowTest, FilesGatheredOnAWorkerThreadReachTheListInOrder) {
    // Names f100 to f119 share one length, so their byte order is also numeric order.
    for (int i = 0; i < 20; ++i) MakePng("many/f" + std::to_string(100 + i) + ".png");
    app.run.inputRoot = temp.str() + "many/";
    std::atomic<bool> done{false};
    // The gather runs on a plain std::thread while the main thread keeps processing events; after
    // join, one more processEvents delivers what is still queued before rows are compared with
    // app.inputs index by index.
    std::thread worker([this, &done] {
        ImportFolder(app.inputs, app.run.inputRoot, app.progress);
        done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    QApplication::processEvents();
    ASSERT_EQ(RowTexts().size(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RowTexts()[i], Q(app.inputs[i].path));
    EXPECT_EQ(app.run.outputFolder, temp.str() + "many/");
}

// Delete acts only while the file list has focus: with the folder box focused, the selected row
// stays. With nothing selected, a context menu request opens no popup.
TEST_F(MainWindowTest, EditCommandsNeedTheListFocusAndTheMenuNeedsASelection) {
    for (int i = 0; i < 2; ++i) window->OfferFile(MakePng("focus/f" + std::to_string(i) + ".png"));
    window->activateWindow();
    window->folderBox()->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(window->fileList()->hasFocus());
    SelectRows({0});
    window->Run(Command::Delete);
    EXPECT_EQ(RowTexts().size(), 2);
    window->fileList()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window->fileList()->hasFocus());
    window->Run(Command::Delete);
    EXPECT_EQ(RowTexts().size(), 1);
    SelectRows({});
    emit window->fileList()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Switching to the theme found by scanning the program folder changes the convert button's icon
// pixels, and RefreshInterface sets the change flag back to None.
TEST_F(MainWindowTest, ThemeChangeRedrawsButtonsMenusAndToolbars) {
    const QImage before = window->convertButton()->icon().pixmap(64, 64).toImage();
    app.settings.interface.uiTheme = "handdrawn";
    desktop.themes = ScanThemes({app.run.programFolder});
    ASSERT_FALSE(desktop.themes.empty());
    app.run.interfaceChanged = InterfaceChange::Theme;
    window->RefreshInterface();
    EXPECT_NE(window->convertButton()->icon().pixmap(64, 64).toImage(), before);
    EXPECT_EQ(app.run.interfaceChanged, InterfaceChange::None);
    EXPECT_EQ(window->menuBar()->actions().size(), 4);
}

// One delete scenario: rows selected among five, rows left, and rows selected afterwards.
struct DeleteCase {
    std::vector<int> selected;
    int rowsLeft;
    std::vector<int> selectedAfter;
};

TEST_F(MainWindowTest, DeleteRemovesSelectedRowsAndSelectsTheNextOne) {
    // With {0, 4} both ends go, and old rows 1 to 3 become 0 to 2. No row follows the last deleted
    // one, so the new last row, 2, is selected.
    const DeleteCase cases[] = {
        {{1, 2}, 3, {1}},           // the row after the last deleted one
        {{3, 4}, 3, {2}},           // else the new last row
        {{}, 5, {0}},               // nothing selected: nothing deleted, first row selected
        {{0, 1, 2, 3, 4}, 0, {}},   // all gone, nothing selected
        {{0, 4}, 3, {2}},
    };
    for (const DeleteCase& c : cases) {
        window->NewProject();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(window->OfferFile(MakePng("del/f" + std::to_string(i) + ".png")));
        SelectRows(c.selected);
        window->DeleteSelection();
        EXPECT_EQ(RowTexts().size(), c.rowsLeft);
        EXPECT_EQ(app.inputs.Size(), static_cast<size_t>(c.rowsLeft));
        EXPECT_EQ(SelectedRows(), c.selectedAfter);
        // Each remaining row must still be in app.inputs, so list and store stay in step.
        for (const QString& row : RowTexts()) EXPECT_TRUE(app.inputs.Contains(row.toStdString()));
    }
}

// Rows 0 and 2 are joined with CRLF between them and none after; copying with no selection leaves
// the clipboard as it was set.
TEST_F(MainWindowTest, CopyJoinsSelectedRowsWithCrLfAndLeavesTheClipboardAloneWithoutSelection) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(MakePng("copy/f" + std::to_string(i) + ".png"));
        window->OfferFile(paths.back());
    }
    SelectRows({0, 2});
    window->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), Q(paths[0] + "\r\n" + paths[2]));
    SelectRows({});
    QApplication::clipboard()->setText("unchanged");
    window->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");

    SelectRows({1});
    // Select all extends a one-row selection to every row.
    window->SelectAllRows();
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
}

// Six picks keep only five folders, newest first, so f1 drops out. Picking F3 then removes the
// listed f3 and puts F3 at the front: matching ignores letter case, while the new spelling is the
// one kept.
TEST_F(MainWindowTest, RecentFoldersKeepTheNewestAndMoveACaseVariantToTheFront) {
    std::vector<std::string> folders;
    for (const char* name : {"f1", "f2", "f3", "f4", "f5", "f6", "F3"}) {
        std::filesystem::create_directories(temp / "out" / name);
        folders.push_back(temp.str() + "out/" + name + "/");
    }
    for (int i = 0; i < 6; ++i) {
        dialogs.folderAnswers.push_back(Q(folders[i]));
        EXPECT_TRUE(window->PickOutputFolder());
    }
    auto boxItems = [this] {
        QStringList items;
        for (int i = 0; i < window->folderBox()->count(); ++i) items << window->folderBox()->itemText(i);
        return items;
    };
    EXPECT_EQ(boxItems(), QStringList({Q(folders[5]), Q(folders[4]), Q(folders[3]), Q(folders[2]), Q(folders[1])}));
    EXPECT_EQ(window->folderBox()->currentText(), Q(folders[5]));
    EXPECT_EQ(dialogs.pickerTitles.back(), "Select Output Folder");

    dialogs.folderAnswers.push_back(Q(folders[6]));  // .../F3/ against the listed .../f3/
    EXPECT_TRUE(window->PickOutputFolder());
    EXPECT_EQ(boxItems(), QStringList({Q(folders[6]), Q(folders[5]), Q(folders[4]), Q(folders[3]), Q(folders[1])}));
    EXPECT_EQ(app.run.outputFolder, folders[6]);

    // A picker answer that is not a folder changes nothing.
    dialogs.folderAnswers.push_back(Q(temp.str() + "missing"));
    // A path that is not a folder makes PickOutputFolder return false and keeps the current output
    // folder.
    EXPECT_FALSE(window->PickOutputFolder());
    EXPECT_EQ(app.run.outputFolder, folders[6]);

    // New empties the list and the choice but keeps the recent folders.
    window->OfferFile(MakePng("n/x.png"));
    // NewProject clears rows, inputs and the box's current choice, leaving index -1, while the
    // five recent entries remain.
    window->NewProject();
    EXPECT_TRUE(RowTexts().isEmpty());
    EXPECT_TRUE(app.inputs.Empty());
    EXPECT_EQ(window->folderBox()->currentIndex(), -1);
    EXPECT_EQ(window->folderBox()->count(), 5);
    EXPECT_EQ(window->statusText(), "Ready");
}

// The box holds one entry per output format and starts on BMP with its description. Choosing JPG
// through activated stores 'jpg'. FillFormatBox with false lists bare names and selects JPG, which
// matches the setting just stored.
TEST_F(MainWindowTest, FormatBoxListsEveryFormatAndSetsTheOutputFormat) {
    QComboBox* box = window->formatBox();
    EXPECT_EQ(box->count(), static_cast<int>(OutputCatalogue().size()));
    EXPECT_EQ(box->currentText(), Q("BMP (" + OutputDescription("bmp") + ")"));
    const int jpg = box->findText("JPG", Qt::MatchStartsWith);
    box->setCurrentIndex(jpg);
    // activated is emitted by hand because setCurrentIndex does not emit it.
    emit box->activated(jpg);
    EXPECT_EQ(app.settings.output.format, "jpg");

    QComboBox plain;
    FillFormatBox(plain, desktop, false);
    EXPECT_EQ(plain.currentText(), "JPG");
    EXPECT_EQ(plain.itemText(0), "BMP");
}

// The three help commands hand URLs to the fake shell in order: a local HTML manual that exists in
// the program's doc folder, a mailto link carrying a subject, and an https page.
TEST_F(MainWindowTest, HelpMenuHandsDocumentsAndLinksToTheShell) {
    window->Run(Command::Manual);
    window->Run(Command::SendFeedback);
    window->Run(Command::VisitHomepage);
    ASSERT_EQ(dialogs.opened.size(), 3u);
    EXPECT_TRUE(dialogs.opened[0].isLocalFile());
    // The manual of the build tree: the HTML page beside the program.
    EXPECT_EQ(dialogs.opened[0].toLocalFile().toStdString(), ProgramDocFolder() + "tolvane.html");
    EXPECT_TRUE(std::filesystem::is_regular_file(dialogs.opened[0].toLocalFile().toStdString()));
    EXPECT_EQ(dialogs.opened[1].scheme(), "mailto");
    EXPECT_EQ(dialogs.opened[1].query(QUrl::FullyDecoded), "subject=Tolvane 2.8 Feedback");
    EXPECT_EQ(dialogs.opened[2].scheme(), "https");
}

// A distribution's build: the Help menu's item says where updates come
// from, and asks no server.
TEST_F(MainWindowTest, WithoutTheUpdateCheckTheMenuItemNamesThePackageManager) {
    // Joins the item texts of the fourth menu, Help, with '|' and drops '&' so shortcut markers do
    // not split the searched words.
    const auto helpItems = [this] {
        QStringList texts;
        for (QAction* item : window->menuBar()->actions()[3]->menu()->actions()) texts << item->text();
        return texts.join('|').remove('&').toStdString();
    };
    EXPECT_NE(helpItems().find("Check For a New Version"), std::string::npos) << helpItems();
    // The old window is destroyed and a new one built with updateCheck off, as the constructor
    // decides which item the menu gets.
    window.reset();
    desktop.updateCheck = false;
    window = std::make_unique<MainWindow>(desktop);
    EXPECT_EQ(helpItems().find("Check For a New Version"), std::string::npos) << helpItems();
    EXPECT_NE(helpItems().find("Updates Come From the Package Manager"), std::string::npos) << helpItems();
    // With the check off, the command starts no check and shows exactly one message.
    window->Run(Command::CheckForNewVersion);
    EXPECT_FALSE(window->updateCheckRunning());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("This Tolvane was installed by your system's package manager"));
}

// The build option reaches the code.
TEST(UpdateCheckSwitch, FollowsTheBuildOption) { EXPECT_EQ(UpdateCheckBuiltIn(), TOLVANE_UPDATE_CHECK_OPTION != 0); }

// The toolbar starts at 32 pixels; uiSize 0 and 7 give 16 and 4 gives 64, and each refresh clears
// the change flag. The toolbar keeps its 12 actions.
TEST_F(MainWindowTest, ToolbarIconSizeFollowsUiSize) {
    EXPECT_EQ(window->mainToolbar()->iconSize(), QSize(32, 32));
    for (const auto& [uiSize, pixels] : std::vector<std::pair<int, int>>{{0, 16}, {4, 64}, {7, 16}}) {
        app.settings.interface.uiSize = uiSize;
        app.run.interfaceChanged = InterfaceChange::IconSize;
        window->RefreshInterface();
        EXPECT_EQ(window->mainToolbar()->iconSize(), QSize(pixels, pixels)) << uiSize;
        EXPECT_EQ(app.run.interfaceChanged, InterfaceChange::None);
    }
    EXPECT_EQ(window->mainToolbar()->actions().size(), 12);
}

// The folder box sits below the list with the list's left edge and width, and the 100x100 convert
// button sits to its right, top-aligned. Growing the window by 200x150 gives all of it to the
// list, and the folder box keeps its height.
TEST_F(MainWindowTest, LayoutGivesTheGrowthToTheFileList) {
    window->resize(700, 500);
    QApplication::processEvents();
    const QRect list = window->fileList()->geometry();
    const QRect folder = window->folderBox()->geometry();
    const QRect convert = window->convertButton()->geometry();
    EXPECT_EQ(folder.left(), list.left());
    EXPECT_EQ(folder.width(), list.width());
    EXPECT_GT(folder.top(), list.bottom());
    EXPECT_GT(convert.left(), list.right());
    EXPECT_EQ(convert.top(), list.top());
    EXPECT_EQ(convert.size(), QSize(100, 100));
    // The names take two thirds, the status column the rest.
    EXPECT_EQ(window->fileList()->columnWidth(0), window->fileList()->viewport()->width() * 2 / 3);

    window->resize(900, 650);
    QApplication::processEvents();
    EXPECT_EQ(window->fileList()->width(), list.width() + 200);
    EXPECT_EQ(window->fileList()->height(), list.height() + 150);
    EXPECT_EQ(window->folderBox()->height(), folder.height());
}

// Parameterised by language and font size; each instance is named by LanguageAtSizeName.
class MainWindowLanguageTest : public DesktopTest, public ::testing::WithParamInterface<LanguageAtSize> {};

TEST_P(MainWindowLanguageTest, NoLabelIsCutAtTheSmallestSize) {
    // The window is rebuilt after the font size and language are set, so its labels and minimum
    // size are computed with them.
    window.reset();
    DesktopFontSize size(GetParam().points);
    ASSERT_TRUE(LoadLanguage(app.catalogue, GetParam().code));
    window = std::make_unique<MainWindow>(desktop);
    window->show();
    window->resize(window->minimumSize());
    QApplication::processEvents();
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    int checked = 0;
    for (const QLabel* label : labels) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // ClippedLabel gives an empty string for a label whose text fits.
        EXPECT_EQ(ClippedLabel(*label), QString());
        ++checked;
    }
    EXPECT_GE(checked, 3);  // the two box labels and the status
    // Its buttons within reach: never larger than the screen.
    const QSize screen = window->screen()->availableGeometry().size();
    // expandedTo leaves the screen size unchanged only if the minimum size fits within it on both
    // axes.
    EXPECT_TRUE(screen.expandedTo(window->minimumSize()) == screen) << window->minimumWidth();
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, MainWindowLanguageTest, ::testing::ValuesIn(EveryLanguageAtSmallAndLargeFonts()),
                         LanguageAtSizeName);

// Storing a normal window writes its size and isMaximized 0. Storing while maximised sets
// isMaximized 1 but keeps the earlier 640x420 rather than the maximised size. A window built from
// those settings opens maximised, and with the flag cleared it opens at 640x420.
TEST_F(MainWindowTest, WindowStateIsStoredUnlessMaximised) {
    WindowSettings settings;
    window->resize(640, 420);
    window->move(30, 40);
    QApplication::processEvents();
    window->StoreWindowState(settings);
    EXPECT_EQ(settings.isMaximized, 0);
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 420);

    window->showMaximized();
    QApplication::processEvents();
    // Starting from the normal settings shows that width and height are left as they were.
    WindowSettings maximised = settings;
    window->StoreWindowState(maximised);
    EXPECT_EQ(maximised.isMaximized, 1);
    EXPECT_EQ(maximised.width, 640);
    EXPECT_EQ(maximised.height, 420);

    // The next start opens as it was left.
    app.settings.window = maximised;
    MainWindow again(desktop);
    again.show();
    QApplication::processEvents();
    EXPECT_TRUE(again.isMaximized());
    app.settings.window.isMaximized = 0;
    MainWindow normal(desktop);
    EXPECT_EQ(normal.size(), QSize(640, 420));
}

// The menus open with Alt and their letter; Delete alone removes the
// selected rows of the focused list, as Ctrl+Del does.
TEST_F(MainWindowTest, MenusHaveAltKeysAndDeleteRemovesRows) {
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Converter", "&Help"}));
    QStringList letters;
    // Every File menu item other than separators must carry an '&' marker, and no two share the
    // marked letter, compared in lower case.
    for (QAction* item : window->menuBar()->actions()[0]->menu()->actions()) {
        if (item->isSeparator()) continue;
        const qsizetype at = item->text().indexOf('&');
        ASSERT_GE(at, 0) << item->text().toStdString();
        EXPECT_FALSE(letters.contains(item->text().mid(at + 1, 1).toLower())) << item->text().toStdString();
        letters << item->text().mid(at + 1, 1).toLower();
    }

    for (int i = 0; i < 3; ++i) window->OfferFile(MakePng("keys/k" + std::to_string(i) + ".png"));
    window->show();
    window->activateWindow();
    window->fileList()->setFocus();
    QApplication::processEvents();
    SelectRows({1});
    // Delete alone and Ctrl+Delete each remove one row; after the first, the following row is
    // selected, so the second key has a target.
    QTest::keyClick(window->fileList(), Qt::Key_Delete);
    EXPECT_EQ(RowTexts().size(), 2);
    QTest::keyClick(window->fileList(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(RowTexts().size(), 1);
}

// A stored size larger than the screen, or a place off it, opens a window
// that fits on the screen whole, its frame included.
TEST_F(MainWindowTest, StoredGeometryIsKeptOnTheScreen) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int x, y, width, height;
    };
    // Cases: a size far beyond any screen, a position far off it, and a small window at a valid
    // spot. Each must land inside the available area and be no smaller than 510x330.
    for (const Case& c : {Case{0, 0, 99999999, 99999999}, Case{-5000, 100000, 600, 400}, Case{50, 40, 100, 100}}) {
        app.settings.window = WindowSettings{};
        app.settings.window.x = c.x;
        app.settings.window.y = c.y;
        app.settings.window.width = c.width;
        app.settings.window.height = c.height;
        MainWindow placed(desktop);
        const QRect geometry(placed.pos(), placed.size());
        EXPECT_TRUE(free.contains(geometry)) << c.x << " " << c.y << " " << c.width;
        EXPECT_GE(placed.width(), 510);
        EXPECT_GE(placed.height(), 330);
        // Once shown, with the frame the window system adds.
        placed.show();
        // The frame is known only after the window system has shown the window, so the test polls
        // up to 100 times at 20 ms, about two seconds, before its final check.
        for (int looks = 0; looks < 100 && !free.contains(placed.frameGeometry()); ++looks) QTest::qWait(20);
        EXPECT_TRUE(free.contains(placed.frameGeometry())) << c.x << " " << c.y << " " << c.width;
    }
}

// A server that takes the request and never answers: the window keeps
// handling events for the whole wait, and then tells of the problem.
TEST_F(MainWindowTest, UpdateCheckWaitsForASilentServerWithoutBlockingTheWindow) {
    // Ten seconds of the check's clock pass in a quarter of a second.
    class FastClock : public WaitClock {
    public:
        // now is atomic so the check's thread and the test can read it concurrently.
        int64_t NowMs() override { return now; }
        // Each requested sleep takes a fortieth of its length in real time, at least 1 ms, while
        // the clock advances by the full amount: 10000 ms of waits take about 250 ms.
        void SleepMs(int ms) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, ms / 40)));
            now += ms;
        }
        std::atomic<int64_t> now{0};
    } clock;
    // The server takes connections but never replies, so only the check's own time limit ends the
    // wait.
    LocalHttpServer server("", LocalHttpServer::Mode::NeverAnswer);
    UpdateServer at;
    at.dataAddress = server.Address("/files/tolvane.dat");
    at.clock = &clock;

    window->CheckForUpdateInBackground(at);
    EXPECT_TRUE(window->updateCheckRunning());
    int ticks = 0;
    QTimer tick;
    // The timer counts 5 ms ticks while the check runs; at least ten ticks show the event loop
    // kept turning.
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    while (window->updateCheckRunning()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(ticks, 10);
    // The check ended only after its clock passed ten seconds, then reported the connection
    // problem once.
    EXPECT_GE(clock.now, 10000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Internet connection problems!");
}

// The selected file, converted with the settings of the moment, in the pane
// beside the list: its output size, depth and bytes, again after a change.
TEST_F(MainWindowTest, PreviewShowsTheSelectedFileConvertedWithTheCurrentSettings) {
    window->Run(Command::New);
    window->OfferFile(MakePng("in/a.png", 40, 30));
    window->OfferFile(MakePng("in/b.png", 64, 48));
    QSignalSpy rendered(window->preview(), &PreviewPane::Rendered);
    // Selecting a row starts a render; QSignalSpy::wait returns true once Rendered fires within
    // ten seconds.
    const auto selectAndWait = [&](int row) {
        window->fileList()->setCurrentItem(window->fileList()->topLevelItem(row));
        return rendered.wait(10000);
    };
    ASSERT_TRUE(selectAndWait(1));
    PreviewResult shown = window->preview()->shown();
    EXPECT_EQ(shown.failure, "");
    EXPECT_EQ(QSize(shown.width, shown.height), QSize(64, 48));
    EXPECT_GT(shown.outputBytes, 0u);
    EXPECT_EQ(shown.picture.size(), QSize(64, 48));
    EXPECT_TRUE(window->preview()->infoLabel()->text().contains("64 × 48")) << window->preview()->infoLabel()->text().toStdString();

    // Half the size, with a red frame of 5 pixels painted over the edges.
    app.settings.transform.doImageResize = 1;
    app.settings.transform.imageWidth = 32;
    app.settings.transform.imageHeight = 24;
    app.settings.transform.keepAspectRatio = 1;
    app.settings.frame.doFrame = 1;
    app.settings.frame.solidLeft = app.settings.frame.solidRight = 5;
    app.settings.frame.solidTop = app.settings.frame.solidBottom = 5;
    app.settings.frame.solidLeftColor = "FF0000";
    // RefreshInterface renders the selected file again with the changed settings.
    window->RefreshInterface();
    ASSERT_TRUE(rendered.wait(10000));
    shown = window->preview()->shown();
    EXPECT_EQ(shown.failure, "");
    EXPECT_EQ(QSize(shown.width, shown.height), QSize(32, 24));
    EXPECT_EQ(shown.picture.pixelColor(1, 12), QColor(255, 0, 0));
    EXPECT_GT(shown.outputBytes, 0u);

    // Another format box choice: the bytes are those of that format.
    const int jpg = window->formatBox()->findText("JPG", Qt::MatchStartsWith);
    window->formatBox()->setCurrentIndex(jpg);
    emit window->formatBox()->activated(jpg);
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(window->preview()->shown().extension, "jpg");
    EXPECT_EQ(window->preview()->shown().failure, "");
    EXPECT_GT(window->preview()->shown().outputBytes, 0u);

    // A file the engine cannot read says why instead of a picture.
    const std::string cut = temp.str() + "in/cut.png";
    WriteFile(cut, "\x89PNG\r\n\x1a\n");
    window->OfferFile(cut);
    // Row 2 is the unreadable third file; the pane reports a failure instead of a picture.
    ASSERT_TRUE(selectAndWait(2));
    EXPECT_NE(window->preview()->shown().failure, "");
    EXPECT_TRUE(window->preview()->infoLabel()->text().startsWith("No preview:"));
}

// A picture larger than the pane keeps is made small in every output depth:
// palette, one bit, grey, true colour and floating point; the scratch
// output is gone after each.
TEST_F(MainWindowTest, ALargeOutputIsPreviewedSmallInEveryDepth) {
    // A 1500x30 picture is wider than kPreviewSide, so the shown picture is scaled to kPreviewSide
    // by 20, while width and height report the full output size.
    const std::string path = temp.str() + "wide.png";
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, SolidBitmap(1500, 30, 24, {200, 40, 40}).get(), path.c_str()));
    const std::string scratch = temp.str() + "scratch/";
    std::filesystem::create_directory(scratch);
    for (const char* extension : {"gif", "pbm", "pgm", "png", "pfm", "pcx"}) {
        const PreviewResult result = RenderPreviewFile(app.settings, extension, path, scratch);
        EXPECT_EQ(result.failure, "") << extension;
        EXPECT_EQ(QSize(result.width, result.height), QSize(1500, 30)) << extension;
        EXPECT_EQ(result.picture.size(), QSize(kPreviewSide, 20)) << extension;
        if (std::string_view(extension) == "gif" || std::string_view(extension) == "png")
            EXPECT_EQ(result.picture.pixelColor(500, 10), QColor(200, 40, 40)) << extension;
        EXPECT_GT(result.outputBytes, 0u) << extension;
        // Uncompressed, three floats a pixel: every byte is counted.
        if (std::string_view(extension) == "pfm") EXPECT_GE(result.outputBytes, 1500u * 30 * 12);
    }
    // Each render removes its scratch output, so the folder is empty after all six.
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

// A second Show with an empty path, as after clearing the list, must win over the render still
// running for the first. Its finished result is dropped, Rendered never fires, and the pane shows
// its empty text.
TEST_F(MainWindowTest, APreviewFinishedAfterTheListWasClearedIsNotShown) {
    PreviewPane pane(app);
    QSignalSpy rendered(&pane, &PreviewPane::Rendered);
    pane.Show(MakePng("in/a.png", 64, 48), "png", app.settings);
    // The list emptied while the file is still being rendered.
    pane.Show(std::string(), "png", app.settings);
    // Polls up to 500 times at 20 ms for the first render to finish, then waits 50 ms more for any
    // late signal.
    for (int looks = 0; looks < 500 && pane.rendering(); ++looks) QTest::qWait(20);
    ASSERT_FALSE(pane.rendering());
    QTest::qWait(50);
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_EQ(pane.shown().path, "");
    EXPECT_TRUE(pane.pictureLabel()->pixmap().isNull());
    EXPECT_EQ(pane.infoLabel()->text(), UiText(app, "General", "Preview empty"));
}

}  // namespace
}  // namespace tolvane::test
