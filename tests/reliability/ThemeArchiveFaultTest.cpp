// Theme archives come from outside: damaged, huge or hostile ones must leave
// the pictures as they were, read nothing but the archive itself, write
// nothing, and stay within the entry limit in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/TempDir.h"
#include "support/ZipFixtures.h"
#include "themes/ThemeArchive.h"
#include "themes/ThemeFiles.h"

namespace tolvane::test {
namespace {

const std::string kConfig = "[Theme]\r\nName=Sound\r\n[Icons]\r\nNew=new\r\nCopy=../up.png\r\nDelete=/abs/gone.png\r\n";
// The archive layer hands bytes on undecoded, so any bytes stand in for a picture.
const std::string kPicture = "picture " + std::string(200, 'p');
constexpr int64_t kGiB = int64_t{1} << 30;

// What the desktop takes from gfx/t.zip: the display name and the New icon.
struct Outcome {
    std::string name;
    bool opened = false;
    bool read = false;
    std::string bytes;
};

class ThemeArchiveFault : public ::testing::Test {
protected:
    std::filesystem::path Archive() const { return temp / "gfx/t.zip"; }

    Outcome Load(const char* key = "New") const {
        Outcome outcome;
        outcome.name = ThemeDisplayName(temp.str(), "t");
        ThemeArchiveContents theme;
        outcome.opened = OpenThemeArchive(Archive().string(), theme);
        if (outcome.opened) outcome.read = ReadThemePicture(theme, "Icons", key, 16, outcome.bytes);
        return outcome;
    }

    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            names.push_back(entry.path().lexically_relative(temp.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir temp;
};

TEST_F(ThemeArchiveFault, DamagedArchivesGiveTheRightBytesOrNone) {
    for (const bool deflate : {false, true}) {
        ASSERT_TRUE(WriteZip(Archive(), {{.name = "theme.cfg", .bytes = kConfig, .deflate = deflate},
                                         {.name = "new_16.png", .bytes = kPicture, .deflate = deflate}}));
        const std::string good = ReadFile(Archive());
        std::vector<std::string> damaged;
        for (size_t cut = 0; cut < good.size(); cut += 7) damaged.push_back(good.substr(0, cut));
        for (size_t at = 0; at < good.size(); ++at) {
            damaged.push_back(good);
            damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ (1 << at % 8));
        }
        int refused = 0;
        for (size_t n = 0; n < damaged.size(); ++n) {
            WriteFile(Archive(), damaged[n]);
            const Outcome outcome = Load();
            // A flip may rename an entry or break the archive; it may never pass off other bytes as the real ones.
            EXPECT_TRUE(outcome.name == "Sound" || outcome.name == "" || outcome.name == "t")
                << "deflate " << deflate << " case " << n << ": " << outcome.name;
            if (outcome.read) EXPECT_EQ(outcome.bytes, kPicture) << "deflate " << deflate << " case " << n;
            refused += !outcome.read;
        }
        EXPECT_GT(refused, 0);
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"gfx", "gfx/t.zip"}));
}

TEST_F(ThemeArchiveFault, BombsAreNotInflated) {
    const std::string zeros(1 << 20, '\0');
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* displayName;
        bool read;
    };
    const Case cases[] = {
        // A gibibyte of zeros before the entries that are read.
        {"bomb first",
         {{.name = "bomb.bin", .bytes = zeros, .repeat = 1024, .deflate = true},
          {.name = "theme.cfg", .bytes = kConfig},
          {.name = "new_16.png", .bytes = kPicture}},
         "Sound", true},
        {"picture bomb",
         {{.name = "theme.cfg", .bytes = kConfig},
          {.name = "new_16.png", .bytes = zeros, .repeat = 1024, .deflate = true}},
         "Sound", false},
        // Only the head of a huge theme.cfg is read, and zeros end its text at once.
        {"theme.cfg bomb",
         {{.name = "theme.cfg", .bytes = zeros, .repeat = 1024, .deflate = true},
          {.name = "new_16.png", .bytes = kPicture}},
         "", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteZip(Archive(), c.entries)) << c.name;
        std::map<std::string, int64_t> sizes;
        ASSERT_TRUE(ListArchiveEntries(Archive().string(), sizes)) << c.name;
        EXPECT_EQ(std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return a.second < b.second; })
                      ->second,
                  kGiB)
            << c.name;
        const Outcome outcome = Load();
        EXPECT_EQ(outcome.name, c.displayName) << c.name;
        EXPECT_TRUE(outcome.opened) << c.name;
        EXPECT_EQ(outcome.read, c.read) << c.name;
        if (c.read) EXPECT_EQ(outcome.bytes, kPicture) << c.name;
    }
}

// Every picture read scans the archive again, so a crowded one is refused as a whole.
TEST_F(ThemeArchiveFault, CrowdedArchivesAreRefused) {
    for (const size_t count : {kMaxThemeArchiveEntries, kMaxThemeArchiveEntries + 1}) {
        std::vector<ZipEntry> entries = {{.name = "theme.cfg", .bytes = kConfig},
                                         {.name = "new_16.png", .bytes = kPicture}};
        for (size_t n = entries.size(); n < count; ++n) entries.push_back({.name = "filler/" + std::to_string(n)});
        ASSERT_TRUE(WriteZip(Archive(), entries));
        const Outcome outcome = Load();
        const bool accepted = count <= kMaxThemeArchiveEntries;
        EXPECT_EQ(outcome.name, accepted ? "Sound" : "t") << count;
        EXPECT_EQ(outcome.opened, accepted) << count;
        EXPECT_EQ(outcome.read, accepted) << count;
    }
}

TEST_F(ThemeArchiveFault, LinksAndFoldersAreNotEntries) {
    // What the links point at exists and would be found if they were followed.
    WriteFile(temp / "outside.cfg", "[Theme]\r\nName=Outside\r\n[Icons]\r\nNew=new\r\n");
    WriteFile(temp / "outside.png", "outside picture");
    const std::string outside = (temp / "outside.png").string();
    ASSERT_TRUE(WriteZip(Archive(), {{.name = "theme.cfg", .type = 0120000, .symlink = temp.str() + "outside.cfg"},
                                     {.name = "new_16.png", .type = 0120000, .symlink = "../../outside.png"}}));
    EXPECT_EQ(Load().name, "");
    EXPECT_FALSE(Load().read);

    ASSERT_TRUE(WriteZip(Archive(), {{.name = "theme.cfg", .bytes = kConfig},
                                     {.name = "real.png", .bytes = kPicture},
                                     {.name = "new_16.png", .type = 0120000, .symlink = outside},
                                     {.name = "copy.png", .bytes = kPicture, .hardlink = "real.png"},
                                     {.name = "delete.png/", .type = 040000}}));
    std::map<std::string, int64_t> sizes;
    ASSERT_TRUE(ListArchiveEntries(Archive().string(), sizes));
    EXPECT_FALSE(sizes.contains("new_16.png"));
    EXPECT_FALSE(sizes.contains("delete.png/"));
    const Outcome outcome = Load();
    EXPECT_EQ(outcome.name, "Sound");
    EXPECT_FALSE(outcome.read);
    std::string bytes;
    EXPECT_FALSE(ReadArchiveEntry(Archive().string(), "new_16.png", 100, bytes));
    // A hard link, where the archive keeps one, reads as the archive's own bytes.
    if (ReadArchiveEntry(Archive().string(), "copy.png", 100000, bytes) && !bytes.empty()) EXPECT_EQ(bytes, kPicture);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"gfx", "gfx/t.zip", "outside.cfg", "outside.png"}));
}

TEST_F(ThemeArchiveFault, ParentAndAbsoluteNamesStayInsideTheArchive) {
    ASSERT_TRUE(WriteZip(Archive(), {{.name = "theme.cfg", .bytes = kConfig},
                                     {.name = "../up.png", .bytes = kPicture},
                                     {.name = "new_16.png", .bytes = "new"}}));
    // Files where those names would lead on disk, with other bytes.
    WriteFile(temp / "up.png", "the file beside gfx/");
    WriteFile(temp / "gfx/up.png", "the file in gfx/");
    // Copy names an entry stored as "../up.png": it is read from the archive.
    const Outcome copy = Load("Copy");
    EXPECT_TRUE(copy.read);
    EXPECT_EQ(copy.bytes, kPicture);
    // Delete names an absolute path the archive lacks: nothing is read from disk.
    EXPECT_FALSE(Load("Delete").read);

    ASSERT_TRUE(WriteZip(Archive(), {{.name = "theme.cfg", .bytes = "[Icons]\r\nDelete=" + temp.str() + "up.png\r\n"},
                                     {.name = "/etc/passwd", .bytes = "not that file"}}));
    EXPECT_FALSE(Load("Delete").read);
    std::string bytes;
    ASSERT_TRUE(ReadArchiveEntry(Archive().string(), "/etc/passwd", 100, bytes));
    EXPECT_EQ(bytes, "not that file");
    EXPECT_EQ(ReadFile(temp / "up.png"), "the file beside gfx/");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"gfx", "gfx/t.zip", "gfx/up.png", "up.png"}));
}

}  // namespace
}  // namespace tolvane::test
