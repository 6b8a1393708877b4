#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli/ProgressLine.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

TEST(ProgressLine, SaysHowFarHowFastAndHowLongInTheCataloguesLanguage) {
    using std::chrono::seconds;
    MessageCatalogue english, german;
    english.LoadCatalogue();
    german.LoadCatalogue(TOLVANE_LANGUAGES_DIR "/de.ini");
    const struct {
        int finished, failed, total;
        seconds elapsed;
        std::string text, german;
    } cases[] = {
        {0, 0, 10, seconds(0), "0/10 files, 0 failed, 0.0 files/s, 0:00 elapsed",
         "0/10 Dateien, fehlgeschlagen: 0, 0,0 Dateien/s, vergangen: 0:00"},
        {30, 2, 120, seconds(10), "30/120 files, 2 failed, 3.0 files/s, 0:10 elapsed, 0:30 left",
         "30/120 Dateien, fehlgeschlagen: 2, 3,0 Dateien/s, vergangen: 0:10, verbleibend: 0:30"},
        {1, 0, 7201, seconds(2), "1/7201 files, 0 failed, 0.5 files/s, 0:02 elapsed, 4:00:00 left",
         "1/7201 Dateien, fehlgeschlagen: 0, 0,5 Dateien/s, vergangen: 0:02, verbleibend: 4:00:00"},
    };
    for (const auto& c : cases) {
        ProgressSnapshot progress;
        progress.finished = c.finished;
        progress.failed = c.failed;
        EXPECT_EQ(ConversionText(english, progress, c.total, c.elapsed), c.text);
        EXPECT_EQ(ConversionText(german, progress, c.total, c.elapsed), c.german);
    }
    ProgressSnapshot gathering;
    gathering.index = 1200;
    EXPECT_EQ(GatheringText(english, gathering), "Importing... 1200 items looked at");
    EXPECT_EQ(GatheringText(german, gathering), "Importieren... untersuchte Einträge: 1200");
}

TEST(ProgressLine, ShownOnATerminalOnlyAndErasedBeforeTheSummary) {
    TempDir dir;
    fs::create_directories(dir / "in");
    ASSERT_TRUE(WriteImage(dir / "in" / "0.png", 2400, 1800));
    for (int i = 1; i < 8; ++i) fs::copy_file(dir / "in" / "0.png", dir / "in" / (std::to_string(i) + ".png"));
    const std::vector<std::string> args = {"-i", dir.str() + "in", "-c", "png", "--png-compression=zlib9",
                                           "--threads=2", "--skip-existing=no"};
    RunOptions terminal;
    terminal.stderrOnTerminal = true;
    const RunResult r = RunTolvane(args, terminal);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.ends_with("Converting...\nConversion complete\nFiles converted: 8 of 8\n")) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("\r[0-8]/8 files, 0 failed, [0-9.]+ files/s, [0-9]+:[0-9][0-9] elapsed")))
        << r.err;
    EXPECT_TRUE(r.err.ends_with("\r\033[K")) << r.err;

    // Quiet: no line at all, terminal or not.
    std::vector<std::string> quiet = args;
    quiet.push_back("-q");
    EXPECT_EQ(RunTolvane(quiet, terminal).err, "");
}
