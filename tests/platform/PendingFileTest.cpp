#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>

#include "platform/PendingFile.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {
std::atomic<int> syncedFiles{0};
}  // namespace

// Counts the regular files synced in this test program, then syncs as the C
// library does.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info{};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ++syncedFiles;
    return real(fd);
}

TEST(PendingFile, ReachesTheDiskBeforeItReplacesAFile) {
    TempDir dir;
    const std::string target = dir.str() + "out.png";
    int serial = 0;
    const auto makePath = [&] { return dir.str() + "tmp" + std::to_string(serial++); };

    syncedFiles = 0;
    ASSERT_TRUE(WriteFileReplacing(target, "new", makePath));
    EXPECT_EQ(syncedFiles, 0) << "a new name loses nothing old";

    ASSERT_TRUE(WriteFileReplacing(target, "newer", makePath));
    EXPECT_EQ(syncedFiles, 1);
    EXPECT_EQ(ReadFile(target), "newer");
}
