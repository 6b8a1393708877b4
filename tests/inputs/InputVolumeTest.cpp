/*
 * Checks LargeInputBytes, which takes a folder, a list file or a single file, a size threshold and
 * a cap, and adds up the sizes of the files that reach the threshold. Sparse files of chosen sizes
 * keep the cases cheap. A symlink loop checks that the folder walk ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "inputs/InputVolume.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// 1 << 20 is computed as an int before it widens to uint64_t, which is fine here; a shift of 31 or
// more would overflow.
constexpr uint64_t kMiB = 1 << 20;

// Sparse, so a large file costs nothing to make.
void MakeFileOfSize(const fs::path& path, uint64_t size) {
    fs::create_directories(path.parent_path());
    // An empty file is written first so resize_file has something to extend. The added length is a
    // hole, not written bytes.
    WriteFile(path, "");
    fs::resize_file(path, size);
}

}  // namespace

TEST(InputVolume, CountsLargeFilesOfFoldersListsAndSingleFiles) {
    TempDir dir;
    MakeFileOfSize(dir.path() / "in" / "big.png", 3 * kMiB);
    MakeFileOfSize(dir.path() / "in" / "deep" / "er" / "big.png", 2 * kMiB);
    MakeFileOfSize(dir.path() / "in" / "small.png", kMiB - 1);
    MakeFileOfSize(dir.path() / "other" / "big.png", 4 * kMiB);
    // The list names the in folder with blanks around it, a CRLF ending and a blank line after it,
    // then a file outside in, then a path that does not exist.
    WriteFile(dir.path() / "list.txt", "  " + (dir.path() / "in").string() + "  \r\n\r\n" +
                                           (dir.path() / "other" / "big.png").string() + "\n" +
                                           (dir.path() / "missing.png").string() + "\n");
    const uint64_t plenty = 100 * kMiB;

    // 3 MiB plus 2 MiB from the nested folder; small.png is one byte under the threshold and adds
    // nothing.
    EXPECT_EQ(LargeInputBytes((dir.path() / "in").string(), kMiB, plenty), 5 * kMiB);
    EXPECT_EQ(LargeInputBytes((dir.path() / "in/").string(), kMiB, plenty), 5 * kMiB);
    // 5 MiB from the folder plus 4 MiB from other/big.png. The missing entry adds nothing rather
    // than failing the call.
    EXPECT_EQ(LargeInputBytes((dir.path() / "list.txt").string(), kMiB, plenty), 9 * kMiB);
    EXPECT_EQ(LargeInputBytes((dir.path() / "other" / "big.png").string(), kMiB, plenty), 4 * kMiB);
    EXPECT_EQ(LargeInputBytes((dir.path() / "in" / "small.png").string(), kMiB, plenty), 0u);
    EXPECT_EQ(LargeInputBytes((dir.path() / "missing").string(), kMiB, plenty), 0u);
    // Stops once enough is seen.
    EXPECT_LT(LargeInputBytes((dir.path() / "list.txt").string(), kMiB, kMiB), 9 * kMiB);
}

TEST(InputVolume, LinkLoopsEnd) {
    TempDir dir;
    MakeFileOfSize(dir.path() / "in" / "big.png", 2 * kMiB);
    fs::create_directory_symlink(dir.path() / "in", dir.path() / "in" / "loop");
    // Only a lower bound: the loop link may count big.png more than once, but the call must still
    // return.
    EXPECT_GE(LargeInputBytes((dir.path() / "in").string(), kMiB, 1000 * kMiB), 2 * kMiB);
}
