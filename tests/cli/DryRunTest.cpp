/*
 * Runs the program with --dry-run over one fixed set of inputs and checks that it prints one
 * "input -> output" line per file, noting collisions, replaced files and skips. Before and after
 * each run the sorted list of paths below the temp folder is compared, so a dry run that creates
 * or removes any entry fails. A setting that fails its check ends with exit code 2 and prints no
 * mapping at all.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Sorted so the comparison does not depend on the order the iterator yields entries; folders are
// listed too, so a new folder also shows.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DryRun, ListsEveryOutputFlagsWhatItReplacesAndWritesNothing) {
    TempDir dir;
    const std::string in = dir.str() + "in/";
    const std::string out = dir.str() + "out/";
    fs::create_directories(in + "sub");
    fs::create_directories(out);
    // Both a.png files share a name, and the expected line for sub/a.png names out/a.jpg, the same
    // output as in/a.png.
    for (const char* name : {"a.png", "sub/a.png", "b.png", "c.png"}) ASSERT_TRUE(WriteImage(in + name, 9, 7));
    // This older b.jpg is why b.png's expected line carries "(replaces an existing file)".
    WriteFile(out + "b.jpg", "an older output");
    // A list fixes the order of the set.
    WriteFile(dir / "list.txt", in + "a.png\n" + in + "sub/a.png\n" + in + "b.png\n" + in + "c.png\n");
    const std::vector<std::string> before = FilesBelow(dir.path());

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    for (const Case& c : std::vector<Case>{
             {{"-i", dir.str() + "list.txt", "-o", out, "-c", "jpg"},
              Lines({in + "a.png -> " + out + "a.jpg",
                     in + "sub/a.png -> " + out + "a.jpg (collides with the output of " + in + "a.png)",
                     in + "b.png -> " + out + "b.jpg (replaces an existing file)", in + "c.png -> " + out + "c.jpg"})},
             {{"-i", in + "a.png", "-c", "png"}, Lines({in + "a.png -> " + in + "a.png (replaces its input)"})},
             {{"-i", dir.str() + "list.txt", "-o", out, "-c", "jpg", "--skip-existing=yes",
               "--filename-mask=%n%_%width%.%ext%"},
              Lines({in + "a.png -> " + out + "00001_9.jpg", in + "sub/a.png -> " + out + "00002_9.jpg",
                     in + "b.png -> " + out + "00003_9.jpg", in + "c.png -> " + out + "00004_9.jpg"})},
         }) {
        std::vector<std::string> args = c.args;
        // -q is added to every case, yet the expected standard output still holds the mapping
        // lines and standard error must stay empty.
        args.insert(args.end(), {"--dry-run", "-q"});
        const RunResult r = RunTolvane(args);
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(FilesBelow(dir.path()), before);
    }

    // Skipped files and a check that fails.
    WriteFile(out + "c.jpg", "done before");
    // c.jpg now exists and --skip-existing=yes is given, so the line for c.png is marked
    // "(skipped: exists)" instead of being written.
    RunResult r = RunTolvane({"-i", dir.str() + "list.txt", "-o", out, "-c", "jpg", "--dry-run", "--skip-existing=yes"});
    EXPECT_NE(r.out.find("\n" + in + "c.png -> " + out + "c.jpg (skipped: exists)\n"), std::string::npos) << r.out;
    // --jpg-quality=0 is refused with exit code 2 before any " -> " line is printed.
    r = RunTolvane({"-i", in + "a.png", "-c", "jpg", "--jpg-quality=0", "--dry-run"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out.find(" -> "), std::string::npos);
}
