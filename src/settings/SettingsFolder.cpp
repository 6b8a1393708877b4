#include "settings/SettingsFolder.h"

#include <sys/stat.h>

#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {

// Creates every missing folder of `folder` (which ends with '/'), from the
// top down. A fresh account may have no config folder at all yet.
void CreateFolderChain(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat info{};
        if (stat(part.c_str(), &info) != 0) mkdir(part.c_str(), 0700);
    }
}

}  // namespace

std::string SettingsFolder(const std::string& vendor, const std::string& product) {
    const std::string base = UserConfigFolder();
    if (base.empty()) return base;
    const std::string folder = base + vendor + "/" + product + "/";
    CreateFolderChain(folder);
    return folder;
}

std::string SettingsFilePath() { return SettingsFolder(VendorWord(), kShortName) + "config.ini"; }

}  // namespace tolvane
