// Every input saved under fuzz/corpus/<target>/ (seeds and whatever fuzzing
// found) runs through its target again, in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>

#include "FuzzSupport.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

// name is the corpus subfolder, and run takes the saved bytes and their count.
struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

// Each entry becomes one test instance, so its name must match a folder under fuzz/corpus.
const Target kTargets[] = {
    {"png", fuzz::FuzzPng},
    {"plain_png", fuzz::FuzzPlainPng},
    {"conversion", fuzz::FuzzConversion},
    {"settings", fuzz::FuzzSettings},
    {"command_line", fuzz::FuzzCommandLine},
    {"language_file", fuzz::FuzzLanguageFile},
    {"list_file", fuzz::FuzzListFile},
    {"file_signature", fuzz::FuzzFileSignature},
    {"update_response", fuzz::FuzzUpdateResponse},
    {"theme", fuzz::FuzzTheme},
    {"jpeg", fuzz::FuzzJpeg},
    {"tiff", fuzz::FuzzTiff},
    {"webp", fuzz::FuzzWebp},
    {"bmp", fuzz::FuzzBmp},
    {"gif", fuzz::FuzzGif},
    {"avif", fuzz::FuzzAvif},
    {"jxl", fuzz::FuzzJxl},
    {"picture", fuzz::FuzzPicture},
    {"inflate", fuzz::FuzzInflate},
};

// Lets Google Test print a Target by its name in failure messages.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class FuzzCorpusReplay : public testing::TestWithParam<Target> {};

// Each saved input must make its target return 0, and the folder must exist and hold at least one
// entry.
TEST_P(FuzzCorpusReplay, EverySavedInputPasses) {
    const std::filesystem::path folder =
        std::filesystem::path(TOLVANE_SOURCE_DIR) / "fuzz/corpus" / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    // Only the folder's top level is replayed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = test::ReadFile(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

// Names each instance after its target, for example a name ending in /png.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusReplay, testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvane
