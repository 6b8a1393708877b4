#include <gtest/gtest.h>

#include "platform/InstanceLock.h"
#include "settings/ProgramIdentity.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

TEST(ProgramEntry, VersionForEveryVersionSpelling) {
    for (const char* option : {"-v", "-V", "--version", "--VERSION"}) {
        RunResult r = RunTolvane({option, "-h"});
        EXPECT_EQ(r.out, "2.8\r\n") << option;
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(ProgramEntry, HelpTextByteForByte) {
    const std::string expected = CrLfLines({
        " ",
        "Usage: tolvane -i <filename> [options]",
        " ",
        "  tolvane -i example.png",
        "  tolvane -i c:\\tmp\\example.png",
        "  tolvane -i c:\\tmp\\example.png -o d:\\converted",
        "  tolvane -i c:\\tmp\\filelist.txt",
        "  tolvane -i c:\\tmp\\ -o d:\\converted --jpg-quality=95",
        "  tolvane -i c:\\tmp\\ -o d:\\converted -c bmp --jpg-quality=95",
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
    for (const char* option : {"-h", "-?", "--help", "--HELP=x"}) {
        RunResult r = RunTolvane({option, "extra", "words", "-i", "x.png"});
        EXPECT_EQ(r.out, expected) << option;
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(ProgramEntry, SpecialParametersCountOnlyFirst) {
    // An unknown first parameter makes -v an ordinary unknown option: nothing
    // is printed on standard output and the desktop start-up follows.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--unknown", "-v"}, {"photo.png", "-h"}, {"-q"}, {"-U"}, {"-T", "x"}, {}}) {
        RunResult r = RunTolvane(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(ProgramEntry, SecondCopyEndsSilentlyWhileTheLockIsHeld) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    InstanceLock holder;
    ASSERT_TRUE(holder.Acquire(ProductTitle()));

    RunOptions sameUser;
    sameUser.runtimeDir = runtime.path().string();
    for (const char* option : {"-v", "-h", "--bogus"}) {
        RunResult r = RunTolvane({option}, sameUser);
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, "") << option;
        EXPECT_EQ(r.exitCode, 0);
    }
    EXPECT_EQ(RunTolvane({"-v"}).out, "2.8\r\n");  // another runtime folder: not blocked

    InstanceLock second;
    EXPECT_FALSE(second.Acquire(ProductTitle()));
    holder.Release();
    EXPECT_TRUE(second.Acquire(ProductTitle()));
}
