#pragma once
// The desktop's main window: the list of files to convert, the output folder
// and format, menus, the main toolbar and the status bar.

#include <QMainWindow>
#include <QString>

#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "inputs/ProgressState.h"
#include "update/UpdateCheck.h"

#include "ui/Desktop.h"
#include "ui/PreviewPane.h"
#include "ui/RowQueue.h"

class QComboBox;
class QDockWidget;
class QTimer;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolvane {

enum class Command {
    New,
    SelectInputFiles,
    SelectOutputFolder,
    ImportInputFiles,
    ExportInputFiles,
    SaveProfile,
    LoadProfile,
    Exit,
    Copy,
    Delete,
    SelectAll,
    Convert,
    CustomConverter,
    Preferences,
    Manual,
    SendFeedback,
    VisitHomepage,
    CheckForNewVersion,
    About,
    OutputFormatOptions,
};

// Fills a box with the output formats in catalogue order ("JPG", or "JPG (JPEG
// - JFIF Compliant)" with descriptions), each carrying its catalogue index,
// and selects `Format` of the output settings (else the first).
void FillFormatBox(QComboBox& box, const Desktop& desktop, bool withDescriptions);

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Desktop& desktop);
    ~MainWindow() override;

    Desktop& desktop() { return desktop_; }
    QTreeWidget* fileList() const { return list_; }
    QComboBox* folderBox() const { return folderBox_; }
    QComboBox* formatBox() const { return formatBox_; }
    QPushButton* convertButton() const { return convertButton_; }
    QToolBar* mainToolbar() const { return toolbar_; }
    PreviewPane* preview() const { return preview_; }
    QDockWidget* previewDock() const { return previewDock_; }
    // The extension of the format the output-format box selects; empty when none.
    std::string SelectedFormat() const;
    // A file the last run could not convert, and why.
    struct FailedFile {
        QString path;
        QString reason;
    };
    const std::vector<FailedFile>& failedFiles() const { return failedFiles_; }
    // The status column: every row waits when a run starts, then shows
    // what became of its file.
    void MarkFilesWaiting();
    void ShowFileEvents(const std::vector<FileEvent>& events);
    QString statusText() const;
    void SetStatus(const QString& text);

    // The window's commands, as the menus, toolbars and shortcuts raise them.
    void Run(Command command);
    // Offers one path to the list; true when it was added.
    bool OfferFile(const std::string& path);
    void NewProject();
    void CopySelection();
    void DeleteSelection();
    void SelectAllRows();
    void ShowInputChoicePopup();
    bool AddFilesDialog();
    bool PickInputFolder();
    bool PickOutputFolder();
    // The conversion settings to and from a console profile; false when
    // nothing was saved or applied.
    bool SaveProfileDialog();
    bool LoadProfileDialog();
    // Files and folders dropped onto the window; false when none is local.
    bool DropUrls(const QList<QUrl>& urls);
    // Gathers the files of `inputRoot` and reports the count in the status bar.
    void RunFolderImport();
    // Puts the next batch of files gathered on a worker thread into the list;
    // while more wait, asks the event loop for another batch.
    void AppendPendingRows();
    bool rowsPending() const { return !pendingRows_.Empty(); }
    void FillOutputFolderBox();
    // After the preferences window stored its settings; `formatIndex` is
    // what that window selected (-1: keep).
    void RefreshInterface(int formatIndex = -1);
    // Places the controls for the current size; also posted after commands
    // that change the window's contents.
    void MainLayout();
    void PostLayout();
    // The preview follows the selected row and the settings; requests close
    // together make one preview.
    void PostPreview();
    // The preview with settings not stored yet (the preferences window's
    // controls); PostPreview goes back to the stored ones.
    void PreviewSettings(const ConversionSettings& settings);
    // How the window was left: maximised keeps the last normal size and
    // position, minimised changes nothing.
    void StoreWindowState(WindowSettings& settings) const;
    // Asks the update server on a thread of its own and tells the user on
    // this one; the window keeps answering meanwhile, and the status bar
    // says it checks. One check at a time; a closing window does not wait.
    void CheckForUpdateInBackground(const UpdateServer& server = {});
    bool updateCheckRunning() const { return updateChecking_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KeepFrameOnScreen(int looksLeft);
    bool placedWithFrame_ = false;
    void BuildMenus();
    void BuildMainToolbar();
    void BuildContent();
    void BuildSmallToolbars();
    void InstallShortcuts();
    void ApplyPictures();
    // The theme chosen in the preferences could not be read: says so, and
    // that the pictures stay as they were.
    void ReportDamagedTheme();
    void AppendRows(const std::vector<std::string>& paths);
    QTreeWidgetItem* RowOf(int32_t position) const;
    void ShowListMenu(const QPoint& at);
    void BuildPreview();
    void UpdatePreview();
    QAction* MakeAction(QObject* owner, Command command, bool withShortcutText);

    Desktop& desktop_;
    QWidget* panel_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QComboBox* folderBox_ = nullptr;
    QToolBar* folderButton_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    QToolBar* optionsButton_ = nullptr;
    QPushButton* convertButton_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QLabel* status_ = nullptr;
    PreviewPane* preview_ = nullptr;
    QDockWidget* previewDock_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    RowQueue pendingRows_;
    std::vector<FailedFile> failedFiles_;
    // Where an update check on its own thread reports back.
    struct UpdateReply {
        std::mutex lock;
        MainWindow* window = nullptr;
    };
    std::shared_ptr<UpdateReply> updateReply_ = std::make_shared<UpdateReply>();
    bool updateChecking_ = false;
};

}  // namespace tolvane
