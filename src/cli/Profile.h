#pragma once
// Profiles: files of long options in group [CLI], read by the console
// (--profile) and written by the desktop.
#include <string>
#include <vector>

#include "settings/ConversionSettings.h"

namespace tolvane {

// Applies the options of a profile's group CLI, in file order, as the same
// options would apply on the command line. Keys are long option names with
// their hyphens ("--jpg-quality = 90"); other groups are ignored. A key that
// is not a profile key, or a value its option cannot take, is skipped with
// one text in `warnings`: a profile may come from a newer version. False when
// the file cannot be read (missing, a folder, empty path).
bool LoadProfile(const std::string& path, ConversionSettings& settings, std::vector<std::string>& warnings);

// The settings as a profile that LoadProfile reads back to the same
// settings: every profile key in table order. A flag is written when it is
// set; an option that also switches a feature on only while that feature is on.
std::string ProfileText(const ConversionSettings& settings);
// Writes ProfileText whole or not at all. False when it cannot be written.
bool SaveProfile(const std::string& path, const ConversionSettings& settings);

// Where named profiles live: <settings folder>/profiles/.
std::string ProfileFolder();
// What `--profile=VALUE` opens: a bare name (no slash, no extension) is
// the profile of that name in ProfileFolder; anything else is a path.
std::string ProfilePathFor(const std::string& value);

}  // namespace tolvane
