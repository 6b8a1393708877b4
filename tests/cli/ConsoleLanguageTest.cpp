#include <gtest/gtest.h>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// A run in German, with a data folder of its own for the user's languages.
struct GermanRun {
    TempDir dir;
    RunOptions options;
    GermanRun() {
        options.env = {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"},
                       {"XDG_DATA_HOME", dir.str() + "data"}};
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        WriteImage(dir / "in/a.png", 12, 8);
        WriteImage(dir / "in/b.png", 9, 7);
        WriteFile(dir / "in/broken.png", "\x89PNG\r\n\x1A\n not really");
    }
    std::vector<std::string> Args(const std::string& out) const {
        return {"-i", dir.str() + "in", "-o", out, "-c", "png", "--skip-existing=no"};
    }
};

}  // namespace

TEST(ConsoleLanguage, ProgressAndSummaryFollowTheLocaleWhileScriptLinesStay) {
    GermanRun run;
    const RunResult r = RunTolvane(run.Args(run.dir.str() + "out"), run.options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.ends_with("Vorbereitung...\nImportieren...\nImport abgeschlossen, neu hinzugefügte Dateien: 3\n"
                                "Konvertieren...\nKonvertierung abgeschlossen\nKonvertierte Dateien: 2 von 3\n"))
        << r.out;
    // The progress line, which needs a terminal, is held to its German text in ProgressLineTest.

    // The lines scripts read keep their English words.
    const RunResult refused = RunTolvane(run.Args(run.dir.str() + "missing"), run.options);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Error: Invalid output folder\n"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.ends_with("Vorbereitung...\n")) << refused.out;

    // English where the locale asks for it, and where it names no translation.
    for (const char* lang : {"C.UTF-8", "ja_JP.UTF-8"}) {
        RunOptions english = run.options;
        english.env[3].second = lang;
        EXPECT_TRUE(RunTolvane(run.Args(run.dir.str() + "out"), english).out.ends_with("Files converted: 2 of 3\n"))
            << lang;
    }
}

TEST(ConsoleLanguage, TheUsersLanguageFileComesFirstAndItsRefusedEntriesAreToldUnderDebug) {
    GermanRun run;
    fs::create_directories(run.dir / "data/tolvane/languages");
    WriteFile(run.dir / "data/tolvane/languages/de.ini",
              "\xEF\xBB\xBF[Msg]\r\nConversion complete = Alles fertig\r\nFiles converted = Dateien: %s1%\r\n");
    const RunResult r = RunTolvane(run.Args(run.dir.str() + "out"), run.options);
    // Its own text, and English where its text lost a placeholder.
    EXPECT_TRUE(r.out.ends_with("Alles fertig\nFiles converted: 2 of 3\n")) << r.out;
    EXPECT_EQ(r.err.find("Warning:"), std::string::npos) << r.err;

    std::vector<std::string> debug = run.Args(run.dir.str() + "out");
    debug.push_back("-d");
    const RunResult told = RunTolvane(debug, run.options);
    EXPECT_NE(told.err.find("Warning: " + run.dir.str() + "data/tolvane/languages/de.ini: [MSG] FILES CONVERTED: "
                            "refused, its placeholders differ from the English text's\n"),
              std::string::npos)
        << told.err;
}
