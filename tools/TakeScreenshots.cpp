// Takes the screenshots of the documentation: the main window empty and with
// files, the input choice, the progress dialog, About, the converter finder
// and pages of the preferences window. Run it on a display with a window
// manager (scripts/take-screenshots.sh runs it under Xvfb with several
// fonts, a dark palette and a scale of 2):
//
//   tolvane_take_screenshots <output folder> <picture>...
//
// The pictures are added to the list; the program's gfx/ themes apply.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "context/AppContext.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "settings/LanguageFiles.h"
#include "ui/AboutWindow.h"
#include "ui/ConverterFinderWindow.h"
#include "ui/Desktop.h"
#include "ui/InputChoicePopup.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDialog.h"
#include "ui/preferences/DesktopPreferences.h"
#include "ui/preferences/PreferencePages.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/PreferencesPickers.h"

namespace {

using namespace tolvane;

void Settle(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The window with its frame, as the screen shows it.
bool Grab(QWidget& window, const QString& path) {
    Settle(600);
    const QRect frame = window.frameGeometry();
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));

    AppContext app;
    app.settings.SetDefaults(DefaultsVariant::Desktop, 1024, 768);
    app.settings.window.x = 40;
    app.settings.window.y = 40;
    app.settings.window.width = 620;
    app.settings.window.height = 400;
    // In the environment's language, as the program starts.
    app.catalogue.LoadCatalogue(ChosenLanguageFile(kSystemLanguage));
    ResetProject(app);
    NoUserDialogs dialogs;
    Desktop desktop{app, dialogs, {}, {}};
    LoadBuiltinImages(desktop.images);
    desktop.themes = ScanThemes({app.run.programFolder});
    LoadThemeImages(app.settings.interface, desktop.themes, desktop.images, {true, true, true});

    MainWindow window(desktop);
    window.show();
    bool ok = Grab(window, out.filePath("main-window-empty.png"));

    for (int i = 2; i < argc; ++i) window.OfferFile(RealPath(argv[i]));
    // The preview pane shows the first file.
    if (QTreeWidgetItem* first = window.fileList()->topLevelItem(0)) window.fileList()->setCurrentItem(first);
    ok &= Grab(window, out.filePath("main-window.png"));

    {
        InputChoicePopup popup(window);
        popup.show();
        ok &= Grab(popup, out.filePath("input-choice.png"));
    }

    // A run held on its third file.
    std::atomic<bool> done{false};
    ConversionProgressDialog progress(window, 8, [&app, &done] {
        {
            std::lock_guard guard(app.progress.lock);
            app.progress.index = 3;
            app.progress.currentFile = app.inputs.Size() ? app.inputs[0].path : "/home/user/pictures/sunset.png";
            app.progress.lastDuration = 1400;
        }
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    progress.show();
    ok &= Grab(progress, out.filePath("progress.png"));
    done = true;
    Settle(100);
    progress.done(0);

    {
        AboutWindow about(window);
        about.show();
        ok &= Grab(about, out.filePath("about.png"));
    }
    {
        ConverterFinderWindow finder(window);
        finder.show();
        ok &= Grab(finder, out.filePath("converter-finder.png"));
    }

    // Pages of the preferences window, closed without storing anything.
    app.settings.output.format = "jpg";
    app.settings.watermark.doWatermark = 1;
    app.settings.transform.doImageResize = 1;
    const std::pair<int, const char*> pages[] = {{0, "general"},  {kOutputPage, "output-jpg"}, {4, "transform"},
                                                 {7, "watermark-text"}, {8, "advanced"}};
    QTimer::singleShot(0, [&] {
        auto* preferences = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
        if (!preferences) {
            ok = false;
            return;
        }
        for (const auto& [page, name] : pages) {
            preferences->ShowPage(page);
            ok &= Grab(*preferences, out.filePath(QStringLiteral("preferences-%1.png").arg(QLatin1String(name))));
        }
        preferences->reject();
    });
    QtPreferencesPickers pickers;
    OpenDesktopPreferences(window, pickers);
    return ok ? 0 : 1;
}
