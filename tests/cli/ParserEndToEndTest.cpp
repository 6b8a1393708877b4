#include <gtest/gtest.h>

#include "support/RunTolvane.h"

using namespace tolvane::test;

TEST(ParserEndToEnd, ErrorsArePrintedAfterErrorOnStandardError) {
    struct Case { std::vector<std::string> args; std::string stdinText; std::string err; };
    const Case cases[] = {
        {{"-i"}, "", "Error: Incorrect number of parameters\n"},
        {{"--jpg-quality", "95", "-i", "x.png"}, "", "Error: Incorrect number of parameters\n"},
        {{"-q", "--profile=/nonexistent/profile.ini"}, "", "Error: Invalid profile file\n"},
        // With pause the error waits for a key but does not ask for one.
        {{"-p", "-i"}, "k", "Error: Incorrect number of parameters\n"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.stdinText = c.stdinText;
        const RunResult r = RunTolvane(c.args, options);
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.exitCode, 2);
    }
}
