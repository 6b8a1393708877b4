#include "engine/ConversionRun.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/EntryKeys.h"
#include "engine/ExistingOutputs.h"
#include "engine/FileSignature.h"
#include "engine/ImagePipeline.h"
#include "engine/LibraryMessages.h"
#include "engine/MemoryBudget.h"
#include "engine/OutputNaming.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/PendingFile.h"
#include "platform/ProcessLimits.h"
#include "platform/RunTemporaries.h"
#include "settings/FailureText.h"
#include "settings/SettingValues.h"

namespace tolvane {

namespace {

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whether expanding `text` reads the run's counters, which only the files
// ahead have moved.
bool ReadsCounters(const ConversionWork& work, std::string_view text) {
    return TextReadsTokens(work.files, text, kCounterTokens);
}

// Whether the output name can be known before the picture is rendered.
bool NamedBeforeRendering(const ConversionWork& work) {
    const std::string& mask = work.settings.advanced.filenameMask;
    return !ReadsCounters(work, mask) && !TextReadsTokens(work.files, mask, kPictureTokens);
}

// Whether every file's output name is fixed before the run: it reads no
// counter, nothing of the picture and not the clock.
bool NamesFixedBeforeRun(const ConversionWork& work) {
    static constexpr std::string_view kClockTokens[] = {"%yyyy%", "%mm%", "%dd%", "%hh%", "%ii%", "%ss%"};
    const std::string& mask = work.settings.advanced.filenameMask;
    return NamedBeforeRendering(work) && !TextReadsTokens(work.files, mask, kClockTokens);
}

// The watermark text is expanded while a file is rendered, so a text that
// reads the counters pins the run to one file at a time.
bool WatermarkReadsCounters(const ConversionWork& work) {
    const WatermarkSettings& watermark = work.settings.watermark;
    return Is(watermark.doWatermark, WatermarkKind::Text) && ReadsCounters(work, watermark.text);
}

bool IsFileIn(const OpenedFolder& folder, const std::string& path) {
    struct stat info{};
    return ::fstatat(folder.fd, folder.Below(path).c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

uint64_t SizeIn(const OpenedFolder& folder, const std::string& path) {
    struct stat info{};
    return ::fstatat(folder.fd, folder.Below(path).c_str(), &info, 0) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

constexpr size_t kMinCommitWindow = 1024;

// One file from the moment a worker takes it until it is committed.
struct FileSlot {
    ConversionFile file;
    PendingFile pending;
    bool written = false;
    bool skipped = false;  // its output exists, and it is left alone
    bool placed = false;   // already moved into place by its worker
    bool finished = false;
    Failure refusal;  // why it was not written, when the run refused it
    std::vector<std::string> lines;
    int64_t started = 0;  // milliseconds, when a worker took it
};

class ParallelRun {
public:
    ParallelRun(const ConversionWork& work, int workers)
        : work_(work),
          workers_(workers),
          // One at a time means the next file starts only after the last one
          // was committed. Otherwise finished files may wait for a slower one
          // ahead of them. They wait as temporary files (or already in
          // place), a few hundred bytes of memory each, so the window can be
          // wide: one of 64 still idled every worker behind the first large
          // photos of a corpus sorted large first.
          window_(workers == 1 ? 1 : std::max<size_t>(kMinCommitWindow, 8 * static_cast<size_t>(workers))),
          debug_(work.run.consoleMode && work.run.runMode == RunMode::Debug),
          namedEarly_(!ReadsCounters(work, work.settings.advanced.filenameMask)),
          skipMode_(SkipModeOf(work.settings.advanced.skipExisting)),
          // Otherwise the skip is decided when the file is named, after it
          // was rendered.
          skipBeforeRendering_(skipMode_ != SkipExisting::Never && NamedBeforeRendering(work)),
          shard_(work.run.shard),
          byPlace_(NumbersByPlace(work.settings, work.run)),
          firstNumber_(work.job.counters.sequenceNumber),
          memory_(work.run.memoryLimit ? work.run.memoryLimit : DefaultMemoryBudget()),
          slots_(shard_.FilesOf(work.files.Size())) {
        for (size_t i = 0; i < work.files.Size(); ++i) {
            InputPlace& place = inputPlaces_[KeyOf(entryKeys_.Of(work.files[i].path))];
            place.last = i;
            place.otherTask = place.otherTask || !shard_.Takes(i);
        }
        if (workers_ > 1 && NamesFixedBeforeRun(work)) FindOwnNames();
    }

    ConversionTally Execute() {
        lastCommit_ = NowMilliseconds();
        std::vector<std::thread> helpers;
        for (int i = 1; i < workers_; ++i) helpers.emplace_back([this] { Work(); });
        Work();
        for (std::thread& helper : helpers) helper.join();
        return tally_;
    }

private:
    void Work() {
        for (;;) {
            work_.progress.pauseGate.WaitWhileHeld();
            std::unique_lock lock(mutex_);
            if (stopping_ || next_ == slots_.size()) return;
            if (next_ - committed_ >= window_) {
                // Back through the pause gate once there is room again.
                ++waiting_;
                changed_.wait(lock, [this] { return stopping_ || next_ - committed_ < window_; });
                --waiting_;
                continue;
            }
            if (!work_.progress.keepRunning) {
                stopping_ = true;
                WakeWaiting();
                return;
            }
            const size_t index = next_++;
            slots_[index] = std::make_unique<FileSlot>();
            FileSlot& slot = *slots_[index];
            slot.started = NowMilliseconds();
            Publish(index);
            lock.unlock();

            Produce(index, slot);

            lock.lock();
            slot.finished = true;
            CommitFinished(lock);
        }
    }

    // Only a full window makes workers wait; waking nobody costs nothing.
    void WakeWaiting() {
        if (waiting_ > 0) changed_.notify_all();
    }

    // Commits the finished files at the head of the set, in set order. One
    // worker at a time does it, and not under the lock: renames in a busy
    // folder take their turns in the kernel, and the other workers should
    // meanwhile take and finish files rather than wait for the lock.
    void CommitFinished(std::unique_lock<std::mutex>& lock) {
        if (committing_) return;
        committing_ = true;
        while (committed_ < next_ && slots_[committed_]->finished) {
            const size_t index = committed_;
            std::unique_ptr<FileSlot> slot = std::move(slots_[index]);
            lock.unlock();
            const int64_t duration = Commit(index, std::move(slot));
            lock.lock();
            lastDuration_ = duration;
            ++committed_;
            WakeWaiting();
        }
        committing_ = false;
    }

    void Publish(size_t index) {
        std::lock_guard guard(work_.progress.lock);
        work_.progress.index = static_cast<int32_t>(index + 1);
        work_.progress.currentFile = work_.files[shard_.Position(index)].path;
        work_.progress.lastDuration = lastDuration_;
        if (work_.progress.recordFileEvents)
            work_.progress.fileEvents.push_back({static_cast<int32_t>(shard_.Position(index)), FileOutcome::Converting, {}});
    }

    // Everything up to the temporary output; runs without the run's lock.
    void Produce(size_t index, FileSlot& slot) {
        const size_t position = shard_.Position(index);
        const InputFile& entry = work_.files[position];
        const ConversionSettings& settings = work_.settings;
        slot.file = StartFile(work_.job.choices, entry.path, entry.subfolder);
        // Numbered by place, so that a name does not depend on which task
        // converts the file or on how the others fared.
        if (byPlace_) slot.file.number = firstNumber_ + static_cast<int32_t>(position);
        if (settings.advanced.keepSubfolders == 1) EnsureOutputSubfolder(settings.advanced, work_.job, slot.file);
        if (debug_) {
            slot.lines.push_back("Processing: " + entry.path);
            slot.lines.push_back("File Format: " + IdentifyFileSignature(entry.path));
        }
        if (skipBeforeRendering_) {
            slot.file.outputPath = BuildOutputPath(settings.advanced, work_.job, slot.file);
            slot.skipped = LeavesExistingOutput(skipMode_, entry.path, slot.file.outputPath);
            if (slot.skipped) return;
        }
        // Admitted by its decoded size: giant pictures wait for each other.
        const uint64_t needs = AdmittedBytes(entry.path, memory_.budget());
        if (!memory_.Acquire(needs)) {
            slot.refusal = Failure{FailureId::MemoryLimit, MemoryText(needs), MemoryText(memory_.budget()), 0};
            return;
        }
        // A file without a name keeps a descriptor open until it is committed:
        // only for files committed as soon as they are written.
        const bool ownName = !ownName_.empty() && ownName_[index];
        {
            const LibraryMessageCollector collect(debug_ ? &slot.lines : nullptr);
            slot.written = RenderToTemporary(settings, work_.job, slot.file, work_.watermark, slot.pending,
                                             ownName || window_ == 1);
        }
        memory_.Release(needs);
        // A name of its own goes into place at once, side by side with the
        // other workers, unless a file is there: that one is replaced in turn.
        if (slot.written && ownName) {
            slot.file.outputPath = BuildOutputPath(settings.advanced, work_.job, slot.file);
            slot.placed = slot.pending.CommitToNew(slot.file.outputPath);
            if (slot.placed) return;
        }
        // A file that will replace one goes to the disk first. Done here, the
        // workers wait for the disk side by side rather than one by one in
        // the commit.
        if (slot.written && namedEarly_ && IsFileIn(work_.job.choices.OpenedOutputFolder(),
                                                    BuildOutputPath(settings.advanced, work_.job, slot.file)))
            slot.pending.Sync();
    }

    // Marks the files whose output no other file of the run and no input
    // has: written in any order, they end as in set order. Their workers
    // may move them into place, off the one committing thread.
    void FindOwnNames() {
        const AdvancedSettings& advanced = work_.settings.advanced;
        std::vector<uint64_t> keys(slots_.size());
        std::unordered_map<uint64_t, uint32_t> uses;
        for (size_t n = 0; n < slots_.size(); ++n) {
            const InputFile& entry = work_.files[shard_.Position(n)];
            ConversionFile file = StartFile(work_.job.choices, entry.path, entry.subfolder);
            const std::string name = ExpandMask(advanced, work_.job, file);
            const std::string output = entryKeys_.Of(OutputFolderOf(advanced, work_.job, file) + name);
            keys[n] = NameLeavesFolder(name) || inputPlaces_.contains(KeyOf(output)) ? 0 : KeyOf(output);
            ++uses[keys[n]];
        }
        ownName_.resize(slots_.size());
        for (size_t n = 0; n < slots_.size(); ++n) ownName_[n] = keys[n] != 0 && uses[keys[n]] == 1;
    }

    // Names the file with the counters as the files before it left them and
    // moves it into place. Runs in set order, one file at a time, without the
    // run's lock. Returns the duration the next file publishes.
    int64_t Commit(size_t index, std::unique_ptr<FileSlot> slot) {
        ConversionJob& job = work_.job;
        bool converted = false;
        Failure& refusal = slot->refusal;
        if (slot->placed) {
            converted = true;
        } else if (slot->written) {
            const AdvancedSettings& advanced = work_.settings.advanced;
            const std::string name = ExpandMask(advanced, job, slot->file);
            slot->file.outputPath = OutputFolderOf(advanced, job, slot->file) + name;
            const std::string entry = entryKeys_.Of(slot->file.outputPath);
            if (!skipBeforeRendering_ &&
                LeavesExistingOutput(skipMode_, work_.files[shard_.Position(index)].path, slot->file.outputPath)) {
                slot->pending.Discard();
                slot->skipped = true;
            } else if (NameLeavesFolder(name)) {
                refusal = MakeFailure(FailureId::NameLeavesFolder, name);
            } else if (ReplacesLaterInput(index, entry)) {
                // The input would be lost before its turn.
                refusal = MakeFailure(FailureId::ReplacesLaterInput, slot->file.outputPath);
                ++tally_.refusedOutputs;
            } else {
                converted = slot->pending.CommitTo(slot->file.outputPath);
                if (!converted) refusal = MakeFailure(FailureId::CannotPlace, slot->file.outputPath, errno);
                if (converted && !outputEntries_.insert(KeyOf(entry)).second) {
                    ++tally_.replacedOutputs;
                    ConsoleWriteError("Warning: " + slot->file.outputPath +
                                        " replaces the output of an earlier file of this run");
                }
            }
        }
        const int64_t now = NowMilliseconds();
        int64_t duration = 0;
        if (slot->skipped) {
            // Counted as converted by the naming, so that the files after
            // it keep the numbers of the run that wrote it.
            ++tally_.skipped;
            job.counters.Advance();
            outputEntries_.insert(KeyOf(entryKeys_.Of(slot->file.outputPath)));
            if (debug_) slot->lines.push_back("[SKIPPED] Output exists: " + slot->file.outputPath);
        } else if (converted) {
            ++tally_.converted;
            job.counters.Advance();
            ApplyFileTimestamp(work_.settings.advanced, slot->file, job.choices.OpenedOutputFolder());
            // Time per file as the run delivers them, at least a second: the
            // desktop multiplies it by the files left.
            duration = std::max<int64_t>(now - lastCommit_, 1000);
            if (debug_) slot->lines.push_back("[OK] Saving As: " + slot->file.outputPath);
        } else {
            if (!refusal) refusal = slot->file.failure ? slot->file.failure : MakeFailure(FailureId::Unknown);
            if (debug_) {
                slot->lines.push_back("[ERROR] Unable to convert the file!");
                slot->lines.push_back("Not written: " + FailureText(refusal));
            }
        }
        lastCommit_ = now;
        {
            std::lock_guard guard(work_.progress.lock);
            ++work_.progress.finished;
            const bool failed = !converted && !slot->skipped;
            if (failed) ++work_.progress.failed;
            if (work_.progress.recordFileEvents)
                work_.progress.fileEvents.push_back(
                    {static_cast<int32_t>(shard_.Position(index)),
                     slot->skipped ? FileOutcome::Skipped : failed ? FileOutcome::Failed : FileOutcome::Converted,
                     failed ? refusal : Failure{}});
        }
        for (const std::string& line : slot->lines) Print(line);
        if (work_.fileDone) {
            const FileOutcome outcome =
                slot->skipped ? FileOutcome::Skipped : converted ? FileOutcome::Converted : FileOutcome::Failed;
            static const std::string none;
            work_.fileDone({shard_.Position(index), slot->file.inputPath,
                            outcome == FileOutcome::Failed ? none : slot->file.outputPath, outcome,
                            outcome == FileOutcome::Failed ? refusal : Failure{},
                            converted ? SizeIn(job.choices.OpenedOutputFolder(), slot->file.outputPath) : 0,
                            now - slot->started});
        }
        job.file = std::move(slot->file);
        return duration;
    }

    // Whether `entry` is an input after the task's `index`-th file, or one
    // another task converts, whose turn may not have come yet. The map and
    // the folder cache are the committing worker's alone by now.
    bool ReplacesLaterInput(size_t index, const std::string& entry) {
        const auto found = inputPlaces_.find(KeyOf(entry));
        if (found == inputPlaces_.end()) return false;
        // The key is only a hash of the entry: make sure.
        if (entryKeys_.Of(work_.files[found->second.last].path) != entry) return false;
        return found->second.last > shard_.Position(index) || found->second.otherTask;
    }

    void Print(std::string_view line) const {
        if (work_.printLine) work_.printLine(line);
        else ConsoleWriteLine(line);
    }

    const ConversionWork& work_;
    const int workers_;
    const size_t window_;
    const bool debug_;
    const bool namedEarly_;  // a worker may name its file: the mask reads no counter
    const SkipExisting skipMode_;
    const bool skipBeforeRendering_;
    const ShardChoice shard_;
    const bool byPlace_;
    const int32_t firstNumber_;  // %n% of the set's first file when numbered by place
    MemoryGate memory_;
    // Used by the constructor, then by the committing worker.
    struct InputPlace {
        size_t last = 0;         // the entry's last position in the set
        bool otherTask = false;  // another task converts it
    };
    EntryKeys entryKeys_;
    // Entries are kept as 64-bit hashes: a run may hold a million of them.
    // An input found by its hash is checked; two outputs of one hash would
    // only show as a needless warning.
    static uint64_t KeyOf(std::string_view entry) { return std::hash<std::string_view>{}(entry); }
    std::unordered_map<uint64_t, InputPlace> inputPlaces_;
    std::unordered_set<uint64_t> outputEntries_;  // entries written by this run
    // By the set's own files: the output's name is its own (see FindOwnNames).
    // Written by the constructor only.
    std::vector<bool> ownName_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::vector<std::unique_ptr<FileSlot>> slots_;  // started, not yet committed
    size_t next_ = 0;       // the next file to start
    size_t committed_ = 0;  // the next file to commit
    bool stopping_ = false;
    bool committing_ = false;   // a worker is committing
    int waiting_ = 0;           // workers waiting for room in the window
    int64_t lastDuration_ = 0;  // what the next file publishes
    // Only the committing worker's, like the job's file and counters.
    ConversionTally tally_;
    int64_t lastCommit_ = 0;
};

}  // namespace

bool ShowsRandomNumber(const ConversionSettings& settings, const InputFileSet& files) {
    constexpr std::string_view kRandom[] = {"%rnd%"};
    return TextReadsTokens(files, settings.advanced.filenameMask, kRandom) ||
           (Is(settings.watermark.doWatermark, WatermarkKind::Text) &&
            TextReadsTokens(files, settings.watermark.text, kRandom));
}

bool NumbersByPlace(const ConversionSettings& settings, const RunState& run) {
    return run.shard.On() || run.dryRun || SkipModeOf(settings.advanced.skipExisting) != SkipExisting::Never;
}

int ConversionWorkers(const ConversionWork& work) {
    if (WatermarkReadsCounters(work)) return 1;
    long wanted = work.run.conversionThreads;
    if (wanted <= 0) wanted = static_cast<long>(ProcessWorkerDefault().value);
    const long files = static_cast<long>(std::max<size_t>(work.run.shard.FilesOf(work.files.Size()), 1));
    return static_cast<int>(std::clamp<long>(wanted, 1, std::min<long>(files, kMaxConversionWorkers)));
}

void RunConversion(const ConversionWork& given) {
    // A picture watermark is decoded once for the run when the caller has not.
    ConversionWork work = given;
    WatermarkResources own;
    const bool pictureMissing = !work.watermark || !work.watermark->pictureLoaded;
    if (Is(work.settings.watermark.doWatermark, WatermarkKind::Image) && pictureMissing) {
        LoadWatermarkResources(work.settings, own);
        work.watermark = &own;
    }
    // Opened once, so that the folder swapped for a link during the run is
    // not followed: every output is created, renamed and timed through it.
    RunChoices& choices = work.job.choices;
    const int folder = ::open(choices.outputFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    choices.outputFolderFd = folder >= 0 ? folder : AT_FDCWD;
    // What killed runs of this host left where this one writes.
    if (folder >= 0) RemoveStaleTemporaries(folder);
    const int workers = ConversionWorkers(work);
    choices.encoderThreads = workers > 1 ? 1 : 0;
    const ConversionTally tally = ParallelRun(work, workers).Execute();
    choices.outputFolderFd = AT_FDCWD;
    if (folder >= 0) ::close(folder);
    std::lock_guard guard(work.progress.lock);
    work.progress.resultCount = tally.converted;
    work.progress.refusedOutputs = tally.refusedOutputs;
    work.progress.replacedOutputs = tally.replacedOutputs;
    work.progress.skipped = tally.skipped;
}

}  // namespace tolvane
