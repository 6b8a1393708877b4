/*
 * Checks how program version numbers are written as text, the defaults both settings variants
 * load, the window-centring helper, byte-wide and per-format bit-depth fields, and placeholder
 * filling.
 */
#include <gtest/gtest.h>

#include "settings/ConversionSettings.h"
#include "settings/Placeholders.h"
#include "settings/ProgramIdentity.h"

using namespace tolvane;

TEST(ProgramIdentity, VersionText) {
    struct Case { int number; const char* text; };
    // The last digit is a patch number, shown only when nonzero; the tens digit is the minor
    // number; the rest is the major. So 1234 gives 12.3.4, 28 gives 0.2.8, and negatives give 0.0.
    const Case cases[] = {{280, "2.8"}, {281, "2.8.1"}, {300, "3.0"}, {1000, "10.0"},
                          {1234, "12.3.4"}, {28, "0.2.8"}, {0, "0.0"}, {-5, "0.0"}};
    for (const Case& c : cases) EXPECT_EQ(VersionText(c.number), c.text) << c.number;
    EXPECT_EQ(ProductTitle(), "Tolvane 2.8");
    EXPECT_EQ(VendorWord(), "Tolvane");
}

TEST(ConversionSettings, DefaultsOfBothVariants) {
    ConversionSettings console, desktop;
    console.output.jpgQuality = 5;  // must be reset
    console.SetDefaults(DefaultsVariant::Console, 1920, 1080);
    desktop.SetDefaults(DefaultsVariant::Desktop, 1920, 1080);
    EXPECT_EQ(console.transform.keepAspectRatio, 0);
    EXPECT_EQ(desktop.transform.keepAspectRatio, 1);
    for (const ConversionSettings* s : {&console, &desktop}) {
        EXPECT_EQ(s->general.cfg, 20);
        EXPECT_EQ(s->general.language, "system");
        EXPECT_EQ(s->output.jpgQuality, 95);
        EXPECT_EQ(s->output.webpQuality, 100);
        EXPECT_EQ(s->transform.imageResizeAlgorithm, 3);
        EXPECT_EQ(s->input.rawToneMapping, 2);
        EXPECT_EQ(s->output.format, "bmp");
        EXPECT_EQ(s->input.format, "png");
        EXPECT_EQ(s->watermark.text, kCopyrightNotice);
        EXPECT_EQ(s->watermark.backOpacity, 1);
        EXPECT_EQ(s->watermark.textPosition, 8);
        EXPECT_EQ(s->advanced.filenameMask, "%filename%.%ext%");
        EXPECT_EQ(s->advanced.keepSubfolders, 1);
        EXPECT_FLOAT_EQ(s->adjustment.imageGamma, 1.0f);
        // A 510 x 330 window centred on 1920 x 1080 sits at 705, 375.
        EXPECT_EQ(s->window.x, (1920 - 510) / 2);
        EXPECT_EQ(s->window.y, (1080 - 330) / 2);
        EXPECT_NEAR(s->general.updateDate, LocalDateValueNow(), 2);
        // Equal values show that both fields come from one reading of the clock.
        EXPECT_EQ(s->general.updateDate, s->advanced.customTimestamp);
    }
}

TEST(ConversionSettings, WindowFallsBackTo100OnSmallDesktops) {
    // The first argument is the desktop size. A desktop no larger than the window gives 100, while
    // 331 against 330 gives (331 - 330) / 2 = 0 by integer division.
    EXPECT_EQ(CentredWindowPosition(510, 510), 100);
    EXPECT_EQ(CentredWindowPosition(0, 330), 100);
    EXPECT_EQ(CentredWindowPosition(331, 330), 0);
}

TEST(ConversionSettings, ByteFieldsKeepLowEightBits) {
    ConversionSettings s;
    // 260 stored in an int8_t wraps modulo 256 to 4.
    s.transform.imageResizeAlgorithm = static_cast<int8_t>(260);
    EXPECT_EQ(s.transform.imageResizeAlgorithm, 4);
    int32_t* bpp = s.output.BppField("tiff");
    ASSERT_NE(bpp, nullptr);
    *bpp = 48;
    EXPECT_EQ(s.output.tiffBpp, 48);
    // Formats without a bit-depth field give null.
    EXPECT_EQ(s.output.BppField("jpeg"), nullptr);
}

TEST(Placeholders, FillInOrderAnyCase) {
    EXPECT_EQ(FillPlaceholders("%s1% of %S2%", "3", "4"), "3 of 4");
    EXPECT_EQ(FillPlaceholders("%s1% %s2%", "", ""), "%s1% %s2%");
    // %s1% is filled before %s2%, so a first argument containing %s2% is filled in turn, giving
    // "x". Empty arguments leave their placeholders untouched.
    EXPECT_EQ(FillPlaceholders("%s1%", "%s2%", "x"), "x");
    EXPECT_EQ(FillPlaceholders("%s1%%s1%", "ab"), "abab");
    EXPECT_EQ(FillPlaceholders("", "x"), "");
}
