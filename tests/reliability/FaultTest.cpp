// Conversions whose writes fail: a full disk, a read-only folder, an output
// name taken by a folder, an input gone before its turn. Each fails that one
// file, loses nothing and leaves no temporary file behind.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/ImagePipeline.h"
#include "inputs/InputGathering.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::Conversion;
using test::TempDir;

// Walks the whole tree and lists each path relative to the folder, so a nested file shows as
// "picture.bmp/kept.txt".
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A picture that does not compress, so every format writes tens of kilobytes.
std::string NoisePng(int size) {
    // Random 24-bit pixels from a fixed seed, so every call with the same size gives the same
    // bytes.
    Bitmap bitmap(FreeImage_Allocate(size, size, 24));
    std::mt19937 random(7);
    for (int y = 0; y < size; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < size * 3; ++x) row[x] = static_cast<BYTE>(random());
    }
    FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
    FreeImage_SaveToMemory(FIF_PNG, bitmap.get(), memory, PNG_Z_BEST_SPEED);
    BYTE* data = nullptr;
    DWORD length = 0;
    // The memory stream owns these bytes, so they are copied into the string before the stream is
    // closed.
    FreeImage_AcquireMemory(memory, &data, &length);
    std::string bytes(reinterpret_cast<const char*>(data), length);
    FreeImage_CloseMemory(memory);
    return bytes;
}

// Mounts made for one test in a mount namespace of this process alone, so
// nothing outside the test sees them. Needs root (as in CI); unavailable
// elsewhere, and the tests that need it are skipped.
class PrivateMount {
public:
    // Done once per process, and later calls return the first result. A new mount namespace is
    // entered, then / is made recursively private so that mounts made here do not propagate to
    // other namespaces.
    static bool EnterNamespace() {
        static const bool entered = unshare(CLONE_NEWNS) == 0 &&
                                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }
    // A tmpfs of `kib` kilobytes on `folder`.
    static std::unique_ptr<PrivateMount> SmallDisk(const fs::path& folder, int kib) {
        // For example, 1024 gives "size=1024k", a 1 MiB tmpfs.
        const std::string options = "size=" + std::to_string(kib) + "k";
        // On failure, errno is left for the caller's message.
        if (mount("tolvane-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
        return std::unique_ptr<PrivateMount>(new PrivateMount(folder));
    }
    // `folder` seen read-only at its own place.
    static std::unique_ptr<PrivateMount> ReadOnly(const fs::path& folder) {
        // Bind-mounts the folder onto itself, then remounts that bind read-only.
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
        // Made before the remount so that, if the remount fails, destroying it on return unmounts
        // the bind again.
        auto made = std::unique_ptr<PrivateMount>(new PrivateMount(folder));
        if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return nullptr;
        return made;
    }
    // MNT_DETACH unmounts even while something still uses the folder.
    ~PrivateMount() { umount2(folder_.c_str(), MNT_DETACH); }

private:
    explicit PrivateMount(fs::path folder) : folder_(std::move(folder)) {}
    fs::path folder_;
};

// errno is whatever the unshare or mount in EnterNamespace left.
#define REQUIRE_PRIVATE_MOUNTS()                                                        \
    if (!PrivateMount::EnterNamespace())                                                \
    GTEST_SKIP() << "needs root for a private mount namespace (" << strerror(errno) << ")"

// Fills the disk holding `folder` up to `leftKib` kilobytes of free room.
void FillDisk(const fs::path& folder, int leftKib) {
    // Writes 4 KiB blocks until a write or flush fails on the full disk, then shrinks the filler
    // by leftKib KiB to free that much. 16 frees 16384 bytes, and 0 frees none.
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {}
    filler.close();
    fs::resize_file(folder / "filler", fs::file_size(folder / "filler") - leftKib * 1024);
}

TEST(Faults, FullDiskLeavesInputAndOldOutputsUntouched) {
    REQUIRE_PRIVATE_MOUNTS();
    TempDir dir;
    auto disk = PrivateMount::SmallDisk(dir.path(), 1024);
    ASSERT_TRUE(disk) << strerror(errno);
    // 160 × 160 × 3 is 76800 bytes of pixels, which noise keeps from compressing.
    const std::string picture = NoisePng(160);  // about 75 KB in every form
    test::WriteFile(dir / "picture.png", picture);
    const std::string oldOutput = "an earlier conversion";
    // Earlier outputs in six formats, each of which must survive its failed replacement.
    for (const char* extension : {"bmp", "tiff", "psd", "jxr", "ico", "jpg"})
        test::WriteFile(dir / ("picture." + std::string(extension)), oldOutput);

    // Twice: no room even for the temporary file, then room for a part of it.
    for (const int leftKib : {0, 16}) {
        FillDisk(dir.path(), leftKib);
        for (const char* extension : {"png", "bmp", "tiff", "psd", "jxr", "ico", "jpg"}) {
            SCOPED_TRACE(std::string(extension) + " with " + std::to_string(leftKib) + " KiB free");
            const auto before = FolderNames(dir.path());
            Conversion conversion((dir / "picture.png").string(), dir.str(), extension);
            // Quality 100 keeps the JPEG too large for the room left.
            conversion.settings.output.jpgQuality = 100;
            conversion.Prepare();
            EXPECT_FALSE(conversion.Convert());
            EXPECT_EQ(FolderNames(dir.path()), before);
            EXPECT_EQ(test::ReadFile(dir / "picture.png"), picture);
            if (std::string(extension) != "png")
                EXPECT_EQ(test::ReadFile(dir / ("picture." + std::string(extension))), oldOutput);
        }
        // Frees the disk before the next fill level and the final conversion.
        fs::remove(dir / "filler");
    }

    // With room again the same conversion works: the failures were the disk's.
    Conversion conversion((dir / "picture.png").string(), dir.str(), "bmp");
    EXPECT_TRUE(conversion.Convert());
}

TEST(Faults, ReadOnlyOutputFolderFailsEachFileAndKeepsItsFiles) {
    REQUIRE_PRIVATE_MOUNTS();
    TempDir in;
    TempDir out;
    test::WriteFile(in / "picture.png", NoisePng(32));
    test::WriteFile(out / "picture.bmp", "an earlier conversion");
    // Made read-only only after the earlier output was written.
    auto readOnly = PrivateMount::ReadOnly(out.path());
    ASSERT_TRUE(readOnly) << strerror(errno);
    for (const char* extension : {"bmp", "png", "dds"}) {
        Conversion conversion((in / "picture.png").string(), out.str(), extension);
        EXPECT_FALSE(conversion.Convert()) << extension;
    }
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"picture.bmp"});
    EXPECT_EQ(test::ReadFile(out / "picture.bmp"), "an earlier conversion");
}

// A folder under the output name, one of them not empty, makes each conversion fail. Every such
// folder and its content are kept.
TEST(Faults, OutputNameTakenByAFolder) {
    TempDir in;
    TempDir out;
    test::WriteFile(in / "picture.png", NoisePng(32));
    fs::create_directories(out / "picture.bmp");
    test::WriteFile(out / "picture.bmp" / "kept.txt", "inside");
    // bmp runs twice, so a second failure against the same folder is also checked.
    for (const std::string extension : {"bmp", "bmp", "psd", "gif"}) {
        if (extension != "bmp") fs::create_directories(out / ("picture." + extension));
        Conversion conversion((in / "picture.png").string(), out.str(), extension);
        EXPECT_FALSE(conversion.Convert()) << extension;
    }
    EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"picture.bmp", "picture.bmp/kept.txt", "picture.gif", "picture.psd"}));
    EXPECT_EQ(test::ReadFile(out / "picture.bmp" / "kept.txt"), "inside");
}

TEST(Faults, InputGoneBetweenGatheringAndConversion) {
    TempDir in;
    TempDir out;
    for (const char* name : {"gone.png", "folder-now.png", "kept.png"}) test::WriteFile(in / name, NoisePng(16));
    InputFileSet files;
    // ScanFolder counts all three files before two of them are taken away.
    ASSERT_EQ(ScanFolder(files, in.str(), in.str()), 3);
    fs::remove(in / "gone.png");
    fs::remove(in / "folder-now.png");
    // folder-now.png is now a folder under a picture's name, so only kept.png can still convert.
    fs::create_directories(in / "folder-now.png");

    int converted = 0;
    for (const InputFile& file : files) {
        Conversion conversion(file.path, out.str(), "jpg");
        converted += conversion.Convert();
    }
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"kept.jpg"});
}

TEST(Faults, ListFileOfAHundredThousandLines) {
    TempDir dir;
    test::WriteFile(dir / "real.png", NoisePng(8));
    std::string list = "\xEF\xBB\xBF";
    for (int n = 0; n < 100000; ++n)
        list += n % 25000 == 0 ? (dir / "real.png").string() + "\r\n" : "missing-" + std::to_string(n) + ".png\r\n";
    test::WriteFile(dir / "list.txt", list);
    InputFileSet files;
    ProgressState progress;
    ImportListFile(files, (dir / "list.txt").string(), "", progress);
    EXPECT_EQ(files.Size(), 1u);
    EXPECT_EQ(progress.resultCount, 1);
}

}  // namespace
}  // namespace tolvane
