#pragma once
// Every command-line option as data. This one table drives the parser, the
// keys a profile accepts, the console run's checks and debug lines, and the
// help that is generated from it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/ConversionSettings.h"
#include "settings/SettingField.h"
#include "settings/SettingRanges.h"
#include "settings/SettingValues.h"

namespace tolvane {

enum class OptionKind : uint8_t {
    Path,       // -i, -o, -c: the value follows "=" or is the next parameter
    RunSwitch,  // -d, -q, -p
    Profile,    // --profile: a file of further options
    // Valued long options: "--NAME=value".
    WholeNumber,  // decimal, "$" hexadecimal or "%" binary
    Fraction,
    Keyword,  // a word of a keyword table
    Text,
    Flag,  // no value; anything after "=" is ignored
};

// What a path option or run switch sets besides the settings.
enum class RunTarget : uint8_t { None, Input, Output, Conversion, Debug, Quiet, Pause, DryRun, Threads, Shard, MemoryLimit, Report };

// The check the console run makes before converting.
enum class ValueCheck : uint8_t {
    None,
    Bpp,             // 0 or a depth the option's format allows
    Range,           // within `range`
    NotZero,
    WatermarkFont,   // the font must load
    WatermarkImage,  // the file must exist and not be empty
    DepthDemands,    // the format's options fit together and the depth set
};

struct OptionSpec {
    std::string_view name;       // upper case, with its hyphens: "--JPG-QUALITY"
    std::string_view shortName;  // "-I", or empty
    OptionKind kind = OptionKind::Text;
    RunTarget run = RunTarget::None;
    SettingField field;          // where the value goes; for a flag, the switch it sets
    int8_t flagValue = 1;        // what a flag stores
    SettingField alsoSets;       // a switch the option turns on as well
    int8_t alsoValue = 1;
    ValueWords words;      // a keyword option's words, the ones it prints
    ValueWords alsoReads;  // words it accepts beyond its own
    std::string_view profileName;  // the profile key when it differs from `name`
    bool profileDequotes = false;  // a profile value loses enclosing double quotes
    std::string_view format;       // the output format the option belongs to
    // The console run's debug line: "<label>: <value>", printed when the
    // option's format is the run's format (format options) or when
    // `shownWhen` holds `shownValue` (the others with a condition).
    std::string_view debugLabel;
    // No line of its own: the value joins the line of the option named.
    std::string_view sharesLineOf;
    SettingField shownWhen;
    int8_t shownValue = 1;
    ValueCheck check = ValueCheck::None;
    ValueRange range{};  // a Range check's bounds
    std::string_view checkMessage;  // printed after "Error: "

    bool IsValued() const { return kind >= OptionKind::WholeNumber && kind <= OptionKind::Text; }
    // Profiles hold settings; the run's own choices come from the command line.
    bool IsProfileKey() const { return (IsValued() || kind == OptionKind::Flag) && run == RunTarget::None; }
    std::string_view ProfileKey() const { return profileName.empty() ? name : profileName; }

    // Builders for the table.
    constexpr OptionSpec Also(SettingField f, int8_t v = 1) const { auto o = *this; o.alsoSets = f; o.alsoValue = v; return o; }
    constexpr OptionSpec AlsoReads(ValueWords w) const { auto o = *this; o.alsoReads = w; return o; }
    constexpr OptionSpec Sets(int8_t v) const { auto o = *this; o.flagValue = v; return o; }
    constexpr OptionSpec InProfileAs(std::string_view n) const { auto o = *this; o.profileName = n; return o; }
    constexpr OptionSpec Dequoted() const { auto o = *this; o.profileDequotes = true; return o; }
    constexpr OptionSpec For(std::string_view f) const { auto o = *this; o.format = f; return o; }
    constexpr OptionSpec Label(std::string_view l) const { auto o = *this; o.debugLabel = l; return o; }
    constexpr OptionSpec SharesLineOf(std::string_view n) const { auto o = *this; o.sharesLineOf = n; return o; }
    constexpr OptionSpec ShownWhen(SettingField f, int8_t v = 1) const { auto o = *this; o.shownWhen = f; o.shownValue = v; return o; }
    constexpr OptionSpec Checked(ValueCheck c, std::string_view message, ValueRange r = {}) const {
        auto o = *this; o.check = c; o.checkMessage = message; o.range = r; return o;
    }
    // A range check over the bounds the setting has everywhere (settings/SettingRanges.h).
    constexpr OptionSpec CheckedInRange(std::string_view message) const {
        return Checked(ValueCheck::Range, message, *RangeOf(field));
    }
};

// Every option, in the order of the help and of the debug lines.
std::span<const OptionSpec> OptionTable();

// By upper-cased command-line name (long or short); null when unknown.
const OptionSpec* FindOption(std::string_view upperName);
// By upper-cased profile key; null when it is not one.
const OptionSpec* FindProfileKey(std::string_view upperKey);

// Stores a valued option's value (converted by its kind) or a flag's switch,
// and the switch the option also sets. False, storing nothing, when the
// value is not one of its kind: a whole number or fraction with anything
// but blanks after it, a word not in its table.
bool ApplyOptionValue(const OptionSpec& option, std::string_view value, ConversionSettings& settings);

// "Invalid jpg-quality value" for "--JPG-QUALITY": the refusal of a value
// the option cannot take, worded like the checks of the console run.
std::string InvalidValueText(std::string_view name);
std::string LowerAscii(std::string_view text);
// The name of `names` that `typed` most likely misspells, in any letter
// case; empty when none is close.
std::string_view ClosestName(std::string_view typed, std::span<const std::string_view> names);

}  // namespace tolvane
