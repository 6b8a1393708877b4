// A console run over large inputs starts itself a second time with a changed
// environment; the second start must be invisible to the caller.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/HugePages.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

TEST(LargeJobStart, ASecondStartPrintsAndWritesWhatOneStartDoes) {
    TempDir dir;
    fs::create_directories(dir.path() / "in");
    ASSERT_TRUE(WriteImage(dir.path() / "in" / "a.png", 40, 30));
    // Large enough to be taken for big pictures; they fail to load, as junk does.
    for (const char* name : {"b.png", "c.png"}) {
        WriteFile(dir.path() / "in" / name, "");
        fs::resize_file(dir.path() / "in" / name, 5 << 20);
    }
    std::vector<RunResult> results;
    for (const char* tunables : {"", "glibc.malloc.hugetlb=0"}) {
        SCOPED_TRACE(tunables);
        fs::remove_all(dir.path() / "out");
        fs::create_directories(dir.path() / "out");
        RunOptions options;
        options.env = {{"GLIBC_TUNABLES", tunables}};
        results.push_back(RunTolvane({"-i", (dir.path() / "in").string() + "/", "-o",
                                      (dir.path() / "out").string() + "/", "-c", "bmp", "--debug"},
                                     options));
        EXPECT_EQ(results.back().exitCode, 1) << results.back().err;  // two of the files fail
        EXPECT_TRUE(fs::exists(dir.path() / "out" / "a.bmp"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()), 1);
    }
    EXPECT_EQ(results[0].out, results[1].out);
    EXPECT_EQ(results[0].err, results[1].err);
    EXPECT_NE(results[0].out.find("(c)"), std::string::npos);

    // Started through the dynamic loader by hand, it must not start the
    // loader again with the program's parameters.
    const char* loader = "/lib64/ld-linux-x86-64.so.2";
    if (!fs::exists(loader)) return;
    fs::remove_all(dir.path() / "out");
    fs::create_directories(dir.path() / "out");
    RunOptions options;
    options.binary = loader;
    const RunResult throughLoader = RunTolvane({TOLVANE_BINARY, "-q", "-i", (dir.path() / "in").string() + "/", "-o",
                                                (dir.path() / "out").string() + "/", "-c", "bmp"},
                                               options);
    EXPECT_EQ(throughLoader.exitCode, 1) << throughLoader.err;
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "a.bmp"));
}

TEST(LargeJobStart, AnyHugePageChoiceOfTheUsersStands) {
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string saved = before ? before : "";
    for (const char* choice : {"glibc.malloc.hugetlb=0", "glibc.malloc.check=0:glibc.malloc.hugetlb=2"}) {
        setenv("GLIBC_TUNABLES", choice, 1);
        char* argv[] = {const_cast<char*>("/nonexistent"), nullptr};
        RestartWithHugePages(argv);  // would not come back had it restarted
        EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), choice);
    }
    if (before) setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}

}  // namespace
}  // namespace tolvane::test
