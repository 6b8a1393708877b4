/*
 * Tests PendingFile, a temporary file that is written and then committed to a target name, for how
 * it creates, shows and syncs that file. The program replaces fsync with a wrapper that counts
 * synced regular files and folders, so each test resets the counters and checks how many syncs one
 * write-and-commit cost.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "platform/PendingFile.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {
// Bumped only by the fsync wrapper below. Each test zeroes them just before the step it measures.
std::atomic<int> syncedFiles{0};
std::atomic<int> syncedFolders{0};

// Each step runs only if the one before succeeded, so any failure returns false. The PendingFile
// goes out of scope on return either way.
bool WriteFileReplacing(const std::string& target, std::string_view bytes,
                        const std::function<std::string()>& makePath,
                        Durability durability = Durability::BeforeReplacing) {
    PendingFile file;
    return file.Create(makePath, {}, durability) && file.Write(bytes) && file.CommitTo(target);
}
}  // namespace

// Counts the files and folders synced in this test program, then syncs as
// the C library does.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the next fsync in symbol lookup order, the C library's, so the wrapper never
    // calls itself. The lookup is done once, on the first call.
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info{};
    // A descriptor that fstat cannot describe, or that is neither a regular file nor a folder, is
    // synced without being counted.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ++syncedFiles;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) ++syncedFolders;
    return real(fd);
}

// With the default Durability::BeforeReplacing, writing to a name that does not exist yet syncs no
// file. Replacing an existing file syncs exactly one, and the new bytes are what the target then
// holds.
TEST(PendingFile, ReachesTheDiskBeforeItReplacesAFile) {
    TempDir dir;
    const std::string target = dir.str() + "out.png";
    int serial = 0;
    // Each call yields a fresh temporary name, tmp0 and then tmp1, so the two writes never share
    // one.
    const auto makePath = [&] { return dir.str() + "tmp" + std::to_string(serial++); };

    syncedFiles = 0;
    ASSERT_TRUE(WriteFileReplacing(target, "new", makePath));
    EXPECT_EQ(syncedFiles, 0) << "a new name loses nothing old";

    ASSERT_TRUE(WriteFileReplacing(target, "newer", makePath));
    EXPECT_EQ(syncedFiles, 1);
    EXPECT_EQ(ReadFile(target), "newer");
}

// With FileAndFolder, both a first write and a replacement cost one file sync and one folder sync.
// The temporary file is created in the target's own folder.
TEST(PendingFile, AFileKeptForTheUserReachesTheDiskWithItsFolderEntry) {
    TempDir dir;
    const std::string target = dir.str() + "config.ini";
    for (const char* bytes : {"new", "newer"}) {  // a new name, then a replacement
        syncedFiles = 0;
        syncedFolders = 0;
        PendingFile file;
        ASSERT_TRUE(file.CreateBeside(target, Durability::FileAndFolder));
        EXPECT_EQ(FolderPart(file.path()), dir.str());
        ASSERT_TRUE(file.Write(bytes));
        ASSERT_TRUE(file.CommitTo(target));
        EXPECT_EQ(syncedFiles, 1) << bytes;
        EXPECT_EQ(syncedFolders, 1) << bytes;
        EXPECT_EQ(ReadFile(target), bytes);
    }
    // After both commits the folder holds only config.ini, so neither temporary file is left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    PendingFile file;
    // A path ending in the folder separator names no file, and an empty path names nothing, so
    // CreateBeside refuses both.
    EXPECT_FALSE(file.CreateBeside(dir.str(), Durability::FileAndFolder));
    EXPECT_FALSE(file.CreateBeside("", Durability::FileAndFolder));
}

// Nothing of it shows until it is committed; it waits for its turn to
// replace a file under its spare name, and one never committed leaves nothing.
TEST(PendingFile, AFileWithoutANameShowsOnlyWhenCommitted) {
    TempDir dir;
    // spare is the name the unnamed file takes if it cannot be committed as new.
    const std::string target = dir.str() + "out.png", spare = dir.str() + ".out.part";
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); };
    {
        PendingFile file;
        ASSERT_TRUE(file.CreateUnnamed(spare, {}));
        ASSERT_TRUE(file.Write("new"));
        // Written but not yet committed, the file has no entry in the folder.
        EXPECT_EQ(entries(), 0);
        ASSERT_TRUE(file.CommitToNew(target));
    }
    EXPECT_EQ(ReadFile(target), "new");
    {
        PendingFile file;
        ASSERT_TRUE(file.CreateUnnamed(spare, {}));
        ASSERT_TRUE(file.Write("newer"));
        // The target already exists, so committing only as a new name fails. The file then shows
        // under the spare name with its bytes, and CommitTo can still replace the target.
        EXPECT_FALSE(file.CommitToNew(target));
        EXPECT_EQ(file.path(), spare);
        EXPECT_EQ(ReadFile(spare), "newer");
        ASSERT_TRUE(file.CommitTo(target));
    }
    EXPECT_EQ(ReadFile(target), "newer");
    {
        PendingFile file;
        ASSERT_TRUE(file.CreateUnnamed(spare, {}));
        ASSERT_TRUE(file.Write("lost"));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(ReadFile(target), "newer");
}
