#pragma once
// Theme archives on disk: gfx/<key>.zip in the program's data folder and in
// the user's (so a theme is added without root), each with a theme.cfg that names the theme and maps image keys to entries. Nothing here
// needs Qt; decoding the pictures is left to the caller.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "themes/ThemeArchive.h"

namespace tolvane {

struct ThemeInfo {
    std::string key;   // archive file name without ".zip"
    std::string name;  // display name from theme.cfg, may be empty
    std::string path;  // the archive
};

std::string ThemeArchivePath(const std::string& folder, const std::string& key);

// The folders whose gfx/ holds themes: the program's data folder, then
// $XDG_DATA_HOME/tolvane/.
std::vector<std::string> ThemeFolders();

// Every gfx/*.zip of the folders, ordered by file name; a later folder's
// archive replaces an earlier one of the same name.
std::vector<ThemeInfo> ScanThemes(const std::vector<std::string>& folders);

// The `Name` of the theme's theme.cfg; the key itself when the archive is
// missing, empty or does not open.
std::string ThemeDisplayName(const std::string& folder, const std::string& key);

// What the preferences window offers: keys sorted without regard to case, at
// most 128, without the themes whose display name is empty.
std::vector<ThemeInfo> ThemeChoices(const std::vector<ThemeInfo>& themes);

// What the list shows for each theme: its name, followed by its archive's
// file name ("Blue (blue2.zip)") when another theme of the list has that name.
std::vector<std::string> ThemeListLabels(const std::vector<ThemeInfo>& themes);

// A theme archive as its pictures are looked up: the entries with at least
// one byte, by name, and the text of its theme.cfg (empty without one).
struct ThemeArchiveContents {
    std::string path;
    std::map<std::string, int64_t> sizes;
    std::string config;
};

// False when the file is missing, empty, not a regular file or does not open
// as an archive.
bool OpenThemeArchive(const std::string& path, ThemeArchiveContents& theme);

// The bytes of the picture that theme.cfg names for `key` in `section`, at
// `pixels` where the value is a stem. False when the key has no value, the
// archive lacks that entry, it is larger than kMaxThemeEntryBytes or it does
// not read.
bool ReadThemePicture(const ThemeArchiveContents& theme, const char* section, const char* key, int pixels,
                      std::string& bytes);

}  // namespace tolvane
