/*
 * Builds the per-user settings path as config folder, vendor, then product, each with a trailing
 * slash and created when missing, and names the config.ini inside it.
 */
#include "app/SettingsFolder.h"

#include <sys/stat.h>

#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

std::string SettingsFolder(const std::string& vendor, const std::string& product) {
    std::string folder = UserConfigFolder();
    for (const std::string& name : {vendor, product}) {
        folder += name + "/";
        struct stat info{};
        // A level that stat cannot read is created with owner-only access.
        if (stat(folder.c_str(), &info) != 0) mkdir(folder.c_str(), 0700);
    }
    return folder;
}

std::string SettingsFilePath() { return SettingsFolder(VendorWord(), kShortName) + "config.ini"; }

}  // namespace tolvane
