/*
 * Turns one input file into one output file. RenderImage loads the input and runs the steps in a
 * fixed order, noting failures on the file's record and checking an optional stop flag between
 * steps. WriteTemporaryOutput writes the result into a pending file. RenderToTemporary,
 * ConvertImage and RenderPreview wrap these so that running out of memory fails only the current
 * file. ConvertImage then commits the pending file over the output path, while RenderPreview keeps
 * only the written size and discards the file.
 */
#include "engine/ImagePipeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "engine/CodecModule.h"
#include "engine/ColourAdjustments.h"
#include "engine/ColourDepth.h"
#include "engine/Frame.h"
#include "engine/Geometry.h"
#include "engine/ImageWriters.h"
#include "engine/LibraryMessages.h"
#include "engine/OutputNaming.h"
#include "engine/OverlayModule.h"
#include "formats/InputLoader.h"
#include "formats/SrgbConversion.h"
#include "engine/TrueColour.h"

namespace tolvane {

namespace {

// A null flag means nothing can stop the work, so it never reports stopped.
bool Stopped(const std::atomic<bool>* keepRunning) { return keepRunning && !keepRunning->load(); }

// The frame and the watermark are drawn by a module of the program, which
// may be missing from an installation.
Failure StepFailure(const char* step) {
    const std::string_view name = step;
    // A frame or watermark failure is blamed on the overlay module when the module cannot be
    // loaded, and on the step otherwise.
    if ((name == "frame" || name == "watermark") && !OverlayModule()) return MakeFailure(FailureId::ModuleMissing, "overlay");
    return MakeFailure(FailureId::StepFailed, step);
}

void ReadSize(const Bitmap& bitmap, int& width, int& height) {
    width = bitmap ? static_cast<int>(FreeImage_GetWidth(bitmap.get())) : 0;
    height = bitmap ? static_cast<int>(FreeImage_GetHeight(bitmap.get())) : 0;
}

}  // namespace

Bitmap RenderImage(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                   const WatermarkResources* watermark, const std::atomic<bool>* keepRunning) {
    TakeLibraryMessages();
    const std::string& extension = job.choices.conversion;
    const auto mode = static_cast<MetadataMode>(settings.output.metadata);
    const bool toSrgb = settings.output.convertToSrgb != 0;
    file.metadata = ImageMetadata{};
    // Metadata is read only when some of it is kept or when the sRGB conversion needs it.
    Bitmap bitmap = LoadCheckedInput(file.inputPath, mode != MetadataMode::None || toSrgb ? &file.metadata : nullptr,
                                   &file.failure);
    if (!bitmap || Stopped(keepRunning)) return Bitmap();
    // A step answers no picture when it fails; memory running out is thrown.
    const auto failed = [&](const char* step) {
        // An empty bitmap after a step is the only sign of its failure, and it is turned into a
        // step-named failure here.
        if (bitmap) return false;
        NoteFailure(&file.failure, StepFailure(step));
        return true;
    };
    int width = 0;
    int height = 0;
    ReadSize(bitmap, width, height);
    file.sourceBpp = static_cast<int32_t>(FreeImage_GetBPP(bitmap.get()));
    // A picture without pixels cannot go through the steps, so it fails as damaged before any of
    // them run.
    if (width == 0 || height == 0) {
        NoteFailure(&file.failure, MakeFailure(FailureId::Damaged, "the picture has no pixels"));
        return Bitmap();
    }
    if (toSrgb) bitmap = ConvertToSrgb(std::move(bitmap), file.metadata);
    if (failed("colour profile")) return Bitmap();
    // Runs after the sRGB conversion, so the conversion still sees the record even when the mode
    // drops everything.
    KeepOnly(file.metadata, mode);
    NoteStepEffects(file.metadata, settings.transform, settings.adjustment);

    if (Stopped(keepRunning)) return Bitmap();
    bitmap = ApplyRotation(std::move(bitmap), settings.transform);
    if (failed("rotation") || Stopped(keepRunning)) return Bitmap();
    // Rotation can change the size, so it is read again before the resize computes percentages
    // from it.
    ReadSize(bitmap, width, height);
    bitmap = ApplyResize(std::move(bitmap), settings.transform, width, height);
    if (failed("resize")) return Bitmap();
    bitmap = FitIconLimit(std::move(bitmap), extension);
    if (failed("icon size") || Stopped(keepRunning)) return Bitmap();
    // The size after the resize and the icon limit is the one later recorded as the file's final
    // size.
    ReadSize(bitmap, width, height);
    // 16-bit samples stay when the output keeps them; otherwise they come
    // down to 8 bits before any colour work.
    if (ChooseOutputBpp(job.choices, file.sourceBpp) < 48) bitmap = ToEightBitsPerChannel(std::move(bitmap));
    if (failed("8-bit samples")) return Bitmap();
    bitmap = FlattenUnlessKept(std::move(bitmap), extension);
    if (failed("transparency")) return Bitmap();

    if (Stopped(keepRunning)) return Bitmap();
    bitmap = ApplyFlips(std::move(bitmap), settings.transform);
    if (failed("flip")) return Bitmap();
    bitmap = AdjustColours(std::move(bitmap), settings.adjustment);
    if (failed("colour correction") || Stopped(keepRunning)) return Bitmap();
    bitmap = ApplyGreyscale(std::move(bitmap), settings.adjustment);
    if (failed("greyscale")) return Bitmap();
    bitmap = ApplyThreshold(std::move(bitmap), settings.adjustment);
    if (failed("threshold")) return Bitmap();
    bitmap = ApplyDither(std::move(bitmap), settings.adjustment);
    if (failed("dither") || Stopped(keepRunning)) return Bitmap();
    bitmap = ApplyFrame(std::move(bitmap), settings.frame);
    if (failed("frame")) return Bitmap();
    // The final size and depth are known from here on, so a watermark text
    // shows this file's values, the ones its name gets.
    file.finalWidth = width;
    file.finalHeight = height;
    // The same depth that decides on 8-bit samples above, recorded before the watermark so its
    // text can show it.
    file.outputBpp = ChooseOutputBpp(job.choices, file.sourceBpp);
    bitmap = ApplyWatermark(std::move(bitmap), settings, watermark, MakeTokenExpander(job, file));
    if (failed("watermark") || Stopped(keepRunning)) return Bitmap();
    bitmap = ApplyColourDepth(std::move(bitmap), job.choices, file);
    if (failed("colour depth") || Stopped(keepRunning)) return Bitmap();
    return bitmap;
}

namespace {

// Reads errno, so it has to be built directly after the failing call, before anything else can
// change errno.
Failure WriteFailure() { return MakeFailure(FailureId::CannotWrite, {}, errno); }

Failure WriterFailure(const ConversionJob& job) {
    const std::string& format = job.choices.conversion;
    // AVIF and JPEG XL depend on the codec module; when it is absent, the failure names the module
    // instead of the writer.
    if ((format == "avif" || format == "jxl") && !CodecModule()) return MakeFailure(FailureId::ModuleMissing, "codec");
    return MakeFailure(FailureId::WriterFailed, job.choices.conversion);
}

}  // namespace

bool WriteTemporaryOutput(FIBITMAP* bitmap, const ConversionSettings& settings, const ConversionJob& job,
                          ConversionFile& file, PendingFile& pending, bool unnamed) {
    if (!bitmap) {
        NoteFailure(&file.failure, MakeFailure(FailureId::Unknown));
        return false;
    }
    file.tempPath = BuildTempPath(settings.advanced, job, file);
    bool first = true;
    // When asked, an unnamed file is tried first; a named one is created only if that fails.
    const bool created =
        (unnamed && pending.CreateUnnamed(file.tempPath, job.choices.OpenedOutputFolder())) ||
        pending.Create(
        [&] {
            // The first attempt uses the path built above, and each later call builds a new one,
            // so file.tempPath ends as the name actually created.
            if (!first) file.tempPath = BuildTempPath(settings.advanced, job, file);
            first = false;
            return file.tempPath;
        },
        job.choices.OpenedOutputFolder());
    if (!created) {
        NoteFailure(&file.failure, WriteFailure());
        return false;
    }
    if (!WriteOutputImage(bitmap, job.choices, settings.output, file.metadata, pending)) {
        NoteFailure(&file.failure, WriterFailure(job));
        // Every failure after creation discards the pending file, so a partly written output is
        // never committed.
        pending.Discard();
        return false;
    }
    // Closing can fail on its own, because buffered bytes may reach the disk only then, and this
    // counts as a write failure.
    if (!pending.Close()) {
        NoteFailure(&file.failure, WriteFailure());
        pending.Discard();
        return false;
    }
    return true;
}

namespace {

// Memory that runs out anywhere in a conversion fails that file alone; the
// run goes on with the next one.
template <typename Steps>
bool FailsAloneWithoutMemory(PendingFile& pending, ConversionFile& file, Steps steps) {
    // Only bad_alloc is caught, and it replaces any failure noted earlier instead of being noted
    // next to it.
    try {
        return steps();
    } catch (const std::bad_alloc&) {
        pending.Discard();
        file.failure = MakeFailure(FailureId::OutOfMemory);
        return false;
    }
}

}  // namespace

bool RenderToTemporary(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                       const WatermarkResources* watermark, PendingFile& pending, bool unnamed) {
    return FailsAloneWithoutMemory(pending, file, [&] {
        const Bitmap bitmap = RenderImage(settings, job, file, watermark);
        return WriteTemporaryOutput(bitmap.get(), settings, job, file, pending, unnamed);
    });
}

bool RenderPreview(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                   const WatermarkResources* watermark, const std::string& scratchFolder, RenderedPreview& preview,
                   const std::atomic<bool>* keepRunning) {
    PendingFile pending;
    const bool rendered = FailsAloneWithoutMemory(pending, file, [&] {
        preview.bitmap = RenderImage(settings, job, file, watermark, keepRunning);
        if (!preview.bitmap) {
            if (!Stopped(keepRunning)) NoteFailure(&file.failure, MakeFailure(FailureId::Unknown));
            return false;
        }
        // Shared by every preview in the process, so concurrent previews get distinct scratch
        // names; the process id keeps processes apart.
        static std::atomic<unsigned> next{0};
        const std::string base = WithTrailingSlash(scratchFolder) + ".tolvane-preview-" + std::to_string(::getpid()) + "-";
        // Without a name where it can be, so that nothing of it outlives a
        // process killed in the middle of writing it.
        const bool created = pending.CreateUnnamed(base + "0", {}) ||
                             pending.Create([&] { return base + std::to_string(next++); });
        if (!created) {
            NoteFailure(&file.failure, WriteFailure());
            return false;
        }
        bool written = WriteOutputImage(preview.bitmap.get(), job.choices, settings.output, file.metadata, pending);
        struct stat info {};
        // The flush makes fstat see every written byte, and the size is taken before Discard
        // removes the file.
        written = written && std::fflush(pending.stream()) == 0 && ::fstat(::fileno(pending.stream()), &info) == 0;
        if (written) preview.outputBytes = static_cast<uint64_t>(info.st_size);
        // The scratch file is discarded whether or not the write succeeded, since only its size is
        // kept.
        pending.Discard();
        if (!written) NoteFailure(&file.failure, WriterFailure(job));
        return written;
    });
    // Whatever came of it, nobody waits for it any more.
    preview.stopped = Stopped(keepRunning);
    // A stopped preview drops its picture, so an outdated bitmap is never returned.
    if (preview.stopped) preview.bitmap.reset();
    return rendered && !preview.stopped;
}

bool ConvertImage(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                  const WatermarkResources* watermark) {
    PendingFile pending;
    const bool written = FailsAloneWithoutMemory(pending, file, [&] {
        const Bitmap bitmap = RenderImage(settings, job, file, watermark);
        // The output path is built only after rendering, since the name can use the final size and
        // depth that rendering records.
        if (bitmap) file.outputPath = BuildOutputPath(settings.advanced, job, file);
        return WriteTemporaryOutput(bitmap.get(), settings, job, file, pending, true);
    });
    // The commit runs only after a complete write, and outside the memory guard.
    return written && pending.CommitTo(file.outputPath);
}

}  // namespace tolvane
