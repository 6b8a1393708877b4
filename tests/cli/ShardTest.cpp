#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ShardOption.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

// The lines of `text` that begin with `prefix`, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
    return found;
}

// Inputs in subfolders, of several sizes, with a damaged file among them.
void MakeInputs(const TempDir& dir) {
    fs::create_directories(dir / "in" / "a" / "deep");
    fs::create_directories(dir / "in" / "b");
    int n = 0;
    for (const char* name : {"a/one.png", "a/deep/two.png", "b/three.png", "four.png", "five.png", "six.png",
                             "seven.png", "b/eight.png", "nine.png", "ten.png"})
    {
        ASSERT_TRUE(WriteImage(dir / "in" / name, 40 + 17 * n, 10 + 9 * (n % 4)));
        ++n;
    }
    WriteFile(dir / "in" / "b" / "broken.png", "\x89PNG\r\n\x1A\n and then nothing");
}

// `tasks` processes started at once, as a scheduler would, each with its
// own --shard; answers each task's output and status, by index.
struct Task {
    std::string out;
    int status = -1;
};
std::vector<Task> RunShards(const TempDir& dir, int tasks, const std::vector<std::string>& options) {
    std::string script = "t=\"$1\"; shift; for k in $(seq 0 " + std::to_string(tasks - 1) +
                         "); do ( \"$t\" \"$@\" --shard=$k/" + std::to_string(tasks) +
                         " >\"$D/log$k\" 2>&1; echo $? >\"$D/status$k\" ) & done; wait";
    std::vector<std::string> args = {"-c", script, "sh", TOLVANE_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    RunOptions run;
    run.binary = "/bin/sh";
    run.env = {{"D", dir.str()}};
    RunTolvane(args, run);
    std::vector<Task> results(tasks);
    for (int k = 0; k < tasks; ++k) {
        results[k].out = ReadFile(dir / ("log" + std::to_string(k)));
        results[k].status = std::stoi("0" + ReadFile(dir / ("status" + std::to_string(k))));
    }
    return results;
}

}  // namespace

TEST(Shard, ValuesAndTheEnvironment) {
    struct Case {
        std::string value;
        std::map<std::string, std::string> environment;
        int index;  // -1: refused
        int count;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"0/1", {}, 0, 1, ""},
        {"2/3", {}, 2, 3, ""},
        {"3/3", {}, -1, 0, "Invalid shard value 3/3"},
        {"-1/3", {}, -1, 0, "Invalid shard value"},
        {"1/0", {}, -1, 0, "Invalid shard value"},
        {"a/2", {}, -1, 0, "Invalid shard value"},
        {"1", {}, -1, 0, "Invalid shard value"},
        {"1/2/3", {}, -1, 0, "Invalid shard value"},
        {" 1/2", {}, -1, 0, "Invalid shard value"},
        {"1/99999999999", {}, -1, 0, "Invalid shard value"},
        {"env/4", {{"SLURM_ARRAY_TASK_ID", "3"}}, 3, 4, ""},
        {"env/4", {{"JOB_COMPLETION_INDEX", "0"}}, 0, 4, ""},
        {"env/4", {{"PARALLEL_SEQ", "4"}}, 3, 4, ""},
        {"env/4", {{"TOLVANE_SHARD_INDEX", "2"}}, 2, 4, ""},
        // The first variable set wins; an empty one counts as unset.
        {"env/4", {{"SLURM_ARRAY_TASK_ID", "1"}, {"TOLVANE_SHARD_INDEX", "2"}}, 1, 4, ""},
        {"env/4", {{"SLURM_ARRAY_TASK_ID", ""}, {"PARALLEL_SEQ", "1"}}, 0, 4, ""},
        {"env/4", {{"SLURM_ARRAY_TASK_ID", "4"}}, -1, 0, "Invalid shard index SLURM_ARRAY_TASK_ID=4 for 4 shards"},
        {"env/4", {{"PARALLEL_SEQ", "0"}}, -1, 0, "Invalid shard index PARALLEL_SEQ=0"},
        {"env/4", {{"JOB_COMPLETION_INDEX", "x"}, {"TOLVANE_SHARD_INDEX", "1"}}, -1, 0, "JOB_COMPLETION_INDEX=x"},
        {"env/4", {}, -1, 0, "No shard index in the environment"},
        {"env/0", {{"TOLVANE_SHARD_INDEX", "0"}}, -1, 0, "Invalid shard value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ShardChoice shard;
        const std::string error = ParseShard(c.value, [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        }, shard);
        if (c.index < 0) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_FALSE(shard.On());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(shard.index, c.index);
            EXPECT_EQ(shard.count, c.count);
        }
    }
}

// Three tasks at once over one folder write what one run writes, byte for
// byte, and between them convert each file exactly once.
TEST(Shard, TasksTogetherWriteWhatOneRunWrites) {
    TempDir dir;
    MakeInputs(dir);
    fs::create_directories(dir / "single");
    fs::create_directories(dir / "sharded");
    const std::vector<std::string> options = {"-d", "-i", dir.str() + "in", "-c", "png", "--png-compression=ZLIB1",
                                              "--threads=2"};
    std::vector<std::string> single = options;
    single.insert(single.end(), {"-o", dir.str() + "single"});
    const RunResult one = RunTolvane(single);
    EXPECT_EQ(one.exitCode, 1) << one.out;

    std::vector<std::string> sharded = options;
    sharded.insert(sharded.end(), {"-o", dir.str() + "sharded"});
    const std::vector<Task> tasks = RunShards(dir, 3, sharded);
    std::multiset<std::string> processed, saved;
    int failedTasks = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        for (const std::string& path : LinesAfter(tasks[k].out, "Processing: ")) processed.insert(path);
        for (const std::string& path : LinesAfter(tasks[k].out, "[OK] Saving As: ")) saved.insert(path);
        EXPECT_NE(tasks[k].out.find("Shard " + std::to_string(k) + "/3: files converted: "), std::string::npos)
            << tasks[k].out;
        // Only the task that met the damaged file answers 1.
        const bool failed = tasks[k].out.find("[ERROR] Unable to convert the file!") != std::string::npos;
        failedTasks += failed;
        EXPECT_EQ(tasks[k].status, failed ? 1 : 0) << tasks[k].out;
    }
    EXPECT_EQ(failedTasks, 1);
    const std::vector<std::string> everyInput = LinesAfter(one.out, "Processing: ");
    ASSERT_EQ(everyInput.size(), 11u);
    EXPECT_EQ(processed, std::multiset<std::string>(everyInput.begin(), everyInput.end()));
    EXPECT_EQ(saved.size(), 10u);
    EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()).size(), 10u);

    const auto singleFiles = FilesBelow(dir / "single");
    const auto shardedFiles = FilesBelow(dir / "sharded");
    EXPECT_EQ(shardedFiles.size(), 10u);
    EXPECT_TRUE(shardedFiles == singleFiles);
}

// With shards %n% is the place in the whole set plus one: a damaged file
// keeps its number, unlike in a single run, and task 1 of 2 numbers the
// second, fourth, ... file of the set, in a dry run too.
TEST(Shard, NumbersFollowThePlaceInTheWholeSet) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (const char* name : {"a.png", "c.png", "d.png", "e.png"}) ASSERT_TRUE(WriteImage(dir / "in" / name));
    WriteFile(dir / "in" / "b.png", "\x89PNG\r\n\x1A\n and then nothing");
    const std::vector<std::string> common = {"-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "bmp",
                                             "--filename-mask=%filename%-%n%.%ext%"};
    std::vector<std::string> second = common;
    second.push_back("--shard=1/2");
    // A dry run lists the task's own files, numbered as the run numbers them.
    std::vector<std::string> dry = second;
    dry.push_back("--dry-run");
    const RunResult plan = RunTolvane(dry);
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    const std::string in = dir.str() + "in/", out = dir.str() + "out/";
    EXPECT_NE(plan.out.find(Lines({in + "b.png -> " + out + "b-00002.bmp", in + "d.png -> " + out + "d-00004.bmp"})),
              std::string::npos)
        << plan.out;
    EXPECT_EQ(plan.out.find("a.png ->"), std::string::npos) << plan.out;
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    const RunResult r = RunTolvane(second);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Files converted: 1 of 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Shard 1/2: files converted: 1 of 2, of 5 in the whole set\n"), std::string::npos) << r.out;
    std::vector<std::string> first = common;
    first.push_back("--shard=0/2");
    EXPECT_EQ(RunTolvane(first).exitCode, 0);
    std::set<std::string> names;
    for (const auto& [name, bytes] : FilesBelow(dir / "out")) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a-00001.bmp", "c-00003.bmp", "d-00004.bmp", "e-00005.bmp"}));
}

// Each variable a scheduler sets picks the task's files.
TEST(Shard, TheIndexComesFromTheScheduler) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) ASSERT_TRUE(WriteImage(dir / "in" / name));
    struct Case {
        std::string variable, value;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"SLURM_ARRAY_TASK_ID", "0", {"a.png", "c.png", "e.png"}},
        {"JOB_COMPLETION_INDEX", "1", {"b.png", "d.png"}},
        {"PARALLEL_SEQ", "1", {"a.png", "c.png", "e.png"}},
        {"TOLVANE_SHARD_INDEX", "1", {"b.png", "d.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        RunOptions options;
        options.env = {{c.variable, c.value}};
        const RunResult r =
            RunTolvane({"-d", "-i", dir.str() + "in", "-o", dir.str() + "out", "--shard=env/2"}, options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> expected;
        for (const std::string& name : c.files) expected.push_back(dir.str() + "in/" + name);
        EXPECT_EQ(LinesAfter(r.out, "Processing: "), expected);
    }
}

// Refusals come before anything is written, with status 2.
TEST(Shard, RefusedRunsWriteNothing) {
    TempDir dir;
    fs::create_directories(dir / "in" / "out");
    fs::create_directories(dir / "elsewhere");
    ASSERT_TRUE(WriteImage(dir / "in" / "a.png"));
    ASSERT_TRUE(WriteImage(dir / "in" / "b%rnd%.png"));
    const std::string in = dir.str() + "in", elsewhere = dir.str() + "elsewhere";
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"-i", in, "-o", elsewhere, "--shard=2/2"}, {}, "Error: Invalid shard value 2/2"},
        {{"-i", in, "-o", elsewhere, "--shard=x"}, {}, "Error: Invalid shard value x"},
        {{"-i", in, "-o", elsewhere, "--shard=env/2"}, {}, "Error: No shard index in the environment"},
        {{"-i", in, "-o", elsewhere, "--shard=env/2"}, {{"SLURM_ARRAY_TASK_ID", "-1"}}, "Error: Invalid shard index"},
        {{"-i", in, "-o", elsewhere, "--shard=0/2", "--filename-mask=%RND%.%ext%"}, {}, "Error: %rnd% cannot be used"},
        {{"-i", in, "-o", elsewhere, "--shard=0/2", "--wm-text=no %rnd% here"}, {}, "Error: %rnd% cannot be used"},
        // Through an input's name.
        {{"-i", in, "-o", elsewhere, "--shard=0/2", "--filename-mask=%filename%.%ext%"}, {},
         "Error: %rnd% cannot be used"},
        // PNG outputs inside the input folder would be gathered by later tasks.
        {{"-i", in, "-c", "png", "--shard=0/2"}, {}, "Error: With --shard the output folder must lie outside"},
        {{"-i", in, "-o", in + "/out", "-c", "png", "--shard=1/2"}, {}, "Error: With --shard the output folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunOptions options;
        options.env.assign(c.environment.begin(), c.environment.end());
        const RunResult r = RunTolvane(c.args, options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
        EXPECT_EQ(r.out.find("Converting..."), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(dir / "in" / "out"));
}

// An output that would land on an input another task converts is refused,
// whichever comes first in the set: that task may not have read it yet.
TEST(Shard, AnOutputNeverReplacesAnotherTasksInput) {
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir / "00002.png", 21, 4));
    ASSERT_TRUE(WriteImage(dir / "x.png", 22, 4));
    const std::string before = ReadFile(dir / "00002.png");
    WriteFile(dir / "list.txt", dir.str() + "00002.png\n" + dir.str() + "x.png\n");
    const RunResult r = RunTolvane({"-d", "-i", dir.str() + "list.txt", "-o", dir.str(), "-c", "png",
                                    "--filename-mask=%n%.%ext%", "--shard=1/2"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Not written: the output would replace an input not yet converted: " + dir.str() +
                         "00002.png\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(ReadFile(dir / "00002.png") == before);
}
