#pragma once
#include <string>

#include "settings/ConversionSettings.h"

namespace tolvane {

// Puts `folder` first in the recent output folders (`Recent Out Folders`,
// TAB-separated), drops its older mentions in any letter case and keeps at
// most `Out Folders Number` items. False, changing nothing, for an empty folder.
bool RememberOutputFolder(ConversionSettings& settings, const std::string& folder);

}  // namespace tolvane
