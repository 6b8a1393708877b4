// The manual page is generated from the option table; these tests make sure
// every option, keyword, check and token reaches it, and that the prose can
// never turn into roff requests.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/SettingValues.h"
#include "cli/OptionTable.h"
#include "engine/OutputNaming.h"
#include "formats/FormatCatalogue.h"
#include "manpage/DesktopNotes.h"
#include "manpage/ManPage.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

using manpage::RoffEscape;
using manpage::RoffOptionName;

// Splits on newlines with getline, so a final newline adds no empty last line and each roff line
// of the page becomes one entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Casts each char to unsigned char before std::tolower, since a negative char value there is
// undefined; lower case is needed because RoffOptionName lower-cases option names.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

class ManPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        // Builds the page once per test with fixed program, data and documentation folders and a
        // fixed date, which the header and FILES tests look for verbatim; a failure stops the test
        // with the builder's message.
        ASSERT_TRUE(manpage::BuildManPage({"/usr/bin", "/usr/share/tolvane", "/usr/share/doc/tolvane", "2026-12-15"}, page_, problem)) << problem;
        lines_ = Lines(page_);
    }

    // The entry of an option: its heading line through the line before the
    // next entry or section. Empty when the page has no heading for it.
    std::string EntryOf(std::string_view upperName) const {
        // Headings are bold, and matching the escaped name followed by "=" (a value follows) or by
        // "\fR" (bold ends) keeps a name from matching a longer option name it is a prefix of.
        const std::string bold = "\\fB" + RoffOptionName(upperName);
        // Stops one line early because the heading is the line after .TP.
        for (size_t i = 0; i + 1 < lines_.size(); ++i) {
            if (lines_[i] != ".TP") continue;
            const std::string& heading = lines_[i + 1];
            if (heading.find(bold + "=") == std::string::npos && heading.find(bold + "\\fR") == std::string::npos)
                continue;
            std::string entry;
            for (size_t j = i + 1; j < lines_.size(); ++j) {
                // The entry ends at the next .TP, .SS or .SH line; rfind(prefix, 0) == 0 is a
                // starts-with test.
                if (lines_[j] == ".TP" || lines_[j].rfind(".SS", 0) == 0 || lines_[j].rfind(".SH", 0) == 0) break;
                entry += lines_[j] + "\n";
            }
            return entry;
        }
        return {};
    }

    std::string SectionOf(std::string_view title) const {
        std::string section;
        bool inside = false;
        for (const std::string& line : lines_) {
            // Every .SH line decides again whether lines are kept, so the result holds every
            // section whose heading contains title as a substring, heading included, and is empty
            // when none does.
            if (line.rfind(".SH", 0) == 0) inside = line.find(title) != std::string::npos;
            if (inside) section += line + "\n";
        }
        return section;
    }

    std::string page_;
    std::vector<std::string> lines_;
};

TEST_F(ManPageTest, EveryOptionHasAnEntryWithItsWordsChecksAndDebugLabel) {
    for (const OptionSpec& option : OptionTable()) {
        SCOPED_TRACE(std::string(option.name));
        const std::string entry = EntryOf(option.name);
        ASSERT_FALSE(entry.empty()) << "no entry in the manual page";
        // A short name must appear bold and closed by "\fR", not merely as the start of a longer
        // word.
        if (!option.shortName.empty()) EXPECT_NE(entry.find("\\fB" + RoffOptionName(option.shortName) + "\\fR"), std::string::npos);
        if (option.kind == OptionKind::Keyword) {
            int words = 0;
            for (const ValueWord& row : option.words) {
                const std::string word(row.word);
                ++words;
                EXPECT_NE(entry.find(RoffEscape(word)), std::string::npos) << "keyword " << word;
            }
            // Counting the words makes a keyword option with an empty word list fail instead of
            // passing with nothing checked.
            EXPECT_GT(words, 0);
        }
        // The check's message is expected as printed, with its "Error: " prefix and in double
        // quotes, then roff-escaped like all prose.
        if (!option.checkMessage.empty())
            EXPECT_NE(entry.find(RoffEscape("\"Error: " + std::string(option.checkMessage) + "\"")), std::string::npos);
        // A bit-depth option must list every depth AllowedBpps gives for its format.
        if (option.check == ValueCheck::Bpp)
            for (int depth : AllowedBpps(option.format))
                EXPECT_NE(entry.find(std::to_string(depth)), std::string::npos) << "depth " << depth;
        if (!option.debugLabel.empty())
            EXPECT_NE(entry.find(RoffEscape(std::string(option.debugLabel) + ": ")), std::string::npos);
        // When an option's profile key is spelled differently from its name, the entry must
        // mention the key too.
        if (option.IsProfileKey() && option.ProfileKey() != option.name)
            EXPECT_NE(entry.find(RoffOptionName(option.ProfileKey())), std::string::npos);
    }
}

// Each compression option lists only its own format's words, so a word list taken from the other
// format fails here.
TEST_F(ManPageTest, CompressionWordsAreThoseOfTheOptionsFormat) {
    const std::string png = EntryOf("--PNG-COMPRESSION");
    EXPECT_NE(png.find("ZLIB9"), std::string::npos);
    EXPECT_EQ(png.find("LZW"), std::string::npos);
    const std::string tiff = EntryOf("--TIFF-COMPRESSION");
    EXPECT_NE(tiff.find("LOGLUV"), std::string::npos);
    EXPECT_EQ(tiff.find("ZLIB"), std::string::npos);
}

TEST_F(ManPageTest, ProfileKeysTokensAndFormatsAreListed) {
    const std::string profiles = SectionOf("PROFILES");
    ASSERT_FALSE(profiles.empty());
    for (const OptionSpec& option : OptionTable())
        if (option.IsProfileKey())
            EXPECT_NE(profiles.find(RoffOptionName(option.ProfileKey())), std::string::npos) << option.ProfileKey();
    EXPECT_EQ(profiles.find(RoffOptionName("--FR-SOLID-OPACITY") + ","), std::string::npos);

    const std::string mask = SectionOf("FILENAME MASK");
    // Each naming token must head its own item: a .TP line followed by the token in bold.
    for (std::string_view token : NamingTokens()) EXPECT_NE(mask.find(".TP\n\\fB" + std::string(token)), std::string::npos) << token;

    const std::string description = SectionOf("DESCRIPTION");
    for (const OutputFormatInfo& format : OutputCatalogue())
        EXPECT_NE(description.find(" " + std::string(format.extension)), std::string::npos) << format.extension;

    // SectionOf includes the heading line, so these checks pass as soon as the heading exists.
    for (std::string_view title : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES"})
        EXPECT_FALSE(SectionOf(title).empty()) << title;
}

TEST_F(ManPageTest, HeaderIsDatedAndFilesNameTheInstalledAndTheUsersFolders) {
    ASSERT_FALSE(lines_.empty());
    // The .TH line must start with the title, section 1 and the date given in SetUp; what follows
    // the trailing space is not checked.
    EXPECT_EQ(lines_[0].rfind(".TH TOLVANE 1 2026-12-15 ", 0), 0u) << lines_[0];
    const std::string files = SectionOf("FILES");
    // Both the installed data folder and the user's XDG data folder must appear, each path
    // roff-escaped and in italics.
    for (const char* path : {"/usr/bin/tolvane", "/usr/share/tolvane/gfx/*.zip", "$XDG_DATA_HOME/tolvane/gfx/*.zip",
                             "/usr/share/tolvane/samples/", "/usr/share/doc/tolvane/tolvane.html"})
        EXPECT_NE(files.find("\\fI" + RoffEscape(path) + "\\fR"), std::string::npos) << path << "\n" << files;
}

TEST_F(ManPageTest, ProseNeverStartsARoffRequest) {
    const std::set<std::string> requests = {".TH", ".SH", ".SS", ".TP", ".IP", ".PP", ".br", ".nf",
                                            ".fi", ".RS", ".RE", ".nh", ".ad"};
    for (const std::string& line : lines_) {
        // In roff a line starting with '.' or '\'' is a control line, so each such line must begin
        // with one of the listed requests; an apostrophe line always fails, as no listed request
        // starts with one, and only the first three characters are compared.
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        EXPECT_TRUE(requests.count(line.substr(0, 3))) << line;
    }
}

TEST(RoffEscapeTest, EscapesWhatRoffWouldRead) {
    struct Case {
        std::string text;
        std::string roff;
    } cases[] = {
        {"--jpg-quality", "\\-\\-jpg\\-quality"},
        {"c:\\tmp", "c:\\etmp"},
        {"\u00A9 2026", "\\(co 2026"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) EXPECT_EQ(RoffEscape(c.text), c.roff) << c.text;
    // RoffOptionName lower-cases as well as escaping, so the table's upper-case names print in
    // lower case.
    EXPECT_EQ(RoffOptionName("--WM-TEXT"), "\\-\\-wm\\-text");
}

// The desktop's Help opens this page: every console option, and the desktop's
// own areas and Preferences pages.
TEST(ManPageBuildTest, TheHtmlManualListsEveryOptionAndTheDesktop) {
    // mandoc wraps lines: one blank stands for any run of white space.
    std::string html;
    // Reads the HTML that mandoc made in the build folder; spaces and newlines fold into one blank
    // and leading ones are dropped, so a wrapped name still matches, while tabs stay as they are.
    for (char c : test::ReadFile(std::string(TOLVANE_BUILD_DIR) + "/tolvane.html")) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || html.empty() || html.back() != ' ') html += blank ? ' ' : c;
    }
    ASSERT_FALSE(html.empty());
    for (const OptionSpec& option : OptionTable()) {
        // Long names need only follow "<b>", since a value may follow inside the bold text as in
        // the page's headings; short names must close the bold at once.
        EXPECT_NE(html.find("<b>" + Lower(option.name)), std::string::npos) << option.name;
        if (!option.shortName.empty())
            EXPECT_NE(html.find("<b>" + Lower(option.shortName) + "</b>"), std::string::npos) << option.shortName;
    }
    EXPECT_NE(html.find("id=\"DESKTOP\""), std::string::npos);
    // Note headings are searched for as given, neither lower-cased nor escaped, anywhere in the
    // page.
    for (const auto notes : {manpage::MainWindowNotes(), manpage::PreferencePageNotes()})
        for (const manpage::DesktopNote& note : notes)
            EXPECT_NE(html.find("<b>" + std::string(note.heading) + "</b>"), std::string::npos) << note.heading;
}

TEST(ManPageBuildTest, TheBuiltPageIsTheCurrentOne) {
    std::string page;
    std::string problem;
    ASSERT_TRUE(manpage::BuildManPage({TOLVANE_PROGRAM_FOLDER, TOLVANE_DATA_FOLDER, TOLVANE_DOC_FOLDER, TOLVANE_RELEASE_DATE}, page, problem))
        << problem;
    // Rebuilds the page from the configured install folders and release date and compares it byte
    // for byte with the built one, so a page built before the option table changed fails.
    EXPECT_EQ(test::ReadFile(std::string(TOLVANE_BUILD_DIR) + "/man/tolvane.1"), page);
}

}  // namespace
}  // namespace tolvane
