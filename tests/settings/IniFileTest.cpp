/*
 * Checks IniDocument parsing with case-insensitive group and key lookup, its rule that a byte
 * order mark means UTF-8 and anything else Latin-1, Load's refusal of anything that is not a
 * regular file, and IniWriter's one-line values. It also checks how the NumberText readers parse
 * whole numbers and fractions, and how fractions are written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "settings/IniFile.h"
#include "settings/NumberText.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

TEST(IniFile, ReadsGroupsAndKeysWithoutRegardToCase) {
    const IniDocument ini = IniDocument::Parse(
        "key before = any group\r\n"
        "  [ Output ]  \r\n"
        "\t jpg quality\t = \t 80 \t\r\n"
        "JPG QUALITY = 70\n"
        "; JPG Chroma = 2\r"
        "no equals sign\r\n"
        "Empty =\r\n"
        "Text = a = b\r\n"
        "[CLI]\r\n"
        "--jpg-quality = 90\r\n");
    // The first of two duplicate keys wins: "80", not "70". Spaces and tabs around names and
    // values are trimmed, and a value is split only at its first '='.
    const std::string* quality = ini.Find("output", "JPG Quality");
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(*quality, "80");
    EXPECT_EQ(ini.Find("Output", "JPG Chroma"), nullptr);
    EXPECT_EQ(ini.Find("Output", "no equals sign"), nullptr);
    EXPECT_EQ(*ini.Find("OUTPUT", "empty"), "");
    EXPECT_EQ(*ini.Find("Output", "text"), "a = b");
    EXPECT_EQ(ini.Find("Output", "--jpg-quality"), nullptr);
    // A key that comes before any group cannot be looked up.
    EXPECT_EQ(ini.Find("", "key before"), nullptr);
    ASSERT_EQ(ini.Entries("cli").size(), 1u);
    EXPECT_EQ(ini.Entries("cli")[0].key, "--jpg-quality");
    EXPECT_TRUE(ini.Entries("Missing").empty());
}

TEST(IniFile, ByteOrderMarkMeansUtf8AndAnythingElseLatin1) {
    const IniDocument utf8 = IniDocument::Parse("\xEF\xBB\xBF[Watermark]\r\nText = \xC2\xA9 caf\xC3\xA9\r\n");
    EXPECT_EQ(*utf8.Find("Watermark", "Text"), "\xC2\xA9 caf\xC3\xA9");
    const IniDocument latin1 = IniDocument::Parse("[Watermark]\r\nText = \xA9 caf\xE9\r\n[\xC9T\xC9]\r\nK = 1\r\n");
    // Without a byte order mark, each Latin-1 byte is converted to UTF-8, so 0xA9 becomes 0xC2
    // 0xA9. With the mark, the bytes are kept and the mark itself is dropped.
    EXPECT_EQ(*latin1.Find("Watermark", "Text"), "\xC2\xA9 caf\xC3\xA9");
    // Non-ASCII names match without regard to case, too.
    ASSERT_NE(latin1.Find("\xC3\xA9t\xC3\xA9", "k"), nullptr);
}

TEST(IniFile, LoadRefusesWhatIsNotARegularFile) {
    TempDir dir;
    IniDocument ini;
    EXPECT_FALSE(IniDocument::Load("", ini));
    EXPECT_FALSE(IniDocument::Load((dir / "missing.ini").string(), ini));
    EXPECT_FALSE(IniDocument::Load(dir.path().string(), ini));
    // /dev/zero is a character device that never ends, so it must be refused as not a regular file
    // rather than read.
    EXPECT_FALSE(IniDocument::Load("/dev/zero", ini));
    WriteFile(dir / "a.ini", "[A]\nb=c\n");
    ASSERT_TRUE(IniDocument::Load((dir / "a.ini").string(), ini));
    EXPECT_EQ(*ini.Find("a", "B"), "c");
}

TEST(IniFile, WriterKeepsEveryValueOnItsOwnLine) {
    IniWriter writer;
    writer.Group("Watermark");
    writer.Key("Text", "one\r\n[General]\nCFG = 0");
    writer.Comment("");
    // Output starts with a UTF-8 byte order mark and a blank line. Line breaks inside a value
    // become spaces ("\r\n" two, "\n" one), so the injected "[General]" cannot start a group.
    EXPECT_EQ(writer.Bytes(), "\xEF\xBB\xBF\r\n[Watermark]\r\nText = one  [General] CFG = 0\r\n; \r\n");
}

TEST(NumberText, WholeNumbers) {
    struct Case { const char* text; int32_t decimal; int32_t whole; };
    // Only the whole reader takes '$' hex and '%' binary. "%12" stops at the non-binary 2, giving
    // 1. Overflow clamps to the int32 limits, though "$FFFFFFFF" wraps to -1. A sign must touch
    // the digits, so "- 5" gives 0.
    const Case cases[] = {
        {"90", 90, 90},       {"  -12x", -12, -12},  {"+7", 7, 7},         {"$5A", 0, 90},
        {"%101", 0, 5},       {"-$10", 0, -16},      {"\t$ff", 0, 255},     {"$", 0, 0},
        {"abc", 0, 0},        {"", 0, 0},            {"$FFFFFFFF", 0, -1},  {"1.9", 1, 1},
        {"99999999999", 2147483647, 2147483647},     {"-99999999999", -2147483647 - 1, -2147483647 - 1},
        {"%12", 0, 1},        {"- 5", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDecimalNumber(c.text), c.decimal) << c.text;
        EXPECT_EQ(ReadWholeNumber(c.text), c.whole) << c.text;
    }
}

TEST(NumberText, Fractions) {
    struct Case { const char* text; float value; };
    // A comma ends the number, so "1,5" is 1. "0x10" reads only the 0, and "inf" is 0 while the
    // full words give infinity. Underflow gives 0 and overflow infinity.
    const Case cases[] = {
        {"1.5", 1.5f}, {"2", 2.0f}, {".25", 0.25f}, {"-0.5x", -0.5f}, {"1,5", 1.0f},
        {"abc", 0.0f}, {"", 0.0f}, {"1e2", 100.0f}, {"0x10", 0.0f}, {"inf", 0.0f}, {"1e-999", 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ReadFraction(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(ReadFraction("+INFINITY")) && ReadFraction("+INFINITY") > 0);
    EXPECT_TRUE(std::isinf(ReadFraction("-infinity")) && ReadFraction("-infinity") < 0);
    EXPECT_TRUE(std::isinf(ReadFraction("1e999")));
    EXPECT_TRUE(std::isnan(ReadFraction("nan")));

    // Six decimals are always written; infinities and NaN are spelled so that ReadFraction reads
    // them back.
    EXPECT_EQ(FractionText(1.0f), "1.000000");
    EXPECT_EQ(FractionText(1.5f), "1.500000");
    EXPECT_EQ(FractionText(-0.25f), "-0.250000");
    EXPECT_EQ(FractionText(ReadFraction("+Infinity")), "+Infinity");
    EXPECT_EQ(FractionText(ReadFraction("-Infinity")), "-Infinity");
    EXPECT_EQ(FractionText(ReadFraction("NaN")), "NaN");
}
