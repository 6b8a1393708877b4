#include "cli/CommandLineParser.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cli/OptionTable.h"
#include "cli/Profile.h"
#include "cli/ShardOption.h"
#include "engine/MemoryBudget.h"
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

// The help and version options were answered before parsing began.
bool IsInformationOption(std::string_view name) {
    return name == "-H" || name == "-?" || name == "--HELP" || name == "-V" || name == "--VERSION";
}

// "Unknown option --jpg-qualty (did you mean --jpg-quality?)".
std::string UnknownOptionText(const Parameters& params, size_t i) {
    std::string typed = params[i];
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.starts_with("--")) typed = typed.substr(0, typed.find('='));
    if (!typed.starts_with('-')) return "Unexpected parameter " + typed;
    std::vector<std::string_view> names = {"--HELP", "--VERSION"};
    for (const OptionSpec& option : OptionTable()) names.push_back(option.name);
    std::string text = "Unknown option " + typed;
    // "-jpg-quality=5" is a long option with one hyphen too few.
    const std::string_view close = ClosestName(typed.substr(0, typed.find('=')), names);
    if (!close.empty()) text += " (did you mean " + LowerAscii(close) + "?)";
    return text;
}

// A word that is not an option: an input. "-" alone is standard input.
bool IsOperand(const Parameters& params, size_t i) {
    const std::string word = TrimmedParameter(params, i);
    return !word.empty() && (!word.starts_with('-') || word == "-");
}

void AddInput(RunState& run, const std::string& input) {
    if (run.inputs.empty()) run.inputRoot = input;
    run.inputs.push_back(input);
    run.consoleMode = true;
}

// "--name=value" gives its value; "--name value", as GNU tools take it, the
// following parameter, unless that is another option (a negative number is
// a value). Empty when there is none.
std::string LongValue(const Parameters& params, size_t& i) {
    if (TrimmedParameter(params, i).find('=') != std::string::npos) return OptionValue(params, i);
    if (i + 1 >= params.size()) return {};
    const std::string next = TrimmedParameter(params, i + 1);
    const bool negative = next.size() > 1 && next[0] == '-' && next[1] >= '0' && next[1] <= '9';
    if (next.starts_with('-') && !negative) return {};
    return params[++i];
}

// "-qd": short switches given together; the last may be -i, -o or -c with
// its value in the following parameter. False when any letter is not one.
bool IsCluster(const std::string& word) {
    if (word.size() < 3 || word[0] != '-' || word[1] == '-') return false;
    for (size_t n = 1; n < word.size(); ++n) {
        const OptionSpec* option = FindOption(std::string("-") + static_cast<char>(std::toupper(word[n])));
        if (!option || (option->kind != OptionKind::RunSwitch && (option->kind != OptionKind::Path || n + 1 != word.size())))
            return false;
    }
    return true;
}

// Answers the error text of one option, or the empty text. `i` moves past a
// value taken from the following parameter.
std::string ApplyParameter(const OptionSpec& option, const std::string& name, const Parameters& params, size_t& i,
                           ConversionSettings& settings, RunState& run, ParseResult& result) {
    switch (option.kind) {
    case OptionKind::Path: {
        if (option.run == RunTarget::Input) run.consoleMode = true;
        const std::string value = name.starts_with("--") ? LongValue(params, i) : OptionValue(params, ++i);
        // "-i -" reads the list of inputs from standard input.
        const bool standardInput = value == "-" && option.run == RunTarget::Input;
        if (value.empty() || (value.starts_with('-') && !standardInput)) return kIncorrectParameters;
        if (option.run == RunTarget::Input) AddInput(run, value);
        else *RunText(run, option.run) = value;
        return {};
    }
    case OptionKind::RunSwitch:
        if (option.run == RunTarget::Debug) run.runMode = RunMode::Debug;
        if (option.run == RunTarget::Quiet) result.quiet = true;
        if (option.run == RunTarget::Pause) result.pause = true;
        if (option.run == RunTarget::DryRun) run.dryRun = true;
        return {};
    case OptionKind::Flag:
        ApplyOptionValue(option, {}, settings);
        return {};
    default: {
        // A single "-" is allowed for negative numbers.
        const std::string value = LongValue(params, i);
        if (value.empty() || value.starts_with("--")) return kIncorrectParameters;
        if (option.kind == OptionKind::Profile) {
            const std::string path = ProfilePathFor(value);
            if (LoadProfile(path, settings, result.warnings)) return {};
            return path == value ? kInvalidProfile : "Profile not found: " + value + " (" + path + ")";
        }
        if (option.run == RunTarget::MemoryLimit) {
            const std::optional<uint64_t> bytes = ParseMemorySize(value);
            if (!bytes) return InvalidValueText(option.name);
            run.memoryLimit = *bytes;
            return {};
        }
        if (option.run == RunTarget::Threads) {
            const std::optional<int32_t> threads = ParseWholeNumber(value);
            if (!threads || *threads < 0) return InvalidValueText(option.name);
            run.conversionThreads = *threads;
            return {};
        }
        if (option.run == RunTarget::Report) {
            run.reportFile = value;
            return {};
        }
        if (option.run == RunTarget::Shard) return ParseShard(value, [](const char* name) { return std::getenv(name); }, run.shard);
        return ApplyOptionValue(option, value, settings) ? std::string() : InvalidValueText(option.name);
    }
    }
}

}  // namespace

ParseResult ParseCommandLine(ConversionSettings& settings, RunState& run, const Parameters& params) {
    ParseResult result;
    bool optionsEnded = false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (optionsEnded || IsOperand(params, i)) {
            // A name that is empty ("") names nothing.
            if (!params[i].empty()) AddInput(run, params[i]);
            continue;
        }
        if (TrimmedParameter(params, i) == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string name = OptionName(params, i);
        if (IsInformationOption(name)) continue;
        if (IsCluster(name)) {
            for (size_t n = 1; n < name.size() && result.error.empty(); ++n) {
                const std::string letter = std::string("-") + name[n];
                result.error = ApplyParameter(*FindOption(letter), letter, params, i, settings, run, result);
            }
            if (!result.error.empty()) break;
            continue;
        }
        const OptionSpec* option = FindOption(name);
        result.error = option ? ApplyParameter(*option, name, params, i, settings, run, result)
                              : UnknownOptionText(params, i);
        if (!result.error.empty()) break;
    }
    return result;
}

}  // namespace tolvane
