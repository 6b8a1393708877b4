#include "cli/CommandLineParser.h"

#include "cli/OptionTable.h"
#include "cli/Profile.h"
#include "settings/NumberText.h"

namespace tolvane {

namespace {

std::string* RunText(RunState& run, RunTarget target) {
    switch (target) {
    case RunTarget::Input: return &run.inputRoot;
    case RunTarget::Output: return &run.outputFolder;
    case RunTarget::Conversion: return &run.conversion;
    default: return nullptr;
    }
}

// Answers the error text of one option, or the empty text. `i` moves past a
// value taken from the following parameter.
std::string ApplyParameter(const OptionSpec& option, const std::string& name, const Parameters& params, size_t& i,
                           ConversionSettings& settings, RunState& run, ParseResult& result) {
    switch (option.kind) {
    case OptionKind::Path: {
        if (option.run == RunTarget::Input) run.consoleMode = true;
        const std::string value = name.starts_with("--") ? OptionValue(params, i) : OptionValue(params, ++i);
        if (value.empty() || value.starts_with('-')) return kIncorrectParameters;
        *RunText(run, option.run) = value;
        return {};
    }
    case OptionKind::RunSwitch:
        if (option.run == RunTarget::Debug) run.runMode = "DEBUG";
        if (option.run == RunTarget::Quiet) result.quiet = true;
        if (option.run == RunTarget::Pause) result.pause = true;
        return {};
    case OptionKind::Flag:
        ApplyOptionValue(option, {}, settings);
        return {};
    default: {
        // Without "=" the value is the option itself, which starts with "--";
        // a single "-" is allowed for negative numbers.
        const std::string value = OptionValue(params, i);
        if (value.empty() || value.starts_with("--")) return kIncorrectParameters;
        if (option.kind == OptionKind::Profile) return LoadProfile(value, settings) ? std::string() : kInvalidProfile;
        if (option.run == RunTarget::Threads) {
            run.conversionThreads = ReadWholeNumber(value);
            return {};
        }
        ApplyOptionValue(option, value, settings);
        return {};
    }
    }
}

}  // namespace

ParseResult ParseCommandLine(ConversionSettings& settings, RunState& run, const Parameters& params) {
    ParseResult result;
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string name = OptionName(params, i);
        const OptionSpec* option = FindOption(name);
        if (option == nullptr) continue;
        result.error = ApplyParameter(*option, name, params, i, settings, run, result);
        if (!result.error.empty()) break;
    }
    return result;
}

}  // namespace tolvane
