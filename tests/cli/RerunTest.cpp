#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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

// An output given its input's time carries it to the nanosecond, so the next
// run with OLDER finds nothing to do; a custom time has no fraction at all.
TEST(Rerun, TimesToTheNanosecondMakeOlderResumeForReal) {
    TempDir dir;
    const std::string in = dir.str() + "in/", out = dir.str() + "out/";
    fs::create_directories(in);
    fs::create_directories(out);
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(WriteImage(in + name + ".png", 10, 8));
    const timespec inputTime{1700000000, 123456789};
    const timespec times[2] = {{0, UTIME_OMIT}, inputTime};
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(utimensat(AT_FDCWD, (in + name + ".png").c_str(), times, 0), 0);
    const auto modified = [&](const std::string& path) {
        struct stat info{};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const std::vector<std::string> args = {"-i", in, "-o", out, "-c", "png", "--file-timestamp=original",
                                           "--skip-existing=older"};
    RunResult r = RunTolvane(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(modified(out + "a.png"), std::pair(inputTime.tv_sec, inputTime.tv_nsec));

    r = RunTolvane(args);
    EXPECT_TRUE(r.out.ends_with("Files converted: 0 of 3\nFiles skipped: 3\n")) << r.out;
    // A changed input, and only that one, is converted again.
    const timespec later[2] = {{0, UTIME_OMIT}, {inputTime.tv_sec, inputTime.tv_nsec + 1}};
    ASSERT_EQ(utimensat(AT_FDCWD, (in + "b.png").c_str(), later, 0), 0);
    r = RunTolvane(args);
    EXPECT_TRUE(r.out.ends_with("Files converted: 1 of 3\nFiles skipped: 2\n")) << r.out;
    EXPECT_EQ(modified(out + "b.png").second, inputTime.tv_nsec + 1);

    r = RunTolvane({"-i", in + "a.png", "-o", out, "-c", "bmp", "--file-timestamp=custom",
                    "--file-timestamp-custom=1700000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(modified(out + "a.bmp").second, 0);
}

// With --skip-existing, %n% is the place in the set: a dry run names what
// the run writes though a file fails, and the run that follows once it is
// repaired fills the gap instead of shifting the names after it.
TEST(Rerun, ADryRunAndTheRunAgreeWhenAFileFails) {
    TempDir dir;
    const std::string in = dir.str() + "in/", out = dir.str() + "out/";
    fs::create_directories(in);
    fs::create_directories(out);
    ASSERT_TRUE(WriteImage(in + "a.png", 10, 8));
    WriteFile(in + "b.png", "\x89PNG\r\n\x1A\n but nothing more");
    ASSERT_TRUE(WriteImage(in + "c.png", 10, 8));
    WriteFile(dir / "list.txt", Lines({in + "a.png", in + "b.png", in + "c.png"}));
    const std::vector<std::string> args = {"-i", dir.str() + "list.txt", "-o", out, "-c", "png", "-q",
                                           "--filename-mask=%n%_%filename%.%ext%", "--skip-existing=older"};
    std::vector<std::string> dry = args;
    dry.push_back("--dry-run");
    RunResult r = RunTolvane(dry);
    EXPECT_EQ(r.out, Lines({in + "a.png -> " + out + "00001_a.png", in + "b.png -> " + out + "00002_b.png",
                            in + "c.png -> " + out + "00003_c.png"}));
    r = RunTolvane(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(fs::exists(out + "00001_a.png"));
    EXPECT_TRUE(fs::exists(out + "00003_c.png"));
    EXPECT_FALSE(fs::exists(out + "00002_c.png"));

    ASSERT_TRUE(WriteImage(in + "b.png", 10, 8));
    r = RunTolvane(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"00001_a.png", "00002_b.png", "00003_c.png"}));
}
