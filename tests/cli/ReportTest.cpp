// The --report record: one whole JSON line per input, as each is done.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What jq makes of the record with `filter`; jq refuses anything that is
// not a sequence of whole JSON values.
RunResult Jq(const std::string& filter, const fs::path& report) {
    RunOptions jq;
    jq.binary = FindProgram("jq");
    EXPECT_FALSE(jq.binary.empty()) << "jq is needed (scripts/install-deps.sh installs it)";
    return RunTolvane({"-c", "-r", filter, report.string()}, jq);
}

}  // namespace

TEST(Report, OneLinePerInputInSetOrderWithOutcomeReasonAndBytes) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    // A list fixes the order of the set.
    ASSERT_TRUE(WriteImage(dir / "in/a.png", 9, 7));
    WriteFile(dir / "in/b.png", "\x89PNG\r\n\x1A\n but nothing more");
    ASSERT_TRUE(WriteImage(dir / "in/c \"quoted\".png", 5, 5));
    WriteFile(dir / "out/c \"quoted\".jpg", "converted before");
    WriteFile(dir / "list.txt", Lines({dir.str() + "in/a.png", dir.str() + "in/b.png", dir.str() + "in/c \"quoted\".png"}));
    const RunResult r = RunTolvane({"-q", "-i", dir.str() + "list.txt", "-o", dir.str() + "out", "-c", "jpg",
                                    "--skip-existing=yes", "--report=" + dir.str() + "run.jsonl"});
    EXPECT_EQ(r.exitCode, 1);
    const RunResult fields =
        Jq("[.input, .output, .outcome, .reason, .reason_text, .bytes, (.milliseconds >= 0)]", dir / "run.jsonl");
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    const std::string in = dir.str() + "in/", out = dir.str() + "out/";
    const auto size = std::to_string(fs::file_size(dir / "out/a.jpg"));
    EXPECT_EQ(LinesOf(fields.out),
              (std::vector<std::string>{
                  "[\"" + in + "a.png\",\"" + out + "a.jpg\",\"converted\",\"\",\"\"," + size + ",true]",
                  "[\"" + in + "b.png\",\"\",\"failed\",\"damaged\",\"damaged file: the data ends too early\",0,true]",
                  "[\"" + in + "c \\\"quoted\\\".png\",\"" + out + "c \\\"quoted\\\".jpg\",\"skipped\",\"\",\"\",0,true]",
              }));
    // The manual's example.
    const RunResult failed = Jq("select(.outcome == \"failed\") | \"\\(.input): \\(.reason)\"", dir / "run.jsonl");
    EXPECT_EQ(failed.out, in + "b.png: damaged\n");
}

// Killed mid-run, the record holds a whole line for each file that was done.
TEST(Report, AKilledRunLeavesWholeLines) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(WriteImage(dir / "in" / ("p" + std::to_string(1000 + i) + ".png"), 300, 200));
    const fs::path report = dir / "run.jsonl";
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto done = [&] {
            const std::string text = fs::exists(report) ? ReadFile(report) : std::string();
            return std::count(text.begin(), text.end(), '\n') >= 20;
        };
        while (std::chrono::steady_clock::now() < deadline && !done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, SIGKILL);
    };
    const RunResult r = RunTolvane({"-q", "-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "tiff",
                                    "--threads=4", "--report=" + report.string()},
                                   options);
    EXPECT_EQ(r.exitCode, -1);  // killed
    const std::string text = ReadFile(report);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const RunResult outcomes = Jq(".outcome", report);
    EXPECT_EQ(outcomes.exitCode, 0) << outcomes.err;
    const std::vector<std::string> lines = LinesOf(outcomes.out);
    EXPECT_GE(lines.size(), 20u);
    EXPECT_LT(lines.size(), 300u);
    for (const std::string& line : lines) EXPECT_EQ(line, "converted");
}

TEST(Report, EachTaskOfASplitRunWritesItsOwn) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(WriteImage(dir / "in" / name, 4, 4));
    for (const char* task : {"0", "1"}) {
        const RunResult r = RunTolvane({"-q", "-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "png",
                                        std::string("--shard=") + task + "/2", "--report=" + dir.str() + "run.jsonl"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "run.jsonl"));
    EXPECT_EQ(LinesOf(ReadFile(dir / "run.0.jsonl")).size(), 2u);
    EXPECT_EQ(LinesOf(ReadFile(dir / "run.1.jsonl")).size(), 1u);

    const RunResult refused = RunTolvane({"-i", dir.str() + "in", "-c", "png", "--report=" + dir.str() + "no/such/r"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Error: Cannot create the report file " + dir.str() + "no/such/r: "), std::string::npos);
}
