/*
 * Runs the built program as a child process and checks what its entry point decides before any
 * conversion starts. It covers version and help answers that win over every other parameter, and
 * the fall-through to the desktop start-up when no input is named. It also covers how console runs
 * relate to the instance lock a desktop holds. Each test builds argument lists, calls RunTolvane
 * and compares the captured stdout, stderr and exit code exactly. The lock test sets
 * XDG_RUNTIME_DIR through ScopedEnv and gives the child the same folder as its runtime directory,
 * so both look for the lock in one place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/InstanceLock.h"
#include "settings/ProgramIdentity.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

// Each spelling is tried first, after an input, and after an unknown option, so a version request
// must be answered before any other parameter is judged: the bare version line, nothing on stderr,
// exit code 0.
TEST(ProgramEntry, VersionForEveryVersionSpellingAnywhere) {
    for (const char* option : {"-v", "-V", "--version", "--VERSION"}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {option, "-h"}, {"-i", "x.png", option}, {"--no-such-option", option, "-h"}}) {
            RunResult r = RunTolvane(args);
            EXPECT_EQ(r.out, "2.8\n") << option;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exitCode, 0);
        }
    }
}

TEST(ProgramEntry, HelpTextByteForByte) {
    const std::string expected = Lines({
        " ",
        "Usage: tolvane -i <filename> [options]",
        " ",
        "  tolvane -i example.png",
        "  tolvane -i /tmp/example.png",
        "  tolvane -i /tmp/example.png -o ~/converted",
        "  tolvane -i /tmp/filelist.txt",
        "  tolvane -i /tmp/ -o ~/converted --jpg-quality=95",
        "  tolvane -i /tmp/ -o ~/converted -c bmp --jpg-quality=95",
        " ",
        "Options:",
        " ",
        "  -h, -?, --help            Display this help and exit",
        "  -i FILE, --input=FILE     Set input file/list/folder",
        "  -o PATH, --output=PATH    Set output folder",
        "  -c STR, --conversion=STR  Set output extension, STR = (jpg | bmp | ...)",
        " ",
        "Advanced options:",
        " ",
        "  --width=NUM               Set output image width",
        "  --height=NUM              Set output image height",
        "  --filename-mask=STR       Define output filename format",
        "  --flip-horizontal         Flip output image horizontally",
        "  --flip-vertical           Flip output image vertically",
        "  --brightness=NUM          Set output image brightness, NUM = -100..100",
        "  --contrast=NUM            Set output image contrast, NUM = -100..100",
        "  --gamma=NUM               Set output image gamma, NUM = 0.01..9.99",
        "  --invert                  Invert output image",
        "  --greyscale               Greyscale output image",
        "  --profile=FILE            Set configuration file with required settings",
        "    ...                     Refer documentation for all available options",
        " ",
        "Other options:",
        " ",
        "  -q, --quiet               Don't print status messages to stdout",
        "  -d, --debug               Print debug information to stdout",
        "  -p, --pause               Pause at exit",
        "  -v, --version             Display version information and exit",
    });
    // --HELP=x shows the help spelling is matched regardless of letter case and that an attached
    // value is ignored; the second list puts the request after a misspelled option that the parser
    // refuses elsewhere, so help is looked for before options are parsed.
    for (const char* option : {"-h", "-?", "--help", "--HELP=x"}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {option, "extra", "words", "-i", "x.png"}, {"-i", "x.png", "--jpg-qualty=5", option}}) {
            RunResult r = RunTolvane(args);
            EXPECT_EQ(r.out, expected) << option;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.exitCode, 0);
        }
    }
}

// None of these lists names an input: -U, -T x, no parameters at all, and --add x.png -v. The last
// one shows that -v after --add is taken as a path, not as a version request. All of them must
// print nothing on stdout and exit 0.
TEST(ProgramEntry, WithoutAnInputTheDesktopStartUpFollows) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-U"}, {"-T", "x"}, {}, {"--add", "x.png", "-v"}}) {
        RunResult r = RunTolvane(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(ProgramEntry, ConsoleRunsNeitherTakeNorHonourTheDesktopLock) {
    TempDir runtime, dir;
    // This process's lock and the child's runtime directory both point at the temporary folder, so
    // they contend for one lock without touching the real session.
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    InstanceLock desktop;  // what a running desktop holds
    // The lock must be taken here first; everything after checks that console runs neither need it
    // nor refuse to run while it is held.
    ASSERT_TRUE(desktop.Acquire(ProductTitle()));

    RunOptions sameUser;
    sameUser.runtimeDir = runtime.path().string();
    RunResult r = RunTolvane({"-v"}, sameUser);
    EXPECT_EQ(r.out, "2.8\n");
    EXPECT_EQ(r.exitCode, 0);

    // Two conversions at once beside it both convert.
    for (const char* name : {"one", "two"}) {
        std::filesystem::create_directories(dir / name);
        // Each folder gets four 300x200 PNGs; with no -o or -c the run writes .bmp files beside
        // them, which the existence checks below rely on.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteImage(dir / name / (std::to_string(i) + ".png"), 300, 200));
    }
    // std::launch::async starts the second conversion on another thread, so both children run
    // while this thread runs the first; get() waits for it.
    auto second = std::async(std::launch::async, [&] { return RunTolvane({"-q", "-i", dir.str() + "two"}, sameUser); });
    const RunResult first = RunTolvane({"-q", "-i", dir.str() + "one"}, sameUser);
    const RunResult other = second.get();
    // Neither run may fail or print on stderr, with the desktop lock held and the other conversion
    // running beside it.
    for (const RunResult* run : {&first, &other}) {
        EXPECT_EQ(run->exitCode, 0) << run->err;
        EXPECT_EQ(run->err, "");
    }
    for (const char* name : {"one", "two"})
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::filesystem::exists(dir / name / (std::to_string(i) + ".bmp")));

    // A second desktop finds no window answering for the lock: it says so and
    // opens its own (here there is no display for it), and the lock stays
    // with the first.
    r = RunTolvane({}, sameUser);
    // With the lock already held, the desktop start-up prints nothing on stdout, warns on stderr
    // that the lock's window does not answer, and still exits 0.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Warning: the open Tolvane window does not answer; opening another one\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.exitCode, 0);
    // A fresh InstanceLock cannot take the lock while this test's holder keeps it, so the child
    // left it in place; after Release it can, so the refusal came from this holder.
    InstanceLock another;
    EXPECT_FALSE(another.Acquire(ProductTitle()));
    desktop.Release();
    EXPECT_TRUE(another.Acquire(ProductTitle()));
}
