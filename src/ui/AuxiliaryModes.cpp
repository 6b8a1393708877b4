#include "ui/AuxiliaryModes.h"

#include <QApplication>

#include <cstdio>

#include "app/AppContext.h"
#include "platform/Paths.h"
#include "ui/Desktop.h"
#include "ui/DesktopRun.h"
#include "ui/ScreenshotMode.h"
#include "ui/UninstallPage.h"

namespace tolvane {

namespace {

template <typename Body>
int WithApplication(Body body) {
    if (!DisplayAvailable()) {
        std::fputs("tolvane: no display available for the window\n", stderr);
        return 0;
    }
    int argc = 1;
    char name[] = "tolvane";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    body();
    return 0;
}

}  // namespace

int RunUninstallMode(AppContext& context) {
    return WithApplication([&] {
        QtUserDialogs dialogs;
        RunUninstallPage(context, dialogs);
    });
}

int RunScreenshotProcess(AppContext& context, const std::string& folder) {
    return WithApplication([&] {
        context.run.runMode = "T";
        context.run.programFolder = ProgramFolder();
        QtUserDialogs dialogs;
        Desktop desktop{context, dialogs, {}, {}};
        LoadBuiltinImages(desktop.images);
        desktop.themes = ScanThemes(context.run.programFolder);
        LoadThemeImages(context.settings.interface, desktop.themes, context.run.programFolder, desktop.images,
                        {true, true, true});
        RunScreenshotMode(desktop, folder);
    });
}

}  // namespace tolvane
