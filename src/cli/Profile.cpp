#include "cli/Profile.h"

#include "cli/OptionTable.h"
#include "platform/Text.h"
#include "settings/IniFile.h"

namespace tolvane {

bool LoadProfile(const std::string& path, ConversionSettings& settings) {
    IniDocument profile;
    if (!IniDocument::Load(path, profile)) return false;
    for (const IniEntry& entry : profile.Entries("CLI")) {
        const OptionSpec* option = FindProfileKey(UpperCaseUtf8(entry.key));
        if (option == nullptr) continue;
        std::string_view value = entry.value;
        if (option->profileDequotes && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        ApplyOptionValue(*option, value, settings);
    }
    return true;
}

}  // namespace tolvane
