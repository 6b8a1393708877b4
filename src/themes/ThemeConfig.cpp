/*
 * Finds values in theme.cfg by plain substring search on a lowercased copy, then cuts the value
 * from the original text, whose byte positions match the copy's.
 */
#include "themes/ThemeConfig.h"

#include <algorithm>
#include <cctype>

namespace tolvane {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void TrimChar(std::string_view& text, char c) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
}

}  // namespace

std::string TrimThemeValue(std::string_view text) {
    // Trims each character in turn, so " \t x \t" ends as " x ": spaces exposed by the tab trim
    // remain.
    for (char c : {' ', '\t', '\r', '\n'}) TrimChar(text, c);
    return std::string(text);
}

std::string ThemeConfigValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::string lower = Lower(text);
    std::string header = Lower(section);
    header.insert(header.begin(), '[');
    header.push_back(']');
    const size_t a = lower.find(header);
    if (a == std::string::npos) return {};
    // The section ends at the next '['; a key found past it belongs to a later section and yields
    // empty.
    size_t e = lower.find('[', a + 1);
    if (e == std::string::npos) e = lower.size();
    std::string lineStart = Lower(key);
    lineStart.insert(0, "\r\n");
    // The header line's own CR LF lets the section's first key match.
    const size_t b = lower.find(lineStart, a);
    if (b == std::string::npos || !(a < b && b < e)) return {};

    const size_t end = text.find("\r\n", b + 2);
    if (end == std::string_view::npos) return {};
    const std::string_view line = text.substr(b, end - b);
    const size_t first = line.find('=');
    if (first == std::string_view::npos) return {};
    std::string_view value = line.substr(first + 1);
    if (size_t second = value.find('='); second != std::string_view::npos) value = value.substr(0, second);
    return TrimThemeValue(value);
}

std::string ThemeEntryName(const std::string& value, int pixels) {
    // A ".png" anywhere in the value, in any case, keeps it as is; "open" at 24 pixels becomes
    // "open_24.png".
    if (Lower(value).find(".png") != std::string::npos) return value;
    return value + "_" + std::to_string(pixels) + ".png";
}

int ToolbarIconSize(int uiSize) {
    switch (uiSize) {
        case 1: return 24;
        case 2: return 32;
        case 3: return 48;
        case 4: return 64;
        // Codes outside 1 to 4, 0 included, give 16 pixels.
        default: return 16;
    }
}

}  // namespace tolvane
