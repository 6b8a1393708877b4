/*
 * Checks RememberOutputFolder, which puts a folder at the front of the tab-separated recent-folder
 * string in the settings. It trims items, drops empty ones and drops copies that differ only in
 * letter case, then cuts the list to outFoldersNumber entries. An empty folder returns false and
 * leaves the string as it was.
 */
#include <gtest/gtest.h>

#include "inputs/RecentFolders.h"

using namespace tolvane;

TEST(RecentFolders, NewFolderGoesFirstOnceWithinTheLimit) {
    struct Case {
        std::string old;
        int limit;
        std::string folder;
        std::string expected;
    };
    // The new folder counts toward the limit. For example, limit 3 with /b/ to /f/ stored gives
    // /a/, /b/ and /c/, and limit 1 keeps only /a/.
    for (const Case& c : std::vector<Case>{
             {"", 5, "/a/", "/a/"},
             {"/b/\t/c/", 5, "/a/", "/a/\t/b/\t/c/"},
             {"/b/\t/A/\t/c/", 5, "/a/", "/a/\t/b/\t/c/"},  // the same folder in other letters moves to the front
             {"/b/\t/ÄRGER/", 5, "/ärger/", "/ärger/\t/b/"},   // letter case beyond ASCII
             {" /b/ \t\t  \t/c/", 5, "/a/", "/a/\t/b/\t/c/"},  // items trimmed, empty ones dropped
             {"/b/\t/c/\t/d/\t/e/\t/f/", 3, "/a/", "/a/\t/b/\t/c/"},
             {"/b/\t/c/", 1, "/a/", "/a/"},
         }) {
        ConversionSettings settings;
        settings.file.recentOutFolders = c.old;
        settings.advanced.outFoldersNumber = static_cast<int8_t>(c.limit);
        EXPECT_TRUE(RememberOutputFolder(settings, c.folder));
        EXPECT_EQ(settings.file.recentOutFolders, c.expected) << c.old;
    }
}

TEST(RecentFolders, EmptyFolderChangesNothing) {
    ConversionSettings settings;
    settings.file.recentOutFolders = "/b/";
    EXPECT_FALSE(RememberOutputFolder(settings, ""));
    EXPECT_EQ(settings.file.recentOutFolders, "/b/");
}
