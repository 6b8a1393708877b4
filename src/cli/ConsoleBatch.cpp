#include "cli/ConsoleBatch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/ExitStatus.h"
#include "cli/OptionTable.h"
#include "cli/RunCheck.h"
#include "cli/ProgressLine.h"
#include "engine/ConversionRun.h"
#include "engine/MemoryBudget.h"
#include "engine/RunPlan.h"
#include "engine/RunReport.h"
#include "engine/SaveFlags.h"
#include "engine/OutputNaming.h"
#include "engine/Watermark.h"
#include "formats/FormatCatalogue.h"
#include "inputs/InputGathering.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/ProcessLimits.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "settings/FailureText.h"
#include "settings/Placeholders.h"
#include "settings/SettingValues.h"
#include "settings/SettingsFile.h"
#include "settings/TextLimits.h"

namespace tolvane {

namespace {

// A folder the user typed, taken as the shell gave it: a relative one is
// found from the current folder, like any other path on the command line.
bool TakeTypedFolder(const std::string& text, std::string& folder) {
    folder = WithTrailingSlash(text);
    return StatPath(folder).kind == PathKind::Folder;
}

// A dot after the last slash, backslash and blank makes the input a file.
bool HasExtension(const std::string& argument) {
    const size_t dot = argument.rfind('.');
    if (dot == std::string::npos) return false;
    const size_t separator = argument.find_last_of("/\\ ");
    return separator == std::string::npos || dot > separator;
}

std::string Number(int value) { return std::to_string(value); }

// "report.jsonl" of task 3: "report.3.jsonl"; "report": "report.3".
std::string ShardReportPath(const std::string& path, int32_t task) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool extension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    const std::string number = "." + std::to_string(task);
    return extension ? path.substr(0, dot) + number + path.substr(dot) : path + number;
}

class ConsoleBatch {
    enum class InputKind { File, List, StandardInput, Folder };
    struct Input {
        InputKind kind;
        std::string path;  // a folder ends with '/'
    };

public:
    ConsoleBatch(const ConsoleBatchContext& context, bool quiet)
        : c_(context), settings_(context.settings), run_(context.run), quiet_(quiet),
          debug_(context.run.runMode == RunMode::Debug) {}

    int Run() {
        // Before anything can start a thread.
        StopSignals stop([this] { c_.progress.keepRunning = false; });
        stop_ = &stop;
        Progress(Message("General", "Preparing"));
        if (Refused(CheckTextLengths(settings_))) return kExitUsage;
        for (const std::string& input : run_.inputs) Debug("Input: " + input);
        if (!SelectInputFormats(settings_.input.formats)) {
            Refuse("Error: Invalid input-formats value");
            return kExitUsage;
        }
        if (!TakeInput() || !TakeOutputFolder() || !TakeConversion()) return kExitUsage;
        if (!Account(InGroups(settings_.output), CheckAfter::Section)) return kExitUsage;
        if (!Account(InGroups(settings_.transform, settings_.adjustment), CheckAfter::Line)) return kExitUsage;
        Debug("Frame: " + std::string(WordOfCode(kFrameKinds, settings_.frame.doFrame)));
        if (!Account(InGroups(settings_.frame), CheckAfter::Section)) return kExitUsage;
        Debug("Watermark: " + std::string(WordOfCode(kWatermarkKinds, settings_.watermark.doWatermark)));
        if (!Account(InGroups(settings_.watermark), CheckAfter::Section)) return kExitUsage;
        if (watermark_ && watermark_->fontStandIn)
            ConsoleWriteError("Warning: The watermark font " + settings_.watermark.font + " is not installed; " +
                              watermark_->font.family + " stands in");
        Account(InGroups(settings_.advanced), CheckAfter::Section);
        AccountLimits();
        if (Refused(CheckFilenameMask(settings_))) return kExitUsage;
        if (!PrepareRunChoices(c_.job.choices, settings_, run_)) {
            Refuse("Error: Invalid conversion type");
            return kExitUsage;
        }
        if (run_.shard.On() && OutputsJoinInputs()) {
            Refuse("Error: With --shard the output folder must lie outside the input folder: outputs of one task "
                   "would be gathered as inputs by the tasks that start after it");
            return kExitUsage;
        }
        // Once for the mask and the watermark text, once more for the input
        // names they may show.
        if (ShardDrawsRandomNumbers()) return kExitUsage;

        if (!OpenReport()) return kExitUsage;
        Progress(Message("General", "Importing"));
        const int added = Gather();
        Progress(FillPlaceholders(Message("Msg", "Import complete"), Number(added)));
        if (stop.Received()) {
            Always(Message("Msg", "Conversion is not complete"));
            return ExitForSignal(stop.Received());
        }
        if (added == 0) {
            Always(Message("Msg", "Conversion is not complete"));
            Always(Message("Msg", "Empty input files"));
            return refusedInputs_ > 0 ? kExitSomeFailed : kExitSuccess;
        }
        if (ShardDrawsRandomNumbers()) return kExitUsage;
        if (run_.dryRun) {
            PrintPlan();
            return refusedInputs_ > 0 ? kExitSomeFailed : kExitSuccess;
        }
        const int share = static_cast<int>(run_.shard.FilesOf(c_.inputs.Size()));
        if (share == 0) {
            ShardSummary(0, 0, added);
            return kExitSuccess;
        }
        Progress(Message("General", "Converting"));
        const ProgressSnapshot result = Convert();
        const int converted = result.resultCount;
        const auto printSkipped = [&] {
            if (result.skipped > 0) Progress(FillPlaceholders(Message("Msg", "Files skipped"), Number(result.skipped)));
        };
        if (stop.Received()) {
            Always(Message("Msg", "Conversion is not complete"));
            Progress(FillPlaceholders(Message("Msg", "Files converted"), Number(converted), Number(share)));
            printSkipped();
            ShardSummary(converted, share, added);
            return ExitForSignal(stop.Received());
        }
        // A batch whose outputs all exist already is complete, not stopped.
        if (converted > 0 || result.skipped > 0) {
            Progress(Message("Msg", "Conversion complete"));
            Progress(FillPlaceholders(Message("Msg", "Files converted"), Number(converted), Number(share)));
        } else {
            Always(Message("Msg", "Conversion is not complete"));
        }
        printSkipped();
        if (result.refusedOutputs > 0)
            Progress(FillPlaceholders(Message("Msg", "Outputs refused"), Number(result.refusedOutputs)));
        if (result.replacedOutputs > 0)
            Progress(FillPlaceholders(Message("Msg", "Outputs replaced"), Number(result.replacedOutputs)));
        ShardSummary(converted, share, added);
        return converted + result.skipped == share && refusedInputs_ == 0 ? kExitSuccess : kExitSomeFailed;
    }

private:
    std::string Message(const char* group, const char* key) const { return c_.catalogue.CatalogueText(group, key); }
    void Progress(const std::string& line) const {
        if (!quiet_) ConsoleWriteLine(line);
    }
    void Debug(const std::string& line) const {
        if (debug_) ConsoleWriteLine(line);
    }
    static void Always(const std::string& line) { ConsoleWriteLine(line); }
    static bool Refuse(const std::string& line) {
        ConsoleWriteError(line);
        return false;
    }

    // The run's share of the machine, and where it was taken from: a
    // container's or `taskset`'s limits, or the options.
    void AccountLimits() const {
        if (!debug_) return;
        const bool threadsGiven = run_.conversionThreads > 0;
        Debug("Threads: " + (threadsGiven ? Number(run_.conversionThreads) + " (--threads)"
                                          : LimitText(ProcessWorkerDefault())));
        Debug("Memory limit: " + (run_.memoryLimit > 0 ? MemoryText(run_.memoryLimit) + " (--memory-limit)"
                                                        : LimitText(ProcessMemoryDefault())));
    }

    static std::string LimitText(const LimitedDefault& limit) {
        char quota[32];
        std::snprintf(quota, sizeof quota, "%g", limit.limit);
        const auto bytes = static_cast<uint64_t>(limit.limit);
        switch (limit.source) {
            case LimitSource::Affinity:
                return std::to_string(limit.value) + " (the processors this process may run on)";
            case LimitSource::CpuQuota:
                return std::to_string(limit.value) + " (a CPU quota of " + quota + " processors in " + limit.file + ")";
            case LimitSource::PhysicalMemory:
                return MemoryText(limit.value) + " (half of the physical memory, " + MemoryText(bytes) + ")";
            case LimitSource::CgroupMemory:
                return MemoryText(limit.value) + " (half of " + MemoryText(bytes) + " in " + limit.file + ")";
        }
        return {};
    }

    // One line that tells the tasks of a split run apart in their logs.
    void ShardSummary(int converted, int share, int added) const {
        if (!run_.shard.On()) return;
        Progress(FillPlaceholders(Message("Msg", "Shard summary"),
                                  Number(run_.shard.index) + "/" + Number(run_.shard.count), Number(converted),
                                  Number(share), Number(added)));
    }

    bool ShardDrawsRandomNumbers() const {
        return run_.shard.On() && ShowsRandomNumber(settings_, c_.inputs) &&
               !Refuse("Error: %rnd% cannot be used with --shard: the tasks would draw different numbers");
    }

    // Whether outputs can land where a folder input is gathered from: the
    // output format is an input format and the output folder lies in the
    // input folder. A task that starts late would then gather the outputs of
    // the others, and the tasks would number the set differently.
    bool OutputsJoinInputs() const {
        if (!IsAcceptedInputExtension(run_.conversion)) return false;
        const std::string output = WithTrailingSlash(RealPath(run_.outputFolder));
        for (const Input& input : inputs_)
            if (input.kind == InputKind::Folder && output.starts_with(WithTrailingSlash(RealPath(input.path))))
                return true;
        return false;
    }

    // Every input must be there before anything is gathered: a file (a
    // picture or a list), a folder, or "-", a list on standard input.
    bool TakeInput() {
        const bool several = run_.inputs.size() > 1;
        for (const std::string& argument : run_.inputs) {
            const std::string named = several ? ": " + argument : std::string();
            if (argument == "-") {
                inputs_.push_back({InputKind::StandardInput, argument});
            } else if (HasExtension(argument)) {
                if (!IsNonEmptyFile(argument)) return Refuse("Error: Invalid input file" + named);
                inputs_.push_back({IsListFile(argument) ? InputKind::List : InputKind::File, argument});
            } else {
                std::string folder;
                if (!TakeTypedFolder(argument, folder)) return Refuse("Error: Invalid input folder" + named);
                inputs_.push_back({InputKind::Folder, folder});
            }
        }
        // One folder is the run's input root, which names and the desktop's
        // memory of the run go by; a file is the job's input path.
        run_.inputRoot = inputs_.size() == 1 && inputs_[0].kind == InputKind::Folder ? inputs_[0].path : "";
        for (const Input& input : inputs_)
            if (input.kind == InputKind::File || input.kind == InputKind::List) {
                c_.job.file.inputPath = input.path;
                break;
            }
        return true;
    }

    // Where outputs go without -o: the folder an input is, or is in. A
    // file was found relative to the current folder, so its folder is too:
    // outputs go where the file really is.
    static std::string FolderOf(const Input& input) {
        if (input.kind == InputKind::Folder) return input.path;
        if (input.kind == InputKind::StandardInput) return WithTrailingSlash(RealPath("."));
        return WithTrailingSlash(RealPath(FolderPart(input.path).empty() ? "." : FolderPart(input.path)));
    }

    bool TakeOutputFolder() {
        std::string output = run_.outputFolder;
        if (output.empty()) {
            output = FolderOf(inputs_.front());
            for (const Input& input : inputs_)
                if (WithTrailingSlash(RealPath(FolderOf(input))) != WithTrailingSlash(RealPath(output)))
                    return Refuse("Error: The inputs lie in different folders: name the output folder with -o");
        }
        Debug("Output: " + output);
        return TakeTypedFolder(output, run_.outputFolder) || Refuse("Error: Invalid output folder");
    }

    bool TakeConversion() {
        if (run_.conversion.empty()) run_.conversion = std::string(OutputCatalogue().front().extension);
        Debug("Conversion: " + run_.conversion);
        return IsOutputFormat(run_.conversion) || Refuse("Error: Invalid conversion type");
    }

    // The debug account and the checks are walked from the option table: an
    // option with a debug label has a line, printed when it concerns this run
    // (its format is the output format, its feature is switched on), and its
    // check runs under the same condition.
    using Section = std::function<bool(const OptionSpec&)>;
    enum class CheckAfter { Line, Section };

    // Options that write to any of the given settings groups.
    template <typename... Groups>
    Section InGroups(const Groups&... groups) const {
        return [this, &groups...](const OptionSpec& o) { return (o.field.IsIn(settings_, groups) || ...); };
    }

    bool Account(const Section& inSection, CheckAfter checkAfter) {
        const std::span<const OptionSpec> options = OptionTable();
        std::vector<const OptionSpec*> checks;
        for (const OptionSpec& option : options) {
            if (!inSection(option) || !Concerns(option, settings_, run_.conversion)) continue;
            std::string line = std::string(option.debugLabel) + ": " + ValueText(option);
            // Options that name this one share its line: the unit word
            // after a size ("Width: 50 PERCENT"), the y after the x of an
            // offset ("Watermark offset (x/y): 4/-6").
            for (const OptionSpec& follower : options) {
                if (follower.sharesLineOf != option.name) continue;
                line += follower.kind == OptionKind::Keyword ? ' ' : '/';
                line += ValueText(follower);
            }
            Debug(line);
            if (option.check == ValueCheck::None) continue;
            if (checkAfter == CheckAfter::Line && !Check(option)) return false;
            checks.push_back(&option);
        }
        if (checkAfter == CheckAfter::Section)
            for (const OptionSpec* option : checks)
                if (!Check(*option)) return false;
        return true;
    }

    std::string ValueText(const OptionSpec& option) const {
        switch (option.kind) {
            case OptionKind::Text: return *std::get<const std::string*>(option.field.In(settings_));
            case OptionKind::Keyword:
                return std::string(WordOfCode(option.words, static_cast<int32_t>(option.field.NumberIn(settings_))));
            case OptionKind::Fraction: {
                char text[64];
                std::snprintf(text, sizeof text, "%.2f", option.field.NumberIn(settings_));
                return text;
            }
            default: return Number(static_cast<int>(option.field.NumberIn(settings_)));
        }
    }

    bool Check(const OptionSpec& option) {
        return !Refused(CheckOption(option, settings_, run_.conversion, watermark_));
    }

    // Prints the refusal, if any, as the console's error line.
    static bool Refused(const std::optional<Refusal>& refusal) {
        return refusal && !Refuse("Error: " + ConsoleRefusalText(*refusal));
    }

    // Starting a worker sets `keepRunning` again; a stop that came before
    // must still hold.
    void RunStoppable(const std::function<void()>& work) {
        RunWorkerAndWait(c_.progress, [&] {
            if (stop_->Received()) c_.progress.keepRunning = false;
            work();
        });
    }

    // The progress line while `work` runs, when there is a terminal to
    // show it on and the run is not quiet.
    std::unique_ptr<ProgressLine> ShowProgress(std::function<std::string(ProgressLine::Clock::duration)> text) const {
        if (quiet_ || !ConsoleHasStatusLine()) return nullptr;
        return std::make_unique<ProgressLine>(std::move(text));
    }

    int Gather() {
        const auto line = ShowProgress([this](auto) { return GatheringText(c_.catalogue, c_.progress.Snapshot()); });
        c_.inputs.onRefused = [this](const std::string& path, const Failure& why, const std::string& where) {
            InputRefused(path, why, where);
        };
        int added = 0;
        for (const Input& input : inputs_) {
            if (stop_->Received()) break;
            switch (input.kind) {
                case InputKind::Folder:
                    // Each folder is the root its files' subfolders are taken from.
                    RunStoppable([&] { ImportFolder(c_.inputs, input.path, c_.progress); });
                    added += c_.progress.Snapshot().resultCount;
                    break;
                case InputKind::List:
                    RunStoppable([&] { ImportListFile(c_.inputs, input.path, {}, c_.progress); });
                    added += c_.progress.Snapshot().resultCount;
                    break;
                case InputKind::StandardInput:
                    RunStoppable([&] { ImportList(c_.inputs, std::cin, "standard input", {}, c_.progress); });
                    added += c_.progress.Snapshot().resultCount;
                    break;
                case InputKind::File: added += AddInputFile(c_.inputs, input.path, {}) ? 1 : 0; break;
            }
        }
        return added;
    }

    // A named input that is not taken fails the run (status 1); its line
    // says why, with the option that would take it where there is one.
    void InputRefused(const std::string& path, const Failure& why, const std::string& where) {
        ++refusedInputs_;
        std::string reason = FailureText(why);
        if (why.id == FailureId::FormatNotEnabled)
            reason += " (--input-formats=" + why.argument + " or --input-formats=all reads it)";
        if (where.empty()) ConsoleWriteError("Error: " + path + ": " + reason);
        else ConsoleWriteError("Warning: " + where + ": " + path + ": " + reason);
        Report({path, {}, FileOutcome::Failed, &why, 0, 0});
    }

    ProgressSnapshot Convert() {
        const ConversionWork work = Work();
        const int total = static_cast<int>(run_.shard.FilesOf(c_.inputs.Size()));
        {
            const auto line = ShowProgress(
                [this, total](auto elapsed) { return ConversionText(c_.catalogue, c_.progress.Snapshot(), total, elapsed); });
            RunStoppable([&work] { RunConversion(work); });
        }
        return c_.progress.Snapshot();
    }

    ConversionWork Work() {
        return {settings_, run_, c_.inputs, c_.job, c_.progress, watermark_ ? &*watermark_ : nullptr, {},
                [this](const FileResult& file) {
                    if (file.outcome == FileOutcome::Failed) FileError(file.input, file.failure);
                    Report({file.input, file.output, file.outcome, &file.failure, file.bytes, file.milliseconds});
                }};
    }

    void Report(const ReportLine& line) {
        if (report_.IsOpen() && !report_.Write(line) && !reportFailed_) {
            reportFailed_ = true;
            ConsoleWriteError("Warning: " + reportPath_ + ": the report is incomplete: " + std::strerror(errno));
        }
    }

    // Created before the files are gathered, so that a run never converts
    // without the record it was asked for. Each task of a split run has
    // its own.
    bool OpenReport() {
        if (run_.reportFile.empty() || run_.dryRun) return true;
        reportPath_ = run_.shard.On() ? ShardReportPath(run_.reportFile, run_.shard.index) : run_.reportFile;
        return report_.Open(reportPath_) ||
               Refuse("Error: Cannot create the report file " + reportPath_ + ": " + std::strerror(errno));
    }

    // The one line a script reads for a file it named or a run met and
    // could not convert, also when quiet.
    static void FileError(const std::string& path, const Failure& failure) {
        ConsoleWriteError("Error: " + path + ": " + FailureText(failure));
    }

    // "input -> output", and what else the output would do in brackets.
    void PrintPlan() {
        const ConversionWork work = Work();
        for (const PlannedFile& file : PlanConversion(work)) {
            std::string line = file.input + " -> " + (file.output.empty() ? "?" : file.output);
            std::vector<std::string> notes = file.notes;
            if (file.skipped) notes.insert(notes.begin(), "skipped: exists");
            for (size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? " (" : "; ") + notes[i];
            if (!notes.empty()) line += ")";
            Always(line);
        }
    }

    const ConsoleBatchContext& c_;
    const ConversionSettings& settings_;
    RunState& run_;
    const bool quiet_;
    const bool debug_;
    std::vector<Input> inputs_;
    int refusedInputs_ = 0;  // named inputs not taken
    const StopSignals* stop_ = nullptr;  // the run's, while it runs
    // Loaded once before the first file when a watermark is on; released
    // when the run ends.
    std::optional<WatermarkResources> watermark_;
    RunReport report_;
    std::string reportPath_;
    bool reportFailed_ = false;
};

}  // namespace

int RunConsoleBatch(const ConsoleBatchContext& context, bool quiet) { return ConsoleBatch(context, quiet).Run(); }

}  // namespace tolvane
