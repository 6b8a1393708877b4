#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// in/a.png, in/b.png and in/c.png, converted once to out/.
struct ConvertedBatch {
    TempDir dir;
    std::string in = dir.str() + "in/";
    std::string out = dir.str() + "out/";
    explicit ConvertedBatch(const std::vector<std::string>& options = {}) {
        fs::create_directories(in);
        fs::create_directories(out);
        for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(WriteImage(in + name + ".png", 10, 8));
        EXPECT_EQ(Run(options).exitCode, 0);
    }
    RunResult Run(const std::vector<std::string>& options) const {
        std::vector<std::string> args = {"-i", in, "-o", out};
        args.insert(args.end(), options.begin(), options.end());
        return RunTolvane(args);
    }
    fs::file_time_type Written(const std::string& name) const { return fs::last_write_time(out + name); }
};

}  // namespace

TEST(Rerun, OlderConvertsOnlyTheInputChangedSinceItsOutput) {
    ConvertedBatch batch;
    // Outputs written a minute ago; b.png changed after that.
    const auto now = fs::file_time_type::clock::now();
    for (const char* name : {"a", "b", "c"}) {
        fs::last_write_time(batch.in + name + ".png", now - std::chrono::minutes(2));
        fs::last_write_time(batch.out + name + ".bmp", now - std::chrono::minutes(1));
    }
    fs::last_write_time(batch.in + "b.png", now - std::chrono::seconds(30));
    const auto aBefore = batch.Written("a.bmp");

    const RunResult r = batch.Run({"--skip-existing=older", "-d", "--threads=1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("[SKIPPED] Output exists: " + batch.out + "a.bmp\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[OK] Saving As: " + batch.out + "b.bmp\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[SKIPPED] Output exists: " + batch.out + "c.bmp\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Conversion complete\nFiles converted: 1 of 3\nFiles skipped: 2\n")) << r.out;
    EXPECT_EQ(batch.Written("a.bmp"), aBefore);
    EXPECT_GT(batch.Written("b.bmp"), now - std::chrono::seconds(30));
}

TEST(Rerun, YesLeavesEveryExistingOutputAndNoConvertsAgain) {
    ConvertedBatch batch;
    fs::remove(batch.out + "c.bmp");
    RunResult r = batch.Run({"--skip-existing=yes", "-q", "-d"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("[OK] Saving As: " + batch.out + "a.bmp"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[OK] Saving As: " + batch.out + "c.bmp"), std::string::npos) << r.out;

    r = batch.Run({"--skip-existing=yes"});
    EXPECT_TRUE(r.out.ends_with("Conversion complete\nFiles converted: 0 of 3\nFiles skipped: 3\n")) << r.out;
    r = batch.Run({"--skip-existing=no"});
    EXPECT_TRUE(r.out.ends_with("Conversion complete\nFiles converted: 3 of 3\n")) << r.out;
}

TEST(Rerun, SkippedFilesKeepTheirNumbers) {
    ConvertedBatch batch({"--filename-mask=%n%.%ext%", "-c", "png"});
    fs::remove(batch.out + "00002.png");
    const auto firstBefore = batch.Written("00001.png");
    for (const char* threads : {"--threads=1", "--threads=3"}) {
        const RunResult r = batch.Run({"--filename-mask=%n%.%ext%", "-c", "png", "--skip-existing=yes", threads});
        EXPECT_EQ(r.exitCode, 0) << threads;
        EXPECT_TRUE(r.out.ends_with("Files converted: 1 of 3\nFiles skipped: 2\n")) << r.out;
        EXPECT_TRUE(fs::exists(batch.out + "00002.png"));
        EXPECT_FALSE(fs::exists(batch.out + "00004.png"));
        EXPECT_EQ(batch.Written("00001.png"), firstBefore);
        fs::remove(batch.out + "00002.png");
    }
}

TEST(Rerun, ProfileKeyAndRefusedWords) {
    ConvertedBatch batch;
    WriteFile(batch.dir / "p.ini", CrLfLines({"[CLI]", "--skip-existing = older"}));
    RunResult r = batch.Run({"--profile=" + batch.dir.str() + "p.ini"});
    EXPECT_TRUE(r.out.ends_with("Files skipped: 3\n")) << r.out;
    r = batch.Run({"--skip-existing=newer"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Error: Invalid skip-existing value\n");
}
