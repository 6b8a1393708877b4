/*
 * Tests RunConversion through DebugRun, which converts the added inputs to bmp in debug mode into
 * a temporary out/ folder and stores each debug line. Convert prepares the run choices, builds a
 * ConversionWork, waits for the worker and returns the last progress snapshot. The onLine hook
 * lets a test act mid-run, for example clearing keepRunning or swapping the output folder. Cases
 * cover numbering past failures, stopping, the worker count, random names, failure reasons, inputs
 * and folders changed under the run, the memory limit and palette depth.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>

#include "engine/ConversionRun.h"
#include "platform/FileTimes.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "settings/FailureText.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// A debug console run of the files named, into `out/` with the given mask.
struct DebugRun {
    // Owns the folder. Inputs are added directly under it, and outputs go to its out/ subfolder.
    TempDir dir;
    ConversionSettings settings;
    RunState run;
    InputFileSet files;
    ConversionJob job;
    ProgressState progress;
    // Lines in the order they arrive. The callback appends each line before calling onLine, so
    // onLine already sees it stored.
    std::vector<std::string> lines;
    // Optional hook, called for each line from inside the run, that lets a test stop the run or
    // alter the disk at a chosen point.
    std::function<void(const std::string&)> onLine;

    // The mask decides the output names: %n% gives five-digit numbers such as 00001.bmp, while
    // %filename% keeps the input's name.
    explicit DebugRun(const std::string& mask) {
        settings.SetDefaults(DefaultsVariant::Console);
        settings.advanced.filenameMask = mask;
        fs::create_directories(dir / "out");
        run.outputFolder = dir.str() + "out/";
        run.conversion = "bmp";
        run.consoleMode = true;
        run.runMode = RunMode::Debug;
        ResetJob(job);
    }

    // Only registers the path in the set. The test writes the file afterwards, or leaves it
    // missing to get a failure.
    std::string Add(const std::string& name) {
        const std::string path = dir.str() + name;
        files.Insert(path, "");
        return path;
    }

    ProgressSnapshot Convert() {
        // A failed PrepareRunChoices is reported, but the run still goes ahead.
        EXPECT_TRUE(PrepareRunChoices(job.choices, settings, run));
        const ConversionWork work{settings, run, files, job, progress, nullptr, [this](std::string_view line) {
                                      lines.emplace_back(line);
                                      if (onLine) onLine(lines.back());
                                  }, {}};
        RunWorkerAndWait(progress, [&work] { RunConversion(work); });
        // Taken after the wait, so the counts are those the run ended with.
        return progress.Snapshot();
    }
};

unsigned WidthOf(const std::string& path) {
    // FIF_LOAD_NOPIXELS reads only the header, which is enough for the width. A missing or
    // unreadable file gives 0.
    FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), FIF_LOAD_NOPIXELS);
    const unsigned width = bitmap ? FreeImage_GetWidth(bitmap) : 0;
    if (bitmap) FreeImage_Unload(bitmap);
    return width;
}

}  // namespace

TEST(ConversionRun, FailedFileIsSkippedAndNotNumbered) {
    DebugRun r("%n%.%ext%");
    const std::string first = r.Add("1.png"), second = r.Add("2.png"), third = r.Add("3.png");
    WriteImage(first, 4, 4);
    WriteFile(second, "\x89PNG\r\n\x1A\n but nothing more");
    WriteImage(third, 7, 5);
    r.run.conversionThreads = 1;  // so that the third file starts after the second failed

    const ProgressSnapshot result = r.Convert();

    // index counts the files taken (3), while resultCount counts the outputs written (2). The
    // failed second file used no number, so the counter ends at 3, one past the last number used.
    EXPECT_EQ(result.resultCount, 2);
    EXPECT_EQ(result.index, 3);
    EXPECT_EQ(result.currentFile, third);
    EXPECT_EQ(result.lastDuration, 0);  // what the third file published after the failure
    EXPECT_EQ(WidthOf(r.dir.str() + "out/00001.bmp"), 4u);
    EXPECT_EQ(WidthOf(r.dir.str() + "out/00002.bmp"), 7u);
    EXPECT_EQ(r.job.counters.sequenceNumber, 3);
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "Processing: " + first, "File Format: PNG", "[OK] Saving As: " + r.dir.str() + "out/00001.bmp",
                           "Processing: " + second, "File Format: PNG", "[ERROR] Unable to convert the file!",
                           "Not written: damaged file: the data ends too early", "Processing: " + third, "File Format: PNG", "[OK] Saving As: " + r.dir.str() + "out/00002.bmp"}));
}

TEST(ConversionRun, QuickSuccessPublishesASecond) {
    DebugRun r("%filename%.%ext%");
    WriteImage(r.Add("a.png"));
    WriteImage(r.Add("b.png"));
    r.run.runMode = RunMode::Normal;
    r.run.conversionThreads = 1;  // b starts once a is done
    const ProgressSnapshot result = r.Convert();
    EXPECT_EQ(result.resultCount, 2);
    // Even a quick success is expected to publish a duration of at least 1000.
    EXPECT_GE(result.lastDuration, 1000);
    EXPECT_TRUE(r.lines.empty());  // no debug lines outside a debug run
}

TEST(ConversionRun, StopFinishesTheFileInProgress) {
    DebugRun r("%filename%.%ext%");
    std::vector<std::string> paths;
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"}) {
        paths.push_back(r.Add(name));
        WriteImage(paths.back());
    }
    r.run.conversionThreads = 1;
    r.onLine = [&](const std::string& line) {
        // Clearing the flag while the second file is in progress lets that file finish as 2.bmp.
        // The third file is never taken, so index stops at 2.
        if (line == "Processing: " + paths[1]) r.progress.keepRunning = false;
    };
    const ProgressSnapshot result = r.Convert();
    EXPECT_EQ(result.resultCount, 2);
    EXPECT_EQ(result.index, 2);
    EXPECT_TRUE(fs::exists(r.dir / "out" / "2.bmp"));
    EXPECT_FALSE(fs::exists(r.dir / "out" / "3.bmp"));
}

TEST(ConversionRun, EmptySetEndsAtOnce) {
    DebugRun r("%filename%.%ext%");
    const ProgressSnapshot result = r.Convert();
    EXPECT_EQ(result.resultCount, 0);
    EXPECT_EQ(result.index, 0);
    EXPECT_TRUE(r.lines.empty());
}

TEST(ConversionRun, StopWithSeveralWorkersCommitsEveryFileStarted) {
    DebugRun r("%n%.%ext%");
    r.run.conversionThreads = 3;
    for (int i = 0; i < 40; ++i) WriteImage(r.Add(std::to_string(i) + ".png"), 60 + i, 40);
    int32_t startedAtStop = -1;
    // Stops on the first success and records how many files were taken by then. The startedAtStop
    // guard makes this happen only once.
    r.onLine = [&](const std::string& line) {
        if (!line.starts_with("[OK]") || startedAtStop >= 0) return;
        r.progress.keepRunning = false;
        startedAtStop = r.progress.Snapshot().index;
    };
    const ProgressSnapshot result = r.Convert();
    // Files already started when the stop came are finished and numbered in
    // order; a worker that looked at the flag just before it fell may still
    // take one more, but no later file is begun.
    EXPECT_GE(result.index, 1);
    EXPECT_GE(result.index, startedAtStop);
    EXPECT_LE(result.index, startedAtStop + r.run.conversionThreads);
    EXPECT_EQ(result.resultCount, result.index);
    EXPECT_EQ(r.job.counters.sequenceNumber, result.index + 1);
    for (int n = 1; n <= 40; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.bmp", n);
        // Numbers 1 to index must all exist, with none beyond. Number n must have width 60 + n -
        // 1, which is input n - 1, so with three workers the numbers still follow set order.
        EXPECT_EQ(fs::exists(r.dir / "out" / name), n <= result.index) << name;
        if (n <= result.index) EXPECT_EQ(WidthOf(r.dir.str() + "out/" + name), 60u + n - 1) << name;
    }
}

TEST(ConversionRun, WorkersFallBackToOneWhenTheWatermarkShowsTheCounters) {
    struct Case {
        std::string text;
        std::string inputName;
        int workers;
    };
    // One worker is expected when the text shows %N% or %Rnd%, or when an input name brings %n% in
    // through %filename%. Sizes, depth and %ext% keep four workers.
    const Case cases[] = {
        {"%width%x%height% %bpp% %filename%", "a.png", 4},
        {"No. %N%", "a.png", 1},
        {"%Rnd%", "a.png", 1},
        {"%filename%", "odd%n%.png", 1},
        {"%ext%", "odd%n%.png", 4},
    };
    for (const Case& c : cases) {
        DebugRun r("%filename%.%ext%");
        r.run.conversionThreads = 4;
        for (int i = 0; i < 5; ++i) r.Add(std::to_string(i) + c.inputName);
        r.settings.watermark.doWatermark = 1;
        r.settings.watermark.text = c.text;
        // The work is only inspected, never run. The second check changes r.settings after
        // building work and expects the count to follow.
        const ConversionWork work{r.settings, r.run, r.files, r.job, r.progress, nullptr, {}, {}};
        EXPECT_EQ(ConversionWorkers(work), c.workers) << c.text << " " << c.inputName;
        r.settings.watermark.doWatermark = 2;  // a picture has no text
        EXPECT_EQ(ConversionWorkers(work), 4) << c.text;
    }
}

TEST(ConversionRun, RandomNumbersFollowTheSetOrderWithSeveralWorkers) {
    const auto names = [](int threads) {
        DebugRun r("%rnd%_%filename%.%ext%");
        r.run.conversionThreads = threads;
        // The fixed seed plus Reset make both runs draw the same numbers. Every third file is 300
        // wide and slower, so workers finish out of order.
        r.job.counters.generator.seed(20261214);
        r.job.counters.Reset();
        for (int i = 0; i < 12; ++i) WriteImage(r.Add(std::to_string(i) + ".png"), i % 3 == 0 ? 300 : 5, 20);
        WriteFile(r.Add("broken.png"), "not a picture");
        r.Convert();
        // Each run has its own temporary folder, so its path is replaced with <dir>/ before the
        // two runs are compared.
        for (std::string& line : r.lines)
            if (const size_t at = line.find(r.dir.str()); at != std::string::npos) line.replace(at, r.dir.str().size(), "<dir>/");
        return r.lines;
    };
    const std::vector<std::string> sequential = names(1);
    // Twelve good files give three lines each and broken.png gives four, so 36 + 4 = 40 lines.
    EXPECT_EQ(sequential.size(), 40u);
    // Four workers must give the same lines in the same order, so random numbers follow the set
    // order, not the finishing order.
    EXPECT_EQ(names(4), sequential);
}

// An input swapped for a FIFO after it was gathered fails at once, however
// many workers; nobody ever writes to the FIFO.
TEST(ConversionRun, AnInputSwappedForAFifoFailsInsteadOfWaiting) {
    for (int threads : {1, 4}) {
        DebugRun r("%filename%.%ext%");
        WriteImage(r.Add("a.png"), 4, 4);
        const std::string fifo = r.Add("b.png");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        WriteImage(r.Add("c.png"), 5, 4);
        r.run.conversionThreads = threads;

        const ProgressSnapshot result = r.Convert();

        EXPECT_EQ(result.resultCount, 2);
        EXPECT_EQ(r.lines[3], "Processing: " + fifo);
        EXPECT_EQ(r.lines[4], "File Format: [ERROR] UNRECOGNIZED");
        EXPECT_EQ(r.lines[5], "[ERROR] Unable to convert the file!");
    }
}

// The output folder swapped for a link after the first file: the rest still
// go to the folder the run opened, with their times, and nothing follows
// the link.
TEST(ConversionRun, AnOutputFolderSwappedForALinkIsNotFollowed) {
    DebugRun r("%filename%.%ext%");
    for (const char* name : {"a.png", "b.png", "c.png"}) WriteImage(r.Add(name), 4, 4);
    // With fileTimestamp 2, every output is expected to carry customTimestamp, converted by
    // DateValueToTime, as its modification time.
    r.settings.advanced.fileTimestamp = 2;
    r.settings.advanced.customTimestamp = 1'000'000'000;
    r.run.conversionThreads = 1;  // the second file starts after the first was committed
    fs::create_directories(r.dir / "elsewhere");
    r.onLine = [&r](const std::string& line) {
        // The guard swaps the folder only once, on the first success. The marker is the renamed
        // folder existing.
        if (line.starts_with("[OK]") && !fs::exists(r.dir / "opened")) {
            fs::rename(r.dir / "out", r.dir / "opened");
            fs::create_directory_symlink(r.dir / "elsewhere", r.dir / "out");
        }
    };

    EXPECT_EQ(r.Convert().resultCount, 3);

    // Nothing may reach the link's target. All three outputs must be in the renamed folder with
    // the custom time.
    EXPECT_TRUE(fs::is_empty(r.dir / "elsewhere"));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        const fs::path output = r.dir / "opened" / name;
        EXPECT_EQ(WidthOf(output.string()), 4u) << name;
        struct stat info{};
        ASSERT_EQ(stat(output.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, DateValueToTime(1'000'000'000)) << name;
    }
}

// Every failed file carries why, in the debug lines and in the events the
// desktop's list shows; started and finished files are both reported.
TEST(ConversionRun, FailedFilesCarryTheirReason) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: a real picture
        Failure failure;
    };
    const Case cases[] = {
        {"good.png", "", {}},
        {"cut.png", "\x89PNG\r\n\x1A\n but nothing more", MakeFailure(FailureId::Damaged, "the data ends too early")},
        {"text.png", "plain text", MakeFailure(FailureId::WrongKind)},
        {"huge.png", PngBytes(20000, 20000, 8, 2, "x"), MakeFailure(FailureId::TooLarge, "more pixels than the limit")},
        {"missing.png", "-", MakeFailure(FailureId::CannotOpen, {}, ENOENT)},
    };
    DebugRun r("%filename%.%ext%");
    r.run.conversionThreads = 3;
    r.progress.recordFileEvents = true;
    for (const Case& c : cases) {
        const std::string path = r.Add(c.name);
        if (std::string(c.bytes).empty()) WriteImage(path);
        else if (c.bytes != "-") WriteFile(path, c.bytes);
    }
    r.Convert();

    const std::vector<FileEvent> events = r.progress.TakeFileEvents();
    // Each file gives one Converting event and one ending event: 2 × 5 = 10.
    ASSERT_EQ(events.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        int started = 0;
        const FileEvent* end = nullptr;
        for (const FileEvent& event : events) {
            // Events are matched to cases by their position in the set, because with three workers
            // they arrive in no fixed order.
            if (event.position != static_cast<int32_t>(i)) continue;
            if (event.outcome == FileOutcome::Converting) ++started;
            else end = &event;
        }
        EXPECT_EQ(started, 1);
        ASSERT_NE(end, nullptr);
        const bool fails = static_cast<bool>(cases[i].failure);
        EXPECT_EQ(end->outcome, fails ? FileOutcome::Failed : FileOutcome::Converted);
        EXPECT_EQ(end->failure, cases[i].failure) << FailureText(end->failure);
        if (fails)
            EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "Not written: " + FailureText(cases[i].failure)),
                      r.lines.end());
    }
}

// A folder that takes no new file fails every file with the system's word
// for it; root writes anywhere that is not a kernel folder.
TEST(ConversionRun, AnUnwritableOutputFolderIsTheReason) {
    DebugRun r("%filename%.%ext%");
    WriteImage(r.Add("a.png"));
    // As root a mode bit does not stop writing, so the run is pointed at /sys/ instead.
    if (geteuid() == 0) {
        r.run.outputFolder = "/sys/";
    } else {
        chmod((r.dir / "out").c_str(), 0555);
    }
    r.progress.recordFileEvents = true;
    r.Convert();
    chmod((r.dir / "out").c_str(), 0755);
    const std::vector<FileEvent> events = r.progress.TakeFileEvents();
    // One start event and one failure event for the single file.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].outcome, FileOutcome::Failed);
    EXPECT_EQ(events[1].failure.id, FailureId::CannotWrite) << FailureText(events[1].failure);
    EXPECT_NE(events[1].failure.error, 0);
}

TEST(ConversionRun, APictureBeyondTheMemoryLimitFailsAloneWithoutBeingDecoded) {
    DebugRun r("%filename%.%ext%");
    // 24-bit, loaded at 3 bytes a pixel plus two 32-bit working copies.
    const std::string big = r.Add("big.png"), small = r.Add("small.png");
    WriteImage(big, 320, 320);
    WriteImage(small, 100, 100);
    // The limit is 1 MiB, which is 1,048,576 bytes. By the count above, the big picture needs 320
    // × 320 × 11 = 1,126,400 bytes, over the limit, while the small one needs 110,000 bytes.
    r.run.memoryLimit = 1 << 20;
    r.run.conversionThreads = 2;
    EXPECT_EQ(r.Convert().resultCount, 1);
    EXPECT_TRUE(fs::exists(r.dir / "out/small.bmp"));
    EXPECT_FALSE(fs::exists(r.dir / "out/big.bmp"));
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(),
                        "Not written: the picture needs about 2 MiB, more than the memory limit of 1 MiB"),
              r.lines.end());
}

// A colour palette with a transparent entry, to jpg at the automatic depth,
// keeps its colours instead of coming out grey; an opaque grey one stays grey.
TEST(ConversionRun, APaletteToJpgAtTheAutomaticDepthKeepsItsColours) {
    for (const bool grey : {false, true}) {
        DebugRun r("%filename%.%ext%");
        r.run.conversion = "jpg";
        FIBITMAP* palette = FreeImage_Allocate(16, 16, 8);
        RGBQUAD* entries = FreeImage_GetPalette(palette);
        for (int i = 0; i < 256; ++i)
            entries[i] = grey ? RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0} : RGBQUAD{0, 0, 200, 0};  // red when colour
        BYTE table[256];
        std::fill(std::begin(table), std::end(table), BYTE{255});
        table[0] = 0;  // entry 0 is transparent; no pixel uses it
        // Only the colour palette gets a transparency table, so the grey one stays opaque.
        if (!grey) FreeImage_SetTransparencyTable(palette, table, 256);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 16; ++x) {
                // Every pixel uses entry 128, which is opaque in both palettes.
                BYTE index = 128;
                FreeImage_SetPixelIndex(palette, x, y, &index);
            }
        const std::string path = r.Add("p.png");
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, palette, path.c_str(), 0));
        FreeImage_Unload(palette);
        EXPECT_EQ(r.Convert().resultCount, 1);
        FIBITMAP* out = FreeImage_Load(FIF_JPEG, (r.dir.str() + "out/p.jpg").c_str(), 0);
        ASSERT_NE(out, nullptr);
        // The grey palette should give 8-bit jpg. The colour one should give 24-bit red, with
        // bounds that allow for jpg loss.
        EXPECT_EQ(FreeImage_GetBPP(out), grey ? 8u : 24u) << grey;
        if (!grey) {
            RGBQUAD pixel{};
            FreeImage_GetPixelColor(out, 8, 8, &pixel);
            EXPECT_GT(pixel.rgbRed, 150);
            EXPECT_LT(pixel.rgbGreen, 60);
        }
        FreeImage_Unload(out);
    }
}
