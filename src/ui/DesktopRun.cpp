#include "ui/DesktopRun.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

#include "context/AppContext.h"
#include "settings/SettingsFolder.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "settings/LanguageFiles.h"
#include "settings/SettingsFile.h"
#include "ui/AddPaths.h"
#include "ui/Desktop.h"
#include "ui/DesktopUpdatePrompts.h"
#include "ui/ImageSets.h"
#include "ui/MainWindow.h"
#include "themes/ThemeFiles.h"
#include "ui/Themes.h"
#include "ui/UserDialogs.h"

namespace tolvane {

namespace {

constexpr const char* kNoDisplayLine =
    "tolvane: no display available for the desktop window (use -h for the console converter)\n";

// Qt ends the process when the window system cannot be reached after all;
// that is the same situation as no display at all.
void ExitOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplayLine, stderr);
        std::fflush(stderr);
        _exit(0);
    }
    (void)message;
}

// Logout, a terminal's Ctrl-C, kill: the request arrives on the signal
// watcher's thread, which stops the workers at once and wakes the event
// loop through this pipe.
int endPipe[2] = {-1, -1};

}  // namespace

void EndDesktopRun(ProgressState& progress) {
    progress.keepRunning = false;
    QCoreApplication::exit(0);
    // A request taken before the main loop runs (during a start-up
    // question) ends that loop as soon as it starts.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

int RunWithToolkit(const std::function<void()>& body) {
    if (!DisplayAvailable()) {
        std::fputs(kNoDisplayLine, stderr);
        return 0;
    }
    QtMessageHandler previous = qInstallMessageHandler(ExitOnFatal);
    int argc = 1;
    char name[] = "tolvane";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    // The window icon, and on Wayland the desktop entry that names the
    // window in the task bar.
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
    body();
    return 0;
}

void LoadDesktopPictures(Desktop& desktop) {
    LoadBuiltinImages(desktop.images);
    desktop.themes = ScanThemes(ThemeFolders());
    LoadThemeImages(desktop.app.settings.interface, desktop.themes, desktop.images, {true, true, true});
}

int RunDesktop(AppContext& context, const std::vector<std::string>& pathsToAdd, void (*windowClosed)()) {
    // Made before the toolkit starts its threads, so that none of them is
    // ended by the signals instead. A second signal ends the process at
    // once, removing the temporary files of the files in progress.
    if (endPipe[0] < 0 && pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) endPipe[0] = endPipe[1] = -1;
    const StopSignals endRequests([&context] {
        context.progress.keepRunning = false;
        const char byte = 1;
        if (endPipe[1] >= 0) (void)!write(endPipe[1], &byte, 1);
    });
    const int shown = RunWithToolkit([&context, &pathsToAdd, windowClosed] {
        context.run.programFolder = ProgramFolder();
        const std::string settingsPath = SettingsFilePath();
        const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize();
        LoadSettingsFile(settingsPath, context.settings, screen.width(), screen.height());
        context.catalogue.LoadCatalogue(ChosenLanguageFile(context.settings.general.language));

        QtUserDialogs dialogs;
        Desktop desktop{context, dialogs, {}, {}};
        LoadDesktopPictures(desktop);

        MainWindow window(desktop);
        QSocketNotifier endRequest(endPipe[0], QSocketNotifier::Read);
        QObject::connect(&endRequest, &QSocketNotifier::activated, &window, [&context] {
            char bytes[16];
            while (read(endPipe[0], bytes, sizeof bytes) > 0) {}
            EndDesktopRun(context.progress);
        });
        window.show();
        window.PostLayout();
        // Once the window is up, so a folder's import dialog has its owner on screen.
        if (!pathsToAdd.empty())
            QTimer::singleShot(0, &window, [&window, &pathsToAdd] { AddPathsWhenFree(window, pathsToAdd); });
        auto arrivals = std::make_unique<PathArrivals>(window);
        if (context.run.runMode != RunMode::Screenshots && desktop.updateCheck) {
            DesktopUpdatePrompts prompts(desktop, &window);
            bool agreed = false;
            AutoCheckDue(context.settings.general, LocalDateValueNow(), prompts, agreed);
            if (agreed) window.CheckForUpdateInBackground();
        }
        QApplication::exec();
        window.StoreWindowState(context.settings.window);
        window.hide();
        // A new start finds the window gone at once: it hands nothing over to
        // this one any more and may take the lock as soon as the settings are
        // written. Work still in the background (an update check) ends on its own.
        arrivals.reset();
        if (context.settings.advanced.outFoldersHistory == 0) context.settings.file.recentOutFolders.clear();
        SaveSettingsFile(settingsPath, context.settings);
        if (windowClosed) windowClosed();
    });
    return endRequests.Received() ? 128 + endRequests.Received() : shown;
}

}  // namespace tolvane
