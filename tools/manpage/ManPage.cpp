/*
 * Writes the tolvane(1) manual page as roff text from the option table, the option notes, the
 * naming tokens, the output catalogue and the console defaults, so the page follows the tables it
 * describes. BuildManPage drives a Page, an append-only buffer of roff lines, through the sections
 * in a fixed order. WriteOptions and WriteMask, and the helpers under them, return false with a
 * problem message when a table lacks words the page needs: an option with no note, a switch with
 * no name, a token with no text, or a section or note that names no option. BuildManPage then
 * stops and leaves its output untouched. RoffEscape and RoffOptionName are exported for other
 * writers.
 */
#include "manpage/ManPage.h"

#include <cstdio>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/SettingValues.h"
#include "cli/OptionTable.h"
#include "engine/OutputNaming.h"
#include "formats/FormatCatalogue.h"
#include "manpage/DesktopNotes.h"
#include "manpage/OptionNotes.h"
#include "settings/ConversionSettings.h"
#include "settings/ProgramIdentity.h"
#include "settings/SettingField.h"

namespace tolvane::manpage {

namespace {

// The switches options turn on and the conditions checks and debug lines
// depend on, in words.
struct SwitchName {
    // The setting that an option switches on, or that an option's visibility depends on.
    SettingField field;
    // The value of that field that counts as on; doWatermark uses 1 for text and 2 for the
    // picture, so one field has two rows.
    int value;
    std::string_view noun;       // "Switches <noun> on."
    std::string_view condition;  // "when <condition>"
};

// S only abbreviates the setting macro for this table, and it is undefined right after the table.
#define S TOLVANE_SETTING
// Looked up by field and value together, never by field alone, so each (field, value) pair needs
// exactly one row.
const SwitchName kSwitches[] = {
    {S(transform, doImageRotation), 1, "rotation", "rotation is on"},
    {S(transform, doImageResize), 1, "resizing", "resizing is on"},
    {S(adjustment, doImageColorCorrection), 1, "colour correction", "colour correction is on"},
    {S(adjustment, doImageThreshold), 1, "thresholding", "thresholding is on"},
    {S(adjustment, doImageDither), 1, "dithering", "dithering is on"},
    {S(frame, doFrame), 1, "the frame", "the frame is on"},
    {S(watermark, doWatermark), 1, "the text watermark", "the text watermark is on"},
    {S(watermark, doWatermark), 2, "the picture watermark", "the picture watermark is on"},
    {S(advanced, fileTimestamp), 2, "custom file times", "--file-timestamp is CUSTOM"},
};
#undef S

// Plain words for one filename-mask token, looked up by exact spelling.
struct TokenNote {
    std::string_view token;
    std::string_view text;
};

// WriteMask prints these in the order NamingTokens gives them, not in this order. A naming token
// missing here fails the page, and a row here with no matching naming token is never printed.
const TokenNote kTokenNotes[] = {
    {"%filename%", "the input file name without its folder and its last extension"},
    {"%filename[u]%", "the same, upper-cased"},
    {"%filename[l]%", "the same, lower-cased"},
    {"%filename[t]%", "the same with its first letter upper-cased and the rest lower-cased"},
    {"%ext%", "the output extension, lower case"},
    {"%ext[u]%", "the output extension, upper case"},
    {"%ext[t]%", "the output extension with its first letter upper-cased"},
    {"%yyyy%", "the current year, four digits"},
    {"%mm%", "the current month, two digits"},
    {"%dd%", "the current day of the month, two digits"},
    {"%hh%", "the current hour, 00 to 23"},
    {"%ii%", "the current minute, two digits"},
    {"%ss%", "the current second, two digits"},
    {"%bpp%", "the bit depth of the output"},
    {"%width%", "the width of the output in pixels"},
    {"%height%", "the height of the output in pixels"},
    {"%rnd%", "a random number, five digits, drawn anew after every converted file"},
    {"%n%", "the sequence number, five digits, from 00001, counting converted files; with --skip-existing "
            "(YES or OLDER), --dry-run or --shard, the file's place in the gathered set instead, so that a file "
            "that fails shifts no name and a dry run, a run and its resumption agree on every name"},
};

// The settings of one field, compared by address: a field is the same field
// when it points into the same place of one settings record.
bool SameField(const SettingField& a, const SettingField& b) {
    // A single default record shared by every call: each field resolves to a member address inside
    // it, and equal addresses mean the same field. An empty field never matches, not even another
    // empty one.
    static ConversionSettings probe;
    return a && b && a.In(probe) == b.In(probe);
}

// A linear scan; it returns null when no row has both the field and the value, and every caller
// turns that null into a problem.
const SwitchName* FindSwitch(const SettingField& field, int value) {
    for (const SwitchName& s : kSwitches)
        if (SameField(s.field, field) && s.value == value) return &s;
    return nullptr;
}

// Changes ASCII letters only, to match the lower-case names the page shows.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// The words of a keyword option in code order; compression words are those
// of the option's own format.
std::vector<std::string> KeywordWords(const OptionSpec& option) {
    // The words are kept as the table spells them, in table order; only the completion scripts
    // lower-case them.
    std::vector<std::string> words;
    for (const ValueWord& row : option.words) words.emplace_back(row.word);
    return words;
}

// "0 or 32", "0 or one of 1, 4, 8".
std::string BppChoices(std::string_view format) {
    std::vector<std::string> depths;
    for (int depth : AllowedBpps(format)) depths.push_back(std::to_string(depth));
    return depths.size() == 1 ? "0 or " + depths.front() : "0 or one of " + Join(depths, ", ");
}

// %g gives the shortest form with six significant digits: 100.0 prints as "100" and 0.5 prints as
// "0.5".
std::string NumberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Every write ends in Roff, which appends one line and its newline. Text escapes prose, Marked
// trusts the font changes already in its argument, and both guard the start of the line.
class Page {
public:
    // A macro or a ready-made roff line.
    void Roff(std::string_view line) { (out_ += line) += '\n'; }
    // Writes a request with its single argument, for example ".SH OPTIONS"; the caller quotes an
    // argument that contains blanks.
    void Macro(std::string_view macro, std::string_view argument) {
        Roff(std::string(macro) + " " + std::string(argument));
    }
    // Prose: escaped, and kept from being read as a request.
    void Text(std::string_view prose) { Roff(RoffLine(RoffEscape(prose))); }
    // A prose line that already holds roff font changes around escaped parts.
    void Marked(std::string_view roff) { Roff(RoffLine(std::string(roff))); }
    // Starts a new paragraph with .PP and then writes the escaped prose.
    void Paragraph(std::string_view prose) {
        Roff(".PP");
        Text(prose);
    }
    const std::string& str() const { return out_; }

private:
    // roff reads a line beginning with "." or "'" as a control line. The zero-width \& in front
    // makes such a line print, so ".hidden" becomes "\&.hidden".
    static std::string RoffLine(std::string line) {
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line.insert(0, "\\&");
        return line;
    }
    std::string out_;
};

// The text is escaped and the font returns to roman at the end, so bold never spreads into what
// follows.
std::string Bold(std::string_view text) { return "\\fB" + RoffEscape(text) + "\\fR"; }
std::string Italic(std::string_view text) { return "\\fI" + RoffEscape(text) + "\\fR"; }

// A placeholder in the note wins. Otherwise the kind chooses one, and kinds with no value, such as
// Flag, get an empty string, which OptionHeading reads as "no value shown".
std::string Placeholder(const OptionSpec& option, const OptionNote* note) {
    if (note && !note->placeholder.empty()) return std::string(note->placeholder);
    switch (option.kind) {
    case OptionKind::WholeNumber: return "NUM";
    case OptionKind::Fraction: return "NUM";
    case OptionKind::Keyword: return "WORD";
    case OptionKind::Text: return "TEXT";
    case OptionKind::Path:
    case OptionKind::Profile: return "FILE";
    default: return {};
    }
}

// "-i FILE, --input=FILE", or "--invert" for a value-less option.
std::string OptionHeading(const OptionSpec& option, const OptionNote* note) {
    const std::string value = Placeholder(option, note);
    std::string heading;
    if (!option.shortName.empty()) {
        heading = "\\fB" + RoffOptionName(option.shortName) + "\\fR";
        if (option.kind == OptionKind::Path) heading += " " + Italic(value);
        heading += ", ";
    }
    heading += "\\fB" + RoffOptionName(option.name);
    if (!value.empty()) heading += "=\\fI" + RoffEscape(value);
    return heading + "\\fR";
}

// Each listed kind gets one sentence; any value not listed falls past the switch and gets an empty
// string.
std::string KindText(const OptionSpec& option) {
    switch (option.kind) {
    case OptionKind::Path: return "Path; " + Lower(option.shortName) + " takes it from the next parameter.";
    case OptionKind::RunSwitch: return "Switch of the run.";
    case OptionKind::Profile: return "Profile file.";
    case OptionKind::WholeNumber: return "Whole number.";
    case OptionKind::Fraction: return "Fraction.";
    case OptionKind::Keyword: return "Keyword.";
    case OptionKind::Text: return "Text.";
    case OptionKind::Flag: return "Flag: takes no value; anything after \"=\" is ignored.";
    }
    return {};
}

// A default written in the note overrides the computed one, and an option with no field has none.
// Otherwise the visitor reads the console default through the field's pointer.
std::string DefaultText(const OptionSpec& option, const OptionNote* note, const ConversionSettings& defaults) {
    if (note && !note->defaultText.empty()) return std::string(note->defaultText);
    if (!option.field) return {};
    return std::visit(
        [&](const auto* value) -> std::string {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(value)>>;
            if constexpr (std::is_same_v<T, std::string>) {
                // A string default shows in quotes, or as the word "empty" when it is empty.
                return value->empty() ? std::string("empty") : "\"" + *value + "\"";
            } else if constexpr (std::is_same_v<T, float>) {
                char buffer[32];
                // A float default shows with two decimals, so 0.5 prints as "0.50".
                std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(*value));
                return buffer;
            } else {
                const int number = static_cast<int>(*value);
                // A flag reads "on" only when the default equals the value the flag sets. A
                // keyword's number is turned back into its word, and every other type prints as a
                // decimal integer.
                if (option.kind == OptionKind::Flag) return number == option.flagValue ? "on" : "off";
                if (option.kind == OptionKind::Keyword) return std::string(WordOfCode(option.words, number));
                return std::to_string(number);
            }
        },
        option.field.In(defaults));
}

// When a check or a debug line applies: for a format's option, that format
// being the output; otherwise the switch the option depends on.
bool ConditionText(const OptionSpec& option, std::string& condition, std::string& problem) {
    condition.clear();
    if (!option.format.empty()) {
        condition = "the output format is " + std::string(option.format);
        return true;
    }
    if (!option.shownWhen) return true;
    const SwitchName* name = FindSwitch(option.shownWhen, option.shownValue);
    // A shownWhen with no SwitchName row fails the page instead of printing an option without its
    // condition.
    if (!name) {
        problem = "no words for the condition of " + std::string(option.name);
        return false;
    }
    condition = std::string(name->condition);
    return true;
}

// A Range check with minimum 1, maximum 100 and checkMessage "Invalid quality" gives: must lie
// from 1 to 100, else "Error: Invalid quality".
std::string CheckText(const OptionSpec& option) {
    const std::string error = "\"Error: " + std::string(option.checkMessage) + "\"";
    switch (option.check) {
    case ValueCheck::Bpp:
        return "must be " + BppChoices(option.format) + ", else " + error;
    case ValueCheck::Range:
        return "must lie from " + NumberText(option.range.minimum) + " to " + NumberText(option.range.maximum) + ", else " + error;
    case ValueCheck::NotZero: return "must not be 0, else " + error;
    case ValueCheck::WatermarkFont:
        return "the font named by --wm-font, --wm-font-size, --wm-font-style and --wm-font-effect must load, else " +
               error;
    case ValueCheck::WatermarkImage: return "the file must exist and not be empty, else " + error;
    case ValueCheck::DepthDemands:
        return "a choice that exists only at some depths (RLE at 4 or 8 bits; CCITT fax at 1 bit, LogLuv at 96, "
               "CMYK at 32 and CIELAB at 24) picks that depth when the depth is automatic; any other depth, or "
               "choices that exclude each other, give an \"Error: ...\" line naming both";
    case ValueCheck::None: break;
    }
    return {};
}

bool WriteOption(Page& page, const OptionSpec& option, const ConversionSettings& defaults, std::string& problem) {
    const OptionNote* note = FindOptionNote(option.name);
    // Bpp options are the only ones allowed to have no note; they get a sentence built from their
    // format instead. Any other option without a note fails the page.
    if (!note && option.check != ValueCheck::Bpp) {
        problem = "no note for " + std::string(option.name);
        return false;
    }
    std::string condition;
    // The condition is worked out before anything of this option is written; a failure still ends
    // the whole page.
    if (!ConditionText(option, condition, problem)) return false;

    // Layout: .TP with the heading as its tag, then the prose, then an indented block of short
    // facts.
    page.Roff(".TP");
    page.Marked(OptionHeading(option, note));
    if (note) {
        page.Text(note->text);
    } else {
        page.Text("Bit depth of " + std::string(option.format) + " output (" + OutputDescription(option.format) +
                  "); 0 picks it from the image.");
    }
    // An option that also sets a switch must find that switch's noun; without one the page fails.
    if (option.alsoSets) {
        const SwitchName* name = FindSwitch(option.alsoSets, option.alsoValue);
        if (!name) {
            problem = "no words for the switch " + std::string(option.name) + " sets";
            return false;
        }
        page.Text("Switches " + std::string(name->noun) + " on.");
    }
    if (option.run == RunTarget::Conversion) {
        std::vector<std::string> formats;
        for (const OutputFormatInfo& format : OutputCatalogue()) formats.emplace_back(format.extension);
        page.Text("Output formats: " + Join(formats, ", ") + ".");
    }

    // The facts, one to a line.
    std::vector<std::string> facts;
    std::string kind = KindText(option);
    const std::string byDefault = DefaultText(option, note, defaults);
    // For example, "Whole number." followed by " Default: 0." becomes "Whole number. Default: 0.".
    if (!byDefault.empty()) kind += " Default: " + byDefault + ".";
    facts.push_back(kind);
    if (option.kind == OptionKind::Keyword) {
        const std::vector<std::string> words = KeywordWords(option);
        // A keyword option with no words fails the page rather than printing an empty list of
        // values.
        if (words.empty()) {
            problem = "no keywords for " + std::string(option.name);
            return false;
        }
        facts.push_back("Values: " + Join(words, ", ") + "; any letter case.");
    }
    // The same "(when ...)" clause is added to both the checks line and the debug line.
    const std::string when = condition.empty() ? std::string() : " (when " + condition + ")";
    std::vector<std::string> checks;
    // The note's own checks come before the generated check, joined by "; ".
    if (note && !note->checks.empty()) checks.emplace_back(note->checks);
    if (option.check != ValueCheck::None) checks.push_back(CheckText(option));
    if (!checks.empty()) facts.push_back("Checked before converting" + when + ": " + Join(checks, "; ") + ".");
    if (!option.debugLabel.empty())
        facts.push_back("With --debug" + when + ": prints \"" + std::string(option.debugLabel) + ": \" and the value.");
    // The name is lower-cased for display; a profile key that differs from the option's name is
    // shown next to that name.
    if (!option.IsProfileKey())
        facts.push_back("Not a profile key.");
    else if (option.ProfileKey() != option.name)
        facts.push_back("Profile key: " + Lower(option.ProfileKey()) + " (" + Lower(option.name) + " is not one).");

    // .br between facts starts each fact on its own line without the gap a new paragraph would
    // add.
    page.Roff(".IP");
    for (size_t i = 0; i < facts.size(); ++i) {
        if (i) page.Roff(".br");
        page.Text(facts[i]);
    }
    return true;
}

bool WriteOptions(Page& page, std::string& problem) {
    // The console variant of the defaults, the same starting point the page says a console run
    // uses.
    ConversionSettings defaults;
    defaults.SetDefaults(DefaultsVariant::Console);

    page.Macro(".SH", "OPTIONS");
    page.Text("Option names are matched without regard to letter case. Long options take their value after "
              "\"=\", as in --jpg-quality=95, or in the next parameter, as in --jpg-quality 95 (unless that "
              "is another option: a value there may be a negative number, --brightness -50). A value after "
              "\"=\" may begin with one \"-\" (--brightness=-50). The short forms -i, -o and -c take their "
              "value from the next parameter; short switches may be given together (-qd), the last of them "
              "may be -i, -o or -c (-qi photo.png). Options apply from left to right, and a later option "
              "overrides an earlier one. An unknown option stops the run with \"Error: Unknown option\" and "
              "its name (with a suggestion when an option is close).");
    page.Paragraph("Inputs add up: every -i and every parameter that is not an option (a file, a folder or a "
                   "list file, as a shell glob gives them) joins the inputs, in order; \"-\" (or -i -) reads a "
                   "list from standard input, and \"--\" makes every parameter after it an input, one that "
                   "begins with \"-\" included. Each folder is the root its files' subfolders are taken "
                   "from. Without -o, inputs in different folders are an error.");
    page.Paragraph("A whole number is decimal, hexadecimal after \"$\" or binary after \"%\", and nothing "
                   "else: --width=8OO (letters O) is refused. A fraction uses \".\" as its decimal point. A "
                   "keyword is one of the words listed with its option, in any letter case. A value that is "
                   "none of these stops the run with \"Error: Invalid\", the option's name without its "
                   "hyphens, and \"value\", as in \"Error: Invalid width value\". A colour is RRGGBB, six "
                   "hexadecimal digits; any other length gives black.");
    page.Paragraph("Nothing is checked while the command line is read. The checks listed with the options run "
                   "before converting, only for the output format chosen and for the features switched on; a "
                   "failed check prints its \"Error: \" line and nothing is converted.");

    page.Macro(".SS", "\"Information\"");
    page.Text("These answer wherever they stand on the command line; the rest of it is not looked at.");
    page.Roff(".TP");
    page.Marked("\\fB\\-h\\fR, \\fB\\-?\\fR, \\fB\\-\\-help\\fR");
    page.Text("Print the usage and the most used options, and exit.");
    page.Roff(".TP");
    page.Marked("\\fB\\-v\\fR, \\fB\\-\\-version\\fR");
    page.Text("Print the version, " + VersionText(kVersionNumber) + ", and exit.");

    // Sections are matched with a single cursor walking in table order. If a section's first
    // option comes before the previous section's first option in the table, it is never matched,
    // and the check after the loop fails the page.
    const auto sections = OptionSections();
    size_t nextSection = 0;
    for (const OptionSpec& option : OptionTable()) {
        if (nextSection < sections.size() && sections[nextSection].firstOption == option.name) {
            page.Macro(".SS", "\"" + std::string(sections[nextSection].title) + "\"");
            if (!sections[nextSection].intro.empty()) page.Text(sections[nextSection].intro);
            ++nextSection;
        }
        if (!WriteOption(page, option, defaults, problem)) return false;
    }
    if (nextSection != sections.size()) {
        problem = "the section starting at " + std::string(sections[nextSection].firstOption) +
                  " names no option in table order";
        return false;
    }
    // The reverse check: every note must name an option in the table, so a note whose option has
    // gone fails the page.
    for (const OptionNote& note : OptionNotes())
        if (!FindOption(note.name)) {
            problem = "a note names no option: " + std::string(note.name);
            return false;
        }
    return true;
}

void WriteProfiles(Page& page) {
    page.Macro(".SH", "PROFILES");
    page.Text("A profile is a text file in the INI format whose group [CLI] holds long options as keys, with "
              "their two hyphens. --profile=FILE applies its keys where it stands on the command line. Key "
              "names are matched without regard to letter case; other groups are ignored. A key that is not a "
              "profile key, or a value its option cannot take, is skipped with one warning on standard error, "
              "and the run goes on: a profile may come from a newer version. "
              "Values are read as on the command line, blanks around them removed; a flag takes effect "
              "whatever its value says.");
    // The example profile is set unfilled (.nf) and indented (.RS); .RE and .fi restore the normal
    // layout after it.
    page.Roff(".PP");
    page.Roff(".nf");
    page.Roff(".RS");
    page.Text("[CLI]");
    page.Text("--jpg-quality = 90");
    page.Text("--width = 800");
    page.Text("--keep-aspect-ratio = 1");
    page.Text("--filename-mask = \"%filename%_small.%ext%\"");
    page.Roff(".RE");
    page.Roff(".fi");

    // The list of keys comes from the table in table order, so it follows every new option without
    // further edits.
    std::vector<std::string> keys;
    std::vector<std::string> dequoted;
    for (const OptionSpec& option : OptionTable()) {
        if (!option.IsProfileKey()) continue;
        keys.push_back(Lower(option.ProfileKey()));
        if (option.profileDequotes) dequoted.push_back(Lower(option.ProfileKey()));
    }
    page.Paragraph("The keys: " + Join(keys, ", ") + ".");
    page.Paragraph("The value of " + Join(dequoted, ", ") +
                   " loses double quotes at its two ends; no other value does. The paths, the switches of the "
                   "run and --profile are not profile keys. A profile that cannot be read stops the command "
                   "line with \"Error: Invalid profile file\"; one without a group [CLI] changes nothing.");
}

bool WriteMask(Page& page, std::string& problem) {
    // The console defaults provide the default mask quoted in the first sentence.
    ConversionSettings defaults;
    defaults.SetDefaults(DefaultsVariant::Console);
    page.Macro(".SH", "\"FILENAME MASK\"");
    page.Text("Output files are named by a mask, " + defaults.advanced.filenameMask +
              " by default. The mask is lower-cased, then each token below is replaced, in any letter case and "
              "in this order, by its value. An empty mask acts as the default; a mask without %ext% gives names "
              "without the output extension. Two outputs with the same name in one folder: the later replaces "
              "the earlier; %n% and %rnd% keep them apart.");
    // Printed in NamingTokens' order, which the text says is the order of replacement.
    for (std::string_view token : NamingTokens()) {
        const TokenNote* note = nullptr;
        for (const TokenNote& candidate : kTokenNotes)
            if (candidate.token == token) note = &candidate;
        if (!note) {
            problem = "no note for the naming token " + std::string(token);
            return false;
        }
        page.Roff(".TP");
        page.Marked(Bold(token));
        page.Text(note->text);
    }
    page.Paragraph("With subfolders kept (the default), a file found in a subfolder of the input folder is "
                   "written to the same subfolder of the output folder, which is created when missing.");
    return true;
}

// A folder as the page shows it, ending with '/'.
std::string FolderText(const std::string& folder) {
    // "/usr/bin" becomes "/usr/bin/" and "/usr/bin/" stays as it is; an empty folder stays empty,
    // so the joined path is just the bare name.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void WriteFiles(Page& page, const ManPageFacts& facts) {
    // The install folders come from the caller's facts; the per-user paths further down are built
    // from the program's identity constants.
    const std::string folder = FolderText(facts.programFolder);
    const std::string data = FolderText(facts.dataFolder);
    page.Macro(".SH", "FILES");
    page.Roff(".TP");
    page.Marked(Italic(folder + "tolvane"));
    page.Text("The program.");
    page.Roff(".TP");
    page.Marked(Italic(data + "gfx/*.zip"));
    page.Text("Themes of the desktop's pictures: ZIP archives, each holding a theme.cfg (ASCII, CR LF line "
              "ends) whose [Theme] section gives Name, and whose [Buttons] and [Icons] sections name the "
              "picture entry for each button and icon. The theme is chosen in the desktop's Preferences.");
    page.Roff(".TP");
    page.Marked(Italic("$XDG_DATA_HOME/" + std::string(kShortName) + "/gfx/*.zip"));
    page.Text("The user's own themes (~/.local/share when XDG_DATA_HOME is not set), listed with the installed "
              "ones; one named like an installed theme replaces it.");
    page.Roff(".TP");
    page.Marked(Italic(FolderText(facts.docFolder) + "tolvane.html"));
    page.Text("This manual as HTML, which the desktop's Help > User Manual (F1) opens in the browser.");
    page.Roff(".TP");
    page.Marked(Italic(data + "samples/"));
    page.Text("Sample pictures to try the program on.");
    page.Roff(".TP");
    page.Marked(Italic("$XDG_CONFIG_HOME/" + VendorWord() + "/" + std::string(kShortName) + "/config.ini"));
    page.Text("The desktop's settings (~/.config when XDG_CONFIG_HOME is not set). A console run never reads "
              "or writes it.");
    page.Roff(".TP");
    page.Marked(Italic("$XDG_RUNTIME_DIR/" + ProductTitle() + ".lock"));
    page.Text("Held while the desktop runs; a second desktop ends at once without output. Console runs "
              "neither take nor honour it: any number of them may run side by side and beside the desktop.");
    page.Roff(".TP");
    page.Marked(Italic(".tolvane-*.part"));
    page.Text("A temporary file in an output folder while an output is written; it is renamed to the output "
              "once complete and removed on every failure and on SIGINT, SIGTERM and SIGHUP. Only a process "
              "killed outright (kill -9) leaves one behind; such files can be deleted.");
}

// Only the heading and the text are printed; the key is used only by the check that pairs notes
// with pages.
void WriteDesktopNotes(Page& page, std::span<const DesktopNote> notes) {
    for (const DesktopNote& note : notes) {
        page.Roff(".TP");
        page.Marked(Bold(note.heading));
        page.Text(note.text);
    }
}

void WriteDesktop(Page& page) {
    page.Macro(".SH", "DESKTOP");
    page.Text("Started without parameters, or with --add and the files and folders to list, the program opens "
              "its desktop window. Its settings are kept in config.ini (see FILES) and are the same settings as "
              "the options above, set in the Preferences.");
    page.Macro(".SS", "\"The main window\"");
    WriteDesktopNotes(page, MainWindowNotes());
    page.Macro(".SS", "\"The Preferences\"");
    page.Text("One page per group of settings, chosen from the list on the left; OK stores them, Reset to "
              "Defaults restores the defaults of every page.");
    WriteDesktopNotes(page, PreferencePageNotes());
}

void WriteExamples(Page& page, const ManPageFacts& facts) {
    struct Example {
        std::string command;
        std::string_view text;
    };
    // Only the sample-pictures example depends on facts, through the data folder; the other
    // commands are fixed text.
    const Example examples[] = {
        {"tolvane -i photo.png -c jpg --jpg-quality=85", "Writes photo.jpg beside photo.png."},
        {"tolvane -i ~/pictures -o /tmp/web -c webp --width=1024 --height=1024 --keep-aspect-ratio "
         "--resize-type=largeimages",
         "Converts every PNG under ~/pictures to WebP in /tmp/web, with the same subfolders, fitting larger "
         "images into 1024 pixels by their longer side."},
        {"tolvane -i list.txt -o /tmp/grey -c png --greyscale --png-compression=zlib9",
         "Converts the files listed in list.txt, one path per line, to greyscale PNG."},
        {"tolvane -i " + FolderText(facts.dataFolder) + "samples -o /tmp/framed -c jpg --fr-solid-left=12 "
         "--fr-solid-right=12 --fr-solid-top=12 --fr-solid-bottom=12 --wm-text=\"%filename%\" "
         "--wm-font=\"DejaVu Sans\"",
         "Converts the installed sample pictures, with a black frame and the file name stamped in the bottom "
         "right corner."},
        {"tolvane -i scan.png -c tiff --tiff-compression=lzw --filename-mask=\"%filename%_%width%x%height%.%ext%\"",
         "Writes scan_<width>x<height>.tiff, LZW-compressed."},
        {"tolvane -i ~/pictures -o /tmp/out -c jpg --profile=web.ini -d",
         "Applies the options of the profile web.ini and prints the debug account."},
        {"tolvane -i ~/pictures -o /tmp/out -c jpg --filename-mask=\"%n%.%ext%\" --dry-run",
         "Lists the name each picture would get, and which outputs would replace a file, without writing."},
        {"tolvane -q -i ~/pictures -o /tmp/out -c jpg --skip-existing=older || echo \"failed: $?\" >&2",
         "Converts only what is new or changed since the last run; a script learns from the status whether "
         "every file converted."},
        {"tolvane -q -i ~/pictures -o /tmp/out -c jpg --report=run.jsonl; "
         "jq -r 'select(.outcome == \"failed\") | \"\\(.input): \\(.reason)\"' run.jsonl",
         "Lists each file that failed with the word for its reason, from the record the run wrote."},
    };
    page.Macro(".SH", "EXAMPLES");
    for (const Example& example : examples) {
        // The address check leaves out .PP before the first example, which follows the .SH
        // directly.
        if (&example != examples) page.Roff(".PP");
        page.Marked(Bold(example.command));
        page.Roff(".RS");
        page.Text(example.text);
        page.Roff(".RE");
    }
}

}  // namespace

std::string RoffEscape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (text.substr(i, 2) == "\u00A9") {
            out += "\\(co";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The name is lower-cased before escaping, so "--JPG-QUALITY" prints as \-\-jpg\-quality.
std::string RoffOptionName(std::string_view upperName) { return RoffEscape(Lower(upperName)); }

// The date in the .TH line comes from the caller's facts; the version text comes from the
// program's version number.
bool BuildManPage(const ManPageFacts& facts, std::string& out, std::string& problem) {
    Page page;
    const std::string version = VersionText(kVersionNumber);
    page.Roff(".TH TOLVANE 1 " + facts.date + " \"" + std::string(kDisplayName) + " " + version + "\" \"User Commands\"");
    // Option names must come out whole, for copying: no hyphenation, no stretched blanks.
    page.Roff(".nh");
    page.Roff(".ad l");
    page.Macro(".SH", "NAME");
    // The count is taken from the output catalogue, so adding a format changes the NAME line by
    // itself.
    page.Text("tolvane - batch image converter: PNG in, " + std::to_string(OutputCatalogue().size()) +
              " output formats");

    page.Macro(".SH", "SYNOPSIS");
    page.Marked("\\fBtolvane\\fR \\fB\\-i\\fR \\fIFILE\\fR|\\fIFOLDER\\fR|\\fILIST\\fR [\\fIoptions\\fR]");
    page.Roff(".br");
    page.Marked("\\fBtolvane\\fR [\\fIoptions\\fR] [\\fB\\-\\-\\fR] \\fIFILE\\fR|\\fIFOLDER\\fR|\\fILIST\\fR|\\fB\\-\\fR...");
    page.Roff(".br");
    page.Marked("\\fBtolvane\\fR \\fB\\-h\\fR|\\fB\\-v\\fR");
    page.Roff(".br");
    page.Marked("\\fBtolvane\\fR [\\fB\\-\\-add\\fR \\fIFILE\\fR|\\fIFOLDER\\fR...]");

    std::vector<std::string> formats;
    for (const OutputFormatInfo& format : OutputCatalogue()) formats.emplace_back(format.extension);
    page.Macro(".SH", "DESCRIPTION");
    page.Text("Tolvane converts PNG images, a single file, every PNG file in a folder tree or the files named "
              "in a list file, to one of these formats: " + Join(formats, ", ") +
              ". On the way each image can be rotated, resized, flipped, colour-corrected, turned to "
              "greyscale, thresholded or dithered, given a solid frame and stamped with a text or picture "
              "watermark, then written at the bit depth chosen for its format under a name made from a "
              "filename mask.");
    page.Paragraph("With an input (-i) it runs in the console: it checks the settings, converts and prints a "
                   "summary, \"Files converted: N of M\"; its exit status tells scripts how it went (see EXIT "
                   "STATUS). Without parameters it opens the desktop window (see DESKTOP). A "
                   "console run starts from built-in defaults changed only by options and profiles; it never "
                   "reads the desktop's settings.");

    // Sections are written in the order the page shows them. A failure in either checked section
    // returns at once, before out is touched.
    if (!WriteOptions(page, problem)) return false;
    WriteProfiles(page);
    if (!WriteMask(page, problem)) return false;

    page.Macro(".SH", "\"EXIT STATUS\"");
    // Each status is printed as a bold tag followed by its meaning.
    const struct {
        std::string_view status;
        std::string_view meaning;
    } statuses[] = {
        {"0", "Every gathered file was converted (or left alone by --skip-existing), or there was nothing to "
              "convert; also after -h and -v, and after a --dry-run."},
        {"1", "At least one file failed, or an input named on the command line or in a list was not converted: not found, empty, of a "
              "format not enabled by --input-formats, or a path longer than the system allows."},
        {"2", "Nothing was converted: a usage or check error (an unknown option, a value its option cannot "
              "take, a missing input or output folder, options given without an input when no display is "
              "there to open the window on)."},
        {"129, 130, 143", "The run was stopped by SIGHUP, SIGINT or SIGTERM (128 + the signal)."},
    };
    for (const auto& status : statuses) {
        page.Roff(".TP");
        page.Marked(Bold(status.status));
        page.Text(status.meaning);
    }

    page.Macro(".SH", "OUTPUT");
    page.Text("Lines end with LF. The banner, the progress messages, the summary, the --debug lines and the "
              "--dry-run listing go to standard output; \"Error: \" and \"Warning: \" lines go to standard "
              "error, also with -q. Each file that fails, and each input named on the command line that is not "
              "converted, gets one line there, \"Error: PATH: REASON\" (a line of a list file that names "
              "nothing convertible: \"Warning: LIST:LINE: PATH: REASON\"), and the status is 1; --report "
              "gives the same in JSON. When standard error is a terminal and -q is not given, one self-updating "
              "line there shows the files done of the total, the failures so far, files per second, the time "
              "elapsed and the time left (and a count while gathering); it is erased before the summary and "
              "never reaches a pipe or a file. No terminal title is set.");
    page.Macro(".SH", "SIGNALS");
    page.Text("SIGINT (Ctrl-C), SIGTERM and SIGHUP stop a console run: no new file starts, the files in "
              "progress are finished, every temporary file is removed, the summary says \"Conversion "
              "stopped\" with the count, and the status is 128 + the signal. A second signal ends the run at "
              "once, still removing the temporary files. Run the same command again with --skip-existing=older "
              "to convert what is left. A run ended by SIGKILL or a crash cannot remove its temporary files "
              "(\".tolvane-HOST@PID-LETTERS.EXT.part\"): the next run on the same host that writes into that "
              "output folder removes those whose process PID no longer exists, and leaves those of running "
              "processes and of other hosts alone, so runs on several machines can share a folder.");

    WriteDesktop(page);

    page.Macro(".SH", "ENVIRONMENT");
    page.Roff(".TP");
    page.Marked(Bold("XDG_CONFIG_HOME"));
    page.Text("Where the desktop keeps its settings; ~/.config when not set.");
    page.Roff(".TP");
    page.Marked(Bold("XDG_DATA_HOME"));
    page.Text("Where the desktop also looks for themes, in tolvane/gfx/; ~/.local/share when not set.");
    page.Roff(".TP");
    page.Marked(Bold("XDG_RUNTIME_DIR"));
    page.Text("Where the single-instance lock lies; a private folder under /tmp when not set.");

    WriteFiles(page, facts);
    WriteExamples(page, facts);
    // out is assigned only here, so on any false return it keeps its earlier contents and problem
    // holds the reason.
    out = page.str();
    return true;
}

}  // namespace tolvane::manpage
