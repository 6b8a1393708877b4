/*
 * Saves settings as the [CLI] group of an INI file and loads them back. ProfileText walks
 * OptionTable in order and writes each profile key in the text ApplyOptionValue accepts, and
 * SaveProfile commits that text through a PendingFile. LoadProfile applies entries in file order,
 * turning unknown keys and refused values into warnings. ProfilePathFor turns a --profile value
 * into a file path.
 */
#include "cli/Profile.h"

#include <charconv>
#include <variant>

#include "cli/OptionTable.h"
#include "platform/PendingFile.h"
#include "platform/Text.h"
#include "settings/IniFile.h"
#include "settings/ProgramIdentity.h"
#include "settings/SettingValues.h"
#include "settings/SettingsFolder.h"

namespace tolvane {

namespace {

// "--jpg-qualty (did you mean --jpg-quality?)".
std::string KeyWithSuggestion(const std::string& key) {
    // Only profile keys are candidates, so a suggestion never names an option a profile would
    // refuse.
    std::vector<std::string_view> keys;
    for (const OptionSpec& option : OptionTable())
        if (option.IsProfileKey()) keys.push_back(option.ProfileKey());
    const std::string_view close = ClosestName(key, keys);
    return close.empty() ? key : key + " (did you mean " + LowerAscii(close) + "?)";
}

// Reads any field as a double, for comparing switches and printing numbers; a text field reads as
// 0.
double NumberOf(const SettingField& field, const ConversionSettings& settings) {
    return std::visit(
        [](const auto* pointer) -> double {
            if constexpr (std::is_same_v<decltype(pointer), const std::string*>) return 0;
            else return static_cast<double>(*pointer);
        },
        field.In(settings));
}

// The value as the option's parser reads it back unchanged.
std::string ValueText(const OptionSpec& option, const ConversionSettings& settings) {
    switch (option.kind) {
        case OptionKind::Text: {
            const std::string& text = *std::get<const std::string*>(option.field.In(settings));
            // Blanks at either end survive only inside quotes.
            return option.profileDequotes ? "\"" + text + "\"" : text;
        }
        // Keywords are written with the option's own words, not the extra ones it also reads.
        case OptionKind::Keyword:
            return std::string(WordOfCode(option.words, static_cast<int32_t>(NumberOf(option.field, settings))));
        case OptionKind::Fraction: {
            char text[32];
            // to_chars on a float gives the shortest text that reads back to the same float, so
            // 0.1f is written as "0.1".
            const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(NumberOf(option.field, settings)));
            return std::string(text, end.ptr);
        }
        default: return std::to_string(static_cast<int64_t>(NumberOf(option.field, settings)));
    }
}

}  // namespace

std::string ProfileText(const ConversionSettings& settings) {
    IniWriter writer;
    writer.Group("CLI");
    std::vector<std::string_view> written;
    for (const OptionSpec& option : OptionTable()) {
        if (!option.IsProfileKey() || !option.field) continue;
        const std::string_view key = option.ProfileKey();
        // Rows may share a key: the first row that writes something claims it, while an unset flag
        // row, or one skipped for its switch, leaves the key to a later row.
        if (std::find(written.begin(), written.end(), key) != written.end()) continue;
        // Loading this row would also set that switch, so it is written only while the switch
        // already holds that value.
        if (option.alsoSets && NumberOf(option.alsoSets, settings) != option.alsoValue) continue;
        if (option.kind == OptionKind::Flag) {
            if (NumberOf(option.field, settings) != option.flagValue) continue;
            writer.Key(LowerAscii(key), "");
        } else {
            writer.Key(LowerAscii(key), ValueText(option, settings));
        }
        written.push_back(key);
    }
    return writer.Bytes();
}

bool SaveProfile(const std::string& path, const ConversionSettings& settings) {
    PendingFile file;
    // The && chain stops early: an empty path creates nothing, and a failed create or write never
    // reaches CommitTo.
    return !path.empty() && file.CreateBeside(path, Durability::FileAndFolder) && file.Write(ProfileText(settings)) &&
           file.CommitTo(path);
}

std::string ProfileFolder() {
    const std::string folder = SettingsFolder(VendorWord(), kShortName);
    return folder.empty() ? folder : folder + "profiles/";
}

std::string ProfilePathFor(const std::string& value) {
    // "web" becomes <folder>/profiles/web.ini; "web.ini" or "a/web" has a dot or slash and stays
    // as typed, and an empty value stays empty.
    if (value.empty() || value.find('/') != std::string::npos || value.find('.') != std::string::npos) return value;
    return ProfileFolder() + value + ".ini";
}

bool LoadProfile(const std::string& path, ConversionSettings& settings, std::vector<std::string>& warnings) {
    IniDocument profile;
    if (!IniDocument::Load(path, profile)) return false;
    for (const IniEntry& entry : profile.Entries("CLI")) {
        const OptionSpec* option = FindProfileKey(UpperCaseUtf8(entry.key));
        if (option == nullptr) {
            warnings.push_back(path + ": skipped unknown key " + KeyWithSuggestion(entry.key));
            continue;
        }
        std::string_view value = entry.value;
        // Only a pair enclosing the value is removed; a lone quote character stays.
        if (option->profileDequotes && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!ApplyOptionValue(*option, value, settings))
            warnings.push_back(path + ": skipped " + entry.key + " = " + entry.value + ": " +
                               InvalidValueText(option->ProfileKey()));
    }
    return true;
}

}  // namespace tolvane
