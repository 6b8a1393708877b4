#include "cli/Profile.h"

#include "cli/OptionTable.h"
#include "platform/Text.h"
#include "settings/IniFile.h"

namespace tolvane {

namespace {

// "--jpg-qualty (did you mean --jpg-quality?)".
std::string KeyWithSuggestion(const std::string& key) {
    std::vector<std::string_view> keys;
    for (const OptionSpec& option : OptionTable())
        if (option.IsProfileKey()) keys.push_back(option.ProfileKey());
    const std::string_view close = ClosestName(key, keys);
    return close.empty() ? key : key + " (did you mean " + LowerAscii(close) + "?)";
}

}  // namespace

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
        if (option->profileDequotes && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!ApplyOptionValue(*option, value, settings))
            warnings.push_back(path + ": skipped " + entry.key + " = " + entry.value + ": " +
                               InvalidValueText(option->ProfileKey()));
    }
    return true;
}

}  // namespace tolvane
