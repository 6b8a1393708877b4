/*
 * Checks how input files are gathered into an InputFileSet from a folder walk, a list file or
 * single paths. Only non-empty files ending in .png, in any case, are taken; each member keeps its
 * path as given and a subfolder measured from the walk's root. Progress records the members a run
 * adds and the items it takes. A stop flag and a pause gate hold the walk between top-level items,
 * and the set refuses duplicate paths while keeping insertion order across removals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "inputs/InputGathering.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Pairs come in the set's own order, so each comparison below checks order as well as content.
std::vector<std::pair<std::string, std::string>> Members(const InputFileSet& files) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const InputFile& file : files) members.emplace_back(file.path, file.subfolder);
    return members;
}

// a.png, b.PNG, c.jpg, an empty d.png and sub/e.png.
void MakeMixedFolder(const fs::path& folder) {
    fs::create_directories(folder / "sub");
    ASSERT_TRUE(WriteImage(folder / "a.png"));
    ASSERT_TRUE(WriteImage(folder / "b.PNG"));
    ASSERT_TRUE(WriteImage(folder / "c.jpg"));
    // An empty file; its .png ending alone does not make it an input.
    WriteFile(folder / "d.png", "");
    ASSERT_TRUE(WriteImage(folder / "sub" / "e.png"));
}

}  // namespace

TEST(InputGathering, FolderAddsNonEmptyPngFilesOfEveryLevel) {
    TempDir dir;
    MakeMixedFolder(dir.path());
    const std::string root = dir.str();
    InputFileSet files;
    std::vector<std::string> announced;
    files.onFileAdded = [&](const std::string& path) { announced.push_back(path); };
    ProgressState progress;

    RunWorkerAndWait(progress, [&] { ImportFolder(files, root, progress); });

    const auto members = Members(files);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {root + "a.png", ""}, {root + "b.PNG", ""}, {root + "sub/e.png", "sub/"}};
    EXPECT_EQ(members, expected);
    EXPECT_EQ(announced, (std::vector<std::string>{root + "a.png", root + "b.PNG", root + "sub/e.png"}));
    const ProgressSnapshot result = progress.Snapshot();
    EXPECT_EQ(result.resultCount, 3);
    EXPECT_EQ(result.index, 5);  // top-level entries taken, the subfolder counting as one

    // The same input again adds nothing.
    RunWorkerAndWait(progress, [&] { ImportFolder(files, root, progress); });
    // resultCount counts only what one run adds, and every path of the second run is already a
    // member.
    EXPECT_EQ(progress.Snapshot().resultCount, 0);
    EXPECT_EQ(files.Size(), 3u);
}

TEST(InputGathering, ListFileAddsEachNamedThingOnce) {
    struct Case {
        const char* name;
        std::string bom;
        std::string eol;
    };
    // The mark is the UTF-8 byte order mark; the last case pairs it with lone CR line ends.
    for (const Case& c : {Case{"CR LF with mark", "\xEF\xBB\xBF", "\r\n"}, Case{"LF", "", "\n"}, Case{"CR", "", "\r"},
                          Case{"CR with mark", "\xEF\xBB\xBF", "\r"}}) {
        TempDir dir;
        MakeMixedFolder(dir / "folder");
        ASSERT_TRUE(WriteImage(dir / "one.png"));
        const std::string one = dir.str() + "one.png";
        const std::string folder = dir.str() + "folder";
        // The list holds one.png twice (the second time with no line end), two blank lines and a
        // space-only line, a missing file, and the folder padded with spaces.
        WriteFile(dir / "list.txt", c.bom + one + c.eol + c.eol + "   " + c.eol + dir.str() + "missing.png" + c.eol +
                                        "  " + folder + " " + c.eol + one);
        InputFileSet files;
        ProgressState progress;

        RunWorkerAndWait(progress, [&] { ImportListFile(files, dir.str() + "list.txt", "", progress); });

        const std::vector<std::pair<std::string, std::string>> expected = {
            {one, ""}, {folder + "/a.png", ""}, {folder + "/b.PNG", ""}, {folder + "/sub/e.png", ""}};
        EXPECT_EQ(Members(files), expected) << c.name;
        EXPECT_EQ(progress.Snapshot().resultCount, 4) << c.name;
        EXPECT_EQ(progress.Snapshot().index, 4) << c.name;  // lines that are not blank
    }
}

TEST(InputGathering, MissingOrFolderListFileAddsNothing) {
    TempDir dir;
    InputFileSet files;
    ProgressState progress;
    // Neither an absent list nor a folder given as a list yields any line to count.
    for (const std::string& list : {dir.str() + "absent.txt", dir.str()}) {
        RunWorkerAndWait(progress, [&] { ImportListFile(files, list, "", progress); });
        EXPECT_EQ(progress.Snapshot().resultCount, 0);
        EXPECT_EQ(progress.Snapshot().index, 0);
    }
}

TEST(InputGathering, NonAsciiNamesInFoldersAndLists) {
    TempDir dir;
    const std::string folder = dir.str() + "Ärger 写真";
    fs::create_directories(fs::path(folder) / "ünter");
    ASSERT_TRUE(WriteImage(fs::path(folder) / "naïve ☃.png"));
    ASSERT_TRUE(WriteImage(fs::path(folder) / "ünter" / "ß.png"));
    InputFileSet files;
    ProgressState progress;

    RunWorkerAndWait(progress, [&] { ImportFolder(files, folder + "/", progress); });
    EXPECT_EQ(Members(files), (std::vector<std::pair<std::string, std::string>>{
                                  {folder + "/naïve ☃.png", ""}, {folder + "/ünter/ß.png", "ünter/"}}));

    InputFileSet listed;
    // A list with a byte order mark and CR LF endings still names the file exactly.
    WriteFile(dir / "liste.lst", "\xEF\xBB\xBF" + folder + "/naïve ☃.png\r\n");
    RunWorkerAndWait(progress, [&] { ImportListFile(listed, dir.str() + "liste.lst", "", progress); });
    EXPECT_EQ(progress.Snapshot().resultCount, 1);
    EXPECT_TRUE(listed.Contains(folder + "/naïve ☃.png"));
}

// The set is keyed by path text: a folder reached through a link is a second
// set of members, and the real folder keeps its own whatever the name order.
// Only links back into their own ancestry are not followed.
TEST(InputGathering, LinkedFoldersAddBothPathsAndLoopsEnd) {
    TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directories(root / "a" / "b");
    fs::create_directories(root / "real");
    fs::create_directories(root / "zreal");
    ASSERT_TRUE(WriteImage(root / "top.png"));
    ASSERT_TRUE(WriteImage(root / "a" / "b" / "deep.png"));
    ASSERT_TRUE(WriteImage(root / "real" / "g.png"));
    ASSERT_TRUE(WriteImage(root / "zreal" / "h.png"));
    // Links whose names sort before their targets.
    fs::create_directory_symlink("real", root / "alink");
    fs::create_directory_symlink("zreal", root / "blink");
    // up and to-root point back into their own ancestry and are not followed, while z-alias-of-a
    // points to a folder elsewhere in the tree and is.
    fs::create_directory_symlink("..", root / "a" / "b" / "up");      // back to a/
    fs::create_directory_symlink(root, root / "a" / "to-root");       // back to the root
    fs::create_directory_symlink(root / "a", root / "z-alias-of-a");  // a second way into a/
    InputFileSet files;
    ProgressState progress;

    RunWorkerAndWait(progress, [&] { ImportFolder(files, root.string() + "/", progress); });

    const std::string r = root.string() + "/";
    // Members come in name order, each folder entered where its name falls, so a/b/deep.png
    // precedes alink. Under z-alias-of-a only b/deep.png is found, and nothing through b/up or
    // to-root.
    EXPECT_EQ(Members(files), (std::vector<std::pair<std::string, std::string>>{
                                  {r + "a/b/deep.png", "a/b/"},
                                  {r + "alink/g.png", "alink/"},
                                  {r + "blink/h.png", "blink/"},
                                  {r + "real/g.png", "real/"},
                                  {r + "top.png", ""},
                                  {r + "z-alias-of-a/b/deep.png", "z-alias-of-a/b/"},
                                  {r + "zreal/h.png", "zreal/"}}));
    // A walk started below the root reaches the root through the link and
    // finds the root's files under new spellings, which are new keys; it
    // still ends.
    EXPECT_EQ(ScanFolder(files, r + "a/", r), 5);
    EXPECT_TRUE(files.Contains(r + "a/to-root/top.png"));
}

TEST(InputGathering, SingleFiles) {
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir / "photo.jpg"));
    ASSERT_TRUE(WriteImage(dir / "photo.PNG"));
    ASSERT_TRUE(WriteImage(dir / "no-extension"));
    fs::create_directory(dir / "folder.png");
    InputFileSet files;
    // A .jpg, a name with no extension, a missing file and a folder named like a PNG are each
    // refused.
    EXPECT_FALSE(AddInputFile(files, dir.str() + "photo.jpg", ""));
    EXPECT_FALSE(AddInputFile(files, dir.str() + "no-extension", ""));
    EXPECT_FALSE(AddInputFile(files, dir.str() + "missing.png", ""));
    EXPECT_FALSE(AddInputFile(files, dir.str() + "folder.png", ""));
    EXPECT_TRUE(AddInputFile(files, dir.str() + "photo.PNG", ""));
    // Uppercase .PNG is accepted, but the same path a second time returns false.
    EXPECT_FALSE(AddInputFile(files, dir.str() + "photo.PNG", ""));
    // Keys are exact: another spelling of the same file is another entry.
    EXPECT_TRUE(AddInputFile(files, dir.str() + "./photo.PNG", ""));
    EXPECT_EQ(files.Size(), 2u);
}

TEST(InputGathering, RelativeSubfolder) {
    struct Case {
        std::string file, root, expected;
    };
    // Only a leading match of root counts, and the subfolder is the rest of the path up to its
    // last slash; an empty root or an empty file gives "".
    for (const Case& c : std::vector<Case>{
             {"/pics/x.png", "/pics/", ""},
             {"/pics/2/y.png", "/pics/", "2/"},
             {"/pics/a/b/x.png", "/pics/", "a/b/"},
             {"/pics/2024/pics/x.png", "/pics/", "2024/pics/"},  // the root text again further down
             {"/other/pics/x.png", "/pics/", ""},
             {"/PICS/a/x.png", "/pics/", ""},  // case-sensitive
             {"/pics/a/x.png", "", ""},
             {"", "/pics/", ""},
         })
        EXPECT_EQ(RelativeSubfolder(c.file, c.root), c.expected) << c.file << " in " << c.root;
}

TEST(InputGathering, StopsBetweenTopLevelItems) {
    TempDir dir;
    MakeMixedFolder(dir.path());
    InputFileSet files;
    ProgressState progress;
    progress.Reset();
    progress.keepRunning = false;
    // With keepRunning false before the call, ImportFolder runs on this thread and takes no item.
    ImportFolder(files, dir.str(), progress);
    EXPECT_EQ(progress.Snapshot().index, 0);
    EXPECT_TRUE(files.Empty());

    // A held gate keeps the worker before its first item until released.
    progress.Reset();
    progress.pauseGate.Hold();
    std::thread worker([&] { ImportFolder(files, dir.str(), progress); });
    // The pause gives the worker time to reach the gate, and the index still at 0 shows it waits
    // there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(progress.Snapshot().index, 0);
    progress.pauseGate.Release();
    worker.join();
    // Once released, the walk takes all five top-level entries and adds the three PNG files.
    EXPECT_EQ(progress.Snapshot().index, 5);
    EXPECT_EQ(files.Size(), 3u);
}

TEST(InputFileSet, RemoveKeepsTheOrderOfTheRest) {
    InputFileSet files;
    for (const char* path : {"/a.png", "/b.png", "/c.png", "/d.png"}) ASSERT_TRUE(files.Insert(path, ""));
    // Removing an absent path returns false, and the remaining members close up in their order.
    EXPECT_TRUE(files.Remove("/b.png"));
    EXPECT_FALSE(files.Remove("/b.png"));
    EXPECT_TRUE(files.Remove("/d.png"));
    ASSERT_EQ(files.Size(), 2u);
    EXPECT_EQ(files[0].path, "/a.png");
    EXPECT_EQ(files[1].path, "/c.png");
    // A removed path can be added again and goes to the end; a path already present is refused.
    EXPECT_TRUE(files.Insert("/b.png", "x/"));
    EXPECT_FALSE(files.Insert("/c.png", ""));
    EXPECT_EQ(files[2].path, "/b.png");
}
