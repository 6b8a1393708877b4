/*
 * Sets up the run's choices and each file's record, and moves the %n% and %rnd% counters. The
 * counters advance only through Reset and Advance, each drawing a new random number.
 */
#include "engine/ConversionJob.h"

#include "engine/SaveFlags.h"
#include "formats/FormatCatalogue.h"

namespace tolvane {

namespace {
int32_t DrawRandomNumber(std::mt19937& generator) {
    // Uniform over 1 to 99999, both ends included.
    return std::uniform_int_distribution<int32_t>(1, 99999)(generator);
}
}  // namespace

void RunCounters::Reset() {
    randomNumber = DrawRandomNumber(generator);
    sequenceNumber = 1;
}

void RunCounters::Advance() {
    randomNumber = DrawRandomNumber(generator);
    ++sequenceNumber;
}

void ResetJob(ConversionJob& job) {
    job.choices = RunChoices{};
    job.file = ConversionFile{};
    job.counters.Reset();
}

bool PrepareRunChoices(RunChoices& choices, const ConversionSettings& settings, const RunState& run) {
    // Starts from defaults; when false is returned, the texts copied so far remain in `choices`.
    choices = RunChoices{};
    choices.outputFolder = run.outputFolder;
    choices.conversion = run.conversion;
    choices.inputRoot = run.inputRoot;
    const int32_t* bpp = settings.output.BppField(run.conversion);
    if (!IsOutputFormat(run.conversion) || !bpp) return false;
    choices.formatCode = OutputFormatCode(run.conversion);
    choices.bppSetting = *bpp;
    // A setting of 0 means the depth is chosen per file.
    choices.automaticDepth = *bpp == 0;
    choices.saveFlags = ComputeSaveFlags(run.conversion, settings.output);
    // An option that exists only at some depths chooses the automatic one.
    if (const auto demanded = DemandedDepths(run.conversion, settings.output); choices.automaticDepth && demanded) {
        // An empty list means the options ask for depths that exclude each other, so the run
        // cannot be prepared.
        if (demanded->empty()) return false;
        choices.bppSetting = demanded->front();
        choices.automaticDepth = false;
    }
    return true;
}

ConversionFile StartFile(const RunChoices& choices, std::string inputPath, std::string subfolder) {
    ConversionFile file;
    file.inputPath = std::move(inputPath);
    file.subfolder = std::move(subfolder);
    // When the depth is automatic this is 0 until ApplyColourDepth chooses the file's depth.
    file.outputBpp = choices.bppSetting;
    return file;
}

}  // namespace tolvane
