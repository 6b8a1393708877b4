/*
 * Builds and drives the converter's main window: a file list with a status column, output folder
 * and format boxes, a convert button and a preview pane. Menus, toolbars and shortcuts come from
 * one command table and all lead to Run. Rows arrive through the input set's onFileAdded hook,
 * either added at once or queued from worker threads and appended in batches. Conversion reports
 * come back as FileEvents that are matched to rows. Preferences and profiles reach the window
 * through RefreshInterface, which reloads pictures and rebuilds menus and toolbars after a theme
 * change.
 */
#include "ui/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>

#include "cli/Profile.h"
#include "formats/FormatCatalogue.h"
#include "inputs/InputGathering.h"
#include "inputs/RecentFolders.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/FailureText.h"
#include "settings/ProgramIdentity.h"
#include "ui/AboutWindow.h"
#include "ui/Conversion.h"
#include "ui/ConverterFinderWindow.h"
#include "ui/DesktopUpdatePrompts.h"
#include "ui/InputChoicePopup.h"
#include "ui/ListImportExport.h"
#include "themes/ThemeConfig.h"
#include "ui/UiText.h"
#include "ui/preferences/DesktopPreferences.h"
#include "ui/preferences/PreferencePages.h"
#include "ui/preferences/PreferencesPickers.h"
#include "update/MakerPages.h"

namespace tolvane {

namespace {

// One row per command: its text key, its picture key in the image sets and the shortcut text menus
// show. The real key bindings are made in InstallShortcuts, so the two lists have to agree.
struct CommandInfo {
    Command command;
    const char* textKey;    // group Menu
    const char* picture;
    const char* shortcutText;  // shown after a tab in menus
};

constexpr CommandInfo kCommands[] = {
    {Command::New, "New", "New", "Ctrl+N"},
    {Command::SelectInputFiles, "Select Input Files", "Add", nullptr},
    {Command::SelectOutputFolder, "Select Output Folder", "OutFolder", nullptr},
    {Command::ImportInputFiles, "Import Input Files", "ImportFiles", nullptr},
    {Command::ExportInputFiles, "Export Input Files", "ExportFiles", nullptr},
    {Command::SaveProfile, "Save Profile", "ExportFiles", nullptr},
    {Command::LoadProfile, "Load Profile", "ImportFiles", nullptr},
    {Command::Exit, "Exit", "Exit", "Alt+X"},
    {Command::Copy, "Copy", "Copy", "Ctrl+C"},
    {Command::Delete, "Delete", "Delete", "Ctrl+Del"},
    {Command::SelectAll, "Select All", "SelectAll", "Ctrl+A"},
    {Command::Convert, "Convert", "Convert", "F5"},
    {Command::CustomConverter, "Custom Converter", "CustomConverter", nullptr},
    {Command::Preferences, "Preferences", "Preferences", nullptr},
    {Command::Manual, "Manual", "Help", "F1"},
    {Command::SendFeedback, "Send Feedback", "Email", nullptr},
    {Command::VisitHomepage, "Visit Homepage", "Web", nullptr},
    {Command::CheckForNewVersion, "Check For New Version", "Updates", nullptr},
    {Command::About, "About", "About", nullptr},
    {Command::OutputFormatOptions, "Output Format Options", "OutFormat", nullptr},
};

// A linear search; a command with no row falls back to the first entry, New, and would show New's
// text and picture.
const CommandInfo& Info(Command command) {
    for (const CommandInfo& info : kCommands)
        if (info.command == command) return info;
    return kCommands[0];
}

// A menu is its title key and its items; Separator marks a divider.
constexpr Command kSeparator = static_cast<Command>(-1);

struct MenuInfo {
    const char* titleKey;
    std::initializer_list<Command> items;
};

// The four menus in menu-bar order; BuildMenus walks this table and turns each kSeparator into a
// divider.
const MenuInfo kMenus[] = {
    {"File",
     {Command::New, kSeparator, Command::SelectInputFiles, Command::SelectOutputFolder, kSeparator,
      Command::ImportInputFiles, Command::ExportInputFiles, kSeparator, Command::SaveProfile, Command::LoadProfile,
      kSeparator, Command::Exit}},
    {"Edit", {Command::Copy, Command::Delete, kSeparator, Command::SelectAll}},
    {"Converter", {Command::Convert, kSeparator, Command::CustomConverter, kSeparator, Command::Preferences}},
    {"Help",
     {Command::Manual, kSeparator, Command::SendFeedback, Command::VisitHomepage, Command::CheckForNewVersion,
      kSeparator, Command::About}},
};

// The main toolbar's buttons, with kSeparator as dividers; the Edit commands, the list commands
// and Exit are not on it.
constexpr Command kToolbarItems[] = {
    Command::New,         Command::SelectInputFiles, Command::SelectOutputFolder, kSeparator,
    Command::Preferences, kSeparator,                Command::Convert,            kSeparator,
    Command::Manual,      Command::SendFeedback,     Command::VisitHomepage,      Command::CheckForNewVersion,
};

// The manual page as HTML, in the program's data folder.
constexpr const char* kHelpFile = "tolvane.html";

// Paths and settings are held in std::string and taken as UTF-8 when converted to and from Qt's
// strings.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// Entry i of the recent folders: the i-th TAB-separated field, trimmed of blanks.
std::vector<std::string> RecentFolderEntries(const ConversionSettings& settings) {
    std::vector<std::string> entries;
    const std::string& list = settings.file.recentOutFolders;
    size_t start = 0;
    // At most outFoldersNumber entries are taken, and none when it is zero or less. Example: "a\t
    // b \tc" with a limit of 2 gives "a" and "b"; "a\t\tb" gives an empty middle entry, which
    // FillOutputFolderBox skips.
    while (static_cast<int>(entries.size()) < settings.advanced.outFoldersNumber) {
        const size_t tab = list.find('\t', start);
        entries.push_back(TrimSpaces(list.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return entries;
}

// The file dialog, drops and folder imports take the input formats of the
// settings. A list that cannot be read leaves png alone and the user is told;
// the list stays as it was typed, to be corrected.
void SelectSettingsInputFormats(Desktop& desktop, QWidget* parent) {
    const std::string& formats = desktop.app.settings.input.formats;
    if (SelectInputFormats(formats)) return;
    SelectInputFormats("png");
    ShowWarning(desktop, UiText(desktop.app, "Msg", "Invalid input formats", FromUtf8(formats)), parent);
}

// An empty path, as a cancelled folder dialog gives, is never a folder.
bool IsFolder(const std::string& path) { return !path.empty() && StatPath(path).kind == PathKind::Folder; }

// The open-file filter: all accepted extensions, then one entry per format
// description, then every file.
QString AddFilesFilter(Desktop& desktop) {
    QStringList all;
    std::map<std::string, QStringList> byDescription;
    for (const std::string& extension : SelectedInputExtensions()) {
        const QString pattern = "*." + FromUtf8(extension);
        all << pattern;
        // Each format's patterns are prepended, so they come out in the reverse of the extensions'
        // order. The map sorts the per-format entries by description: jpg then jpeg under one
        // description become "(*.jpeg *.jpg)".
        byDescription[InputDescription(extension)].prepend(pattern);
    }
    QStringList entries;
    entries << UiText(desktop.app, "Dialog", "All Supported Files") + " (" + all.join(' ') + ")";
    for (const auto& [description, patterns] : byDescription)
        entries << FromUtf8(description) + " (" + patterns.join(' ') + ")";
    entries << UiText(desktop.app, "Dialog", "All Files") + " (*)";
    return entries.join(";;");
}

// A stored place (of the frame) and size (inside it) kept on the screen that
// holds most of it (else the primary one): never larger than the screen's
// free area, never below the minimum, and moved so that the whole window,
// title bar included, shows. `frame` is what the window manager adds around
// the window, once it is known.
QRect PlaceOnScreen(const QRect& stored, const QSize& minimum, const QMargins& frame = {}) {
    const QScreen* screen = QGuiApplication::screenAt(stored.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the stored geometry is kept and only grown to the minimum size.
    if (!screen) return QRect(stored.topLeft(), stored.size().expandedTo(minimum));
    const QRect all = screen->availableGeometry();
    const QRect free = all.marginsRemoved(frame);
    // The size is clamped between the minimum and the free area, and the minimum wins on a screen
    // smaller than it.
    const int w = std::clamp(stored.width(), minimum.width(), std::max(minimum.width(), free.width()));
    const int h = std::clamp(stored.height(), minimum.height(), std::max(minimum.height(), free.height()));
    // x keeps the frame's right edge inside the free area: with no frame, a free area 1920 pixels
    // wide from 0 and a width of 800 allow x up to 1120. A window wider than the screen gets the
    // screen's left edge.
    const int x = std::clamp(stored.x(), all.left(), std::max(all.left(), free.right() + 1 - frame.left() - w));
    const int y = std::clamp(stored.y(), all.top(), std::max(all.top(), free.bottom() + 1 - frame.top() - h));
    return QRect(x, y, w, h);
}

// "&File": the first letter of each text not yet taken in its menu becomes
// its Alt key, unless the text names one already.
QString WithMnemonic(const QString& text, QString& taken) {
    // A text that already names its Alt key is returned as it is and takes no letter from `taken`.
    if (text.contains('&')) return text;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toLower();
        // Letters are compared lower-cased, so with "f" taken, "Format" becomes "F&ormat".
        if (!c.isLetter() || taken.contains(c)) continue;
        taken += c;
        QString marked = text;
        marked.insert(i, '&');
        return marked;
    }
    // With no free letter left, the text gets no Alt key.
    return text;
}

}  // namespace

// Each item stores its catalogue index as data, which SelectedFormat maps back. Catalogue entries
// with an empty extension are skipped but still counted, so the indexes stay in step with the
// catalogue. The settings' output format is selected, and the first item when it is not listed.
void FillFormatBox(QComboBox& box, const Desktop& desktop, bool withDescriptions) {
    box.clear();
    const QIcon picture = desktop.images.Icon("New");
    int selected = 0;
    int i = 0;
    for (const OutputFormatInfo& format : OutputCatalogue()) {
        if (format.extension.empty()) {
            ++i;
            continue;
        }
        QString text = QString::fromLatin1(format.extension.data(), static_cast<qsizetype>(format.extension.size())).toUpper();
        if (withDescriptions)
            text += " (" + QString::fromUtf8(format.description.data(), static_cast<qsizetype>(format.description.size())) + ")";
        box.addItem(picture, text, i);
        if (format.extension == desktop.app.settings.output.format) selected = box.count() - 1;
        ++i;
    }
    // An empty box is left with no current item.
    box.setCurrentIndex(box.count() ? selected : -1);
}

MainWindow::MainWindow(Desktop& desktop) : desktop_(desktop) {
    // The shared reply record is how a background update check finds this window, or learns that
    // it is gone.
    updateReply_->window = this;
    setWindowTitle(FromUtf8(ProductTitle()));
    setAcceptDrops(true);
    SelectSettingsInputFormats(desktop_, this);

    // BuildSmallToolbars adds its bars to the grid that BuildContent creates and applies pictures
    // to its widgets, so the content has to be built before it.
    BuildMainToolbar();
    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);
    BuildContent();
    BuildSmallToolbars();
    BuildPreview();
    // The Converter menu holds the preview pane's switch.
    BuildMenus();
    InstallShortcuts();

    // Never smaller than the desktop font needs, whatever was stored.
    setMinimumSize(QSize(510, 330).expandedTo(minimumSizeHint()));
    const WindowSettings& window = desktop_.app.settings.window;
    // Placed before the window manager's frame is known; showEvent corrects the place once the
    // frame appears.
    const QRect placed = PlaceOnScreen(QRect(window.x, window.y, window.width, window.height), minimumSize());
    move(placed.topLeft());
    resize(placed.size());

    // The list adds rows for files that gatherers add, whichever thread they
    // run on; a worker's wait in the queue, in order, for the window's next batch.
    desktop_.app.inputs.onFileAdded = [this](const std::string& path) {
        // The Empty test keeps the rows in order: adding directly while older paths still wait in
        // the queue would put the new row before them.
        if (QThread::currentThread() == thread() && pendingRows_.Empty())
            AppendRows({path});
        else if (pendingRows_.Push(path))
            QMetaObject::invokeMethod(this, &MainWindow::AppendPendingRows, Qt::QueuedConnection);
    };

    // Only a stored 1 maximizes the window; any other value keeps the placed geometry.
    if (desktop_.app.settings.window.isMaximized == 1) setWindowState(windowState() | Qt::WindowMaximized);
    // With no recent folders, the box gets a single empty entry and shows blank until a folder is
    // chosen or rows arrive.
    if (desktop_.app.settings.file.recentOutFolders.empty()) folderBox_->addItem(QString());
    FillFormatBox(*formatBox_, desktop_, true);
    // NewProject fills the folder box from the settings and leaves nothing selected, so each
    // session starts with no output folder chosen.
    NewProject();
}

MainWindow::~MainWindow() {
    // Cleared first, so that adding files no longer reaches a window that is being destroyed.
    desktop_.app.inputs.onFileAdded = nullptr;
    // A check still waiting for the server is not waited for: it reports to
    // nobody when it ends.
    std::lock_guard guard(updateReply_->lock);
    updateReply_->window = nullptr;
}

// Only one check runs at a time: updateChecking_ is cleared only by the answer posted back to the
// window's thread, which also restores the status text that was shown before the check.
void MainWindow::CheckForUpdateInBackground(const UpdateServer& server) {
    if (updateChecking_) return;
    updateChecking_ = true;
    const QString before = statusText();
    SetStatus(UiText(desktop_.app, "General", "Checking for updates"));
    // The thread captures the shared reply record, not the window. It holds the record's lock
    // while posting, and the destructor takes the same lock, so the window cannot go between the
    // null test and the post.
    std::thread([reply = updateReply_, server, before] {
        const int newest = FetchNewestVersion(server);
        std::lock_guard guard(reply->lock);
        if (!reply->window) return;
        MainWindow* window = reply->window;
        QMetaObject::invokeMethod(
            window,
            [window, newest, server, before] {
                window->updateChecking_ = false;
                window->SetStatus(before);
                DesktopUpdatePrompts prompts(window->desktop_, window);
                ReportNewestVersion(newest, prompts, server);
            },
            Qt::QueuedConnection);
    }).detach();
}

QAction* MainWindow::MakeAction(QObject* owner, Command command, bool withShortcutText) {
    const CommandInfo& info = Info(command);
    // Without an update check on the desktop, the command's text speaks of updates from the
    // package manager, and Run shows a message instead of checking.
    const bool packaged = command == Command::CheckForNewVersion && !desktop_.updateCheck;
    QString text = UiText(desktop_.app, "Menu", packaged ? "Updates From Package Manager" : info.textKey);
    // The tab-separated shortcut text is only shown in menus; the binding itself is made in
    // InstallShortcuts.
    if (withShortcutText && info.shortcutText) text += QStringLiteral("\t") + info.shortcutText;
    auto* action = new QAction(desktop_.images.Icon(info.picture), text, owner);
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    return action;
}

void MainWindow::BuildMenus() {
    // Rebuilt in full on a theme change, so the new pictures and texts appear.
    menuBar()->clear();
    // Alt letters are kept apart across the bar for the menu titles and within each menu for its
    // items.
    QString titlesTaken;
    for (const MenuInfo& menuInfo : kMenus) {
        QMenu* menu = menuBar()->addMenu(WithMnemonic(UiText(desktop_.app, "Menu", menuInfo.titleKey), titlesTaken));
        QString itemsTaken;
        for (Command command : menuInfo.items) {
            if (command == kSeparator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = MakeAction(menu, command, true);
            action->setText(WithMnemonic(action->text(), itemsTaken));
            menu->addAction(action);
            // The preview dock's own toggle action follows Convert, so the Converter menu can
            // bring the pane back after it has been closed.
            if (command == Command::Convert && previewDock_) {
                QAction* preview = previewDock_->toggleViewAction();
                preview->setText(WithMnemonic(UiText(desktop_.app, "General", "Preview"), itemsTaken));
                menu->addAction(preview);
            }
        }
    }
    // The list's context menu is made anew as well, so its actions get the current pictures.
    delete listMenu_;
    listMenu_ = new QMenu(this);
    listMenu_->addAction(MakeAction(listMenu_, Command::Copy, true));
    listMenu_->addAction(MakeAction(listMenu_, Command::Delete, true));
    listMenu_->addSeparator();
    listMenu_->addAction(MakeAction(listMenu_, Command::SelectAll, true));
}

void MainWindow::BuildMainToolbar() {
    if (!toolbar_) {
        toolbar_ = addToolBar(QStringLiteral("main"));
        toolbar_->setObjectName("mainToolbar");
        toolbar_->setMovable(false);
        toolbar_->setFloatable(false);
        toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
        toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    for (QAction* action : toolbar_->actions()) {
        toolbar_->removeAction(action);
        // Only the actions the toolbar owns are deleted. deleteLater leaves the deletion to the
        // event loop, so an action whose signal is still being handled is not destroyed while it
        // runs.
        if (action->parent() == toolbar_) action->deleteLater();
    }
    // The icon size follows the UI size setting; RefreshInterface calls this again when that
    // setting changes.
    const int pixels = ToolbarIconSize(desktop_.app.settings.interface.uiSize);
    toolbar_->setIconSize(QSize(pixels, pixels));
    for (Command command : kToolbarItems) {
        if (command == kSeparator) {
            toolbar_->addSeparator();
            continue;
        }
        const CommandInfo& info = Info(command);
        // Toolbar actions use the toolbar picture set and a text without shortcut, and lead to Run
        // as the menu actions do.
        auto* action = new QAction(desktop_.images.ToolbarIcon(info.picture),
                                   UiText(desktop_.app, "Menu", info.textKey), toolbar_);
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        toolbar_->addAction(action);
    }
    toolbar_->adjustSize();
}

void MainWindow::BuildContent() {
    panel_ = new QWidget(this);
    setCentralWidget(panel_);
    // The list takes what the window grows by; labels and boxes keep the
    // height the desktop font gives them.
    auto* grid = new QGridLayout(panel_);
    grid->setContentsMargins(10, 10, 10, 10);
    // Column 1 holds the convert button and the small toolbars; only column 0 and row 0 take extra
    // space.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    list_ = new QTreeWidget;
    list_->setObjectName("fileList");
    list_->setColumnCount(2);
    list_->setHeaderLabels({UiText(desktop_.app, "General", "Filename"), UiText(desktop_.app, "General", "Status")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    // A starting width only; MainLayout sets column 0 to two thirds of the viewport on every
    // resize.
    list_->setColumnWidth(0, 290);
    list_->setMinimumHeight(100);
    // The filter gets the viewport's resizes so that the column widths follow them (see
    // eventFilter).
    list_->viewport()->installEventFilter(this);
    // The selection stays visible when another control has the focus.
    QPalette palette = list_->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list_->setPalette(palette);
    connect(list_, &QTreeWidget::customContextMenuRequested, this, &MainWindow::ShowListMenu);
    // Double-clicking any row opens the same file-or-folder choice as the Select Input Files
    // command.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowInputChoicePopup(); });
    grid->addWidget(list_, 0, 0);

    folderLabel_ = new QLabel(UiText(desktop_.app, "General", "Output Folder"));
    folderBox_ = new QComboBox;
    folderBox_->setObjectName("folderBox");
    folderBox_->setIconSize(QSize(16, 16));
    // Long folder paths must not widen the window.
    folderBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    folderBox_->setMinimumContentsLength(20);
    // activated is only emitted for the user's choice, so only that sets the run's output folder;
    // FillOutputFolderBox's changes do not.
    connect(folderBox_, &QComboBox::activated, this,
            [this] { desktop_.app.run.outputFolder = ToUtf8(folderBox_->currentText()); });
    grid->addWidget(folderLabel_, 1, 0);
    grid->addWidget(folderBox_, 2, 0);

    formatLabel_ = new QLabel(UiText(desktop_.app, "General", "Output Format"));
    formatBox_ = new QComboBox;
    formatBox_->setObjectName("formatBox");
    formatBox_->setIconSize(QSize(16, 16));
    formatBox_->setMaxVisibleItems(24);
    formatBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    formatBox_->setMinimumContentsLength(20);
    connect(formatBox_, &QComboBox::activated, this, [this] {
        const std::string format = SelectedFormat();
        // An empty result, from an item with no valid index, leaves the stored format unchanged.
        if (!format.empty()) desktop_.app.settings.output.format = format;
        PostPreview();
    });
    grid->addWidget(formatLabel_, 3, 0);
    grid->addWidget(formatBox_, 4, 0);

    convertButton_ = new QPushButton;
    convertButton_->setObjectName("convertButton");
    convertButton_->setFixedSize(100, 100);
    convertButton_->setIconSize(QSize(64, 64));
    convertButton_->setToolTip(UiText(desktop_.app, "Menu", "Convert"));
    connect(convertButton_, &QPushButton::clicked, this, [this] { Run(Command::Convert); });
    grid->addWidget(convertButton_, 0, 1, Qt::AlignTop | Qt::AlignLeft);
}

std::string MainWindow::SelectedFormat() const {
    // The data is the catalogue index FillFormatBox stored; an index outside the catalogue gives
    // an empty string, which callers take as no choice.
    const int index = formatBox_->currentData().toInt();
    const auto catalogue = OutputCatalogue();
    return index >= 0 && index < static_cast<int>(catalogue.size()) ? std::string(catalogue[index].extension)
                                                                     : std::string();
}

// Beside the list, as a pane the user can close, float or dock elsewhere;
// the Converter menu brings it back.
void MainWindow::BuildPreview() {
    preview_ = new PreviewPane(desktop_.app);
    previewDock_ = new QDockWidget(UiText(desktop_.app, "General", "Preview"), this);
    previewDock_->setObjectName("previewDock");
    previewDock_->setWidget(preview_);
    addDockWidget(Qt::RightDockWidgetArea, previewDock_);
    // It starts narrow: the list keeps most of the width.
    resizeDocks({previewDock_}, {preview_->minimumWidth()}, Qt::Horizontal);
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    // A 100 ms single shot: a burst of row, format or pane changes restarts the timer and leads to
    // one preview, for the last of them.
    previewTimer_->setInterval(100);
    connect(previewTimer_, &QTimer::timeout, this, &MainWindow::UpdatePreview);
    connect(previewDock_->toggleViewAction(), &QAction::toggled, this, &MainWindow::PostPreview);
    connect(list_, &QTreeWidget::currentItemChanged, this, &MainWindow::PostPreview);
}

void MainWindow::PostPreview() { previewTimer_->start(); }

// Nothing is drawn while the pane is hidden; showing it again posts a refresh through the toggle
// action.
void MainWindow::UpdatePreview() {
    if (previewDock_->isHidden()) return;
    const QTreeWidgetItem* item = list_->currentItem();
    preview_->Show(item ? ToUtf8(item->text(0)) : std::string(), SelectedFormat(), desktop_.app.settings);
}

// Shows the given settings at once instead of the stored ones. Stopping the timer keeps a pending
// refresh from replacing this preview with one from the stored settings a moment later.
void MainWindow::PreviewSettings(const ConversionSettings& settings) {
    if (previewDock_->isHidden()) return;
    previewTimer_->stop();
    const QTreeWidgetItem* item = list_->currentItem();
    preview_->Show(item ? ToUtf8(item->text(0)) : std::string(), settings.output.format, settings);
}

void MainWindow::BuildSmallToolbars() {
    // Each bar is created once and placed in grid column 1 beside its box; later calls only
    // replace its action, so a theme change brings the new picture.
    const auto makeBar = [this](QToolBar*& bar, Command command, int row) {
        if (!bar) {
            bar = new QToolBar;
            bar->setIconSize(QSize(16, 16));
            bar->setMovable(false);
            bar->setStyleSheet("QToolBar { border: none; padding: 0; spacing: 0; }");
            bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The panel's layout is the QGridLayout that BuildContent made, so this cast holds
            // only after BuildContent has run.
            static_cast<QGridLayout*>(panel_->layout())->addWidget(bar, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        for (QAction* action : bar->actions()) {
            bar->removeAction(action);
            action->deleteLater();
        }
        QAction* action = MakeAction(bar, command, false);
        action->setIcon(desktop_.images.Icon(Info(command).picture));
        bar->addAction(action);
    };
    makeBar(folderButton_, Command::SelectOutputFolder, 2);
    makeBar(optionsButton_, Command::OutputFormatOptions, 4);
    ApplyPictures();
}

void MainWindow::ApplyPictures() {
    convertButton_->setIcon(desktop_.images.Button("Convert"));
    // The empty placeholder entry gets no icon; every folder entry gets the favourite-folder
    // picture.
    for (int i = 0; i < folderBox_->count(); ++i)
        folderBox_->setItemIcon(i, folderBox_->itemText(i).isEmpty() ? QIcon() : desktop_.images.Icon("FavFolder"));
    for (int i = 0; i < formatBox_->count(); ++i) formatBox_->setItemIcon(i, desktop_.images.Icon("New"));
}

void MainWindow::InstallShortcuts() {
    // Delete works with and without Ctrl, while the menus show only Ctrl+Del.
    const std::pair<QKeySequence, Command> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), Command::New},
        {QKeySequence(Qt::ALT | Qt::Key_X), Command::Exit},
        {QKeySequence(Qt::Key_F5), Command::Convert},
        {QKeySequence(Qt::Key_F1), Command::Manual},
        {QKeySequence(Qt::CTRL | Qt::Key_C), Command::Copy},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), Command::Delete},
        {QKeySequence(Qt::Key_Delete), Command::Delete},
        {QKeySequence(Qt::CTRL | Qt::Key_A), Command::SelectAll},
    };
    for (const auto& [keys, command] : shortcuts) {
        auto* shortcut = new QShortcut(keys, this);
        // Window context: the keys work anywhere in the main window, and Run then decides whether
        // the command applies.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { Run(command); });
    }
}

QString MainWindow::statusText() const { return status_->text(); }
void MainWindow::SetStatus(const QString& text) { status_->setText(text); }

void MainWindow::Run(Command command) {
    switch (command) {
        case Command::New: NewProject(); break;
        case Command::Exit: close(); break;
        case Command::SelectInputFiles: ShowInputChoicePopup(); break;
        case Command::SelectOutputFolder: PickOutputFolder(); break;
        // Copy, Delete and Select All act only when the list has the focus; with the focus
        // elsewhere they do nothing.
        case Command::Copy:
            if (list_->hasFocus()) CopySelection();
            break;
        case Command::Delete:
            if (list_->hasFocus()) DeleteSelection();
            break;
        case Command::SelectAll:
            if (list_->hasFocus()) SelectAllRows();
            break;
        case Command::Convert: StartConversion(*this); break;
        // Opens the preferences on the output page; the fallthrough then opens them as the
        // Preferences command does.
        case Command::OutputFormatOptions:
            desktop_.app.run.preferencesPage = kOutputPage;
            [[fallthrough]];
        case Command::Preferences: {
            QtPreferencesPickers pickers;
            OpenDesktopPreferences(*this, pickers);
            break;
        }
        case Command::Manual:
            desktop_.dialogs.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(ProgramDocFolder() + kHelpFile)));
            break;
        case Command::SendFeedback: {
            QUrl mail(QString::fromStdString(SupportMailLink()));
            // The subject is percent-encoded into the query of the mail link.
            mail.setQuery("subject=" + QUrl::toPercentEncoding(FromUtf8(ProductTitle()) + " Feedback"));
            desktop_.dialogs.OpenUrl(mail);
            break;
        }
        case Command::VisitHomepage: desktop_.dialogs.OpenUrl(QUrl(QString::fromUtf8(kMakerWebAddress))); break;
        case Command::ImportInputFiles: ImportListCommand(*this); break;
        case Command::ExportInputFiles: ExportListCommand(*this); break;
        case Command::SaveProfile: SaveProfileDialog(); break;
        case Command::LoadProfile: LoadProfileDialog(); break;
        case Command::CustomConverter: OpenConverterFinder(*this); break;
        case Command::CheckForNewVersion:
            if (desktop_.updateCheck) {
                CheckForUpdateInBackground();
            } else {
                DesktopUpdatePrompts(desktop_, this)
                    .ShowMessage(MessageBoxKind::Information, {"Msg", "Check for Updates"},
                                 {"Msg", "Updates from package manager"});
            }
            break;
        case Command::About: OpenAbout(*this); break;
    }
}

// Adds the path under the current input root; AddFilesDialog counts each true result as one file
// added.
bool MainWindow::OfferFile(const std::string& path) {
    return AddInputFile(desktop_.app.inputs, path, desktop_.app.run.inputRoot);
}

void MainWindow::AppendPendingRows() {
    // A few hundred rows at a time keep the window answering between them.
    constexpr size_t kRowBatch = 500;
    const std::vector<std::string> batch = pendingRows_.Take(kRowBatch);
    if (!batch.empty()) AppendRows(batch);
    // While rows remain, the next batch is posted behind the events already queued, so painting
    // and input are handled between batches.
    if (!pendingRows_.Empty()) QMetaObject::invokeMethod(this, &MainWindow::AppendPendingRows, Qt::QueuedConnection);
}

void MainWindow::AppendRows(const std::vector<std::string>& paths) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(paths.size()));
    for (const std::string& path : paths) items.append(new QTreeWidgetItem(QStringList{FromUtf8(path)}));
    list_->addTopLevelItems(items);
    // The first rows to arrive while the box is blank choose the output folder: the input root,
    // else the folder of the first path. It is also remembered as a recent folder.
    if (!folderBox_->currentText().isEmpty()) return;
    RunState& run = desktop_.app.run;
    const std::string folder = run.inputRoot.empty() ? FolderPart(paths.front()) : run.inputRoot;
    RememberOutputFolder(desktop_.app.settings, folder);
    run.outputFolder = folder;
    FillOutputFolderBox();
}

void MainWindow::MarkFilesWaiting() {
    // Each run starts with no failed files and every status set back to waiting in the normal text
    // colour, which undoes the red of an earlier failure.
    failedFiles_.clear();
    const QString waiting = UiText(desktop_.app, "General", "File waiting");
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        item->setText(1, waiting);
        item->setToolTip(1, QString());
        item->setForeground(1, list_->palette().brush(QPalette::Text));
    }
}

// Rows follow the set's order; a row found elsewhere (the list edited behind
// the set's back) is looked up by its path.
QTreeWidgetItem* MainWindow::RowOf(int32_t position) const {
    // A position outside the input set gives no row.
    if (position < 0 || static_cast<size_t>(position) >= desktop_.app.inputs.Size()) return nullptr;
    const QString path = FromUtf8(desktop_.app.inputs[static_cast<size_t>(position)].path);
    QTreeWidgetItem* item = list_->topLevelItem(position);
    if (item && item->text(0) == path) return item;
    // A path that is listed twice resolves to its first row.
    const QList<QTreeWidgetItem*> found = list_->findItems(path, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

void MainWindow::ShowFileEvents(const std::vector<FileEvent>& events) {
    AppContext& app = desktop_.app;
    for (const FileEvent& event : events) {
        QTreeWidgetItem* item = RowOf(event.position);
        // Events for rows no longer in the list are dropped.
        if (!item) continue;
        const QString reason = FromUtf8(WordFailure(app.catalogue, event.failure));
        QString text;
        switch (event.outcome) {
            case FileOutcome::Converting: text = UiText(app, "General", "File converting"); break;
            case FileOutcome::Converted: text = UiText(app, "General", "File converted"); break;
            case FileOutcome::Skipped: text = UiText(app, "General", "File skipped"); break;
            case FileOutcome::Failed:
                text = UiText(app, "General", "File failed", reason);
                // Each failure is added to failedFiles_ with its path and reason; MarkFilesWaiting
                // empties that list again at the next run.
                failedFiles_.push_back({item->text(0), reason});
                // The palette's own warning colour is not a role; a link
                // colour would suggest a click. Red reads as failure on
                // light and dark palettes alike.
                item->setForeground(1, QColor(0xd0, 0x30, 0x30));
                break;
        }
        item->setText(1, text);
        item->setToolTip(1, text);
    }
}

// With no recent folders, the box is left as it is, holding the empty entry it got at
// construction.
void MainWindow::FillOutputFolderBox() {
    const ConversionSettings& settings = desktop_.app.settings;
    if (settings.file.recentOutFolders.empty()) return;
    folderBox_->clear();
    int selected = 0;
    for (const std::string& entry : RecentFolderEntries(settings)) {
        if (entry.empty()) continue;
        folderBox_->addItem(desktop_.images.Icon("FavFolder"), FromUtf8(entry));
        // The run's output folder is selected when it is listed, and the first entry otherwise.
        if (entry == desktop_.app.run.outputFolder) selected = folderBox_->count() - 1;
    }
    folderBox_->setCurrentIndex(folderBox_->count() ? selected : -1);
}

void MainWindow::NewProject() {
    FillOutputFolderBox();
    // The box is refilled from the settings before the project is reset, and then left with
    // nothing selected.
    ResetProject(desktop_.app);
    list_->clear();
    folderBox_->setCurrentIndex(-1);
    SetStatus(UiText(desktop_.app, "General", "Ready"));
    list_->setFocus();
}

void MainWindow::CopySelection() {
    QString text;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        // Selected rows are joined in list order with CRLF, and the trailing line end is trimmed:
        // two selected rows a and b give "a\r\nb".
        if (item->isSelected()) text += item->text(0) + "\r\n";
    }
    while (text.endsWith('\n')) text.chop(1);
    while (text.endsWith('\r')) text.chop(1);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// Removes the selected rows one at a time, always the first selected one, each also from the input
// set by its path. Afterwards p holds the index of the last row removed, where the next row has
// moved up.
void MainWindow::DeleteSelection() {
    if (list_->topLevelItemCount() == 0) return;
    int p = 0;
    for (;;) {
        int first = -1;
        for (int row = 0; row < list_->topLevelItemCount() && first < 0; ++row)
            if (list_->topLevelItem(row)->isSelected()) first = row;
        if (first < 0) break;
        QTreeWidgetItem* item = list_->takeTopLevelItem(first);
        desktop_.app.inputs.Remove(ToUtf8(item->text(0)));
        delete item;
        p = first;
    }
    // When the last rows were removed, the new last row is selected, and an emptied list selects
    // nothing. With nothing selected at all, p stays 0 and the first row becomes current and
    // selected.
    if (p == list_->topLevelItemCount()) --p;
    if (p >= 0) {
        QTreeWidgetItem* item = list_->topLevelItem(p);
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void MainWindow::SelectAllRows() {
    if (list_->topLevelItemCount() == 0) return;
    list_->clearSelection();
    list_->selectAll();
}

void MainWindow::ShowListMenu(const QPoint& at) {
    // The context menu only opens over a selection.
    if (list_->selectedItems().isEmpty()) return;
    listMenu_->popup(list_->viewport()->mapToGlobal(at));
}

void MainWindow::ShowInputChoicePopup() {
    InputChoicePopup popup(*this);
    // exec blocks until the choice and its picking are done; the main window is then activated
    // again, since the popup and the picker had the focus.
    popup.exec();
    activateWindow();
}

bool MainWindow::AddFilesDialog() {
    const QString start = FromUtf8(desktop_.app.job.file.inputPath);
    const QStringList files = desktop_.dialogs.PickFiles(this, UiText(desktop_.app, "Dialog", "Select Input Files"),
                                                         start, AddFilesFilter(desktop_));
    int added = 0;
    for (const QString& file : files) {
        desktop_.app.job.file.inputPath = ToUtf8(file);
        added += OfferFile(desktop_.app.job.file.inputPath) ? 1 : 0;
        // After each file, events are handled for up to 2 ms, so queued rows and painting get
        // through during a long pick.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    desktop_.app.job.file.inputPath.clear();
    PostLayout();
    return added > 0;
}

bool MainWindow::PickInputFolder() {
    RunState& run = desktop_.app.run;
    std::string start = run.inputRoot;
    if (start.empty() && !desktop_.app.job.file.inputPath.empty()) start = FolderPart(desktop_.app.job.file.inputPath);
    const std::string answer =
        ToUtf8(desktop_.dialogs.PickFolder(this, UiText(desktop_.app, "Dialog", "Select Input Folder"), FromUtf8(start)));
    // A cancelled dialog gives an empty answer, which IsFolder rejects before anything is changed.
    if (!IsFolder(answer)) return false;
    {
        std::lock_guard guard(desktop_.app.progress.lock);
        // resultCount is reset under the lock before the import, as RunFolderImport expects.
        desktop_.app.progress.resultCount = 0;
    }
    // The root is stored with a trailing slash.
    run.inputRoot = WithTrailingSlash(answer);
    RunFolderImport();
    return true;
}

bool MainWindow::PickOutputFolder() {
    RunState& run = desktop_.app.run;
    std::string start = run.outputFolder;
    // Starts from the run's output folder, else from what the box shows.
    if (start.empty() && !folderBox_->currentText().isEmpty()) start = ToUtf8(folderBox_->currentText());
    const std::string answer = ToUtf8(
        desktop_.dialogs.PickFolder(this, UiText(desktop_.app, "Dialog", "Select Output Folder"), FromUtf8(start)));
    const bool chosen = IsFolder(answer);
    if (chosen) {
        const std::string folder = WithTrailingSlash(answer);
        RememberOutputFolder(desktop_.app.settings, folder);
        run.outputFolder = folder;
        FillOutputFolderBox();
    }
    PostLayout();
    return chosen;
}

bool MainWindow::SaveProfileDialog() {
    AppContext& app = desktop_.app;
    const std::string folder = ProfileFolder();
    // The profile folder is created first, so the save dialog can open inside it.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    QString path = desktop_.dialogs.PickSaveFile(this, UiText(app, "Menu", "Save Profile"), FromUtf8(folder),
                                                 UiText(app, "Dialog", "Profiles") + " (*.ini)");
    if (path.isEmpty()) return false;
    // ".ini" is added only when the name has no suffix at all: "mine" becomes "mine.ini", while
    // "mine.cfg" stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += ".ini";
    if (!SaveProfile(ToUtf8(path), app.settings)) {
        ShowWarning(desktop_, UiText(app, "Msg", "Unable to save file", path), this);
        return false;
    }
    return true;
}

bool MainWindow::LoadProfileDialog() {
    AppContext& app = desktop_.app;
    const QString path = desktop_.dialogs.PickOpenFile(this, UiText(app, "Menu", "Load Profile"),
                                                       FromUtf8(ProfileFolder()),
                                                       UiText(app, "Dialog", "Profiles") + " (*.ini)");
    if (path.isEmpty()) return false;
    std::vector<std::string> warnings;
    if (!LoadProfile(ToUtf8(path), app.settings, warnings)) {
        ShowWarning(desktop_, UiText(app, "Msg", "Unable to read profile", path), this);
        return false;
    }
    // Keys from a newer version, or values out of place, are named, not lost silently.
    if (!warnings.empty()) {
        QStringList lines;
        for (const std::string& warning : warnings) lines << FromUtf8(warning);
        ShowWarning(desktop_, lines.join('\n'), this);
    }
    // The loaded settings reach the widgets through RefreshInterface.
    RefreshInterface();
    return true;
}

void MainWindow::RunFolderImport() {
    // The namespace-qualified call reaches the free function; an unqualified call here would call
    // this member again.
    tolvane::RunFolderImport(*this);
    PostLayout();
}

// An icon size change reloads the theme images with only the last flag set and rebuilds only the
// main toolbar. A theme change reloads with all three flags set and rebuilds menus and all
// toolbars. Each change sets interfaceChanged back to None.
void MainWindow::RefreshInterface(int formatIndex) {
    RunState& run = desktop_.app.run;
    if (run.interfaceChanged == InterfaceChange::IconSize) {
        LoadThemeImages(desktop_.app.settings.interface, desktop_.themes, desktop_.images, {false, false, true});
        BuildMainToolbar();
        PostLayout();
        run.interfaceChanged = InterfaceChange::None;
    }
    if (run.interfaceChanged == InterfaceChange::Theme) {
        if (!LoadThemeImages(desktop_.app.settings.interface, desktop_.themes, desktop_.images, {true, true, true}))
            ReportDamagedTheme();
        BuildMenus();
        BuildMainToolbar();
        BuildSmallToolbars();
        PostLayout();
        run.interfaceChanged = InterfaceChange::None;
    }
    SelectSettingsInputFormats(desktop_, this);
    // A formatIndex outside the box's range leaves the selection alone.
    if (formatIndex >= 0 && formatIndex < formatBox_->count()) formatBox_->setCurrentIndex(formatIndex);
    // The folder box is refilled when its count differs from the configured number of recent
    // folders.
    if (folderBox_->count() != desktop_.app.settings.advanced.outFoldersNumber) FillOutputFolderBox();
    PostPreview();
}

void MainWindow::ReportDamagedTheme() {
    // The warning names the path of the listed theme with this key, or the key itself when no
    // theme has it.
    const std::string& key = desktop_.app.settings.interface.uiTheme;
    std::string path = key;
    for (const ThemeInfo& theme : desktop_.themes)
        if (theme.key == key) path = theme.path;
    ShowWarning(desktop_, UiText(desktop_.app, "Msg", "Theme damaged", FromUtf8(path)), this);
}

// Posted instead of called, so the widths are set from the event loop once the current change has
// been handled.
void MainWindow::PostLayout() { QMetaObject::invokeMethod(this, &MainWindow::MainLayout, Qt::QueuedConnection); }

// The floor of 100 pixels holds on a narrow list: a viewport 600 pixels wide gives the names 400,
// and one 120 pixels wide still gives them 100.
void MainWindow::MainLayout() {
    // The names take two thirds of the list, the status column the rest.
    list_->setColumnWidth(0, std::max(100, list_->viewport()->width() * 2 / 3));
    update();
}

void MainWindow::StoreWindowState(WindowSettings& settings) const {
    // Maximized keeps the last normal geometry in the settings and only sets the flag; minimized
    // stores nothing, so the window reopens at its earlier normal place.
    if (isMaximized()) {
        settings.isMaximized = 1;
        return;
    }
    if (isMinimized()) return;
    settings.isMaximized = 0;
    settings.width = width();
    settings.height = height();
    settings.x = x();
    settings.y = y();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Runs on every resize of the viewport; the event still goes on to the base class.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) MainLayout();
    return QMainWindow::eventFilter(watched, event);
}

// The close is always accepted, without a question.
void MainWindow::closeEvent(QCloseEvent* event) { event->accept(); }

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // exchange makes the frame check run on the first show only.
    if (!std::exchange(placedWithFrame_, true)) KeepFrameOnScreen(20);
}

// The stored place was kept on the screen before the window manager's frame
// was known; with a title bar, a window placed at the bottom lost its status
// bar below the screen. The frame is known a little after the window shows
// (never without a window manager): looked for a few times, for a second.
void MainWindow::KeepFrameOnScreen(int looksLeft) {
    // With no window handle or no frame yet, it looks again in 50 ms while looks remain; 20 looks
    // cover about one second.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        if (looksLeft > 1) QTimer::singleShot(50, this, [this, looksLeft] { KeepFrameOnScreen(looksLeft - 1); });
        return;
    }
    // A maximized or full-screen window is left where it is.
    if (isMaximized() || isFullScreen()) return;
    const QRect placed = PlaceOnScreen(QRect(pos(), size()), minimumSize(), frame);
    if (placed.topLeft() != pos()) move(placed.topLeft());
    if (placed.size() != size()) resize(placed.size());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here; DropUrls keeps only the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (DropUrls(event->mimeData()->urls())) event->acceptProposedAction();
}

bool MainWindow::DropUrls(const QList<QUrl>& urls) {
    // Only local files count, and a drop with none of them is refused.
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.push_back(ToUtf8(url.toLocalFile()));
    if (paths.empty()) return false;
    {
        std::lock_guard guard(desktop_.app.progress.lock);
        desktop_.app.progress.resultCount = 0;
    }
    // A folder is imported under its own root and then offered as a path like any file. After each
    // path, events are handled for up to 2 ms.
    for (const std::string& path : paths) {
        if (IsFolder(path)) {
            desktop_.app.run.inputRoot = WithTrailingSlash(path);
            RunFolderImport();
        }
        OfferFile(path);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

}  // namespace tolvane
