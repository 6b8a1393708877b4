// Every file a run cannot convert is named on standard error with its
// reason, quiet or not, so that a script can act on it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "settings/FailureText.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

// Each case puts one bad input beside good.png, so the run ends with exit code 1 while good.png is
// still converted.
TEST(FailureLines, EachFailedFileHasOneErrorLineQuietOrNot) {
    struct Case {
        const char* name;  // the failing input, beside a good one
        std::function<void(const fs::path&)> make;
        std::vector<std::string> args;
        // The expected reason, compared through FailureText instead of a literal string.
        Failure failure;
    };
    // The memory case builds its Failure with both sizes written out; the others go through
    // MakeFailure, some with a detail string.
    const Case cases[] = {
        {"cut.png", [](const fs::path& p) { WriteFile(p, "\x89PNG\r\n\x1A\n but nothing more"); }, {},
         MakeFailure(FailureId::Damaged, "the data ends too early")},
        {"jpeg.png", [](const fs::path& p) { WriteFile(p, JpegHeaderBytes(10, 10)); }, {},
         MakeFailure(FailureId::WrongKind)},
        {"text.jpg", [](const fs::path& p) { WriteFile(p, "plain text, no picture"); }, {"--input-formats=all"},
         MakeFailure(FailureId::NotAPicture)},
        {"huge.png", [](const fs::path& p) { WriteFile(p, PngBytes(20000, 20000, 8, 2, "x")); }, {},
         MakeFailure(FailureId::TooLarge, "more pixels than the limit")},
        {"big.png", [](const fs::path& p) { WriteImage(p, 320, 320); }, {"--memory-limit=1M", "--threads=1"},
         Failure{FailureId::MemoryLimit, "2 MiB", "1 MiB", 0}},
    };
    for (const Case& c : cases) {
        // Each case runs twice in a fresh folder, without and with -q, and must give the same
        // single error line both times.
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " -q" : ""));
            TempDir dir;
            fs::create_directories(dir / "in");
            fs::create_directories(dir / "out");
            ASSERT_TRUE(WriteImage(dir / "in/good.png", 9, 7));
            c.make(dir / "in" / c.name);
            std::vector<std::string> args = {"-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "png"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            if (quiet) args.push_back("-q");
            const RunResult r = RunTolvane(args);
            EXPECT_EQ(r.exitCode, 1);
            // Standard error must hold exactly one line, "Error: " then the path, ": " and the
            // reason; standard output must not mention "Error".
            EXPECT_EQ(r.err, Lines({"Error: " + dir.str() + "in/" + c.name + ": " + FailureText(c.failure)}));
            EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
            EXPECT_TRUE(fs::exists(dir / "out/good.png"));
        }
    }
}

// An output that would replace an input not yet converted, a folder that
// takes no file, a program without its drawing module: the run's own
// refusals are named the same way.
TEST(FailureLines, RefusalsOfTheRunAreNamedToo) {
    TempDir dir;
    fs::create_directories(dir / "in");
    ASSERT_TRUE(WriteImage(dir / "in/a.png", 9, 7));
    ASSERT_TRUE(WriteImage(dir / "in/b.png", 9, 7));
    {
        // Without -o, the mask b.%ext% puts a.png's output on in/b.png, an input not yet
        // converted, so a.png is refused and named with b.png as the detail.
        const RunResult r = RunTolvane({"-i", dir.str() + "in", "-c", "png", "--filename-mask=b.%ext%", "-q",
                                        "--threads=1"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, Lines({"Error: " + dir.str() + "in/a.png: " +
                                FailureText(MakeFailure(FailureId::ReplacesLaterInput, dir.str() + "in/b.png"))}));
    }
    {
        // The program alone, away from its modules.
        fs::copy_file(TOLVANE_BINARY, dir / "tolvane");
        // A copy of the binary run from the temp folder; --fr-solid-left asks for a frame, and the
        // expected error names the "overlay" module as missing.
        RunOptions alone;
        alone.binary = dir.str() + "tolvane";
        const RunResult r = RunTolvane({"-i", dir.str() + "in/a.png", "-o", dir.str(), "-c", "png", "-q",
                                        "--fr-solid-left=3"},
                                       alone);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Error: " + dir.str() + "in/a.png: " +
                             FailureText(MakeFailure(FailureId::ModuleMissing, "overlay")) + "\n"),
                  std::string::npos)
            << r.err;
    }
    // Runs only when the effective user id is 0; the check keeps only the start of the line, since
    // the reason text after it is not fixed here.
    if (geteuid() == 0) {
        const RunResult r = RunTolvane({"-i", dir.str() + "in/a.png", "-o", "/sys/", "-c", "png", "-q"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.starts_with("Error: " + dir.str() + "in/a.png: cannot write to the output folder: ")) << r.err;
    }
}
