// Any bytes as an INI document: as config.ini and as a profile. What the
// program writes back to config.ini must read back to the same settings, or
// every save would drift them.
#include "FuzzSupport.h"
#include "cli/Profile.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace tolvane::fuzz {

int FuzzSettings(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniDocument document = IniDocument::Parse(bytes);
    for (const char* group : {"General", "Watermark", "", "Msg"}) {
        for (const IniEntry& entry : document.Entries(group)) {
            const std::string* found = document.Find(group, entry.key);
            FUZZ_CHECK(found != nullptr);
        }
    }

    ScratchFolder scratch;
    ConversionSettings settings;
    FUZZ_CHECK(LoadSettingsFile(scratch.Write("config.ini", bytes), settings));
    const std::string written = SettingsFileText(settings);
    ConversionSettings again;
    FUZZ_CHECK(LoadSettingsFile(scratch.Write("again.ini", written), again));
    FUZZ_CHECK(SettingsFileText(again) == written);

    const std::string path = scratch.Write("profile.ini", bytes);
    ConversionSettings fromProfile;
    fromProfile.SetDefaults(DefaultsVariant::Console);
    std::vector<std::string> warnings;
    FUZZ_CHECK(LoadProfile(path, fromProfile, warnings));
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzSettings)
