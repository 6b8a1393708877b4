#include "ui/DesktopRun.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "context/AppContext.h"
#include "settings/SettingsFolder.h"
#include "platform/Paths.h"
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

bool HasValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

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

// A request to end (SIGTERM, SIGINT, a session closing) closes the window the
// normal way, so the settings are saved. The handler only writes to a pipe
// that the event loop watches.
int signalPipe[2] = {-1, -1};

void ForwardSignal(int) {
    const char byte = 1;
    (void)!write(signalPipe[1], &byte, 1);
}

void CatchEndRequests() {
    if (pipe(signalPipe) != 0) return;
    struct sigaction action{};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A caller that blocked them until we could take them over (a test or a
    // session manager starting us) gets them delivered from here on.
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, signal);
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

}  // namespace

bool DisplayAvailable() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
        for (const char* windowless : {"offscreen", "minimal", "vnc"})
            if (std::strncmp(platform, windowless, std::strlen(windowless)) == 0) return true;
    }
    return HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY");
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
    return RunWithToolkit([&context, &pathsToAdd, windowClosed] {
        CatchEndRequests();
        context.run.programFolder = ProgramFolder();
        const std::string settingsPath = SettingsFilePath();
        const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize();
        LoadSettingsFile(settingsPath, context.settings, screen.width(), screen.height());
        context.catalogue.LoadCatalogue();

        QtUserDialogs dialogs;
        Desktop desktop{context, dialogs, {}, {}};
        LoadDesktopPictures(desktop);

        {
            MainWindow window(desktop);
            QSocketNotifier endRequest(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(&endRequest, &QSocketNotifier::activated, &window, [&window] { window.close(); });
            window.show();
            window.PostLayout();
            // Once the window is up, so a folder's import dialog has its owner on screen.
            if (!pathsToAdd.empty())
                QTimer::singleShot(0, &window, [&window, &pathsToAdd] { AddPathsWhenFree(window, pathsToAdd); });
            const PathArrivals arrivals(window);
            if (context.run.runMode != RunMode::Screenshots) {
                DesktopUpdatePrompts prompts(desktop, &window);
                bool agreed = false;
                AutoCheckDue(context.settings.general, LocalDateValueNow(), prompts, agreed);
                if (agreed) window.CheckForUpdateInBackground();
            }
            QApplication::exec();
            window.StoreWindowState(context.settings.window);
        }
        if (context.settings.advanced.outFoldersHistory == 0) context.settings.file.recentOutFolders.clear();
        SaveSettingsFile(settingsPath, context.settings);
        if (windowClosed) windowClosed();
    });
}

}  // namespace tolvane
