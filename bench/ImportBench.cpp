// Times the desktop's folder import on the offscreen window system: the main
// window imports FOLDER as Add Input Folder does, and this prints, per run,
//   rows   when the last file of the folder is a row of the list
//   whole  when the command returns (the dialog lingers 0.7 s after the end)
//   stall  the longest the event loop went without running a 1 ms timer
// as tab-separated milliseconds. Run by bench/folder-import.sh.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/AppContext.h"
#include "platform/FileSystem.h"
#include "ui/Desktop.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string folder = tolvane::WithTrailingSlash(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
    const int expected = static_cast<int>(tolvane::ListFolder(folder).size());

    for (int run = 0; run < runs; ++run) {
        tolvane::AppContext app;
        app.settings.SetDefaults(tolvane::DefaultsVariant::Desktop, 1280, 1024);
        app.catalogue.LoadCatalogue();
        tolvane::ResetProject(app);
        tolvane::NoUserDialogs dialogs;
        tolvane::Desktop desktop{app, dialogs, {}, {}};
        tolvane::LoadBuiltinImages(desktop.images);
        tolvane::MainWindow window(desktop);
        window.show();
        QApplication::processEvents();

        QElapsedTimer clock;
        qint64 rowsAt = -1, lastTick = 0, stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            stall = std::max(stall, now - lastTick);
            lastTick = now;
        });
        QObject::connect(window.fileList()->model(), &QAbstractItemModel::rowsInserted, [&] {
            if (rowsAt < 0 && window.fileList()->topLevelItemCount() >= expected) rowsAt = clock.elapsed();
        });
        app.run.inputRoot = folder;
        clock.start();
        ticker.start();
        window.RunFolderImport();
        const qint64 whole = clock.elapsed();
        ticker.stop();
        if (window.fileList()->topLevelItemCount() != expected) {
            std::fprintf(stderr, "listed %d of %d files\n", window.fileList()->topLevelItemCount(), expected);
            return 1;
        }
        std::printf("%lld\t%lld\t%lld\n", static_cast<long long>(rowsAt), static_cast<long long>(whole),
                    static_cast<long long>(stall));
        std::fflush(stdout);
    }
    return 0;
}
