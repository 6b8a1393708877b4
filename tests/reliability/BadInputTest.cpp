// Files nobody here wrote, and damaged copies of our own samples, through the
// whole conversion: each either converts to a readable file or fails with
// nothing written, nothing left behind and the input untouched.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/ImagePipeline.h"
#include "reliability/PngBytes.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::Conversion;
using test::TempDir;

// PngSuite marks its damaged files with names starting with 'x', so corrupt picks either only
// those or only the others. Sorting gives a stable order. An empty result means the suite is
// absent, which the tests treat as a reason to skip.
std::vector<fs::path> PngSuiteFiles(bool corrupt) {
    std::vector<fs::path> files;
    const std::string folder = test::PngSuiteFolder();
    if (folder.empty()) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        if ((entry.path().filename().string()[0] == 'x') == corrupt) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Lists only the folder's top level, sorted so it can be compared with an expected list.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Converts `input` into its own folder under the name it already has, so a
// failure must leave the very file being converted as it was.
void ExpectFailsInPlace(const std::string& bytes, const std::string& what) {
    TempDir dir;
    const fs::path input = dir / "picture.png";
    test::WriteFile(input, bytes);
    // Output folder and format equal the input's, so the output name is picture.png itself.
    Conversion conversion(input.string(), dir.str(), "png");
    EXPECT_FALSE(conversion.Convert()) << what;
    EXPECT_EQ(test::ReadFile(input), bytes) << what;
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"picture.png"}) << what;
}

// Every valid suite file must convert to each of the three formats and read back at the original
// width and height.
TEST(BadInput, EveryValidPngSuiteFileConvertsToPngBmpAndJpg) {
    const auto files = PngSuiteFiles(false);
    if (files.empty()) GTEST_SKIP() << "libsixel-examples is not installed";
    // A floor on the file count, so a suite that is only partly present is noticed.
    EXPECT_GE(files.size(), 150u);
    for (const char* extension : {"png", "bmp", "jpg"}) {
        TempDir out;
        for (const fs::path& file : files) {
            Conversion conversion(file.string(), out.str(), extension);
            ASSERT_TRUE(conversion.Convert()) << file.filename() << " to " << extension;
            const test::ReadBack back = test::ReadOutput(conversion.file.outputPath, extension);
            ASSERT_TRUE(back.bitmap) << conversion.file.outputPath;
            // The original is decoded directly with FreeImage to give the sizes the output is
            // compared with.
            Bitmap original(FreeImage_Load(FIF_PNG, file.c_str(), 0));
            EXPECT_EQ(FreeImage_GetWidth(back.bitmap.get()), FreeImage_GetWidth(original.get()));
            EXPECT_EQ(FreeImage_GetHeight(back.bitmap.get()), FreeImage_GetHeight(original.get()));
        }
        // One output per input and not a byte more: no temporary file stays.
        EXPECT_EQ(FolderNames(out.path()).size(), files.size()) << extension;
    }
}

// Each of the 14 corrupt files must fail for every format, with its output folder left empty, and
// must also fail in place.
TEST(BadInput, EveryCorruptPngSuiteFileFailsWithNothingWritten) {
    const auto files = PngSuiteFiles(true);
    if (files.empty()) GTEST_SKIP() << "libsixel-examples is not installed";
    EXPECT_EQ(files.size(), 14u);
    for (const fs::path& file : files) {
        for (const char* extension : {"png", "bmp", "jpg"}) {
            TempDir out;
            Conversion conversion(file.string(), out.str(), extension);
            EXPECT_FALSE(conversion.Convert()) << file.filename() << " to " << extension;
            EXPECT_TRUE(FolderNames(out.path()).empty()) << file.filename();
        }
        ExpectFailsInPlace(test::ReadFile(file), file.filename().string());
    }
}

// Cut-off and bit-flipped copies of the shipped samples: converted in place,
// each either converts to a readable picture or fails leaving the input as
// it was; never a temporary file left over.
TEST(BadInput, DamagedSamplesConvertOrFailCleanly) {
    const fs::path samples = fs::path(TOLVANE_SOURCE_DIR) / "assets/samples";
    // A fixed seed makes the same bits flip on every run.
    std::mt19937 random(20261214);
    int failed = 0;
    for (const char* name : {"sunset.png", "badge.png", "shapes/tiles.png"}) {
        const std::string original = test::ReadFile(samples / name);
        ASSERT_GT(original.size(), 1000u) << name;
        std::vector<std::pair<std::string, std::string>> variants;
        // Cuts keep a share of the bytes: a 2000-byte file cut at 0.1 keeps its first 200.
        for (const double share : {0.01, 0.1, 0.5, 0.9, 0.999})
            variants.emplace_back("cut at " + std::to_string(share),
                                  original.substr(0, static_cast<size_t>(original.size() * share)));
        // An IEND chunk is 12 bytes (length, type and CRC, no data), so this drops exactly that
        // chunk.
        variants.emplace_back("cut before the end chunk", original.substr(0, original.size() - 12));
        for (int flips : {1, 1, 1, 4, 16, 64}) {
            std::string damaged = original;
            for (int n = 0; n < flips; ++n) {
                // Offsets start at 8, so the PNG signature is never damaged.
                const size_t at = std::uniform_int_distribution<size_t>(8, damaged.size() - 1)(random);
                // Flips one random bit of the chosen byte.
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
            }
            variants.emplace_back(std::to_string(flips) + " bits flipped", damaged);
        }
        for (const auto& [what, bytes] : variants) {
            TempDir dir;
            const fs::path input = dir / "picture.png";
            test::WriteFile(input, bytes);
            Conversion conversion(input.string(), dir.str(), "png");
            const bool ok = conversion.Convert();
            SCOPED_TRACE(std::string(name) + ", " + what);
            // Success or failure, the folder must hold only picture.png, since a success
            // overwrites the input in place.
            EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"picture.png"});
            if (ok) {
                // On success the file under the input's name must decode as a picture.
                EXPECT_TRUE(test::ReadOutput(input.string(), "png").bitmap);
            } else {
                ++failed;
                EXPECT_EQ(test::ReadFile(input), bytes);
            }
        }
    }
    // Cuts inside the data always fail.
    EXPECT_GE(failed, 12);
}

// Memory the conversion of `input` takes beyond what the process held
// before, measured in a child process so that nothing else in the test run
// counts; -1 when the conversion's outcome was not `converts` (or the child
// failed).
double ExtraMemoryOfConversionMiB(const fs::path& input, const fs::path& out, bool converts) {
    // The child measures only its own peak. A maximum resident size in kilobytes becomes whole MiB
    // and is sent back through the exit status. 255 means the outcome differed from converts, and
    // the MiB figure is capped at 254 so it cannot be mistaken for that.
    const pid_t child = fork();
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // The output folder is passed with a trailing separator.
        Conversion conversion(input.string(), out.string() + "/", "bmp");
        const bool ok = conversion.Convert();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long extraMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
        // _exit ends the child without running atexit handlers or flushing stdio, so the test
        // framework's teardown never runs twice.
        _exit(ok != converts ? 255 : static_cast<int>(std::min<long>(extraMiB, 254)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, or one whose outcome was wrong, yields -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

// Both files must be refused while the extra peak memory stays under 64 MiB. The tEXt chunk claims
// 0x7FFFFFF0 bytes but carries about 700. The black picture's pixels would take 30000 × 30000 × 4
// bytes, about 3.35 GiB.
TEST(BadInput, BombsAreRefusedWithLittleMemory) {
    struct Bomb {
        const char* what;
        std::string bytes;
    };
    const Bomb bombs[] = {
        {"800-byte file whose text chunk declares 2 GB",
         test::PngFromChunks({test::PngHeaderChunk(1, 1, 8, 2),
                              test::PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(700, 'A'),
                                             0x7FFFFFF0u),
                              test::PngChunk("IDAT", test::DeflateZeros(4)), test::PngChunk("IEND", "")})},
        {"3.5 MB file declaring 30000 x 30000 RGBA", test::BlackPng(30000, 30000, 8, 6)},
    };
    // Each bomb is also converted in place, which must leave the input untouched and nothing
    // beside it.
    for (const Bomb& bomb : bombs) {
        TempDir dir;
        const fs::path input = dir / "bomb.png";
        test::WriteFile(input, bomb.bytes);
        TempDir out;
        const double extra = ExtraMemoryOfConversionMiB(input, out.path(), false);
        EXPECT_GE(extra, 0) << bomb.what << ": converted, or the child died";
        EXPECT_LT(extra, 64) << bomb.what;
        EXPECT_TRUE(FolderNames(out.path()).empty()) << bomb.what;
        ExpectFailsInPlace(bomb.bytes, bomb.what);
    }
}

// Metadata that inflates or runs large must not stop the conversion: each file must convert into
// bomb.bmp while the extra peak memory stays under 64 MiB. The sizes are 1u << 30 (1073741824),
// 100u << 20 (104857600) and 17u << 20 (17825792) bytes.
TEST(BadInput, OversizedMetadataCostsOnlyItselfWithLittleMemory) {
    struct Bomb {
        const char* what;
        std::string chunk;
    };
    const Bomb bombs[] = {
        {"zTXt inflating to 1 GB", test::PngChunk("zTXt", std::string("Comment\0\0", 9) + test::DeflateZeros(1u << 30))},
        {"iCCP inflating to 100 MB", test::PngChunk("iCCP", std::string("icc\0\0", 5) + test::DeflateZeros(100u << 20))},
        {"17 MB of plain text", test::PngChunk("tEXt", "Comment" + std::string(17u << 20, '\0'))},
    };
    for (const Bomb& bomb : bombs) {
        TempDir dir;
        const fs::path input = dir / "bomb.png";
        // A 1 × 1, 8-bit RGB header, so the picture data inflates to 4 bytes: one filter byte and
        // three colour bytes.
        test::WriteFile(input, test::PngFromChunks({test::PngHeaderChunk(1, 1, 8, 2), bomb.chunk,
                                                    test::PngChunk("IDAT", test::DeflateZeros(4)),
                                                    test::PngChunk("IEND", "")}));
        TempDir out;
        const double extra = ExtraMemoryOfConversionMiB(input, out.path(), true);
        EXPECT_GE(extra, 0) << bomb.what << ": refused, or the child died";
        EXPECT_LT(extra, 64) << bomb.what;
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"bomb.bmp"}) << bomb.what;
    }
}

}  // namespace
}  // namespace tolvane
