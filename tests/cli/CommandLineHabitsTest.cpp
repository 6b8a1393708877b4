// What Linux users type first: GNU option habits, several inputs, a list on
// standard input, and named inputs that cannot be converted failing the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Lists every regular file under folder, recursively, as paths relative to it. The list is sorted
// so the comparison with a case's expected names does not depend on directory order. A folder that
// does not exist gives an empty list.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(CommandLineHabits, GnuHabitsAndSeveralInputs) {
    TempDir dir;
    // Sets up the inputs that the cases name relative to the working directory. These include a
    // file whose name starts with a dash, a folder with a nested subfolder, and list.txt, which
    // names e.png by its absolute path.
    fs::create_directories(dir / "folder/sub");
    for (const char* name : {"a.png", "b.png", "-dash.png", "folder/c.png", "folder/sub/d.png", "e.png"})
        ASSERT_TRUE(WriteImage(dir / name, 6, 4));
    WriteFile(dir / "list.txt", Lines({dir.str() + "e.png"}));
    const std::string out = dir.str() + "out";
    // One command line per habit. args run with dir as the working directory and stdinText fed to
    // standard input. written lists the files expected under out/. status and err give the
    // expected exit code and exact stderr, and they default to success with nothing printed.
    struct Case {
        const char* habit;
        std::vector<std::string> args;
        std::string stdinText;
        std::vector<std::string> written;  // below out/
        int status = 0;
        std::string err;
    };
    // Bare operands mix kinds: folder yields c.png and sub/d.png with its subfolder kept, and
    // list.txt yields e.png. The two failing cases, a threads count below 0 and a value-taking
    // option left at the end, are refused with exit code 2 and write nothing.
    const Case cases[] = {
        {"a value after a blank", {"--input", "a.png", "--output", out, "--conversion", "png"}, "", {"a.png"}},
        {"-- ends the options", {"-o", out, "-c", "png", "--", "-dash.png"}, "", {"-dash.png"}},
        {"short switches together", {"-qd", "-i", "a.png", "-o", out, "-c", "png"}, "", {"a.png"}},
        {"a switch cluster ending in -i", {"-qi", "a.png", "-o", out, "-c", "png"}, "", {"a.png"}},
        {"several -i", {"-i", "a.png", "-i", "b.png", "-o", out, "-c", "png"}, "", {"a.png", "b.png"}},
        {"operands of every kind",
         {"a.png", "folder", "list.txt", "-o", out, "-c", "png"},
         "",
         {"a.png", "c.png", "e.png", "sub/d.png"}},
        {"a list on standard input", {"-i", "-", "-o", out, "-c", "png"}, Lines({"b.png", "folder/c.png"}), {"b.png", "c.png"}},
        {"a negative number after a blank", {"-i", "a.png", "-o", out, "-c", "png", "--brightness", "-50"}, "", {"a.png"}},
        {"a threads count below 0", {"-i", "a.png", "-o", out, "-c", "png", "--threads=-1"}, "", {}, 2,
         "Error: Invalid threads value\n"},
        {"a value missing at the end", {"-i", "a.png", "-o", out, "--jpg-quality"}, "", {}, 2,
         "Error: Incorrect number of parameters\n"},
    };
    // out is emptied and recreated before each case, so NamesIn sees only what that case wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.habit);
        fs::remove_all(out);
        fs::create_directories(out);
        RunOptions options;
        options.workingDir = dir.str();
        options.stdinText = c.stdinText;
        const RunResult r = RunTolvane(c.args, options);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(NamesIn(out), c.written);
        // For the -qd cluster, stdout must hold the line Processing: a.png and no text containing
        // Preparing.
        if (std::string(c.habit) == "short switches together") {
            EXPECT_NE(r.out.find("Processing: a.png\n"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("Preparing"), std::string::npos) << r.out;
        }
    }
}

// Inputs that are named and not converted fail the run, each named with why.
TEST(CommandLineHabits, NamedInputsNotConvertedFailTheRun) {
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir / "good.png", 6, 4));
    ASSERT_TRUE(WriteImage(dir / "photo.jpg", 6, 4, FIF_JPEG));
    // The list mixes a convertible file, a missing one, an empty line and a JPEG, so each kind of
    // entry gets its own outcome.
    WriteFile(dir / "list.txt", Lines({dir.str() + "good.png", dir.str() + "missing.png", "", dir.str() + "photo.jpg"}));

    // A JPEG named directly under the default input formats is refused. Stderr names the file,
    // says why, and names the options that would read it. Stdout ends with the no-input message,
    // and the exit code is 1.
    RunResult r = RunTolvane({"-i", dir.str() + "photo.jpg", "-c", "png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error: " + dir.str() +
                         "photo.jpg: not one of the input formats enabled: jpg (--input-formats=jpg or "
                         "--input-formats=all reads it)\n");
    EXPECT_TRUE(r.out.ends_with("No input file(s) found. Please, add valid file(s) and try again!\n")) << r.out;

    // Through the list, the missing file and the JPEG become warnings that cite the list and the
    // entry's line, 2 and 4. The empty third line gets no warning. good.png still converts beside
    // itself, yet the run exits 1.
    r = RunTolvane({"-q", "-i", dir.str() + "list.txt", "-o", dir.str(), "-c", "bmp"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, Lines({"Warning: " + dir.str() + "list.txt:2: " + dir.str() + "missing.png: not found",
                            "Warning: " + dir.str() + "list.txt:4: " + dir.str() +
                                "photo.jpg: not one of the input formats enabled: jpg (--input-formats=jpg or "
                                "--input-formats=all reads it)"}));
    EXPECT_TRUE(fs::exists(dir / "good.bmp"));

    // Options without an input, and no display to open a window on.
    RunOptions noDisplay;
    // Clearing all three variables leaves no display. Options without -i are then a usage error:
    // exit code 2, the usage line on stderr, and nothing on stdout.
    noDisplay.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    r = RunTolvane({"-c", "jpg", "-o", dir.str()}, noDisplay);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, Lines({"Error: No input given: name a file, a folder or a list with -i",
                            "Usage: tolvane -i <filename> [options]"}));
    EXPECT_EQ(r.out, "");
}
