/*
 * Runs the built program as a child process over temporary image folders and checks what it prints
 * on standard output and standard error, its exit status and the files it writes. The helpers at
 * the top build the expected banner, append line lists, identify written files by their content
 * through FreeImage, and list the files below a folder. PhotoFolder sets up a three-image fixture
 * that many tests reuse. The tests cover the summary lines, exit statuses 0, 1 and 2, refusal of
 * bad options before anything is written, relative and non-ASCII paths, the debug account of
 * settings, and a path deeper than the system allows.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <climits>
#include <filesystem>
#include <regex>

#include "engine/FileSignature.h"
#include "settings/ProgramIdentity.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Banner() {
    std::string notice = kCopyrightNotice;
    notice.replace(notice.find("\u00A9"), std::string("\u00A9").size(), "(c)");
    return {ProductTitle(), notice, kMakerWebAddress, " "};
}

// Takes `first` by value so the copy can be extended and returned. For example, Join(Banner(),
// {"Preparing..."}) gives the four banner lines followed by "Preparing...".
std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Identifies a file by reading its bytes rather than its extension, so a file named .jpg must
// really hold JPEG data to pass.
FREE_IMAGE_FORMAT TypeOf(const fs::path& path) { return FreeImage_GetFileType(path.string().c_str(), 0); }

// Files below a folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    // Holds paths relative to the folder, keeping subfolder separators, e.g. "sub/c.jpg". Folders
    // themselves are skipped, so an empty tree gives an empty vector.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    // Sorting makes the comparisons independent of the order in which the directory is iterated.
    std::sort(names.begin(), names.end());
    return names;
}

// photos/a.png, photos/b.png and photos/sub/c.png, plus an empty output folder.
struct PhotoFolder {
    TempDir dir;
    // Both paths end in a slash, so file names can be appended by plain concatenation and the
    // debug lines "Input: " + in and "Output: " + out match exactly.
    std::string in = dir.str() + "photos/";
    std::string out = dir.str() + "out/";
    PhotoFolder() {
        fs::create_directories(dir / "photos" / "sub");
        fs::create_directories(dir / "out");
        // The three images have different sizes, and one of them sits in a subfolder so that tests
        // can check whether the folder structure is kept or flattened.
        WriteImage(in + "a.png", 12, 8);
        WriteImage(in + "b.png", 9, 7);
        WriteImage(in + "sub/c.png", 5, 5);
    }
};

}  // namespace

// With a folder as input, the output mirrors the "sub" folder, and the counts in the summary
// include the nested file: 3 new files, 3 of 3 converted.
TEST(ConsoleBatch, FolderToJpgKeepsSubfoldersAndPrintsTheSummary) {
    PhotoFolder f;
    RunResult r = RunTolvane({"-i", f.in, "-o", f.out, "-c", "jpg"});
    EXPECT_EQ(r.out, Lines(Join(Banner(), {"Preparing...", "Importing...", "Import complete, new files added: 3",
                                               "Converting...", "Conversion complete", "Files converted: 3 of 3"})));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(FilesBelow(f.out), (std::vector<std::string>{"a.jpg", "b.jpg", "sub/c.jpg"}));
    // Checks the content type of the nested file, not only its name.
    EXPECT_EQ(TypeOf(f.out + "sub/c.jpg"), FIF_JPEG);
}

// Exit status is 0 for success, or when there is nothing to convert; 1 when any file fails; and 2
// when the arguments are refused.
TEST(ConsoleBatch, ExitStatusTellsTheOutcome) {
    TempDir dir;
    fs::create_directories(dir / "good");
    fs::create_directories(dir / "mixed");
    fs::create_directories(dir / "bad");
    fs::create_directories(dir / "none");
    WriteImage(dir / "good" / "a.png");
    WriteImage(dir / "mixed" / "a.png");
    WriteFile(dir / "mixed" / "b.png", "\x89PNG\r\n\x1A\nbroken");
    WriteFile(dir / "bad" / "b.png", "\x89PNG\r\n\x1A\nbroken");
    WriteImage(dir / "none" / "a.jpg", 8, 6, FIF_JPEG);
    // `lastLine` is the final line expected on standard output. An empty value skips that check,
    // as for "-i" with no value, where no particular output is asserted.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string lastLine;
    };
    // "none" holds only a JPEG, so nothing is imported and the status is still 0. "mixed" yields 1
    // of 2. "bad" stops the run. A missing output folder is refused right after "Preparing...".
    for (const Case& c : std::vector<Case>{
             {{"-i", dir.str() + "good"}, 0, "Files converted: 1 of 1"},
             {{"-i", dir.str() + "none"}, 0, "No input file(s) found. Please, add valid file(s) and try again!"},
             {{"-i", dir.str() + "mixed"}, 1, "Files converted: 1 of 2"},
             {{"-i", dir.str() + "bad"}, 1, "Conversion stopped"},
             {{"-i", dir.str() + "good", "-o", dir.str() + "missing"}, 2, "Preparing..."},
             {{"-i"}, 2, ""},
         }) {
        RunResult r = RunTolvane(c.args);
        // c.args.back() labels the failing case in the message.
        EXPECT_EQ(r.exitCode, c.status) << c.args.back();
        // The leading newline forces the whole last line to match, not just its tail.
        if (!c.lastLine.empty()) EXPECT_TRUE(r.out.ends_with("\n" + c.lastLine + "\n")) << r.out;
        // Usage errors say why; a failed file is named with its reason.
        EXPECT_EQ(r.err.empty(), c.status == 0) << r.err;
        // Only the status-1 cases contain the broken b.png. Its reason is the last thing printed
        // on standard error.
        if (c.status == 1) EXPECT_TRUE(r.err.ends_with("b.png: damaged file: the data ends too early\n")) << r.err;
    }
}

// --no-subfolders flattens sub/c.png to c.png in the output. A quiet run that succeeds leaves
// standard output empty.
TEST(ConsoleBatch, QuietRunPrintsNothingOnSuccess) {
    PhotoFolder f;
    RunResult r = RunTolvane({"-q", "-i", f.in, "-o", f.out, "--no-subfolders", "-c", "png"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(FilesBelow(f.out), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// Each argument set is refused with one line on standard error, exit status 2 and no output file.
// The fixtures are: empty files; BMP data declaring sizes the run rejects; a profile whose mask
// exceeds 65536 bytes; and a folder whose dotted name looks like a file.
TEST(ConsoleBatch, EachRefusalPrintsItsLineAndConvertsNothing) {
    PhotoFolder f;
    WriteFile(f.dir / "empty.png", "");
    WriteFile(f.dir / "empty-mark.png", "");
    WriteFile(f.dir / "bomb.bmp", test::BmpBytes(16384, 16384));
    WriteFile(f.dir / "huge.bmp", test::BmpBytes(30000, 30000));
    WriteFile(f.dir / "long.ini", "[CLI]\r\n--filename-mask = " + std::string(70000, 'a') + "\r\n");
    fs::create_directories(f.dir / "folder.with.dot");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A plain copy of the input folder path, used to keep the table rows short.
    const std::string in = f.in;
    // The table also fixes the limits: conversion types are lower case only and "jpeg" is not
    // taken; a mask fails if it climbs out of the output folder, is absolute, or goes down then
    // further up; a width without a height reports the height; gamma must be a number below 10 and
    // at least 0.01.
    for (const Case& c : std::vector<Case>{
             {{"-i", f.dir.str() + "missing.png"}, "Error: Invalid input file"},
             {{"-i", f.dir.str() + "empty.png"}, "Error: Invalid input file"},
             {{"-i", f.dir.str() + "folder.with.dot"}, "Error: Invalid input file"},
             {{"-i", f.dir.str() + "no-such-folder"}, "Error: Invalid input folder"},
             {{"-i", in, "-o", f.dir.str() + "no-such-folder"}, "Error: Invalid output folder"},
             {{"-i", in, "-c", "JPG"}, "Error: Invalid conversion type"},
             {{"-i", in, "-c", "jpeg"}, "Error: Invalid conversion type"},
             {{"-i", in, "--filename-mask=../../../../tmp/victim"}, "Error: Invalid filename mask, it leads out of the output folder"},
             {{"-i", in, "--filename-mask=/tmp/victim.%ext%"}, "Error: Invalid filename mask, it leads out of the output folder"},
             {{"-i", in, "--filename-mask=a/../../%filename%"}, "Error: Invalid filename mask, it leads out of the output folder"},
             {{"-i", in, "-c", "jpg", "--jpg-bpp=32"}, "Error: Invalid jpg-bpp value"},
             {{"-i", in, "-c", "png", "--png-bpp=16"}, "Error: Invalid png-bpp value"},
             {{"-i", in, "--bmp-bpp=2"}, "Error: Invalid bmp-bpp value"},
             {{"-i", in, "-c", "jpg", "--jpg-quality=0"}, "Error: Invalid jpg-quality value"},
             {{"-i", in, "-c", "jpg", "--jpg-quality=101"}, "Error: Invalid jpg-quality value"},
             {{"-i", in, "-c", "webp", "--webp-quality=0"}, "Error: Invalid webp-quality value"},
             {{"-i", in, "-c", "webp", "--webp-effort=7"}, "Error: Invalid webp-effort value"},
             {{"-i", in, "-c", "webp", "--webp-effort=-1"}, "Error: Invalid webp-effort value"},
             {{"-i", in, "-c", "avif", "--avif-bpp=48"}, "Error: Invalid avif-bpp value"},
             {{"-i", in, "-c", "avif", "--avif-quality=0"}, "Error: Invalid avif-quality value"},
             {{"-i", in, "-c", "avif", "--avif-quality=101"}, "Error: Invalid avif-quality value"},
             {{"-i", in, "-c", "avif", "--avif-speed=11"}, "Error: Invalid avif-speed value"},
             {{"-i", in, "-c", "jxl", "--jxl-bpp=16"}, "Error: Invalid jxl-bpp value"},
             {{"-i", in, "-c", "jxl", "--jxl-quality=0"}, "Error: Invalid jxl-quality value"},
             {{"-i", in, "-c", "jxl", "--jxl-effort=0"}, "Error: Invalid jxl-effort value"},
             {{"-i", in, "-c", "jxl", "--jxl-effort=10"}, "Error: Invalid jxl-effort value"},
             {{"-i", in, "--width=abc"}, "Error: Invalid width value"},
             {{"-i", in, "--width=20"}, "Error: Invalid height value"},
             {{"-i", in, "--brightness=101"}, "Error: Invalid brightness value"},
             {{"-i", in, "--contrast=-101"}, "Error: Invalid contrast value"},
             {{"-i", in, "--gamma=0.009"}, "Error: Invalid gamma value"},
             {{"-i", in, "--gamma=10"}, "Error: Invalid gamma value"},
             {{"-i", in, "--gamma=NaN"}, "Error: Invalid gamma value"},
             {{"-i", in, "--wm-font=Arial", "--wm-text=hello", "--wm-font-size=0"}, "Error: Invalid watermark font"},
             {{"-i", in, "--wm-image=" + f.dir.str() + "missing.png"}, "Error: Invalid watermark image"},
             {{"-i", in, "--wm-image=" + f.dir.str() + "empty-mark.png"}, "Error: Invalid watermark image"},
             {{"-i", in, "--wm-image=" + f.dir.str()}, "Error: Invalid watermark image"},
             {{"-i", in, "--wm-image=" + f.dir.str() + "bomb.bmp"},
              "Error: Invalid watermark image: the picture declares 16384 x 16384 pixels, more than its bytes can hold"},
             {{"-i", in, "--wm-text=" + std::string(70000, 'x')},
              "Error: Text too long: Watermark/Text (at most 65536 bytes and 1000 lines)"},
             {{"-i", in, "--profile=" + f.dir.str() + "long.ini"},
              "Error: Text too long: Advanced/Filename Mask (at most 65536 bytes and 1000 lines)"},
             {{"-i", in, "--wm-image=" + f.dir.str() + "huge.bmp"},
              "Error: Invalid watermark image: the picture is too large (30000 x 30000 pixels)"},
         }) {
        // Adds "-o" only where a case lacks one, so a run that slipped through would write into
        // f.out. The final check would then catch it.
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "-o") == args.end()) args.insert(args.end(), {"-o", f.out});
        // Appended last so that standard output should stay empty and the error line stands alone
        // on standard error.
        args.push_back("-q");
        RunResult r = RunTolvane(args);
        EXPECT_EQ(r.out, "") << args[1] << " " << args.back();
        EXPECT_EQ(r.err, Lines({c.error})) << args[1] << " " << args.back();
        // Every refusal, whether of an argument, a file, a mask or a limit, uses status 2.
        EXPECT_EQ(r.exitCode, 2);
    }
    // Nothing was written by any case, which shows the checks run before conversion.
    EXPECT_TRUE(FilesBelow(f.out).empty());

    // Not quiet: the banner and the preparing line stay on standard output.
    RunResult r = RunTolvane({"-i", f.dir.str() + "no-such-folder"});
    // Without -q, the banner and "Preparing..." come before the input folder is checked, and only
    // the error line goes to standard error.
    EXPECT_EQ(r.out, Lines(Join(Banner(), {"Preparing..."})));
    EXPECT_EQ(r.err, Lines({"Error: Invalid input folder"}));
}

// These are the boundary values that are accepted, opposite the refused ones above. Together they
// fix the ranges: jpg-bpp 0 or 8, quality 1 to 100, webp effort 0 to 6, avif speed 0 to 10, jxl
// effort 1 to 9, brightness -100, contrast 100, and gamma from 0.01 to 9.99.
TEST(ConsoleBatch, LimitsThatAreAccepted) {
    PhotoFolder f;
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
             {"-c", "jpg", "--jpg-bpp=0", "--jpg-quality=1"},
             {"-c", "jpg", "--jpg-bpp=8", "--jpg-quality=100"},
             {"-c", "webp", "--webp-quality=1"},
             {"-c", "webp", "--webp-quality=100", "--webp-effort=0"},
             {"-c", "webp", "--webp-bpp=32", "--webp-effort=6"},
             {"-c", "avif", "--avif-quality=1", "--avif-speed=10", "--avif-chroma=444"},
             {"-c", "avif", "--avif-bpp=32", "--avif-quality=100", "--avif-speed=0", "--avif-chroma=422"},
             {"-c", "jxl", "--jxl-bpp=48", "--jxl-quality=1", "--jxl-effort=1"},
             {"-c", "jxl", "--jxl-bpp=64", "--jxl-quality=100", "--jxl-effort=9"},
             {"--brightness=-100", "--contrast=100", "--gamma=0.01"},
             {"--gamma=9.99"},
             {"--wm-text=%filename%", "--wm-font=Arial"},
             {"--wm-font=No Such Face Anywhere"},  // no text watermark, so the font is not needed
         }) {
        std::vector<std::string> args = {"-q", "-i", f.in, "-o", f.out};
        args.insert(args.end(), extra.begin(), extra.end());
        // Only an empty standard output is required here; the exit status and standard error are
        // not checked.
        EXPECT_EQ(RunTolvane(args).out, "") << extra[1];
    }
}

// The program is run from a copy placed in its own folder, next to a "photos" folder of its own.
// Relative -i and -o paths must resolve against the working directory, not the program's location.
TEST(ConsoleBatch, RelativeFoldersAreTakenFromTheCurrentFolder) {
    TempDir program, elsewhere;
    fs::copy_file(TOLVANE_BINARY, program / "tolvane");
    // Adds owner rights so the copied binary can be executed.
    fs::permissions(program / "tolvane", fs::perms::owner_all, fs::perm_options::add);
    fs::create_directories(program / "photos");
    WriteImage(program / "photos" / "beside-program.png");
    fs::create_directories(elsewhere / "work" / "photos");
    WriteImage(elsewhere / "work" / "photos" / "in-current-folder.png");
    fs::create_directories(elsewhere / "work" / "out");
    fs::create_directories(elsewhere / "up");

    RunOptions options;
    options.binary = (program / "tolvane").string();
    options.workingDir = elsewhere.str() + "work";
    struct Case {
        std::vector<std::string> args;
        fs::path written;
    };
    // The last case omits -o, so the output is written beside its input. The .bmp name in the
    // other cases is what a run without -c produces.
    for (const Case& c : std::vector<Case>{
             {{"-i", "photos", "-o", "out"}, elsewhere / "work" / "out" / "in-current-folder.bmp"},
             {{"-i", "./photos/", "-o", "./out"}, elsewhere / "work" / "out" / "in-current-folder.bmp"},
             {{"-i", "../work/photos", "-o", "../up"}, elsewhere / "up" / "in-current-folder.bmp"},
             {{"-i", "photos", "-c", "tga"}, elsewhere / "work" / "photos" / "in-current-folder.tga"},
         }) {
        std::vector<std::string> args = c.args;
        args.push_back("-q");
        RunResult r = RunTolvane(args, options);
        // Standard output and standard error are joined so that any stray line on either stream
        // fails the check.
        EXPECT_EQ(r.out + r.err, "") << c.args[1];
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(fs::exists(c.written)) << c.args[1];
        // Removes the written file so the next case cannot pass its existence check on a leftover.
        fs::remove(c.written);
    }
    // The photos beside the program were never read and received no output.
    EXPECT_EQ(FilesBelow(program / "photos"), (std::vector<std::string>{"beside-program.png"}));
}

// For a single file, and for each entry of a list file, the output is written beside the input
// when -o is absent. The default type is bmp.
TEST(ConsoleBatch, FileAndListInputsWriteBesideTheirFiles) {
    TempDir dir;
    fs::create_directories(dir / "sub" / "more");
    WriteImage(dir / "sub" / "one.png");
    WriteImage(dir / "sub" / "more" / "two.png");
    WriteImage(dir / "sub" / "photo.jpg", 8, 6, FIF_JPEG);
    RunOptions options;
    options.workingDir = dir.str();

    EXPECT_EQ(RunTolvane({"-q", "-i", "sub/one.png"}, options).out, "");
    EXPECT_TRUE(fs::exists(dir / "sub" / "one.bmp"));

    // The list starts with a byte prefix and uses CRLF line ends. Its entries are absolute paths:
    // one file and one folder. The folder entry contributes two.png, so 2 files are imported.
    WriteFile(dir / "sub" / "list.txt", "\xEF\xBB\xBF" + dir.str() + "sub/one.png\r\n" + dir.str() + "sub/more\r\n");
    RunResult r = RunTolvane({"-i", "sub/list.txt", "-c", "gif"}, options);
    EXPECT_EQ(r.out, Lines(Join(Banner(), {"Preparing...", "Importing...", "Import complete, new files added: 2",
                                               "Converting...", "Conversion complete", "Files converted: 2 of 2"})));
    // A list has no input folder, so its files keep no subfolders.
    EXPECT_EQ(TypeOf(dir / "sub" / "one.gif"), FIF_GIF);
    // two.png lies in sub/more, yet its gif is expected in sub.
    EXPECT_EQ(TypeOf(dir / "sub" / "two.gif"), FIF_GIF);

    // A single file of another type is not an input.
    r = RunTolvane({"-i", "sub/photo.jpg"}, options);
    EXPECT_EQ(r.out, Lines(Join(Banner(), {"Preparing...", "Importing...", "Import complete, new files added: 0",
                                               "Conversion stopped",
                                               "No input file(s) found. Please, add valid file(s) and try again!"})));
}

// A folder holding only a JPEG imports nothing. The stop and "no input" lines are printed even
// with -q.
TEST(ConsoleBatch, FolderWithoutPngFiles) {
    TempDir dir;
    WriteImage(dir / "photo.jpg", 8, 6, FIF_JPEG);
    RunResult r = RunTolvane({"-i", dir.str()});
    EXPECT_EQ(r.out, Lines(Join(Banner(), {"Preparing...", "Importing...", "Import complete, new files added: 0",
                                               "Conversion stopped",
                                               "No input file(s) found. Please, add valid file(s) and try again!"})));
    // Quiet mode removes the banner and the progress lines but keeps these two closing lines.
    r = RunTolvane({"-q", "-i", dir.str()});
    EXPECT_EQ(r.out, Lines({"Conversion stopped", "No input file(s) found. Please, add valid file(s) and try again!"}));
}

// One file has a png name but JPEG content, and the other is cut short after its opening bytes.
// Both fail, and with -q only "Conversion stopped" remains on standard output.
TEST(ConsoleBatch, QuietWithEveryFileFailingPrintsOnlyTheStop) {
    TempDir dir;
    WriteImage(dir / "really-a-jpeg.png", 8, 6, FIF_JPEG);
    WriteFile(dir / "truncated.png", "\x89PNG\r\n\x1A\n");
    RunResult r = RunTolvane({"-q", "-i", dir.str()});
    EXPECT_EQ(r.out, Lines({"Conversion stopped"}));
    // Output would go beside the inputs, so seeing only the two inputs proves nothing was written.
    EXPECT_EQ(FilesBelow(dir.path()), (std::vector<std::string>{"really-a-jpeg.png", "truncated.png"}));
}

// The debug output without the lines of the run's share of the machine,
// which the process finds itself (ProcessLimitsTest checks their figures).
std::string WithoutLimitLines(std::string out) {
    // Both figures must be positive integers with no leading zero, each followed by a
    // parenthesised source, and the two lines must be adjacent.
    const std::regex limits("\nThreads: [1-9][0-9]* \\([^)]+\\)\nMemory limit: [1-9][0-9]* MiB \\([^)]+\\)\n");
    std::smatch found;
    // A missing block fails the test. The text is then returned unchanged, so the line comparison
    // shows what is there instead.
    EXPECT_TRUE(std::regex_search(out, found, limits)) << out;
    // Replaces the block with a single newline so the lines on either side join. For example,
    // "\nThreads: 3 (--threads)\nMemory limit: 2048 MiB (--memory-limit)\n" becomes "\n".
    if (!found.empty()) out.replace(found.position(), found.length(), "\n");
    return out;
}

// Debug output lists every setting, with its default when not given (JPG quality 95 here), then
// three lines for each file. b.png is overwritten with JPEG content, so it is reported as
// JPEG/JFIF, refused, and left out of the count: 2 of 3.
TEST(ConsoleBatch, DebugRunPrintsTheAccountAndEveryFile) {
    PhotoFolder f;
    WriteImage(f.in + "b.png", 9, 7, FIF_JPEG);  // a JPEG under a png name
    RunResult r = RunTolvane({"-d", "-i", f.in, "-o", f.out, "-c", "jpg"});
    EXPECT_EQ(WithoutLimitLines(r.out), Lines(Join(Banner(), {
                                                  "Preparing...",
                                                  "Input: " + f.in,
                                                  "Output: " + f.out,
                                                  "Conversion: jpg",
                                                  "JPG BPP: 0",
                                                  "JPG Quality: 95",
                                                  "JPG Chroma Subsampling: NONE",
                                                  "JPG Save As: STANDARD",
                                                  "Flip Horizontal: 0",
                                                  "Flip Vertical: 0",
                                                  "Greyscale: 0",
                                                  "Frame: NONE",
                                                  "Watermark: NONE",
                                                  "Filename Mask: %filename%.%ext%",
                                                  "File Timestamp: CURRENT",
                                                  "Keep Subfolders: 1",
                                                  "Importing...",
                                                  "Import complete, new files added: 3",
                                                  "Converting...",
                                                  "Processing: " + f.in + "a.png",
                                                  "File Format: PNG",
                                                  "[OK] Saving As: " + f.out + "a.jpg",
                                                  "Processing: " + f.in + "b.png",
                                                  "File Format: JPEG/JFIF",
                                                  "[ERROR] Unable to convert the file!",
                                                  "Not written: damaged file: the content is not of the kind its extension says",
                                                  "Processing: " + f.in + "sub/c.png",
                                                  "File Format: PNG",
                                                  "[OK] Saving As: " + f.out + "sub/c.jpg",
                                                  "Conversion complete",
                                                  "Files converted: 2 of 3",
                                              })));
    // The refused file leaves no partial output behind.
    EXPECT_EQ(FilesBelow(f.out), (std::vector<std::string>{"a.jpg", "sub/c.jpg"}));

    // Quiet leaves out the progress lines, not the debug ones.
    r = RunTolvane({"-d", "-q", "-i", f.in + "a.png", "-o", f.out, "-c", "png", "--threads=3", "--memory-limit=2G"});
    EXPECT_EQ(r.out, Lines({"Input: " + f.in + "a.png", "Output: " + f.out, "Conversion: png", "PNG BPP: 0",
                                "PNG Compression: NONE", "PNG Interlaced: 0", "Flip Horizontal: 0", "Flip Vertical: 0",
                                "Greyscale: 0", "Frame: NONE", "Watermark: NONE", "Filename Mask: %filename%.%ext%",
                                "File Timestamp: CURRENT", "Keep Subfolders: 1", "Threads: 3 (--threads)",
                                "Memory limit: 2048 MiB (--memory-limit)", "Processing: " + f.in + "a.png",
                                "File Format: PNG", "[OK] Saving As: " + f.out + "a.png"}));
}

// Every feature that is switched on adds its own debug lines. Unset frame colours show as 000000,
// and the height keeps the pixel unit while the width uses percent.
TEST(ConsoleBatch, DebugLinesOfSwitchedOnFeatures) {
    PhotoFolder f;
    WriteImage(f.dir / "mark.png");
    RunResult r = RunTolvane({"-d", "-q", "-i", f.in + "a.png", "-o", f.out, "-c", "tiff", "--tiff-compression=lzw",
                              "--tiff-color-mode=cmyk", "--rotation=90", "--rotation-type=advanced",
                              "--rotation-back-color=FF8000", "--width=50", "--width-unit=percent", "--height=40",
                              "--keep-aspect-ratio", "--resize-algorithm=lanczos", "--flip-vertical", "--brightness=-5",
                              "--gamma=1.5", "--invert", "--greyscale", "--threshold=128", "--dither=bayer8",
                              "--fr-solid-left=3", "--fr-solid-top-color=00FF00", "--fr-solid-opacity=128",
                              "--wm-image=" + f.dir.str() + "mark.png", "--wm-image-position=topleft",
                              "--wm-image-x-offset=4", "--wm-image-y-offset=-6", "--file-timestamp=custom",
                              "--file-timestamp-custom=1700000000", "--no-subfolders", "--filename-mask=%n%_x.%ext%"});
    // The mask %n%_x.%ext% yields "00001_x.tiff", a five-digit counter starting at 1.
    // --no-subfolders shows as "Keep Subfolders: 0".
    EXPECT_EQ(WithoutLimitLines(r.out), Lines({
                         "Input: " + f.in + "a.png",
                         "Output: " + f.out,
                         "Conversion: tiff",
                         "TIFF BPP: 0",
                         "TIFF Compression: LZW",
                         "TIFF Color Mode: CMYK",
                         "Image Rotation Type: ADVANCED",
                         "Image Rotation: 90",
                         "Image Rotation Back Color: FF8000",
                         "Width: 50 PERCENT",
                         "Height: 40 PIXELS",
                         "Keep Aspect Ratio: 1",
                         "Image Resize Type: ALLIMAGES",
                         "Image Resize Algorithm: LANCZOS",
                         "Flip Horizontal: 0",
                         "Flip Vertical: 1",
                         "Brightness: -5",
                         "Contrast: 0",
                         "Gamma: 1.50",
                         "Invert: 1",
                         "Greyscale: 1",
                         "Image Threshold: 128",
                         "Image Dithering Algorithm: BAYER8",
                         "Frame: SOLID",
                         "Frame left: 3",
                         "Frame right: 0",
                         "Frame top: 0",
                         "Frame bottom: 0",
                         "Frame left color: 000000",
                         "Frame right color: 000000",
                         "Frame top color: 00FF00",
                         "Frame bottom color: 000000",
                         "Frame opacity: 128",
                         "Watermark: IMAGE",
                         "Watermark image: " + f.dir.str() + "mark.png",
                         "Watermark greyscale: 0",
                         "Watermark opacity: 255",
                         "Watermark boundary: IMAGE",
                         "Watermark position: TOPLEFT",
                         "Watermark offset (x/y): 4/-6",
                         "Watermark rotation: 0",
                         "Watermark size/mode: FIXED",
                         "Filename Mask: %n%_x.%ext%",
                         "File Timestamp: CUSTOM",
                         "Custom Timestamp: 1700000000",
                         "Keep Subfolders: 0",
                         "Processing: " + f.in + "a.png",
                         "File Format: PNG",
                         "[OK] Saving As: " + f.out + "00001_x.tiff",
                     }));
}

// The encoder settings of the formats written through their own libraries,
// at their defaults and as given, and the file each writes.
TEST(ConsoleBatch, DebugLinesOfTheEncoderFormats) {
    // Only a.png is converted per case, each time into the same output folder, under an extension
    // that differs by format.
    PhotoFolder f;
    struct Case { std::vector<std::string> options; std::vector<std::string> lines; const char* signature; };
    const Case cases[] = {
        {{"-c", "webp"}, {"Conversion: webp", "WEBP BPP: 0", "WEBP Quality: 100", "WEBP Effort: 4"}, "WEBP"},
        {{"-c", "avif"},
         {"Conversion: avif", "AVIF BPP: 0", "AVIF Quality: 60", "AVIF Speed: 6", "AVIF Chroma Subsampling: 420"},
         "AVIF"},
        {{"-c", "avif", "--avif-bpp=32", "--avif-quality=100", "--avif-speed=9", "--avif-chroma=444"},
         {"Conversion: avif", "AVIF BPP: 32", "AVIF Quality: 100", "AVIF Speed: 9", "AVIF Chroma Subsampling: 444"},
         "AVIF"},
        {{"-c", "jxl"}, {"Conversion: jxl", "JXL BPP: 0", "JXL Quality: 90", "JXL Effort: 7"}, "JXL"},
        {{"-c", "jxl", "--jxl-quality=100", "--jxl-effort=2"},
         {"Conversion: jxl", "JXL BPP: 0", "JXL Quality: 100", "JXL Effort: 2"}, "JXL"},
    };
    for (const Case& c : cases) {
        // Labels the failures of each case by its "Conversion:" line.
        SCOPED_TRACE(c.lines.front());
        std::vector<std::string> args = {"-d", "-q", "-i", f.in + "a.png", "-o", f.out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = RunTolvane(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The encoder block must be immediately followed by "Flip Horizontal: 0", so no extra
        // setting line may appear between them.
        EXPECT_NE(r.out.find(Lines(c.lines) + "Flip Horizontal: 0\n"), std::string::npos) << r.out;
        // Cuts "Conversion: " from the first line to get the extension, e.g. "webp", and so the
        // name of the file just written.
        const std::string extension = c.lines.front().substr(std::string("Conversion: ").size());
        // Checks that the written file carries the signature of its format, whatever its name
        // says.
        EXPECT_EQ(IdentifyFileSignature(f.out + "a." + extension), c.signature);
    }
}

// The expected block runs from "Frame: NONE" to the mask line, so the text watermark's default
// lines must appear contiguously and in this order: Arial, size 14, white, bottom right, offset
// 10/10.
TEST(ConsoleBatch, DebugLinesOfATextWatermark) {
    PhotoFolder f;
    RunResult r = RunTolvane({"-d", "-q", "-i", f.in + "a.png", "-o", f.out, "-c", "png", "--wm-text=Hi there"});
    const std::string block = Lines({
        "Frame: NONE",
        "Watermark: TEXT",
        "Watermark text: Hi there",
        "Watermark font: Arial",
        "Watermark font size: 14",
        "Watermark font leading: 0",
        "Watermark font color: FFFFFF",
        "Watermark font style: REGULAR",
        "Watermark font effect: NONE",
        "Watermark text antialiasing: 0",
        "Watermark text alignment: LEFT",
        "Watermark text padding: 0",
        "Watermark text opacity: 255",
        "Watermark background color: 000000",
        "Watermark background opacity: 1",
        "Watermark boundary: IMAGE",
        "Watermark position: BOTTOMRIGHT",
        "Watermark offset (x/y): 10/10",
        "Watermark rotation: 0",
        "Watermark size/mode: FIXED",
        "Filename Mask: %filename%.%ext%",
    });
    EXPECT_NE(r.out.find(block), std::string::npos) << r.out;
    // The watermark settings must not stop the file from being written.
    EXPECT_NE(r.out.find("[OK] Saving As: " + f.out + "a.png\n"), std::string::npos) << r.out;
}

// Folder and file names in several scripts must pass through unchanged: the debug lines show them
// byte for byte, and the subfolder is mirrored beside the inputs.
TEST(ConsoleBatch, NonAsciiPathsEndToEnd) {
    TempDir dir;
    const fs::path folder = dir / "Фото 写真";
    fs::create_directories(folder / "ünter");
    WriteImage(folder / "naïve ☃.png");
    WriteImage(folder / "ünter" / "ß.png");
    RunResult r = RunTolvane({"-q", "-d", "-i", folder.string(), "-c", "webp"});
    EXPECT_NE(r.out.find("Processing: " + folder.string() + "/naïve ☃.png\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[OK] Saving As: " + folder.string() + "/ünter/ß.webp\n"), std::string::npos) << r.out;
    // The .webp files are checked by their content, and they land beside their inputs because no
    // -o is given.
    EXPECT_EQ(TypeOf(folder / "naïve ☃.webp"), FIF_WEBP);
    EXPECT_EQ(TypeOf(folder / "ünter" / "ß.webp"), FIF_WEBP);
}

// The output goes to the parent of "in", so the listing includes the inputs.
TEST(ConsoleBatch, SecondFileCorruptKeepsTheNumbering) {
    TempDir dir;
    fs::create_directories(dir / "in");
    WriteImage(dir / "in" / "1.png");
    WriteFile(dir / "in" / "2.png", "\x89PNG\r\n\x1A\nbroken");
    WriteImage(dir / "in" / "3.png");
    RunResult r = RunTolvane({"-i", dir.str() + "in", "-o", dir.str(), "--filename-mask=%n%.%ext%"});
    // The broken middle file still leaves 2 of 3 converted.
    EXPECT_NE(r.out.find("Files converted: 2 of 3\n"), std::string::npos) << r.out;
    // The exact set is 00001.bmp and 00002.bmp, with no 00003.bmp.
    EXPECT_EQ(FilesBelow(dir.path()),
              (std::vector<std::string>{"00001.bmp", "00002.bmp", "in/1.png", "in/2.png", "in/3.png"}));
}

// A file deeper than the system takes a path to is left out, named on
// standard error, and fails the run.
TEST(ConsoleBatch, APathTooLongForTheSystemIsNamed) {
    // The limit itself is not lowered. Instead, a real folder chain deeper than PATH_MAX is built,
    // with one ordinary file beside it that must still convert.
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    ASSERT_TRUE(WriteImage(dir / "in" / "near.png"));
    // Made one folder at a time below an open descriptor, since no path to
    // the deepest one would be taken.
    const std::string name(200, 'd');
    // Keeps one open descriptor per level, the first being "in". Each new level is made relative
    // to the last descriptor.
    std::vector<int> folders{open((dir / "in").c_str(), O_RDONLY | O_DIRECTORY)};
    std::string deep = dir.str() + "in";
    // Each step adds 201 characters, 200 for the name plus a slash, so the loop stops at the first
    // length of at least 4200.
    while (deep.size() < 4200) {
        ASSERT_EQ(mkdirat(folders.back(), name.c_str(), 0700), 0);
        folders.push_back(openat(folders.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        deep += "/" + name;
    }
    // The deepest file holds only 4 bytes. The run must stop at the path length before its content
    // matters.
    const int file = openat(folders.back(), "far.png", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(file, "\x89PNG", 4), 4);
    close(file);

    const RunResult r = RunTolvane({"-q", "-i", dir.str() + "in", "-o", dir.str() + "out", "-c", "bmp"});
    // A path that is too long counts as a failed file, so the status is 1, not 2.
    EXPECT_EQ(r.exitCode, 1);
    // The first folder whose path is too long is named, once.
    const std::string suffix = ": the path is longer than the system allows\n";
    ASSERT_TRUE(r.err.starts_with("Error: ")) << r.err;
    ASSERT_TRUE(r.err.ends_with(suffix)) << r.err;
    // Exactly one line on standard error, even though every deeper level is also too long.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Removes the 7 characters of "Error: " and the suffix, leaving the path that was named.
    const std::string named = r.err.substr(7, r.err.size() - 7 - suffix.size());
    EXPECT_GT(named.size(), size_t{PATH_MAX} - 1);
    // The named path is a folder on the way to far.png, or far.png itself.
    EXPECT_TRUE((deep + "/far.png").starts_with(named)) << named;
    // The shallow file was still converted, so the deep branch did not stop the run.
    EXPECT_TRUE(fs::exists(dir / "out/near.bmp"));

    // Removed the way it was made.
    unlinkat(folders.back(), "far.png", 0);
    // Removes the deepest folder first: each descriptor is closed, then its folder is unlinked
    // through its parent's descriptor. This is needed because no full path to these folders would
    // be accepted.
    for (size_t i = folders.size() - 1; i > 0; --i) {
        close(folders[i]);
        unlinkat(folders[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    // The descriptor of "in" is closed last. The TempDir removes the rest.
    close(folders[0]);
}

// An option that exists only at some depths is refused before anything is
// converted when the depth set, or another option, rules it out.
TEST(ConsoleBatch, OptionsTheDepthCannotHaveAreRefused) {
    // Each combination of depth, compression and colour mode that cannot go together is refused,
    // and the message names both options in upper case.
    PhotoFolder f;
    struct Case { std::vector<std::string> options; const char* error; };
    const Case cases[] = {
        {{"-c", "bmp", "--bmp-compression=rle", "--bmp-bpp=24"}, "--bmp-compression=RLE needs --bmp-bpp=4 or 8"},
        {{"-c", "bmp", "--bmp-compression=rle", "--bmp-bpp=32"}, "--bmp-compression=RLE needs --bmp-bpp=4 or 8"},
        {{"-c", "tiff", "--tiff-compression=ccittfax4", "--tiff-bpp=24"}, "--tiff-compression=CCITTFAX4 needs --tiff-bpp=1"},
        {{"-c", "tiff", "--tiff-compression=logluv", "--tiff-bpp=48"}, "--tiff-compression=LOGLUV needs --tiff-bpp=96"},
        {{"-c", "tiff", "--tiff-color-mode=cmyk", "--tiff-bpp=24"}, "--tiff-color-mode=CMYK needs --tiff-bpp=32"},
        {{"-c", "tiff", "--tiff-color-mode=lab", "--tiff-bpp=8"}, "--tiff-color-mode=LAB needs --tiff-bpp=24"},
        {{"-c", "tiff", "--tiff-compression=ccittfax3", "--tiff-color-mode=cmyk"},
         "--tiff-compression=CCITTFAX3 does not go with --tiff-color-mode=CMYK"},
        {{"-c", "tiff", "--tiff-color-mode=lab", "--tiff-compression=jpeg"},
         "--tiff-color-mode=LAB does not go with --tiff-compression=JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {"-q", "-i", f.in, "-o", f.out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = RunTolvane(args);
        EXPECT_EQ(r.exitCode, 2);
        // The error must be the only line on standard error.
        EXPECT_EQ(r.err, std::string("Error: ") + c.error + "\n");
        // Nothing is written, which shows the combination is checked before any file is converted.
        EXPECT_TRUE(FilesBelow(f.out).empty());
    }
}
