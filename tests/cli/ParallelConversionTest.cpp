#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// What a run leaves behind: its standard output and error with the run's own
// folder written as "<dir>/", and every file below the folder with its bytes.
struct Outcome {
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
};

std::string Anonymised(std::string text, const std::string& folder) {
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), "<dir>/");
    return text;
}

// The same mixed inputs each time: sizes from large to tiny so that later
// files finish first, a damaged file, a missing one, two inputs whose outputs
// collide without subfolders, and an input named like the output of the file
// before it, which that output replaces before it is read.
Outcome Convert(const std::vector<std::string>& options) {
    TempDir dir;
    const std::string in = dir.str() + "in/";
    fs::create_directories(dir / "in" / "a");
    fs::create_directories(dir / "in" / "b");
    fs::create_directories(dir / "out");
    std::vector<std::string> listed;
    const auto image = [&](const std::string& name, int width, int height) {
        EXPECT_TRUE(WriteImage(in + name, width, height));
        listed.push_back(in + name);
    };
    image("big.png", 900, 700);
    image("a/same.png", 400, 300);
    image("tiny.png", 3, 2);
    WriteFile(in + "broken.png", "\x89PNG\r\n\x1A\n and then nothing");
    listed.push_back(in + "broken.png");
    listed.push_back(in + "missing.png");
    image("b/same.png", 31, 17);
    image("wide.png", 640, 90);
    image("00006.png", 50, 40);
    for (int i = 0; i < 6; ++i) image("small" + std::to_string(i) + ".png", 20 + i * 37, 11 + i * 5);
    std::string list;
    for (const std::string& path : listed) list += path + "\n";
    WriteFile(dir / "list.txt", list);

    std::vector<std::string> args = {"-d", "-i", dir.str() + "list.txt", "-o", dir.str() + "out"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = RunTolvane(args);
    // The one debug line that names the number of threads.
    const std::string out = std::regex_replace(r.out, std::regex("\nThreads: [0-9]+ \\(--threads\\)\n"), "\n");
    Outcome outcome{Anonymised(out, dir.str()), Anonymised(r.err, dir.str()), {}};
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file() && entry.path().filename() != "list.txt")
            outcome.files[fs::relative(entry.path(), dir.path()).string()] = ReadFile(entry.path());
    return outcome;
}

}  // namespace

TEST(ParallelConversion, WritesWhatOneAtATimeWrites) {
    struct Case {
        std::string name;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"collision", {"-c", "png", "--png-compression=ZLIB1", "--no-subfolders"}},
        {"counters and sizes", {"-c", "bmp", "--filename-mask=img_%n%_%width%x%height%_%bpp%.%ext%"}},
        {"replaced input", {"-c", "png", "--png-compression=ZLIB1", "--filename-mask=%n%.%ext%"}},
        {"frame and watermark of the file's size",
         {"-c", "tiff", "--fr-solid-left=3", "--fr-solid-top=2", "--wm-text=%filename% %width%x%height% %bpp%",
          "--wm-font-size=9"}},
        {"own writer", {"-c", "pcx", "--width=50", "--height=50"}},
        {"lossy", {"-c", "jpg", "--filename-mask=%filename%_%n%.%ext%"}},
        {"writer sharing a library buffer", {"-c", "hdr"}},
        {"writer naming colours in a library buffer", {"-c", "xpm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> one = c.options, many = c.options;
        one.push_back("--threads=1");
        many.push_back("--threads=4");
        const Outcome sequential = Convert(one);
        const Outcome parallel = Convert(many);
        EXPECT_EQ(parallel.out, sequential.out);
        // Collision warnings, and a sanitizer's report on the workers, show here.
        EXPECT_EQ(parallel.err, sequential.err);
        EXPECT_NE(sequential.out.find("[ERROR] Unable to convert the file!"), std::string::npos);
        std::vector<std::string> names, parallelNames;
        for (const auto& [name, bytes] : sequential.files) names.push_back(name);
        for (const auto& [name, bytes] : parallel.files) parallelNames.push_back(name);
        EXPECT_EQ(parallelNames, names);
        if (c.name == "lossy") continue;
        for (const auto& [name, bytes] : sequential.files) {
            const auto other = parallel.files.find(name);
            if (other != parallel.files.end()) EXPECT_TRUE(other->second == bytes) << name;
        }
    }
}

namespace {

unsigned WidthOf(const fs::path& path) {
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.string().c_str(), 0);
    const unsigned width = bitmap ? FreeImage_GetWidth(bitmap) : 0;
    if (bitmap) FreeImage_Unload(bitmap);
    return width;
}

}  // namespace

// 00000.png to 00005.png converted in place as %n%: the first output would
// land on 00001.png before its turn, so the first file is refused and kept;
// every other file replaces itself.
TEST(ParallelConversion, AnOutputNeverReplacesALaterInput) {
    for (const char* threads : {"--threads=1", "--threads=8"}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(WriteImage(dir / ("0000" + std::to_string(i) + ".png"), 10 + i, 4));
        const std::string first = ReadFile(dir / "00000.png");
        const RunResult r = RunTolvane({"-d", "-i", dir.str(), "-o", dir.str(), "-c", "png",
                                        "--filename-mask=%n%.%ext%", threads});
        const std::string refusal =
            "[ERROR] Unable to convert the file!\nNot written: the output would replace an input not yet "
            "converted: " + dir.str() + "00001.png\n";
        EXPECT_NE(r.out.find(refusal), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Files converted: 5 of 6"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("would replace an input not yet converted: 1\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "Error: " + dir.str() + "00000.png: the output would replace an input not yet converted: " +
                             dir.str() + "00001.png\n");
        EXPECT_TRUE(ReadFile(dir / "00000.png") == first);
        for (int i = 1; i < 6; ++i) EXPECT_EQ(WidthOf(dir / ("0000" + std::to_string(i) + ".png")), 10u + i) << i;
    }
}

// Two inputs of one name into one folder: the later wins, and says so.
TEST(ParallelConversion, AnOutputReplacingAnEarlierOutputIsReported) {
    TempDir dir;
    fs::create_directories(dir / "in" / "a");
    fs::create_directories(dir / "in" / "b");
    fs::create_directories(dir / "out");
    ASSERT_TRUE(WriteImage(dir / "in" / "a" / "x.png", 11, 4));
    ASSERT_TRUE(WriteImage(dir / "in" / "b" / "x.png", 12, 4));
    const RunResult r = RunTolvane({"-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "png", "--no-subfolders"});
    EXPECT_NE(r.out.find("Files converted: 2 of 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("earlier file of this run: 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Warning: " + dir.str() + "out/x.png replaces the output of an earlier file of this run\n");
    EXPECT_EQ(WidthOf(dir / "out" / "x.png"), 12u);
}
