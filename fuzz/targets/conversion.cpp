// A picture through the whole conversion: settings and output format drawn
// from the first bytes, the PNG after them. Whatever happens, the input stays
// as it was and the output folder holds the output file or nothing.

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "FuzzSupport.h"
#include "engine/ImagePipeline.h"
#include "formats/FormatCatalogue.h"

namespace tolvane::fuzz {

namespace {

// Draws every setting in a fixed order whether or not its step is enabled, so each saved corpus
// input keeps meaning the same settings only while this order and these ranges stay unchanged.
void ChooseSettings(Input& input, ConversionSettings& settings, RunState& run) {
    const auto formats = OutputCatalogue();
    run.conversion = std::string(formats[static_cast<size_t>(input.Pick(static_cast<int>(formats.size())))].extension);
    std::vector<int> depths = AllowedBpps(run.conversion);
    // Zero is offered alongside the format's depths so the automatic choice is fuzzed too.
    depths.push_back(0);  // automatic
    *settings.output.BppField(run.conversion) = depths[static_cast<size_t>(input.Pick(static_cast<int>(depths.size())))];
    settings.output.pngCompression = input.Pick(5);
    settings.output.pngInterlaced = input.Flag();
    settings.output.bmpCompression = input.Pick(2);
    settings.output.bmpColorTable = input.Pick(2);
    settings.output.jpgQuality = input.Between(1, 100);
    settings.output.tiffCompression = input.Pick(10);
    settings.output.exrCompression = input.Pick(6);
    settings.output.webpQuality = input.Between(1, 100);

    auto& transform = settings.transform;
    // One byte switches the steps on: bit 0 rotation, 1 resize, 2 and 3 the flips, 4 colour
    // correction, 5 greyscale, 6 threshold, 7 dither.
    const uint8_t steps = input.Byte();
    transform.doImageRotation = steps & 1;
    transform.imageRotationType = static_cast<int8_t>(input.Pick(3));
    transform.imageRotation = input.Between(-720, 720);
    transform.doImageResize = (steps >> 1) & 1;
    transform.imageWidth = input.Between(0, 300);
    transform.imageHeight = input.Between(0, 300);
    transform.imageWidthUnit = static_cast<int8_t>(input.Pick(2));
    transform.imageHeightUnit = static_cast<int8_t>(input.Pick(2));
    transform.keepAspectRatio = static_cast<int8_t>(input.Pick(2));
    transform.imageResizeType = static_cast<int8_t>(input.Pick(4));
    transform.imageResizeAlgorithm = static_cast<int8_t>(input.Pick(7));
    transform.doImageFlipHorizontal = (steps >> 2) & 1;
    transform.doImageFlipVertical = (steps >> 3) & 1;

    auto& adjustment = settings.adjustment;
    adjustment.doImageColorCorrection = (steps >> 4) & 1;
    adjustment.imageBrightness = input.Between(-100, 100);
    adjustment.imageContrast = input.Between(-100, 100);
    // Gamma runs from 0.00 to 5.00 in hundredths.
    adjustment.imageGamma = static_cast<float>(input.Between(0, 500)) / 100.0f;
    adjustment.imageInvert = static_cast<int8_t>(input.Pick(2));
    adjustment.doImageGreyscale = (steps >> 5) & 1;
    adjustment.doImageThreshold = (steps >> 6) & 1;
    adjustment.imageThreshold = input.Between(0, 255);
    adjustment.doImageDither = (steps >> 7) & 1;
    adjustment.imageDitherAlgorithm = static_cast<int8_t>(input.Pick(8));

    // A second byte: bit 0 frame, bit 1 watermark, bit 2 a fuzzed filename mask instead of
    // "out.%ext%".
    const uint8_t more = input.Byte();
    auto& frame = settings.frame;
    frame.doFrame = more & 1;
    frame.solidLeft = input.Pick(40);
    frame.solidRight = input.Pick(40);
    frame.solidTop = input.Pick(40);
    frame.solidBottom = input.Pick(40);
    frame.solidOpacity = input.Between(0, 255);
    frame.solidTopColor = input.Text(8);

    auto& watermark = settings.watermark;
    watermark.doWatermark = (more >> 1) & 1;
    watermark.text = input.Text(40);
    watermark.fontSize = input.Between(1, 40);
    watermark.textPosition = static_cast<int8_t>(input.Pick(10));
    watermark.textRotation = input.Between(-360, 360);
    watermark.textOpacity = input.Between(0, 255);
    watermark.backOpacity = input.Between(0, 255);
    // Any mask, kept inside the output folder so that the checks below see
    // everything it writes.
    std::string mask = (more >> 2) & 1 ? input.Text(24) : "out.%ext%";
    // Every ".." becomes "_" and leading slashes are stripped, so "/a/../b" becomes "a/_/b" and
    // the mask stays relative to the output folder.
    for (size_t at; (at = mask.find("..")) != std::string::npos;) mask.replace(at, 2, "_");
    while (mask.starts_with('/')) mask.erase(0, 1);
    settings.advanced.filenameMask = mask;
}

// Only regular files are counted, so folders a mask creates do not count as output.
size_t FilesIn(const std::string& folder) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files += entry.is_regular_file();
    return files;
}

// Font lookup is slow and the same for every input.
const WatermarkResources& Resources(const ConversionSettings& settings) {
    // Loaded once per process, with the settings of the first input; every later input reuses
    // them.
    static WatermarkResources resources;
    static std::once_flag loaded;
    std::call_once(loaded, [&] {
        LoadWatermarkResources(settings, resources);
    });
    return resources;
}

}  // namespace

// Settings are drawn first, then the remaining bytes become the input picture, then one file is
// converted and the folders are checked.
int FuzzConversion(const uint8_t* data, size_t size) {
    Input input(data, size);
    ConversionSettings settings;
    settings.SetDefaults(DefaultsVariant::Console);
    RunState run;
    ChooseSettings(input, settings, run);
    const WatermarkResources& resources = Resources(settings);

    ScratchFolder scratch;
    // Taken after ChooseSettings, so the picture is whatever bytes the settings left over.
    const std::string picture(input.Rest());
    const std::string inputPath = scratch.Write("in/picture.png", picture);
    std::filesystem::create_directories(scratch.path() + "out");
    run.outputFolder = scratch.path() + "out/";

    ConversionJob job;
    // Choices that cannot be prepared end the input without a conversion.
    if (!PrepareRunChoices(job.choices, settings, run)) return 0;
    job.counters.Reset();
    ConversionFile file = StartFile(job.choices, inputPath, "");
    const bool converted = ConvertImage(settings, job, file, &resources);

    // The input is untouched, and the output folder holds the one output
    // file or nothing: no temporary file survives.
    FUZZ_CHECK(FilesIn(scratch.path() + "in") == 1);
    FUZZ_CHECK(ReadWholeFile(inputPath) == picture);
    // Exactly one file after success and none after failure, so a temporary or partial file fails
    // the check.
    FUZZ_CHECK(FilesIn(run.outputFolder) == (converted ? 1u : 0u));
    if (converted) FUZZ_CHECK(std::filesystem::is_regular_file(file.outputPath));
    return 0;
}

}  // namespace tolvane::fuzz

// Expands to the libFuzzer entry point only when built with libFuzzer; otherwise the test suite
// calls FuzzConversion directly.
TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzConversion)
