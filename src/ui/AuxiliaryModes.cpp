#include "ui/AuxiliaryModes.h"

#include "app/AppContext.h"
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
        context.run.runMode.assign(1, 'T');  // not = "T": GCC 12 warns falsely (-Wrestrict) on that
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
