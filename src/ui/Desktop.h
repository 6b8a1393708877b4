#pragma once
// What the desktop windows share besides the application context: the
// pictures, the themes found at start-up and the dialogs seam.

#include <string>
#include <vector>

#include "context/AppContext.h"
#include "ui/ImageSets.h"
#include "ui/Themes.h"
#include "ui/UserDialogs.h"

namespace tolvane {

struct Desktop {
    AppContext& app;
    UserDialogs& dialogs;
    ImageSets images;
    std::vector<ThemeInfo> themes;
};

// The desktop's warning box, titled "Warning".
void ShowWarning(Desktop& desktop, const QString& text, QWidget* parent = nullptr);

}  // namespace tolvane
