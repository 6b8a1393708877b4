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
#include "platform/InstanceLock.h"
#include "platform/PathMailbox.h"
#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {

// The window asked for cannot be shown at all.
constexpr int kDesktopUnavailableExit = 1;

// Windows keep one copy among themselves; a second one ends at once,
// silently. Console runs never take the lock: scripts run them side by
// side, and beside the desktop.
InstanceLock& DesktopLock() {
    static InstanceLock lock;  // held until the process ends or the window closes
    return lock;
}

bool TakeDesktopLock() {
    static const bool held = DesktopLock().Acquire(ProductTitle());
    return held;
}

// A new start need not wait for the background work of a closed window.
void ReleaseDesktopLock() { DesktopLock().Release(); }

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

template <typename Start>
int WithDesktop(Start start) {
    if (!TakeDesktopLock()) return kExitSuccess;
    const DesktopEntryPoints* desktop = LoadDesktopModule();
    return desktop ? start(*desktop) : kDesktopUnavailableExit;
}

int RunDesktopMode(AppContext& context, const std::vector<std::string>& pathsToAdd = {}) {
    // A desktop runs already: the files this start was to add go to its list.
    if (!pathsToAdd.empty() && !TakeDesktopLock()) {
        // A window still starting listens within moments.
        const std::vector<std::string> paths = AbsolutePaths(pathsToAdd);
        bool sent = SendPaths(ProductTitle(), paths);
        for (int attempt = 0; !sent && attempt < 20; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sent = SendPaths(ProductTitle(), paths);
        }
        if (!sent) ConsoleWriteError("Warning: another Tolvane window is open and did not take the files to add");
        return kExitSuccess;
    }
    return WithDesktop([&](const DesktopEntryPoints& desktop) {
        return desktop.runDesktop(context, pathsToAdd, &ReleaseDesktopLock);
    });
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
    if (!context.run.consoleMode) return RunDesktopMode(context);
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
    context.catalogue.LoadCatalogue();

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
