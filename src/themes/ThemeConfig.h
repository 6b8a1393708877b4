#pragma once
// Reading theme.cfg, the small configuration text inside a theme archive.
// These rules are deliberately narrow (CR LF line ends only, keys matched as
// line prefixes): existing theme files were written against them.

#include <string>
#include <string_view>

namespace tolvane {

// Cuts spaces, then tabs, then carriage returns, then line feeds from both ends.
std::string TrimThemeValue(std::string_view text);

// The value of `key` in `[section]`, or empty. A key matches a line that starts
// with it (after CR LF); the value is what lies between the first and an
// optional second "=" of that line; a last line without CR LF reads as empty.
std::string ThemeConfigValue(std::string_view text, std::string_view section, std::string_view key);

// The archive entry a picture value stands for: the value itself when it names
// a .png, else value_<size>.png.
std::string ThemeEntryName(const std::string& value, int pixels);

// Toolbar icon size in pixels for the `UI Size` code.
int ToolbarIconSize(int uiSize);

}  // namespace tolvane
