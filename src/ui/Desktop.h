#pragma once
// What the desktop windows share besides the application context: the
// pictures, the themes found at start-up and the dialogs seam.

#include <string>
#include <vector>

#include "context/AppContext.h"
#include "ui/ImageSets.h"
#include "ui/Themes.h"
#include "ui/UserDialogs.h"
#include "update/UpdateCheck.h"

namespace tolvane {

struct Desktop {
    AppContext& app;
    UserDialogs& dialogs;
    ImageSets images;
    std::vector<ThemeInfo> themes;
    // Off in a distribution's build: the menu item and the preference then
    // say that the package manager brings updates.
    bool updateCheck = UpdateCheckBuiltIn();
};

// The desktop's warning box, titled "Warning".
void ShowWarning(Desktop& desktop, const QString& text, QWidget* parent = nullptr);

}  // namespace tolvane
