// Any bytes as a theme: read as the text of a theme.cfg, and as a theme
// archive in a program folder's gfx/, looked up the way the desktop does.
// The section and key come from the front of the input. Whatever the archive
// holds (links, "..", absolute names, bombs), it is only ever read into
// memory, within the entry limit.
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "FuzzSupport.h"
#include "themes/ThemeArchive.h"
#include "themes/ThemeConfig.h"
#include "themes/ThemeFiles.h"

namespace tolvane::fuzz {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A value is one trimmed piece of one line of the text, and the entry it
// stands for is a .png.
void CheckConfigValue(std::string_view text, const std::string& section, const std::string& key, int pixels) {
    const std::string value = ThemeConfigValue(text, section, key);
    if (value.empty()) return;
    FUZZ_CHECK(text.find(value) != std::string_view::npos);
    FUZZ_CHECK(value.find("\r\n") == std::string::npos && value.find('=') == std::string::npos);
    FUZZ_CHECK(value.front() != '\n' && value.back() != '\n');
    FUZZ_CHECK(Lower(ThemeEntryName(value, pixels)).find(".png") != std::string::npos);
}

}  // namespace

int FuzzTheme(const uint8_t* data, size_t size) {
    Input input(data, size);
    const std::string section = input.Text(24);
    const std::string key = input.Text(24);
    const int pixels = ToolbarIconSize(input.Pick(6));
    const std::string_view rest = input.Rest();

    CheckConfigValue(rest, section, key, pixels);
    CheckConfigValue(rest, "Theme", "Name", pixels);
    CheckConfigValue(rest, "Icons", "New", pixels);

    ScratchFolder scratch;
    const std::string path = scratch.Write("gfx/fuzz.zip", rest);
    const std::vector<ThemeInfo> themes = ScanThemes({scratch.path()});
    FUZZ_CHECK(themes.size() == 1 && themes[0].key == "fuzz");
    FUZZ_CHECK(themes[0].name.size() <= 255);

    std::map<std::string, int64_t> sizes;
    if (ListArchiveEntries(path, sizes)) {
        for (const auto& [name, declared] : sizes) {
            std::string bytes;
            const size_t limit = static_cast<size_t>(std::clamp<int64_t>(declared, 0, 4096));
            if (ReadArchiveEntry(path, name, limit, bytes)) FUZZ_CHECK(bytes.size() <= limit);
        }
    }

    ThemeArchiveContents theme;
    if (OpenThemeArchive(path, theme)) {
        for (const auto& [name, declared] : theme.sizes) FUZZ_CHECK(declared > 0);
        std::string bytes;
        for (const char* fixed : {"Buttons", "Icons"}) {
            if (ReadThemePicture(theme, fixed, "Convert", pixels, bytes))
                FUZZ_CHECK(bytes.size() <= kMaxThemeEntryBytes);
        }
        if (ReadThemePicture(theme, section.c_str(), key.c_str(), pixels, bytes))
            FUZZ_CHECK(bytes.size() <= kMaxThemeEntryBytes);
    }
    // Read, never extracted: the folder holds what the target wrote and nothing else.
    FUZZ_CHECK(scratch.Listing() == "gfx\ngfx/fuzz.zip\n");
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzTheme)
