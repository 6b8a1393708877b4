// The shell completions are written from the option table at build time;
// bash runs the built script here the way it completes a command line.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/OptionTable.h"
#include "manpage/Completions.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Completions offer long options in lower case, so names from the table are lowered before they
// are looked up.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A word of the shell, quoted.
std::string Quoted(const std::string& word) {
    // Each embedded quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's
    // turns into 'it'\''s' and bash gets the word back unchanged.
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What bash offers for the command line `line` (the cursor at its end):
// words split at blanks, and at "=" as bash's word breaks split them.
std::set<std::string> BashCompletes(const std::string& line, const fs::path& folder) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos) {
            words.push_back(word);
            continue;
        }
        // For example, --jpg-q=9 becomes --jpg-q, = and 9. --gif-bpp= stops at the = word, which
        // is then the word being completed.
        words.push_back(word.substr(0, equals));
        words.push_back("=");
        if (equals + 1 < word.size()) words.push_back(word.substr(equals + 1));
    }
    // A trailing blank puts a new empty word under the cursor; >> would otherwise drop it.
    if (line.ends_with(' ')) words.push_back("");
    std::string array;
    for (const std::string& word : words) array += " " + Quoted(word);
    // Sets the COMP_* variables that bash sets during completion, cds into folder so file names
    // complete relative to it, calls _tolvane from the built script, and prints each reply on its
    // own line.
    const std::string script = "source " + Quoted(std::string(TOLVANE_COMPLETIONS_DIR) + "/tolvane") + "; cd " +
                               Quoted(folder.string()) + "; COMP_WORDS=(" + array +
                               "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; COMP_LINE=" + Quoted(line) +
                               "; COMP_POINT=${#COMP_LINE}; _tolvane; printf '%s\\n' \"${COMPREPLY[@]}\"";
    test::RunOptions options;
    options.binary = "/bin/bash";
    // Runs bash rather than the program; --norc keeps the user's startup file out of the run.
    const test::RunResult result = test::RunTolvane({"--norc", "-c", script}, options);
    EXPECT_EQ(result.err, "") << line;
    std::set<std::string> offered;
    std::istringstream out(result.out);
    // printf with an empty COMPREPLY still prints one blank line. Skipping empty lines makes "no
    // offers" an empty set.
    for (std::string word; std::getline(out, word);)
        if (!word.empty()) offered.insert(word);
    return offered;
}

TEST(BashCompletion, CompletesOptionsKeywordsFormatsFilesAndFolders) {
    TempDir folder;
    test::WriteFile(folder / "photo.png", "x");
    test::WriteFile(folder / "web.ini", "[CLI]\r\n");
    fs::create_directories(folder / "photos");
    // Values complete from the typed prefix regardless of letter case, -o offers only folders,
    // --profile offers files, and a free numeric value such as --jpg-quality= offers nothing.
    struct Case {
        std::string line;
        std::set<std::string> offered;
    } cases[] = {
        {"tolvane --jpg-q", {"--jpg-quality="}},
        {"tolvane --flip-h", {"--flip-horizontal"}},
        {"tolvane -i photo.png --png-compression=zlib", {"zlib1", "zlib6", "zlib9"}},
        {"tolvane --TIFF-COMPRESSION=lz", {"lzw"}},
        {"tolvane --gif-bpp=", {"0", "8"}},
        {"tolvane -c w", {"wbmp", "webp"}},
        {"tolvane --conversion=jp", {"jp2", "jpg"}},
        {"tolvane -i ph", {"photo.png", "photos"}},
        {"tolvane --input=ph", {"photo.png", "photos"}},
        {"tolvane -i photo.png -o ph", {"photos"}},
        {"tolvane --output=ph", {"photos"}},
        {"tolvane --profile=we", {"web.ini"}},
        {"tolvane --jpg-quality=", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(BashCompletes(c.line, folder.path()), c.offered) << c.line;
}

TEST(BashCompletion, OffersEveryLongOption) {
    TempDir folder;
    // A bare -- should list every long option. Options that take a value are offered with a
    // trailing =, so either form counts.
    const std::set<std::string> offered = BashCompletes("tolvane --", folder.path());
    for (const OptionSpec& option : OptionTable()) {
        const std::string name = Lower(option.name);
        EXPECT_TRUE(offered.count(name) || offered.count(name + "=")) << name;
    }
    EXPECT_TRUE(offered.count("--help") && offered.count("--version"));
}

// `word` stands whole in `text`, not as the start or end of a longer name.
bool HasWord(const std::string& text, const std::string& word) {
    // Letters, digits and hyphens continue a name, so --flip does not match inside
    // --flip-horizontal.
    auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    // Each occurrence is tried in turn, since an earlier one may be part of a longer name.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !partOfName(text[at - 1])) && (end == text.size() || !partOfName(text[end]))) return true;
    }
    return false;
}

TEST(Completions, EveryShellKnowsEveryOptionAndTheBuiltFilesAreCurrent) {
    struct Shell {
        const char* name;
        const char* file;
    } shells[] = {{"bash", "tolvane"}, {"zsh", "_tolvane"}, {"fish", "tolvane.fish"}};
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.name);
        std::string script;
        // Builds the script in memory and compares it with the file in the completions folder, so
        // a stale built file fails.
        ASSERT_TRUE(manpage::BuildCompletion(shell.name, script));
        EXPECT_EQ(test::ReadFile(fs::path(TOLVANE_COMPLETIONS_DIR) / shell.file), script);
        for (const OptionSpec& option : OptionTable()) {
            // fish names long options without their hyphens.
            const std::string name = std::string(shell.name) == "fish" ? "-l " + Lower(option.name.substr(2))
                                                                         : Lower(option.name);
            EXPECT_TRUE(HasWord(script, name)) << name;
        }
    }
    std::string none;
    // A shell with no generator is refused with false.
    EXPECT_FALSE(manpage::BuildCompletion("tcsh", none));
}

}  // namespace
}  // namespace tolvane
