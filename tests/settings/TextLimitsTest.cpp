/*
 * Checks the setting text limits: WithinTextLimits against a table of texts at and just past the
 * byte and line limits, and FirstOverlongSetting naming the setting that breaks them. The table
 * shows that "%eol%" counts as a break in either case, as does a line feed, while other percent
 * text does not.
 */
#include "settings/TextLimits.h"

#include <gtest/gtest.h>

#include "settings/SettingsFile.h"

using namespace tolvane;

namespace {

// Joins `count` copies of `line` with `brk` between them. Count 3 of "a" with "%eol%" gives
// "a%eol%a%eol%a", which is three lines. A count of 0 still gives one line.
std::string Lines(size_t count, const std::string& line, const std::string& brk) {
    std::string text = line;
    for (size_t i = 1; i < count; ++i) text += brk + line;
    return text;
}

}  // namespace

TEST(TextLimits, BytesAndLinesAreCounted) {
    struct Case {
        const char* what;
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"at the byte limit", std::string(kMaxSettingTextBytes, 'x'), true},
        {"a byte over", std::string(kMaxSettingTextBytes + 1, 'x'), false},
        {"at the line limit", Lines(kMaxSettingTextLines, "a", "%eol%"), true},
        {"a line over, breaks in capitals", Lines(kMaxSettingTextLines + 1, "a", "%EOL%"), false},
        {"a line over, line feeds", Lines(kMaxSettingTextLines + 1, "", "\n"), false},
        {"percent signs that are no break", Lines(kMaxSettingTextLines + 1, "", "%eo%"), true},
    };
    // The case name is printed with any failure.
    for (const Case& c : cases) EXPECT_EQ(WithinTextLimits(c.text), c.within) << c.what;
}

TEST(TextLimits, TheFirstOverlongSettingIsNamed) {
    ConversionSettings settings;
    EXPECT_EQ(FirstOverlongSetting(settings), "");
    settings.advanced.filenameMask = std::string(kMaxSettingTextBytes + 1, 'a');
    EXPECT_EQ(FirstOverlongSetting(settings), "Advanced/Filename Mask");
    settings.watermark.text = Lines(kMaxSettingTextLines + 1, "a", "%eol%");
    // With both settings over their limits, the watermark text is the one named, so it is checked
    // before the filename mask.
    EXPECT_EQ(FirstOverlongSetting(settings), "Watermark/Text");
}
