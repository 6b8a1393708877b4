#pragma once
// The desktop run, from reading config.ini to writing it back. Qt-free
// header: the entry point includes it without pulling in the toolkit.

#include <functional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace tolvane {

struct AppContext;
struct Desktop;
struct ProgressState;

// Opens the main window, with `pathsToAdd` (files and folders) in its list,
// and runs until it closes; answers the exit code: 0, or 128 + the signal
// when SIGTERM, SIGINT or SIGHUP ended it (see EndDesktopRun). Without a
// display it prints one line on stderr and returns at once. `windowClosed`
// (if given) runs once the window is closed and the settings are saved;
// work still running in the background is not waited for.
int RunDesktop(AppContext& context, const std::vector<std::string>& pathsToAdd = {},
               void (*windowClosed)() = nullptr);

// What an end request (logout, kill) does, on the window's thread: every
// worker stops taking files (those in progress finish), and every event
// loop ends, the modal dialogs' included, without a question; the run then
// ends as after the window was closed, saving the settings.
void EndDesktopRun(ProgressState& progress);

// Runs `body` with the toolkit started; without a display prints one line
// on stderr instead. Answers the exit code (0).
int RunWithToolkit(const std::function<void()>& body);

// The built-in pictures, the installed and the user's themes and the chosen
// theme's pictures over them.
void LoadDesktopPictures(Desktop& desktop);


}  // namespace tolvane
