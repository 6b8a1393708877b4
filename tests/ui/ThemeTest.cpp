/*
 * Exercises theme archives end to end. It covers reading `theme.cfg` values, completing entry
 * names with a pixel size, scanning `gfx/` folders into `ThemeInfo` lists, and laying a theme's
 * pictures over an `ImageSets`. It also covers the labels offered in the theme list and bounded
 * entry reads. The `ThemeTest` fixture loads the built-in pictures into `builtin` once per test.
 * Each test copies them and compares the results against them to see what a theme replaced.
 * Archives are written with `WriteZip` into a temporary folder.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <map>

#include "support/TempDir.h"
#include "support/ZipFixtures.h"
#include "themes/ThemeArchive.h"
#include "themes/ThemeConfig.h"
#include "ui/Themes.h"

namespace tolvane::test {
namespace {

// One lookup: `name` labels a failure, `text` is the whole config, and `value` is the expected
// result, with "" meaning not found.
struct ConfigCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
};

TEST(ThemeConfigValue, ReadsTheNarrowFormat) {
    // These cases show the narrow format. Lines must end in CR LF, so a final line without one, or
    // LF-only files, yield nothing. Section and key match regardless of case. A key matches by
    // prefix, so "NameX=Other" answers for Name because it comes first. The value stops at the
    // next '=', and only keys inside the named section count.
    const ConfigCase cases[] = {
        {"plain", "[Theme]\r\nName=Blue\r\n", "Theme", "Name", "Blue"},
        {"case of section and key", "[THEME]\r\nname=Blue\r\n", "theme", "NAME", "Blue"},
        {"spaces around", "[Theme]\r\nName = My Theme \r\n", "Theme", "Name", "My Theme"},
        {"last line without line end", "[Theme]\r\nName=Blue", "Theme", "Name", ""},
        {"line feeds only", "[Theme]\nName=Blue\n", "Theme", "Name", ""},
        {"prefix match", "[Theme]\r\nNameX=Other\r\nName=Blue\r\n", "Theme", "Name", "Other"},
        {"second equals sign ends the value", "[Icons]\r\nNew=a=b\r\n", "Icons", "New", "a"},
        {"key of a later section", "[Theme]\r\nTitle=x\r\n[Icons]\r\nName=n\r\n", "Theme", "Name", ""},
        {"missing section", "[Icons]\r\nNew=new\r\n", "Buttons", "New", ""},
        {"no equals sign", "[Icons]\r\nNew\r\n", "Icons", "New", ""},
        {"tab then space", "[Icons]\r\nNew=\t new\r\n", "Icons", "New", " new"},
    };
    // The case name is streamed into each failure so the failing row can be identified.
    for (const ConfigCase& c : cases) EXPECT_EQ(ThemeConfigValue(c.text, c.section, c.key), c.value) << c.name;
}

// Each character class is stripped from both ends in turn: spaces, then tabs, then carriage
// returns, then line feeds.
TEST(TrimThemeValue, CutsSpacesThenTabsThenLineEnds) {
    EXPECT_EQ(TrimThemeValue(""), "");
    EXPECT_EQ(TrimThemeValue("  a b  "), "a b");
    EXPECT_EQ(TrimThemeValue(" \tx\t "), "x");
    // The space pass sees a tab first and removes nothing, then the tab pass removes the tab,
    // leaving " x".
    EXPECT_EQ(TrimThemeValue("\t x"), " x");
    // Carriage returns go before line feeds, so a CR LF pair keeps its CR.
    EXPECT_EQ(TrimThemeValue("x\r\n"), "x\r");
    // With LF before CR, the CR pass removes the trailing CR and the LF pass then removes the LF,
    // giving "x".
    EXPECT_EQ(TrimThemeValue("x\n\r"), "x");
}

// A bare stem gets "_<size>.png" appended, while a name that already carries a .PNG extension is
// used unchanged at every size.
TEST(ThemeEntryName, CompletesStemsWithTheSize) {
    EXPECT_EQ(ThemeEntryName("new", 16), "new_16.png");
    EXPECT_EQ(ThemeEntryName("new", 64), "new_64.png");
    EXPECT_EQ(ThemeEntryName("new.PNG", 32), "new.PNG");
    // Size codes 0 to 4 map to 16, 24, 32, 48 and 64 pixels, and any code outside that range, such
    // as 5, 7 or -1, falls back to 16.
    const std::pair<int, int> sizes[] = {{0, 16}, {1, 24}, {2, 32}, {3, 48}, {4, 64}, {5, 16}, {7, 16}, {-1, 16}};
    for (const auto& [code, pixels] : sizes) EXPECT_EQ(ToolbarIconSize(code), pixels) << code;
}

// Encodes a one-colour ARGB picture as PNG bytes in memory, returned as a string so it can be
// written as an archive entry.
std::string Png(QColor colour, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string Png(QColor colour, int side) { return Png(colour, QSize(side, side)); }

// The middle pixel is enough to tell apart the single-colour pictures these tests write.
QRgb Centre(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

class ThemeTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, so a failed built-in load is reported while the test still runs.
    ThemeTest() { EXPECT_TRUE(LoadBuiltinImages(builtin)); }
    std::string folder() const { return temp.str(); }
    TempDir temp;
    ImageSets builtin;
};

// Convert names a file outright, New names a file with an extension, Copy is a stem completed per
// size, and Delete names an entry the archive lacks.
TEST_F(ThemeTest, ArchiveReplacesPicturesAtTheirSizes) {
    const std::string config =
        "[Theme]\r\nName = Red Things \r\n\r\n[Buttons]\r\nConvert=big.png\r\n\r\n[Icons]\r\nNew=new.PNG\r\n"
        "Copy=copy\r\nDelete=gone\r\n";
    ASSERT_TRUE(WriteZip(temp / "gfx/red.zip", {{"theme.cfg", config},
                                                {"big.png", Png(Qt::red, 64)},
                                                {"new.PNG", Png(Qt::green, 16)},
                                                {"copy_16.png", Png(Qt::blue, 16)},
                                                {"copy_32.png", Png(Qt::yellow, 32)},
                                                {"copy_64.png", Png(Qt::cyan, 64)}}));
    // The key comes from the archive's file name without ".zip", and the name is the trimmed Name
    // value.
    const std::vector<ThemeInfo> themes = ScanThemes({folder()});
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].key, "red");
    EXPECT_EQ(themes[0].name, "Red Things");

    InterfaceSettings interface;
    interface.uiTheme = "red";
    ImageSets images = builtin;
    LoadThemeImages(interface, themes, images, {true, true, true});
    EXPECT_EQ(Centre(images.buttons["Convert"]), QColor(Qt::red).rgb());
    EXPECT_EQ(Centre(images.smallIcons["New"]), QColor(Qt::green).rgb());
    EXPECT_EQ(Centre(images.toolbarIcons["New"]), QColor(Qt::green).rgb());  // same entry at every size
    EXPECT_EQ(Centre(images.smallIcons["Copy"]), QColor(Qt::blue).rgb());
    // At the default size, copy_32.png is taken.
    EXPECT_EQ(images.toolbarIcons["Copy"].size(), QSize(32, 32));
    // An entry the archive lacks keeps the picture it had.
    EXPECT_EQ(images.smallIcons["Delete"].toImage(), builtin.smallIcons["Delete"].toImage());
    EXPECT_EQ(images.buttons["InFiles"].toImage(), builtin.buttons["InFiles"].toImage());

    // Only the toolbar icons follow a new size.
    interface.uiSize = 4;
    // Only the third flag is set. Size 4 means 64 pixels, so the toolbar takes copy_64.png while
    // the small icon keeps the 16-pixel blue picture.
    LoadThemeImages(interface, themes, images, {false, false, true});
    EXPECT_EQ(Centre(images.toolbarIcons["Copy"]), QColor(Qt::cyan).rgb());
    EXPECT_EQ(Centre(images.smallIcons["Copy"]), QColor(Qt::blue).rgb());
}

// Themes come back ordered by key (alpha, beta). When the configured theme is absent, the last one
// found is used and its key is written back into the settings.
TEST_F(ThemeTest, MissingThemeFallsBackToTheLastOneFound) {
    ASSERT_TRUE(WriteZip(temp / "gfx/alpha.zip", {{"theme.cfg", "[Theme]\r\nName=Alpha\r\n"}}));
    ASSERT_TRUE(WriteZip(temp / "gfx/beta.zip", {{"theme.cfg", "[Theme]\r\nName=Beta\r\n[Icons]\r\nHelp=h\r\n"},
                                                 {"h_16.png", Png(Qt::magenta, 16)}}));
    InterfaceSettings interface;  // names "handdrawn", which is not there
    ImageSets images = builtin;
    LoadThemeImages(interface, ScanThemes({folder()}), images, {true, true, true});
    EXPECT_EQ(interface.uiTheme, "beta");
    EXPECT_EQ(Centre(images.smallIcons["Help"]), QColor(Qt::magenta).rgb());
}

// Roots are scanned in the order given and a missing root is skipped. A key found in a later root
// replaces the earlier theme of that key, so the user's shared.zip wins. The result is ordered by
// key.
TEST_F(ThemeTest, UserThemesJoinTheInstalledOnesAndReplaceThoseOfTheSameName) {
    const std::string installed = folder() + "share/";
    const std::string user = folder() + "user/";
    ASSERT_TRUE(WriteZip(installed + "gfx/plain.zip", {{"theme.cfg", "[Theme]\r\nName=Plain\r\n"}}));
    ASSERT_TRUE(WriteZip(installed + "gfx/shared.zip", {{"theme.cfg", "[Theme]\r\nName=Installed\r\n"}}));
    ASSERT_TRUE(WriteZip(user + "gfx/shared.zip",
                         {{"theme.cfg", "[Theme]\r\nName=Mine\r\n[Icons]\r\nHelp=h\r\n"}, {"h_16.png", Png(Qt::cyan, 16)}}));
    ASSERT_TRUE(WriteZip(user + "gfx/extra.zip", {{"theme.cfg", "[Theme]\r\nName=Extra\r\n"}}));

    const std::vector<ThemeInfo> themes = ScanThemes({installed, folder() + "missing/", user});
    std::vector<std::string> seen;
    for (const ThemeInfo& theme : themes) seen.push_back(theme.key + "=" + theme.name + "@" + theme.path);
    EXPECT_EQ(seen, (std::vector<std::string>{"extra=Extra@" + user + "gfx/extra.zip",
                                              "plain=Plain@" + installed + "gfx/plain.zip",
                                              "shared=Mine@" + user + "gfx/shared.zip"}));
    InterfaceSettings interface;
    interface.uiTheme = "shared";
    ImageSets images = builtin;
    LoadThemeImages(interface, themes, images, {false, true, false});
    EXPECT_EQ(interface.uiTheme, "shared");
    EXPECT_EQ(Centre(images.smallIcons["Help"]), QColor(Qt::cyan).rgb());
}

TEST_F(ThemeTest, BrokenOrNamelessThemesChangeNothingAndAreNotOffered) {
    ASSERT_TRUE(WriteZip(temp / "gfx/lf.zip",
                         {{"theme.cfg", "[Theme]\nName=Unix\n[Icons]\nNew=n\n"}, {"n_16.png", Png(Qt::red, 16)}}));
    ASSERT_TRUE(WriteZip(temp / "gfx/Last.zip", {{"theme.cfg", "[Theme]\r\nName=Last"}}));
    ASSERT_TRUE(WriteZip(temp / "gfx/good.zip", {{"theme.cfg", "[Theme]\r\nName=Good\r\n"}}));
    WriteFile(temp / "gfx/broken.zip", "not a zip at all");
    WriteFile(temp / "gfx/empty.zip", "");
    std::filesystem::create_directories(temp / "gfx/folder.zip");

    const std::vector<ThemeInfo> themes = ScanThemes({folder()});
    std::map<std::string, std::string> names;
    for (const ThemeInfo& theme : themes) names[theme.key] = theme.name;
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"Last", ""}, {"broken", "broken"}, {"empty", "empty"}, {"good", "Good"}, {"lf", ""}}));
    std::vector<std::string> offered;
    // `ThemeChoices` drops the themes whose name is empty, so lf and Last are not offered, while
    // broken and empty still are.
    for (const ThemeInfo& theme : ThemeChoices(themes)) offered.push_back(theme.key);
    EXPECT_EQ(offered, (std::vector<std::string>{"broken", "empty", "good"}));

    // An archive that does not open is damaged; one whose theme.cfg is not
    // understood names no picture, so there is nothing to miss.
    for (const auto& [key, readable] : {std::pair{"lf", true}, {"broken", false}, {"empty", false}}) {
        InterfaceSettings interface;
        interface.uiTheme = key;
        ImageSets images = builtin;
        EXPECT_EQ(LoadThemeImages(interface, themes, images, {true, true, true}), readable) << key;
        EXPECT_EQ(images.smallIcons["New"].toImage(), builtin.smallIcons["New"].toImage()) << key;
    }
    // A root without a gfx folder yields no themes.
    EXPECT_TRUE(ScanThemes({temp.str() + "nothing/"}).empty());
}

// A 1024-pixel side is accepted, 1025 is not, and a 4000 by 1 picture is refused for its width
// alone. junk.png carries a PNG signature but does not decode.
TEST_F(ThemeTest, OversizedOrUndecodablePicturesKeepThePreviousOnes) {
    const std::string config = "[Icons]\r\nNew=edge.png\r\nCopy=over.png\r\nDelete=wide.png\r\nExit=junk.png\r\n";
    ASSERT_TRUE(WriteZip(temp / "gfx/big.zip", {{"theme.cfg", config},
                                                {"edge.png", Png(Qt::red, 1024)},
                                                {"over.png", Png(Qt::red, 1025)},
                                                {"wide.png", Png(Qt::red, QSize(4000, 1))},
                                                {"junk.png", "\x89PNG not really"}}));
    // The config names three entries this archive lacks plus the undecodable junk.png, so nothing
    // reads and the load reports failure.
    ASSERT_TRUE(WriteZip(temp / "gfx/junk.zip", {{"theme.cfg", config}, {"junk.png", "\x89PNG not really"}}));
    InterfaceSettings interface;
    interface.uiTheme = "big";
    ImageSets images = builtin;
    // One picture read: the theme is usable, and what did not read keeps its picture.
    EXPECT_TRUE(LoadThemeImages(interface, ScanThemes({folder()}), images, {false, true, false}));
    EXPECT_EQ(images.smallIcons["New"].size(), QSize(1024, 1024));
    for (const char* key : {"Copy", "Delete", "Exit"})
        EXPECT_EQ(images.smallIcons[key].toImage(), builtin.smallIcons[key].toImage()) << key;
    // Not one of the pictures it names reads: damaged.
    interface.uiTheme = "junk";
    EXPECT_FALSE(LoadThemeImages(interface, ScanThemes({folder()}), images, {false, true, false}));
}

// A label is the theme's name, and every theme whose name exactly equals another's also gets "
// (key.zip)". "blue" and "Blue" differ, so "blue" stays bare.
TEST(ThemeListLabels, NamesSharedByThemesGetTheirFileNames) {
    const std::vector<ThemeInfo> themes = {{"a", "Blue", ""}, {"b", "Red", ""}, {"c", "Blue", ""}, {"d", "blue", ""}};
    EXPECT_EQ(ThemeListLabels(themes), (std::vector<std::string>{"Blue (a.zip)", "Red", "Blue (c.zip)", "blue"}));
    EXPECT_TRUE(ThemeListLabels({}).empty());
}

// The limit caps the bytes returned, so a 1000-byte entry read with 255 gives 255 bytes, and a
// missing entry returns false.
TEST_F(ThemeTest, EntriesAreReadOnlyUpToTheLimit) {
    ASSERT_TRUE(WriteZip(temp / "big.zip", {{"theme.cfg", std::string(1000, 'x')}}));
    std::string bytes;
    ASSERT_TRUE(ReadArchiveEntry((temp / "big.zip").string(), "theme.cfg", 255, bytes));
    EXPECT_EQ(bytes.size(), 255u);
    EXPECT_FALSE(ReadArchiveEntry((temp / "big.zip").string(), "other", 255, bytes));
}

// The shipped themes sit in `gfx` under the parent of `TOLVANE_THEMES_DIR`. The image maps are
// emptied first so that only the theme's own pictures are counted, at each of the five sizes.
TEST_F(ThemeTest, ShippedThemeHasEveryPictureAtEverySize) {
    const std::string programFolder = std::filesystem::path(TOLVANE_THEMES_DIR).parent_path().string() + "/";
    const std::vector<ThemeInfo> themes = ScanThemes({programFolder});
    ASSERT_FALSE(themes.empty());
    // Looks up the Name value of the handdrawn archive in that folder.
    EXPECT_EQ(ThemeDisplayName(programFolder, "handdrawn"), "Hand-drawn");
    InterfaceSettings interface;
    for (int uiSize = 0; uiSize <= 4; ++uiSize) {
        interface.uiSize = uiSize;
        ImageSets images = builtin;
        images.buttons.clear();
        images.smallIcons.clear();
        images.toolbarIcons.clear();
        LoadThemeImages(interface, themes, images, {true, true, true});
        const int pixels = ToolbarIconSize(uiSize);
        EXPECT_EQ(images.buttons.size(), ButtonKeys().size());
        EXPECT_EQ(images.smallIcons.size(), IconKeys().size());
        ASSERT_EQ(images.toolbarIcons.size(), IconKeys().size());
        for (const char* key : IconKeys()) EXPECT_EQ(images.toolbarIcons[key].size(), QSize(pixels, pixels)) << key;
    }
}

// The built-in set has 64- and 48-pixel buttons, 22 small icons of 16 by 16 pixels, and an opaque
// 360 by 40 banner.
TEST_F(ThemeTest, BuiltInPicturesHaveTheirSizes) {
    EXPECT_EQ(builtin.buttons["Convert"].size(), QSize(64, 64));
    EXPECT_EQ(builtin.buttons["InFiles"].size(), QSize(48, 48));
    EXPECT_EQ(builtin.buttons["InFolder"].size(), QSize(48, 48));
    EXPECT_EQ(builtin.smallIcons.size(), 22);
    for (const char* key : IconKeys()) EXPECT_EQ(builtin.smallIcons[key].size(), QSize(16, 16)) << key;
    EXPECT_EQ(builtin.aboutBanner.size(), QSize(360, 40));
    EXPECT_FALSE(builtin.aboutBanner.hasAlphaChannel());
}

}  // namespace
}  // namespace tolvane::test
