/*
 * Runs the program with bad command lines and with a profile holding bad keys. Each command-line
 * error must give one "Error: " line on standard error, nothing on standard output and exit code
 * 2. Bad profile entries only give warnings, and the conversion still runs and succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;

TEST(ParserEndToEnd, ErrorsArePrintedAfterErrorOnStandardError) {
    struct Case { std::vector<std::string> args; std::string stdinText; std::string err; };
    const Case cases[] = {
        {{"-i"}, "", "Error: Incorrect number of parameters\n"},
        {{"--jpg-quality", "-i", "x.png"}, "", "Error: Incorrect number of parameters\n"},
        {{"-q", "--profile=/nonexistent/profile.ini"}, "", "Error: Invalid profile file\n"},
        // With pause the error waits for a key but does not ask for one.
        {{"-p", "-i"}, "k", "Error: Incorrect number of parameters\n"},
        {{"-i", "x.png", "--jpg-qualty=5"}, "", "Error: Unknown option --jpg-qualty (did you mean --jpg-quality?)\n"},
        {{"-i", "x.png", "--width=8OO", "-q"}, "", "Error: Invalid width value\n"},
        {{"-i", "x.png", "-c", "tiff", "--tiff-compression=lzww"}, "", "Error: Invalid tiff-compression value\n"},
    };
    // Every case must leave standard output empty; with -p and a key on standard input, this shows
    // that no prompt is printed.
    for (const Case& c : cases) {
        RunOptions options;
        options.stdinText = c.stdinText;
        const RunResult r = RunTolvane(c.args, options);
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.exitCode, 2);
    }
}

TEST(ParserEndToEnd, ProfileKeysNotUnderstoodAreSkippedWithAWarning) {
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir / "a.png", 40, 30));
    // The first --width is refused for its letter O; --height = 10 and the later --width = 20 then
    // apply, and only two warnings appear, in file order.
    WriteFile(dir / "p.ini", CrLfLines({"[CLI]", "--width = 8OO", "--future-option = 1", "--height = 10",
                                        "--width = 20"}));
    const RunResult r = RunTolvane({"-q", "-i", dir.str() + "a.png", "--profile=" + dir.str() + "p.ini"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Lines({"Warning: " + dir.str() + "p.ini: skipped --width = 8OO: Invalid width value",
                            "Warning: " + dir.str() + "p.ini: skipped unknown key --future-option"}));
    EXPECT_EQ(r.exitCode, 0);
    // The output is expected as a.bmp beside the input, since this run gives neither -c nor -o.
    EXPECT_TRUE(std::filesystem::exists(dir / "a.bmp"));
}
