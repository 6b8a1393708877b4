/*
 * Turns the version number into display text, then builds the program's title and the first word
 * of its name from the constants in ProgramIdentity.h.
 */
#include "settings/ProgramIdentity.h"

namespace tolvane {

std::string VersionText(int versionNumber) {
    if (versionNumber < 0) versionNumber = 0;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "." + to_string().
    std::string text = std::to_string(versionNumber / 100);
    text += '.';
    text += std::to_string(versionNumber / 10 % 10);
    if (versionNumber % 10 != 0) {
        text += '.';
        text += std::to_string(versionNumber % 10);
    }
    return text;
}

std::string ProductTitle() { return std::string(kDisplayName) + " " + VersionText(kVersionNumber); }

std::string VendorWord() {
    std::string name = kDisplayName;
    // When the name has no space, find returns npos and substr keeps the whole name.
    return name.substr(0, name.find(' '));
}

}  // namespace tolvane
