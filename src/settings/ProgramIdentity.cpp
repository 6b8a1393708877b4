#include "settings/ProgramIdentity.h"

namespace tolvane {

std::string VersionText(int versionNumber) {
    if (versionNumber < 0) versionNumber = 0;
    std::string text = std::to_string(versionNumber / 100) + "." + std::to_string(versionNumber / 10 % 10);
    if (versionNumber % 10 != 0) text += "." + std::to_string(versionNumber % 10);
    return text;
}

std::string ProductTitle() { return std::string(kDisplayName) + " " + VersionText(kVersionNumber); }

std::string VendorWord() {
    std::string name = kDisplayName;
    return name.substr(0, name.find(' '));
}

}  // namespace tolvane
