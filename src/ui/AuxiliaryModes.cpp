/*
 * Runs each mode's body inside the toolkit through RunWithToolkit, whose answer becomes the exit
 * code.
 */
#include "ui/AuxiliaryModes.h"

#include "context/AppContext.h"
#include "platform/Paths.h"
#include "ui/Desktop.h"
#include "ui/DesktopRun.h"
#include "ui/ScreenshotMode.h"
#include "ui/UninstallPage.h"

namespace tolvane {

int RunUninstallMode(AppContext& context) {
    return RunWithToolkit([&] {
        QtUserDialogs dialogs;
        RunUninstallPage(context, dialogs);
    });
}

int RunScreenshotProcess(AppContext& context, const std::string& folder) {
    return RunWithToolkit([&] {
        context.run.runMode = RunMode::Screenshots;
        context.run.programFolder = ProgramFolder();
        QtUserDialogs dialogs;
        // The Desktop starts with empty images and themes; LoadDesktopPictures fills them before
        // the screenshots are taken.
        Desktop desktop{context, dialogs, {}, {}};
        LoadDesktopPictures(desktop);
        RunScreenshotMode(desktop, folder);
    });
}

}  // namespace tolvane
