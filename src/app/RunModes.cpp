#include "app/RunModes.h"

#include "app/AppContext.h"
#include "app/DesktopModule.h"
#include "app/HelpText.h"
#include "cli/CommandLineParser.h"
#include "cli/ConsoleBatch.h"
#include "platform/Console.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {

// The window asked for cannot be shown at all.
constexpr int kDesktopUnavailableExit = 1;

template <typename Start>
int WithDesktop(Start start) {
    const DesktopEntryPoints* desktop = LoadDesktopModule();
    return desktop ? start(*desktop) : kDesktopUnavailableExit;
}

int RunDesktopMode(AppContext& context) {
    return WithDesktop([&](const DesktopEntryPoints& desktop) { return desktop.runDesktop(context); });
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

int RunParsedCommandLine(AppContext& context, const Parameters& params) {
    const ParseResult result = ParseCommandLine(context.settings, context.run, params);
    if (!result.error.empty()) {
        ConsoleSetTitle(ProductTitle());
        ConsoleWriteLine("Error: " + result.error);
        if (result.pause) ConsoleWaitForKey();
        return 0;
    }
    if (!context.run.consoleMode) return RunDesktopMode(context);
    ConsoleSetTitle(ProductTitle());
    if (!result.quiet) PrintBanner();
    RunConsoleBatch({context.settings, context.run, context.catalogue, context.job, context.inputs, context.progress},
                    result.quiet);
    if (result.pause) {
        ConsoleWriteLine("Press any key to exit.");
        ConsoleWaitForKey();
    }
    return 0;
}

}  // namespace

int RunProgram(const Parameters& params) {
    InstanceLock lock;
    if (!lock.Acquire(ProductTitle())) return 0;

    AppContext context;
    if (params.empty()) return RunDesktopMode(context);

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
    if (first == "-V" || first == "--VERSION") {
        ConsoleSetTitle(ProductTitle());
        ConsoleWriteLine(VersionText(kVersionNumber));
        return 0;
    }
    if (first == "-H" || first == "-?" || first == "--HELP") {
        ConsoleSetTitle(ProductTitle());
        for (const std::string& line : HelpLines(ProgramFileStem())) ConsoleWriteLine(line);
        return 0;
    }
    return RunParsedCommandLine(context, params);
}

}  // namespace tolvane
