#include "app/RunModes.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdio>

#include "app/AppContext.h"
#include "app/HelpText.h"
#include "cli/CommandLineParser.h"
#include "cli/ConsoleBatch.h"
#include "platform/Console.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"
#include "ui/AuxiliaryModes.h"
#include "ui/DesktopRun.h"

namespace tolvane {

namespace {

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
    if (!context.run.consoleMode) return RunDesktop(context);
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
    ilInit();
    iluInit();

    InstanceLock lock;
    if (!lock.Acquire(ProductTitle())) return 0;

    AppContext context;
    if (params.empty()) return RunDesktop(context);

    ResetProject(context);
    context.settings.SetDefaults(DefaultsVariant::Console);
    context.catalogue.LoadCatalogue();

    const std::string first = OptionName(params, 0);
    if (first == "-U") return RunUninstallMode(context);
    if (first == "-T") return RunScreenshotProcess(context, OptionValue(params, 1));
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
