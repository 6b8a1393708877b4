#include "app/RunModes.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "context/AppContext.h"
#include "app/DesktopModule.h"
#include "cli/HelpText.h"
#include "cli/CommandLineParser.h"
#include "cli/ExitStatus.h"
#include "cli/ConsoleBatch.h"
#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/InstanceLock.h"
#include "platform/PathMailbox.h"
#include "platform/Paths.h"
#include "settings/LanguageFiles.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {

// The window asked for cannot be shown at all.
constexpr int kDesktopUnavailableExit = 1;

// Windows keep one copy among themselves; a later start hands its files to
// the open window. Console runs never take the lock: scripts run them side
// by side, and beside the desktop.
InstanceLock& DesktopLock() {
    static InstanceLock lock;  // held until the process ends or the window closes
    return lock;
}

bool TakeDesktopLock() {
    static bool held = false;
    if (!held) held = DesktopLock().Acquire(ProductTitle());
    return held;
}

// A new start need not wait for the background work of a closed window.
void ReleaseDesktopLock() { DesktopLock().Release(); }

// How long a start tries to reach the window that holds the lock: one still
// starting listens within moments, one closing lets the lock go.
constexpr int kHandOverMilliseconds = 3000;
constexpr int kHandOverStepMilliseconds = 100;

// Relative paths mean the folder this start was made in, which the running
// desktop does not share.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> absolute;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(path, error);
        absolute.push_back(error ? path : full.string());
    }
    return absolute;
}

enum class Launch { OwnWindow, HandedOver, WindowWithoutLock };

// Takes the lock, or hands the paths (none: the window is only brought
// forward) to the window that has it. A window that neither answers nor
// closes in time is not trusted with them: this start then opens a window
// of its own rather than lose them.
Launch TakeLockOrHandOver(const std::vector<std::string>& paths) {
    const std::vector<std::string> absolute = AbsolutePaths(paths);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverMilliseconds);
    for (;;) {
        if (TakeDesktopLock()) return Launch::OwnWindow;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Launch::WindowWithoutLock;
        if (SendPaths(ProductTitle(), absolute, static_cast<int>(left.count()))) return Launch::HandedOver;
        std::this_thread::sleep_for(std::chrono::milliseconds(kHandOverStepMilliseconds));
    }
}

// Asked for a window where only the console is installed: a usage matter,
// answered with the way to the desktop.
bool DesktopMissing() {
    if (DesktopModuleInstalled()) return false;
    ConsoleWriteError("tolvane: the desktop window is not installed, only the console converter "
                      "(tolvane -h shows how to use it).");
    ConsoleWriteError("To open the window, install the desktop: sudo apt install tolvane-desktop");
    return true;
}

int RunDesktopMode(AppContext& context, const std::vector<std::string>& pathsToAdd = {}) {
    if (DesktopMissing()) return kExitUsage;
    const Launch start = TakeLockOrHandOver(pathsToAdd);
    if (start == Launch::HandedOver) return kExitSuccess;
    if (start == Launch::WindowWithoutLock)
        ConsoleWriteError("Warning: the open Tolvane window does not answer; opening another one");
    const DesktopEntryPoints* desktop = LoadDesktopModule();
    return desktop ? desktop->runDesktop(context, pathsToAdd, &ReleaseDesktopLock) : kDesktopUnavailableExit;
}

template <typename Start>
int WithDesktop(Start start) {
    if (DesktopMissing()) return kExitUsage;
    if (!TakeDesktopLock()) return kExitSuccess;
    const DesktopEntryPoints* desktop = LoadDesktopModule();
    return desktop ? start(*desktop) : kDesktopUnavailableExit;
}

void PrintBanner() {
    std::string notice = kCopyrightNotice;
    const std::string sign = "\u00A9";
    if (size_t at = notice.find(sign); at != std::string::npos) notice.replace(at, sign.size(), "(c)");
    ConsoleWriteLine(ProductTitle());
    ConsoleWriteLine(notice);
    ConsoleWriteLine(kMakerWebAddress);
    ConsoleWriteLine(" ");
}

// The first help or version parameter, wherever it stands; empty when none.
std::string InformationAsked(const Parameters& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        if (TrimmedParameter(params, i) == "--") break;  // what follows are inputs
        const std::string name = OptionName(params, i);
        if (name == "-V" || name == "--VERSION" || name == "-H" || name == "-?" || name == "--HELP") return name;
    }
    return {};
}

int RunParsedCommandLine(AppContext& context, const Parameters& params) {
    const ParseResult result = ParseCommandLine(context.settings, context.run, params);
    for (const std::string& warning : result.warnings) ConsoleWriteError("Warning: " + warning);
    if (!result.error.empty()) {
        ConsoleWriteError("Error: " + result.error);
        if (result.pause) ConsoleWaitForKey();
        return kExitUsage;
    }
    if (context.run.runMode == RunMode::Debug)
        for (const std::string& warning : context.catalogue.LanguageWarnings()) ConsoleWriteError("Warning: " + warning);
    if (!context.run.consoleMode) {
        // Options without an input: a forgotten -i in a script, unless a
        // window can open to take the inputs.
        if (!DisplayAvailable()) {
            ConsoleWriteError("Error: No input given: name a file, a folder or a list with -i");
            ConsoleWriteError(HelpLines(ProgramFileStem())[1]);
            return kExitUsage;
        }
        return RunDesktopMode(context);
    }
    if (!result.quiet) PrintBanner();
    const int status = RunConsoleBatch(
        {context.settings, context.run, context.catalogue, context.job, context.inputs, context.progress},
        result.quiet);
    if (result.pause) {
        ConsoleWriteLine("Press any key to exit.");
        ConsoleWaitForKey();
    }
    return status;
}

}  // namespace

int RunProgram(const Parameters& params) {
    AppContext context;
    if (params.empty()) return RunDesktopMode(context);
    if (const std::optional<std::vector<std::string>> paths = PathsToAdd(params)) return RunDesktopMode(context, *paths);

    ResetProject(context);
    context.settings.SetDefaults(DefaultsVariant::Console);
    // The console reads no settings file: its language is the environment's.
    context.catalogue.LoadCatalogue(ChosenLanguageFile(kSystemLanguage));

    const std::string first = OptionName(params, 0);
    if (first == "-U")
        return WithDesktop([&](const DesktopEntryPoints& desktop) { return desktop.runUninstallMode(context); });
    if (first == "-T")
        return WithDesktop([&](const DesktopEntryPoints& desktop) {
            return desktop.runScreenshotProcess(context, OptionValue(params, 1));
        });
    const std::string information = InformationAsked(params);
    if (information == "-V" || information == "--VERSION") {
        ConsoleWriteLine(VersionText(kVersionNumber));
        return kExitSuccess;
    }
    if (!information.empty()) {
        for (const std::string& line : HelpLines(ProgramFileStem())) ConsoleWriteLine(line);
        return kExitSuccess;
    }
    return RunParsedCommandLine(context, params);
}

}  // namespace tolvane
