/*
 * Checks that EntryKeys::Of gives each form of path the same key the standard library's resolution
 * gives: the parent folder made absolute and weakly canonical, joined with the file name. A real
 * folder and a symlink to it are made in a temporary folder, and the working directory is moved
 * there so relative forms resolve inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EntryKeys.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

// Plain paths are split by hand, the rest by the library: every form must
// name the entry the library's own resolution names, through a linked
// folder too.
TEST(EntryKeys, NameTheEntryOfEveryFormOfPath) {
    TempDir dir;
    fs::create_directories(dir / "real/sub");
    fs::create_directory_symlink(dir / "real", dir / "link");
    const std::string base = dir.str();
    const fs::path cwd = fs::current_path();
    // Relative forms such as "x.png" and "link/x.png" resolve against the working directory, so it
    // must point into the temporary folder until the loop ends.
    fs::current_path(dir.path());
    EntryKeys keys;
    for (const std::string& path :
         {base + "real/x.png", base + "link/x.png", base + "link/sub/x.png", base + "link//x.png",
          base + "link/./x.png", base + "link/sub/../x.png", base + "link/", base + "link/.", base + "link/..",
          std::string("x.png"), std::string("./x.png"), std::string("link/x.png"), std::string("/x.png"),
          std::string("/")}) {
        const fs::path given(path);
        std::error_code error;
        fs::path folder = fs::weakly_canonical(fs::absolute(given.parent_path(), error), error);
        // If the parent cannot be resolved, the expected folder falls back to the lexically
        // normalised parent, so every row still has an expected key.
        if (error) folder = given.parent_path().lexically_normal();
        EXPECT_EQ(keys.Of(path), (folder / given.filename()).string()) << path;
        // Asking again must give the same key as the first call.
        EXPECT_EQ(keys.Of(path), (folder / given.filename()).string()) << path << ", asked again";
    }
    fs::current_path(cwd);
    // With the old working directory back, the linked and real spellings of one absolute file must
    // still share a key.
    EXPECT_EQ(keys.Of(base + "link/x.png"), keys.Of(base + "real/x.png"));
}
