#pragma once
#include <string>

namespace tolvane {

// The per-user settings folder <config>/<vendor>/<product>/, created as needed.
// A folder that cannot be created is not reported: reading the settings then
// falls back to the defaults and writing them fails quietly.
std::string SettingsFolder(const std::string& vendor, const std::string& product);
// Where the desktop keeps its settings.
std::string SettingsFilePath();

}  // namespace tolvane
