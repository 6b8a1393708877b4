/*
 * Runs ExportListFile and ImportListFile on a worker through a ProgressState and checks what lands
 * on disk. The export writes a fixed three-byte prefix, then each row followed by CRLF. It skips
 * rows that hold a line break. It replaces an older list without leaving extra files or changing
 * the list's permissions, and it writes nothing when the target cannot be created. Clearing
 * keepRunning while the pause gate is held ends the export before its first row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "inputs/InputGathering.h"
#include "inputs/ListExport.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Rows written, as the export reports them.
int32_t Export(const std::vector<std::string>& rows, const std::string& path) {
    ProgressState progress;
    RunWorkerAndWait(progress, [&] { ExportListFile(rows, path, progress); });
    return progress.Snapshot().resultCount;
}

// Sorted, so comparing with an expected list does not depend on directory order.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ListExport, NonAsciiRowsSurviveExportAndImport) {
    TempDir dir;
    fs::create_directories(dir / "Bilder \xC3\xA4\xC3\xB6\xC3\xBC");
    fs::create_directories(dir / "\xE6\x97\xA5\xE6\x9C\xAC");
    // The rows mix non-ASCII folder and file names with a plain one, and each row is made a real
    // image before export.
    const std::vector<std::string> rows = {
        dir.str() + "Bilder \xC3\xA4\xC3\xB6\xC3\xBC/Sommer \xC3\x9F.png",
        dir.str() + "\xE6\x97\xA5\xE6\x9C\xAC/\xE5\x86\x99\xE7\x9C\x9F.png",
        dir.str() + "plain.png",
    };
    for (const std::string& row : rows) ASSERT_TRUE(WriteImage(row));
    const std::string list = dir.str() + "list.txt";

    EXPECT_EQ(Export(rows, list), 3);
    // Every row ends in CRLF, the last one included, and the rows keep the given order after the
    // prefix.
    EXPECT_EQ(ReadFile(list), "\xEF\xBB\xBF" + rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2] + "\r\n");

    InputFileSet files;
    ProgressState progress;
    // Reading the list back must give the same paths in the same order, so no byte of a name is
    // altered on either side.
    RunWorkerAndWait(progress, [&] { ImportListFile(files, list, "", progress); });
    std::vector<std::string> imported;
    for (const InputFile& file : files) imported.push_back(file.path);
    EXPECT_EQ(imported, rows);
}

TEST(ListExport, ReplacesAnOlderListAndLeavesNoPartFile) {
    TempDir dir;
    const std::string list = dir.str() + "list.txt";
    // The older list is longer and has non-default permissions. Afterwards the list must hold only
    // the new content and keep these permissions.
    WriteFile(list, std::string(5000, 'o'));
    fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ProgressState progress;
    RunWorkerAndWait(progress, [&] { ExportListFile({"/a.png", "/line\nbreak.png", "/b.png"}, list, progress); });
    // index counts every row taken, including the one with a line break, while resultCount counts
    // only the two rows written.
    EXPECT_EQ(progress.Snapshot().index, 3);  // every row taken
    EXPECT_EQ(progress.Snapshot().resultCount, 2);
    EXPECT_EQ(ReadFile(list), "\xEF\xBB\xBF/a.png\r\n/b.png\r\n");
    // Only list.txt remains, so no temporary file from the replacement is left in the folder.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // An empty row list still writes the prefix, so the file shrinks to those three bytes.
    EXPECT_EQ(Export({}, list), 0);
    EXPECT_EQ(ReadFile(list), "\xEF\xBB\xBF");
}

TEST(ListExport, FileThatCannotBeWrittenCountsNothingAndKeepsWhatWasThere) {
    TempDir dir;
    // A folder with a file in it holds the target name, so the export can neither write nor
    // replace it.
    fs::create_directories(dir / "taken.txt");
    WriteFile(dir / "taken.txt" / "inside", "x");
    EXPECT_EQ(Export({"/a.png"}, dir.str() + "taken.txt"), 0);  // a folder holds the name
    EXPECT_EQ(ReadFile(dir / "taken.txt" / "inside"), "x");
    // The export does not create a missing parent folder, and nothing new appears in dir.
    EXPECT_EQ(Export({"/a.png"}, dir.str() + "missing/list.txt"), 0);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"taken.txt"});
}

TEST(ListExport, StopBeforeTheNextRowKeepsWhatWasWritten) {
    TempDir dir;
    const std::string list = dir.str() + "list.txt";
    ProgressState progress;
    progress.Reset();
    // The gate is held before the worker starts so it waits before its first row. keepRunning is
    // cleared before Release, so the worker sees the stop as soon as it passes the gate.
    progress.pauseGate.Hold();  // as while the break question is on screen
    std::thread worker([&] { ExportListFile({"/a.png", "/b.png"}, list, progress); });
    progress.keepRunning = false;
    progress.pauseGate.Release();
    worker.join();
    EXPECT_EQ(progress.Snapshot().resultCount, 0);
    // The prefix is still on disk, so a stopped export leaves an empty list rather than no file.
    EXPECT_EQ(ReadFile(list), "\xEF\xBB\xBF");
}
