/*
 * Tests the message catalogue, which looks up texts by group and key. The catalogue can be built
 * from the built-in table, from any table of pairs in which "_GROUP_" and "_END_" rows mark the
 * groups and the end, or from a language file laid over the English texts. BuiltIn loads the
 * default catalogue. CatalogueText answers kMissing for anything it cannot find. A language file's
 * entry is refused, with a warning, when its placeholders differ from the English text's.
 */
#include <gtest/gtest.h>

#include "settings/MessageCatalogue.h"
#include "settings/Placeholders.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

// This is the text CatalogueText returns when the group or the key is not found.
constexpr const char* kMissing = "%NO_STRING_ERROR%";

MessageCatalogue BuiltIn() {
    MessageCatalogue catalogue;
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(catalogue.LoadCatalogue());
    return catalogue;
}

}  // namespace

TEST(MessageCatalogue, EveryBuiltInTextIsFoundByItsGroupAndKey) {
    const MessageCatalogue catalogue = BuiltIn();
    std::string group;
    size_t groups = 0, entries = 0;
    for (const TextPair& pair : BuiltInTexts()) {
        // The table ends at the "_END_" row; nothing after it is counted.
        if (pair.first == "_END_") break;
        // A "_GROUP_" row only sets the group for the rows after it and is not counted as an
        // entry.
        if (pair.first == "_GROUP_") {
            group = pair.second;
            ++groups;
            continue;
        }
        ++entries;
        EXPECT_EQ(catalogue.CatalogueText(group, pair.first), pair.second) << group << "/" << pair.first;
    }
    // These counts pin the size of the built-in table, so adding or removing a text means changing
    // them.
    EXPECT_EQ(groups, 10u);
    EXPECT_EQ(entries, 412u);
}

TEST(MessageCatalogue, Lookups) {
    const MessageCatalogue catalogue = BuiltIn();
    struct Case { const char* group; const char* key; std::string text; };
    // Group and key match regardless of letter case ("msg", "CHECK FOR UPDATES"), but only as
    // whole words: a key that has one letter too many or too few is missing. The same key can also
    // give different texts in different groups.
    const Case cases[] = {
        {"Preferences", "Check For Updates", "Check for Updates:"},
        {"msg", "CHECK FOR UPDATES", "Check for Updates"},
        {"Menu", "Select Input Files", "Add Input Files..."},
        {"Menu", "Select Input File", "Add Input File..."},
        {"Dialog", "Select Input Files", "Select Input Files"},
        {"Preferences", "Medium", "Medium"},
        {"Custom-Converter", "to", "To:"},
        {"Msg", "Invalid input folder",
         "The following input folder is invalid or doesn't exist:\r\n%s1%\r\n\r\nPlease, correct the input path and try again!"},
        {"Msg", "Missing key", kMissing},
        {"Missing group", "Error", kMissing},
        {"", "Error", kMissing},
        {"Msg", "", kMissing},
        {"Menu", "Select Input Filesx", kMissing},
        {"Menu", "Select Input Fil", kMissing},
        {"Msg", "\xC3\xA9rror", kMissing},
    };
    // Twice, so that lookups run both with and without the remembered group.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) EXPECT_EQ(catalogue.CatalogueText(c.group, c.key), c.text) << c.group << "/" << c.key;

    // FillPlaceholders puts its arguments in place of %s1% and %s2%; the second check shows that
    // an upper-case %S1% is filled as well.
    EXPECT_EQ(FillPlaceholders(catalogue.CatalogueText("Msg", "Files converted"), "3", "4"), "Files converted: 3 of 4");
    EXPECT_EQ(FillPlaceholders("Files: %S1% of %s2%", "3", "4"), "Files: 3 of 4");
}

TEST(MessageCatalogue, BuildsFromAnyTable) {
    // The marker rows match in any letter case. A group with no rows ("Empty") answers kMissing,
    // and "Ignored" after "_end_" is never loaded. Keys are kept in sorted order, so "a" is found
    // before "Ab", and of two "Same" rows the one that sorts first ("alpha") wins.
    const TextPair table[] = {
        {"_group_", "Empty"},
        {"_Group_", "one"},
        {"Ab", "second by key"},
        {"a", "prefix first"},
        {"Same", "zulu"},
        {"Same", "alpha"},
        {"b", "after a"},
        {"_end_", ""},
        {"Ignored", "after the end"},
    };
    MessageCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadCatalogue(table, ""));
    EXPECT_EQ(catalogue.CatalogueText("ONE", "A"), "prefix first");
    EXPECT_EQ(catalogue.CatalogueText("one", "ab"), "second by key");
    EXPECT_EQ(catalogue.CatalogueText("one", "b"), "after a");
    EXPECT_EQ(catalogue.CatalogueText("one", "same"), "alpha");  // the first in sorted order
    EXPECT_EQ(catalogue.CatalogueText("one", "Ignored"), kMissing);
    EXPECT_EQ(catalogue.CatalogueText("Empty", "a"), kMissing);
}

TEST(MessageCatalogue, LanguageFileReplacesTheTextsItHas) {
    TempDir dir;
    // The file has no byte order mark and writes its group and key names in other letter cases. It
    // also ends with a byte that is not valid UTF-8, which comes back widened into a two-byte
    // UTF-8 sequence.
    WriteFile(dir / "de.ini", "[MSG]\r\nerror = Fehler\r\nWarning = Achtung \xA9\r\nUnknown = x\r\n[menu]\r\nfile = Datei\r\n");
    MessageCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadCatalogue((dir / "de.ini").string()));
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Error"), "Fehler");
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Warning"), "Achtung \xC2\xA9");
    EXPECT_EQ(catalogue.CatalogueText("Menu", "File"), "Datei");
    EXPECT_EQ(catalogue.CatalogueText("Menu", "New"), "New");
    // A key that the English table lacks is not added by the language file.
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Unknown"), kMissing);

    // A missing language file still loads successfully and gives plain English, replacing the
    // previous file's texts.
    ASSERT_TRUE(catalogue.LoadCatalogue((dir / "missing.ini").string()));
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Error"), "Error");
}

TEST(MessageCatalogue, ALanguageFileNeverBreaksAText) {
    TempDir dir;
    // The file carries a byte order mark. Placeholders may change order and \n escapes become
    // CRLF, but the set of placeholders must stay the same as in the English text.
    WriteFile(dir / "de.ini", "\xEF\xBB\xBF[Msg]\r\n"
                              // kept: placeholders moved, line breaks written as \n
                              "Files converted = %s2% Dateien, davon konvertiert: %s1%\r\n"
                              "Invalid input folder = Ungültiger Ordner:\\n%s1%\\n\\nBitte korrigieren!\r\n"
                              // refused: a placeholder dropped, one added, one changed
                              "Unable to open file = Die Datei lässt sich nicht öffnen!\r\n"
                              "Conversion complete = Fertig: %s1%\r\n"
                              "Import complete = Import fertig: %s2%\r\n"
                              "Progress = (%S1%/%s2%)\r\n");
    MessageCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadCatalogue((dir / "de.ini").string()));
    EXPECT_EQ(FillPlaceholders(catalogue.CatalogueText("Msg", "Files converted"), "3", "4"),
              "4 Dateien, davon konvertiert: 3");
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Invalid input folder"),
              "Ungültiger Ordner:\r\n%s1%\r\n\r\nBitte korrigieren!");
    // "%S1%" counts as "%s1%", so this entry is accepted and kept exactly as written.
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Progress"), "(%S1%/%s2%)");  // letter case does not matter
    // Each refused entry falls back to its English text.
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Unable to open file"), "Unable to open the file: %s1%!");
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Conversion complete"), "Conversion complete");
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Import complete"), "Import complete, new files added: %s1%");
    EXPECT_EQ(catalogue.CatalogueText("Menu", "File"), "File");  // what the file lacks stays English
    const std::string file = (dir / "de.ini").string();
    // Warnings name the file and give the group and key in upper case. They come in alphabetical
    // key order, not the order of the lines in the file.
    EXPECT_EQ(catalogue.LanguageWarnings(),
              (std::vector<std::string>{
                  file + ": [MSG] CONVERSION COMPLETE: refused, its placeholders differ from the English text's",
                  file + ": [MSG] IMPORT COMPLETE: refused, its placeholders differ from the English text's",
                  file + ": [MSG] UNABLE TO OPEN FILE: refused, its placeholders differ from the English text's"}));

    // The next load starts afresh.
    ASSERT_TRUE(catalogue.LoadCatalogue());
    // Loading again clears the warnings of the previous load.
    EXPECT_TRUE(catalogue.LanguageWarnings().empty());
}
