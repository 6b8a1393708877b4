#include <gtest/gtest.h>

#include "support/RunTolvane.h"

using namespace tolvane::test;

TEST(ParserEndToEnd, ErrorsArePrintedAfterError) {
    struct Case { std::vector<std::string> args; std::string stdinText; std::string out; };
    const Case cases[] = {
        {{"-i"}, "", "Error: Incorrect number of parameters\r\n"},
        {{"--jpg-quality", "95", "-i", "x.png"}, "", "Error: Incorrect number of parameters\r\n"},
        {{"-q", "--profile=/nonexistent/profile.ini"}, "", "Error: Invalid profile file\r\n"},
        // With pause the error waits for a key but does not ask for one.
        {{"-p", "-i"}, "k", "Error: Incorrect number of parameters\r\n"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.stdinText = c.stdinText;
        const RunResult r = RunTolvane(c.args, options);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.exitCode, 0);
    }
}
