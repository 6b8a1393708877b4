/*
 * Checks the shipped translations and the code that carries them: .po text is parsed and written
 * back, TranslationProblems lists what each entry lacks, LanguageFileFromPo and PoFromLanguageFile
 * convert between a .po and the .ini file MessageCatalogue loads, and a pseudo language is
 * generated. The shipped .po files must have no problems and every built .ini must keep the
 * English placeholder counts. The other tests work on inline text, the template and temporary
 * folders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "languages/Translations.h"
#include "settings/LanguageFiles.h"
#include "settings/MessageCatalogue.h"
#include "settings/Placeholders.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::languages;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// The languages the program ships, by the name of their translation.
const std::vector<std::string> kShipped = {"de", "es", "fr", "it", "pl", "pt_BR", "ru", "zh_CN"};

// Uses EXPECT rather than ASSERT, so a parse failure is recorded with the path and error while the
// caller still gets the PoFile as ParsePo left it.
PoFile ReadPo(const fs::path& path) {
    PoFile po;
    std::string error;
    EXPECT_TRUE(ParsePo(ReadFile(path), po, error)) << path << ": " << error;
    return po;
}

}  // namespace

TEST(Translations, EveryShippedTranslationIsComplete) {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(TOLVANE_PO_DIR))
        if (item.path().extension() == ".po") found.push_back(item.path().stem().string());
    // Directory order is unspecified, so the names are sorted before comparing with kShipped,
    // which is listed in sorted order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, kShipped);

    // One list for every file, so whoever adds or changes an English text
    // sees at once what each translation needs.
    std::string problems;
    for (const std::string& code : found) {
        for (const std::string& problem : TranslationProblems(ReadPo(fs::path(TOLVANE_PO_DIR) / (code + ".po"))))
            problems += "po/" + code + ".po: " + problem + "\n";
    }
    EXPECT_EQ(problems, "") << "Translate these entries (msgctxt \"Group|Key\"); "
                               "`cmake --build build --target tolvane_update_po` adds new English texts to every file";
}

TEST(Translations, EveryBuiltLanguageFileReplacesEveryTextWithItsPlaceholders) {
    MessageCatalogue english;
    // Loaded with no path, this holds the English texts each translation is compared with.
    english.LoadCatalogue();
    for (const std::string& code : kShipped) {
        const std::string path = std::string(TOLVANE_LANGUAGES_DIR) + "/" + code + ".ini";
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        MessageCatalogue catalogue;
        catalogue.LoadCatalogue(path);
        // Each file must load without warnings and give a language name other than "English".
        EXPECT_TRUE(catalogue.LanguageWarnings().empty()) << code;
        EXPECT_NE(catalogue.CatalogueText("Language", "Name"), "English") << code;
        int same = 0;
        for (const CatalogueEntry& entry : CatalogueEntries()) {
            const std::string text = catalogue.CatalogueText(entry.group, entry.key);
            // Checked per entry, so a dropped or doubled placeholder is reported with the entry's
            // context.
            EXPECT_EQ(PlaceholderCounts(text), PlaceholderCounts(entry.english)) << code << " " << entry.Context();
            // Counts texts identical to English; up to 59 are tolerated for names that stay the
            // same in every language.
            same += text == english.CatalogueText(entry.group, entry.key);
        }
        // Format and codec names stay as they are; words do not.
        EXPECT_LT(same, 60) << code;
    }
}

TEST(Translations, PoFilesAreReadAsGettextWritesThem) {
    const std::string text =
        "# Translation\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Language: de\\n\"\n"
        "\n"
        "#: a comment\n"
        "msgctxt \"Msg|Invalid input folder\"\n"
        "msgid \"\"\n"
        "\"The folder:\\n\"\n"
        "\"%s1%\"\n"
        "msgstr \"Der \\\"Ordner\\\":\\n\"\n"
        "\"%s1%\"\n"
        "\n"
        "#, fuzzy\n"
        "msgctxt \"Menu|File\"\n"
        "msgid \"File\"\n"
        "msgstr \"Datei\"\n"
        "\n"
        "#~ msgctxt \"Menu|Gone\"\n"
        "#~ msgid \"Gone\"\n"
        "#~ msgstr \"Weg\"\n";
    PoFile po;
    std::string error;
    ASSERT_TRUE(ParsePo(text, po, error)) << error;
    // The header is the msgstr of the entry with an empty msgid, its escaped newline decoded.
    EXPECT_EQ(po.header, "Language: de\n");
    // Only two entries remain: the header is kept apart, the "#:" comment is skipped and the "#~"
    // obsolete entry is dropped.
    ASSERT_EQ(po.entries.size(), 2u);
    EXPECT_EQ(po.entries[0].context, "Msg|Invalid input folder");
    // Continuation lines are joined, and escaped newlines and quotes become real characters.
    EXPECT_EQ(po.entries[0].id, "The folder:\n%s1%");
    EXPECT_EQ(po.entries[0].text, "Der \"Ordner\":\n%s1%");
    EXPECT_FALSE(po.entries[0].fuzzy);
    EXPECT_TRUE(po.entries[1].fuzzy);

    PoFile again;
    // Writing with PoText and parsing again keeps the header, the text and the fuzzy flag.
    ASSERT_TRUE(ParsePo(PoText(po), again, error)) << error;
    EXPECT_EQ(again.header, po.header);
    ASSERT_EQ(again.entries.size(), 2u);
    EXPECT_EQ(again.entries[0].text, po.entries[0].text);
    EXPECT_TRUE(again.entries[1].fuzzy);

    EXPECT_FALSE(ParsePo("msgid \"a\"\nmsgstr unquoted\n", po, error));
    EXPECT_EQ(error, "line 2: a string not in double quotes");
    // A quoted string with no msgid or msgstr before it is refused.
    EXPECT_FALSE(ParsePo("\"stray\"\n", po, error));
}

TEST(Translations, OnlyTranslationsOfTheCurrentEnglishWithItsPlaceholdersCount) {
    // Starts from a template of every catalogue entry and changes five: two valid translations,
    // one that lost its placeholder, one marked fuzzy and one whose msgid differs from the current
    // English.
    PoFile po = TemplateFile();
    for (PoEntry& entry : po.entries) {
        if (entry.context == "Msg|Files converted") entry.text = "Konvertiert: %s1% von %s2%";
        if (entry.context == "Msg|Invalid input folder") entry.text = "Ungültig:\n%s1%";
        if (entry.context == "Msg|Unable to open file") entry.text = "Nicht zu öffnen!";  // lost %s1%
        if (entry.context == "Menu|File") entry.text = "Datei", entry.fuzzy = true;
        if (entry.context == "Menu|New") entry.text = "Neu", entry.id = "New file";  // made for an old English text
    }
    const std::vector<std::string> problems = TranslationProblems(po);
    const auto has = [&problems](const std::string& line) {
        return std::find(problems.begin(), problems.end(), line) != problems.end();
    };
    EXPECT_TRUE(has("Msg|Unable to open file: its placeholders differ from the English text's"));
    EXPECT_TRUE(has("Menu|File: fuzzy"));
    EXPECT_TRUE(has("Menu|New: made for another English text"));
    EXPECT_TRUE(has("Menu|Open: missing"));
    EXPECT_FALSE(has("Msg|Files converted: missing"));
    // Every entry but the two valid ones gives exactly one problem, the untouched ones "missing":
    // with N catalogue entries, N - 2 lines.
    EXPECT_EQ(problems.size(), CatalogueEntries().size() - 2);

    // The language file holds the two that count, and the catalogue reads them.
    TempDir dir;
    WriteFile(dir / "de.ini", LanguageFileFromPo(po));
    MessageCatalogue catalogue;
    catalogue.LoadCatalogue((dir / "de.ini").string());
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Files converted"), "Konvertiert: %s1% von %s2%");
    // The catalogue reads the translation's "\n" as "\r\n".
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Invalid input folder"), "Ungültig:\r\n%s1%");
    // A translation with a problem is not written, so the catalogue falls back to the English
    // text.
    EXPECT_EQ(catalogue.CatalogueText("Msg", "Unable to open file"), "Unable to open the file: %s1%!");
    EXPECT_EQ(catalogue.CatalogueText("Menu", "File"), "File");

    // And back: a language file becomes a translation again.
    IniDocument file;
    ASSERT_TRUE(IniDocument::Load((dir / "de.ini").string(), file));
    // A .po rebuilt from the language file, with the header given here, shows the same N - 2
    // problems, and its newline is "\n" again.
    const PoFile back = PoFromLanguageFile(file, "Language: de\n");
    EXPECT_EQ(TranslationProblems(back).size(), CatalogueEntries().size() - 2);
    for (const PoEntry& entry : back.entries)
        if (entry.context == "Msg|Invalid input folder") EXPECT_EQ(entry.text, "Ungültig:\n%s1%");
}

TEST(Translations, ThePseudoLanguageIsLongerAndKeepsThePlaceholders) {
    TempDir dir;
    WriteFile(dir / "qps.ini", PseudoLanguageFile());
    MessageCatalogue catalogue;
    catalogue.LoadCatalogue((dir / "qps.ini").string());
    EXPECT_TRUE(catalogue.LanguageWarnings().empty());
    // Pseudo texts are bracketed, with accented letters; the longer message gains a padding tail,
    // and FillPlaceholders still finds %s1% and %s2% to put 3 and 4 in.
    EXPECT_EQ(catalogue.CatalogueText("Menu", "File"), "[Ƒîļé]");
    EXPECT_EQ(FillPlaceholders(catalogue.CatalogueText("Msg", "Files converted"), "3", "4"),
              "[Ƒîļéš çöñṽéŕţéð: 3 öƒ 4~·~·~·~·]");
}
