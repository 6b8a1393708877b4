/*
 * Tests how a language file is chosen and which languages are offered. The fixture writes small
 * INI files into a user folder and an installed folder under a temporary directory. Chosen passes
 * ChosenLanguageFile a fake environment lookup built from a map and reduces the answer to a short
 * label. The cases cover the locale variable chain, the setting's override, the list from
 * AvailableLanguages, and the escaping done by LanguageFileValue and LanguageFileText.
 */
#include <gtest/gtest.h>

#include <map>

#include "settings/LanguageFiles.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

// A user's and an installed languages folder; the user has a French file of
// their own.
class LanguageFolders : public ::testing::Test {
protected:
    LanguageFolders() {
        // Each installed file's display name is its own code, so the listing test expects entries
        // such as "de=de".
        for (const char* code : {"de", "fr", "pt_BR", "zh_CN"}) Write(installed, code, code);
        Write(user, "fr", "Mon français");
        Write(user, "en", "English");
        // "x-y" is written but is expected neither to be chosen nor to be offered; "en" is also
        // absent from the expected listing.
        Write(user, "x-y", "Bad name");
        Write(user, "sv", "Svenska");
    }
    void Write(const std::string& folder, const std::string& code, const std::string& name) {
        std::filesystem::create_directories(folder);
        // Each file starts with a UTF-8 byte order mark and uses CRLF line endings, so the reader
        // is exercised on both.
        WriteFile(folder + code + ".ini", "\xEF\xBB\xBF[Language]\r\nName = " + name + "\r\n");
    }
    std::string Chosen(std::string_view setting, const std::map<std::string, std::string>& environment) const {
        const std::string path = ChosenLanguageFile(
            setting,
            [&environment](const char* name) {
                const auto found = environment.find(name);
                // A variable missing from the map is answered with nullptr, so it is treated
                // differently from one present with an empty value (see the LC_ALL "" case).
                return found == environment.end() ? nullptr : found->second.c_str();
            },
            {user, installed});
        // An empty path means no file was chosen, which the tests label as the built-in English.
        if (path.empty()) return "English";
        // The label is the file name after the last '/', prefixed "user " when the file came from
        // the user folder; for example ".../user/fr.ini" gives "user fr.ini".
        return (path.starts_with(user) ? "user " : "") + path.substr(path.rfind('/') + 1);
    }

    TempDir temp;
    // These members are declared after temp, so they are initialised after it and can use its
    // path.
    std::string user = temp.str() + "user/";
    std::string installed = temp.str() + "installed/";
};

}  // namespace

TEST_F(LanguageFolders, TheLocaleChainChoosesTheFile) {
    const struct {
        std::map<std::string, std::string> environment;
        std::string file;
    } cases[] = {
        {{}, "English"},
        {{{"LANG", "C"}}, "English"},
        {{{"LANG", "POSIX"}}, "English"},
        {{{"LANG", "C.UTF-8"}}, "English"},
        {{{"LANG", "de_DE.UTF-8"}}, "de.ini"},
        {{{"LANG", "de_AT.UTF-8@euro"}}, "de.ini"},
        {{{"LANG", "de"}}, "de.ini"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt_BR.ini"},
        {{{"LANG", "pt_PT.UTF-8"}}, "English"},  // no Portuguese of Portugal, and Brazil's is not it
        {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN.ini"},
        {{{"LANG", "zh_TW.UTF-8"}}, "English"},
        {{{"LANG", "ja_JP.UTF-8"}}, "English"},
        {{{"LANG", "en_GB.UTF-8"}}, "English"},
        {{{"LANG", "fr_CA.UTF-8"}}, "user fr.ini"},  // the user's file comes first
        {{{"LANG", "sv_SE.UTF-8"}}, "user sv.ini"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "user fr.ini"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "de.ini"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}}, "de.ini"},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "English"},
        {{{"LANGUAGE", "pt_BR:de"}, {"LANG", "de_DE.UTF-8"}}, "pt_BR.ini"},
        {{{"LANGUAGE", "ja:it_IT:de_CH"}, {"LANG", "ru_RU.UTF-8"}}, "de.ini"},
        {{{"LANGUAGE", "ja"}, {"LANG", "de_DE.UTF-8"}}, "de.ini"},
        {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, "English"},
        {{{"LANGUAGE", "::de"}, {"LANG", "fr_FR.UTF-8"}}, "de.ini"},
        // As gettext: LANGUAGE counts only under a locale other than C.
        {{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "English"},
        {{{"LANGUAGE", "de"}}, "English"},
        // Nothing from the environment reaches outside the folders.
        {{{"LANG", "../installed/de"}}, "English"},
        {{{"LANGUAGE", "../../etc/passwd"}, {"LANG", "de_DE.UTF-8"}}, "de.ini"},
        {{{"LANG", "x-y"}}, "English"},
    };
    for (const auto& c : cases) {
        std::string environment;
        // Spells the case's variables into a string that is shown only when the expectation fails.
        for (const auto& [name, value] : c.environment) environment += name + "=" + value + " ";
        EXPECT_EQ(Chosen("system", c.environment), c.file) << environment;
    }
}

TEST_F(LanguageFolders, TheSettingOverridesTheLocale) {
    const std::map<std::string, std::string> german = {{"LANG", "de_DE.UTF-8"}};
    EXPECT_EQ(Chosen("en", german), "English");
    EXPECT_EQ(Chosen("zh_CN", german), "zh_CN.ini");
    EXPECT_EQ(Chosen("fr", german), "user fr.ini");
    // Neither folder holds a "ja" file, so the choice falls back to English.
    EXPECT_EQ(Chosen("ja", german), "English");  // its file is gone
    // A setting shaped like a relative path is refused rather than followed into the user folder.
    EXPECT_EQ(Chosen("../user/fr", german), "English");
    EXPECT_EQ(Chosen("", german), "English");
}

TEST_F(LanguageFolders, EveryLanguageWithAFileIsOfferedOnceByItsOwnName) {
    std::vector<std::string> offered;
    for (const LanguageFile& language : AvailableLanguages({user, installed}))
        offered.push_back(language.code + "=" + language.name + (language.path.starts_with(user) ? " (user)" : ""));
    EXPECT_EQ(offered, (std::vector<std::string>{"de=de", "fr=Mon français (user)", "pt_BR=pt_BR", "sv=Svenska (user)",
                                                 "zh_CN=zh_CN"}));
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(AvailableLanguages({temp.str() + "none/"}).empty());
}

TEST(LanguageFileText, LineBreaksAndBackslashesRoundTrip) {
    const struct {
        std::string text, value;
    } cases[] = {
        {"plain", "plain"},
        {"one\r\ntwo\r\n\r\nthree", "one\\ntwo\\n\\nthree"},
        {"C:\\new", "C:\\\\new"},
        {"a\\b", "a\\\\b"},
    };
    // Each pair is checked in both directions: CRLF becomes the two characters \n and a backslash
    // is doubled, then both are undone.
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFileValue(c.text), c.value);
        EXPECT_EQ(LanguageFileText(c.value), c.text);
    }
    // Only \n and a doubled backslash are escapes; a backslash before any other character, or at
    // the end, is kept as written.
    EXPECT_EQ(LanguageFileText("a\\tb\\"), "a\\tb\\");  // other backslashes stand for themselves
}
