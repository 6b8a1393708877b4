/*
 * Checks three text helpers used by the desktop. `FormatDuration` turns milliseconds into a clock
 * text with an optional day prefix. `RemainingMilliseconds` estimates time left from the
 * finished-file rate. `ShortenMiddle` cuts long text to a character limit, keeping both ends.
 */
#include <gtest/gtest.h>

#include "ui/TimeText.h"

namespace tolvane {
namespace {

// Milliseconds are truncated to whole seconds (999 gives 00:00:00). From one day on, an unpadded
// "<days>d:" prefix is added, for example 90061000 giving 1d:01:01:01.
TEST(FormatDuration, HoursMinutesSecondsAndDays) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},           {999, "00:00:00"},          {1000, "00:00:01"},
        {59999, "00:00:59"},       {61000, "00:01:01"},        {3599000, "00:59:59"},
        {3600000, "01:00:00"},     {86399000, "23:59:59"},     {86400000, "1d:00:00:00"},
        {90061000, "1d:01:01:01"}, {950400000, "11d:00:00:00"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatDuration(ms), text) << ms;
}

// Eight workers finishing 8 files in 4 s leave 92 files for 46 s: the rate
// of finished files already counts the workers.
TEST(RemainingMilliseconds, FollowsTheRateOfFinishedFiles) {
    struct Case {
        int64_t elapsed;
        int finished, total;
        int64_t left;
    };
    // Worked example: 4000 ms for 8 files is 500 ms each, and 92 left gives 46000. With none
    // finished the result is -1, and with all finished, or no time elapsed, it is 0.
    for (const Case& c : {Case{5000, 0, 10, -1}, Case{4000, 8, 100, 46000}, Case{1000, 1, 5, 4000},
                          Case{9000, 10, 10, 0}, Case{0, 3, 6, 0}})
        EXPECT_EQ(RemainingMilliseconds(c.elapsed, c.finished, c.total), c.left) << c.elapsed << " " << c.finished;
}

TEST(ShortenMiddle, KeepsBothEndsAroundThreeDots) {
    const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
    // Each side keeps (limit - 3) / 2 characters rounded down. For 40 that is 18 + "..." + 18, 39
    // in all, and for 10 it is 3 + 3, giving "abc...ijk".
    EXPECT_EQ(ShortenMiddle(hundred, 40), std::string(18, 'a') + "..." + std::string(18, 'b'));
    EXPECT_EQ(ShortenMiddle("short", 40), "short");
    EXPECT_EQ(ShortenMiddle("", 3), "");
    EXPECT_EQ(ShortenMiddle("exactly10!", 10), "exactly10!");
    EXPECT_EQ(ShortenMiddle("abcdefghijk", 10), "abc...ijk");
    // Characters, not bytes: a multi-byte letter is never cut in half.
    EXPECT_EQ(ShortenMiddle("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 9),
              "\u00e9\u00e9\u00e9...\u00e9\u00e9\u00e9");
}

}  // namespace
}  // namespace tolvane
