/*
 * Previews a conversion run without writing anything: for each input that this shard takes, it
 * works out the output path, whether an existing output would be skipped, and notes explaining any
 * refusal, replacement or collision. The job is copied, so counters advance as the run would
 * advance them. Entry keys map outputs back to inputs, and they also map outputs to the first
 * input writing them.
 */
#include "engine/RunPlan.h"

#include <unordered_map>

#include "engine/EntryKeys.h"
#include "engine/ExistingOutputs.h"
#include "engine/ImagePipeline.h"
#include "engine/OutputNaming.h"
#include "platform/FileSystem.h"

namespace tolvane {

std::vector<PlannedFile> PlanConversion(const ConversionWork& work) {
    const AdvancedSettings& advanced = work.settings.advanced;
    const bool readsPicture = TextReadsTokens(work.files, advanced.filenameMask, kPictureTokens);
    // The counters move as the run would move them; the run's own job is
    // left as it was.
    ConversionJob job = work.job;
    EntryKeys entries;
    std::unordered_map<std::string, size_t> inputAt;  // input entry -> its index
    for (size_t i = 0; i < work.files.Size(); ++i) inputAt.emplace(entries.Of(work.files[i].path), i);
    std::unordered_map<std::string, std::string> outputOf;  // output entry -> the input writing it

    const ShardChoice& shard = work.run.shard;
    const int32_t firstNumber = job.counters.sequenceNumber;
    const bool byPlace = NumbersByPlace(work.settings, work.run);
    std::vector<PlannedFile> plan;
    for (size_t i = 0; i < work.files.Size(); ++i) {
        if (!shard.Takes(i)) continue;
        const InputFile& entry = work.files[i];
        PlannedFile planned{entry.path, {}, false, {}};
        ConversionFile file = StartFile(job.choices, entry.path, entry.subfolder);
        // With numbering by place, the number follows the file's position in the whole list, not
        // within the shard: with a first number of 10, file 3 gets 13.
        if (byPlace) file.number = firstNumber + static_cast<int32_t>(i);
        // The picture is rendered only when the mask reads picture tokens. A file that fails is
        // noted and does not advance the counters.
        if (readsPicture && !RenderImage(work.settings, job, file, work.watermark)) {
            planned.notes.push_back("cannot be converted");
            plan.push_back(std::move(planned));
            continue;
        }
        const std::string name = ExpandMask(advanced, job, file);
        planned.output = OutputFolderOf(advanced, job, file) + name;
        const std::string key = entries.Of(planned.output);
        const auto input = inputAt.find(key);
        if (NameLeavesFolder(name)) {
            planned.notes.push_back("not written: the name leads out of the output folder");
        } else if (input != inputAt.end() && input->second > i) {
            planned.notes.push_back("not written: would replace an input not yet converted");
        } else if (input != inputAt.end() && !shard.Takes(input->second)) {
            planned.notes.push_back("not written: would replace an input of another shard");
        } else {
            planned.skipped = LeavesExistingOutput(SkipModeOf(advanced.skipExisting), entry.path, planned.output);
            if (input != inputAt.end())
                planned.notes.push_back(input->second == i ? "replaces its input"
                                                           : "replaces the input " + work.files[input->second].path);
            else if (!planned.skipped && StatPath(planned.output).kind == PathKind::File)
                planned.notes.push_back("replaces an existing file");
            // The first input claiming an output key keeps it, and each later one is noted as
            // colliding with that first input.
            const auto [earlier, first] = outputOf.emplace(key, entry.path);
            if (!first) planned.notes.push_back("collides with the output of " + earlier->second);
            // Counters advance for every file that would be written or skipped, but not for
            // refused ones, so later numbers match the run.
            job.counters.Advance();
        }
        plan.push_back(std::move(planned));
    }
    return plan;
}

}  // namespace tolvane
