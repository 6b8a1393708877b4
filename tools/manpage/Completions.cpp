/*
 * Builds bash, zsh and fish completion scripts from the program's option table. CompletedOptions
 * turns each OptionSpec into one shell-neutral CompletedOption and puts the hand-written --help
 * and --version ahead of them. Each CompletedOption holds lower-cased names, a one-sentence
 * summary taken from the option notes, and what the option's value completes to. BashScript,
 * ZshScript and FishScript each render that same list in their shell's syntax. BuildCompletion
 * builds the list once and chooses the writer by the shell's name.
 */
#include "manpage/Completions.h"

#include <vector>

#include "settings/SettingValues.h"
#include "cli/OptionTable.h"
#include "formats/FormatCatalogue.h"
#include "manpage/OptionNotes.h"

namespace tolvane::manpage {

namespace {

// What the value of an option completes to.
enum class ValueKind { None, Any, File, Folder, Words };

// One option as all three script writers see it; only the Words kind fills words, and an empty
// shortName means the option has no short form.
struct CompletedOption {
    std::string longName;   // "--jpg-quality"
    std::string shortName;  // "-i", or empty
    std::string summary;    // the first sentence of its manual text
    ValueKind value = ValueKind::None;
    std::vector<std::string> words;  // for ValueKind::Words
};

// Changes ASCII A to Z only; every other byte, including the bytes of UTF-8 text, passes through
// unchanged.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Cuts the note at its first ". " and then drops one trailing period, so "Sets the width. Zero
// keeps it." becomes "Sets the width". An option without a note gets an empty summary; fish then
// leaves out -d, and zsh shows empty brackets.
std::string Summary(std::string_view name) {
    const OptionNote* note = FindOptionNote(name);
    if (!note) return {};
    std::string_view text = note->text;
    if (size_t end = text.find(". "); end != std::string_view::npos) text = text.substr(0, end);
    if (text.ends_with('.')) text.remove_suffix(1);
    return std::string(text);
}

// The run target decides first: input and report take files, output takes a folder, and conversion
// takes the catalogue's extensions. Only the default branch of that switch falls through to the
// checks of kind, then Bpp check, then IsValued. An option that matches none of them keeps Any,
// which means a value with nothing to offer.
CompletedOption Complete(const OptionSpec& option) {
    CompletedOption out{Lower(option.name), Lower(option.shortName), Summary(option.name), ValueKind::Any, {}};
    switch (option.run) {
    case RunTarget::Input: out.value = ValueKind::File; return out;
    case RunTarget::Output: out.value = ValueKind::Folder; return out;
    case RunTarget::Report: out.value = ValueKind::File; return out;
    case RunTarget::Conversion:
        out.value = ValueKind::Words;
        for (const OutputFormatInfo& format : OutputCatalogue()) out.words.emplace_back(format.extension);
        return out;
    default: break;
    }
    if (option.kind == OptionKind::Profile) {
        out.value = ValueKind::File;
    } else if (option.kind == OptionKind::Keyword) {
        out.value = ValueKind::Words;
        for (const ValueWord& row : option.words) out.words.push_back(Lower(row.word));
    } else if (option.check == ValueCheck::Bpp) {
        out.value = ValueKind::Words;
        // "0" is offered first, ahead of the format's allowed depths, in the same way as the
        // manual's "0 or ..." wording.
        out.words.push_back("0");
        for (int depth : AllowedBpps(option.format)) out.words.push_back(std::to_string(depth));
    } else if (!option.IsValued()) {
        out.value = ValueKind::None;
    }
    return out;
}

std::vector<CompletedOption> CompletedOptions() {
    std::vector<CompletedOption> options = {
        {"--help", "-h", "Print the usage and the most used options, and exit", ValueKind::None, {}},
        {"--version", "-v", "Print the version and exit", ValueKind::None, {}},
    };
    // Every table option follows the two hand-added entries, so the list is never empty.
    for (const OptionSpec& option : OptionTable()) options.push_back(Complete(option));
    return options;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    // The separator goes only before the second and later parts, so {"a","b"} with " " gives "a
    // b", and an empty vector gives "".
    for (size_t i = 0; i < parts.size(); ++i) (out += i ? separator : "") += parts[i];
    return out;
}

// Text inside single quotes of a shell script.
std::string SingleQuoted(std::string_view text) {
    std::string out = "'";
    // Each quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's becomes
    // 'it'\''s' and still reads as one shell word.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Options take their values after "=", so bash, which splits words at "=",
// hands the option and its value over as separate words.
std::string BashScript(const std::vector<CompletedOption>& options) {
    std::vector<std::string> names;
    std::string valueCases;
    std::string shortCases;
    for (const CompletedOption& o : options) {
        // A valued long name is offered with its "=", so completing the name leaves the cursor
        // where the value goes; nospace, set further down, keeps bash from adding a blank after
        // it.
        names.push_back(o.longName + (o.value == ValueKind::None ? "" : "="));
        if (!o.shortName.empty()) names.push_back(o.shortName);
        std::string action;
        switch (o.value) {
        case ValueKind::File: action = "_tolvane_paths -f"; break;
        case ValueKind::Folder: action = "_tolvane_paths -d"; break;
        case ValueKind::Words: action = "_tolvane_words " + SingleQuoted(Join(o.words, " ")); break;
        default: break;
        }
        // None and Any produce no case line, so after "=" such options reach the case statement,
        // match nothing and return with an empty reply.
        if (action.empty()) continue;
        valueCases += "        " + o.longName + ") " + action + " ;;\n";
        // A short option takes its value from the next word, so its case runs when the previous
        // word is the short name, and it returns so that option names are not offered there.
        if (!o.shortName.empty()) shortCases += "        " + o.shortName + ") " + action + "; return ;;\n";
    }
    // When the cursor word is the "=" itself, the option is the word before it and the value is
    // empty; when the previous word is "=", the option is two words back and the value is the
    // current word. ${option,,} lower-cases the typed name so it meets the lower-cased names in
    // the cases.
    return "# bash completion for tolvane, written from its option table\n"
           "_tolvane_words() { COMPREPLY=($(compgen -W \"$1\" -- \"$value\")); }\n"
           "_tolvane_paths() {\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    local IFS=$'\\n'\n"
           "    COMPREPLY=($(compgen \"$1\" -- \"$value\"))\n"
           "}\n"
           "_tolvane() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev= option= value\n"
           "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    COMPREPLY=()\n"
           "    if [[ $cur == = ]]; then\n"
           "        option=$prev value=\n"
           "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
           "        option=${COMP_WORDS[COMP_CWORD-2]} value=$cur\n"
           "    fi\n"
           "    if [[ -n $option ]]; then\n"
           "        # Option names are matched in any letter case.\n"
           "        case ${option,,} in\n" +
           valueCases +
           "        esac\n"
           "        return\n"
           "    fi\n"
           "    value=$cur\n"
           "    case ${prev,,} in\n" +
           shortCases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W " + SingleQuoted(Join(names, " ")) + " -- \"$cur\"))\n"
           "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null\n"
           "    fi\n"
           "}\n"
           "complete -F _tolvane tolvane\n";
}

// A description inside an _arguments entry.
std::string ZshDescription(std::string_view text) {
    // Backslash-escapes [ ] : and \, the characters that _arguments reads as structure inside a
    // bracketed description.
    std::string out;
    for (char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string ZshScript(const std::vector<CompletedOption>& options) {
    std::string entries;
    for (const CompletedOption& o : options) {
        std::string action;
        switch (o.value) {
        case ValueKind::None: break;
        // A message with a blank action makes zsh show that a value is wanted while offering
        // nothing.
        case ValueKind::Any: action = ":value: "; break;
        case ValueKind::File: action = ":file:_files"; break;
        case ValueKind::Folder: action = ":folder:_files -/"; break;
        case ValueKind::Words: action = ":word:(" + Join(o.words, " ") + ")"; break;
        }
        std::string description = ZshDescription(o.summary);
        // The escaped summary is wrapped in brackets, which _arguments shows as the option's
        // explanation.
        description.insert(description.begin(), '[');
        description += ']';
        const bool valued = o.value != ValueKind::None;
        // "=-": the value only after "=", as the program reads it.
        entries += "  " + SingleQuoted(o.longName + (valued ? "=-" : "") + description + action) + " \\\n";
        // The "+" after a short name lets the value stand either in the same word or in the next
        // one.
        if (!o.shortName.empty())
            entries += "  " + SingleQuoted(o.shortName + (valued ? "+" : "") + description + action) + " \\\n";
    }
    // Each entry ends in the three characters " \\\n"; the cut drops them from the last entry so
    // the command ends there. The entries are never empty, because --help and --version are always
    // present.
    return "#compdef tolvane\n"
           "# zsh completion for tolvane, written from its option table\n"
           "_arguments \\\n" +
           entries.substr(0, entries.size() - 3) + "\n";
}

// One complete line per option. -x means a value is required and no files are offered, -r -F means
// a value is required and files are offered, and folders come from __fish_complete_directories.
std::string FishScript(const std::vector<CompletedOption>& options) {
    std::string out = "# fish completion for tolvane, written from its option table\n";
    for (const CompletedOption& o : options) {
        std::string line = "complete -c tolvane";
        // Fish takes names without their leading hyphens, so one is cut from the short name and
        // two from the long name; the names are assumed to begin that way.
        if (!o.shortName.empty()) line += " -s " + o.shortName.substr(1);
        line += " -l " + o.longName.substr(2);
        switch (o.value) {
        case ValueKind::None: break;
        case ValueKind::Any: line += " -x"; break;
        case ValueKind::File: line += " -r -F"; break;
        case ValueKind::Folder: line += " -x -a '(__fish_complete_directories)'"; break;
        case ValueKind::Words: line += " -x -a " + SingleQuoted(Join(o.words, " ")); break;
        }
        if (!o.summary.empty()) line += " -d " + SingleQuoted(o.summary);
        out += line + "\n";
    }
    return out;
}

}  // namespace

// The name must match exactly and is case-sensitive; for any other shell the function returns
// false and leaves script unchanged.
bool BuildCompletion(std::string_view shell, std::string& script) {
    const std::vector<CompletedOption> options = CompletedOptions();
    if (shell == "bash")
        script = BashScript(options);
    else if (shell == "zsh")
        script = ZshScript(options);
    else if (shell == "fish")
        script = FishScript(options);
    else
        return false;
    return true;
}

}  // namespace tolvane::manpage
