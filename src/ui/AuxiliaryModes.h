#pragma once
// The two start-up modes that show a window without the main window's run:
// the uninstall page and the screenshot mode. Qt-free header: the entry
// point includes it without pulling in the toolkit. Both answer the exit
// code (0) and never write the settings file.

#include <string>

namespace tolvane {

struct AppContext;

int RunUninstallMode(AppContext& context);
// `folder` receives the pictures; the program's folder when empty.
int RunScreenshotProcess(AppContext& context, const std::string& folder);

}  // namespace tolvane
