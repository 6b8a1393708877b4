/*
 * Converts setting texts to and from the forms the preferences window shows. Colours become six
 * upper-case hex digits and can be matched to a catalogue name. Comma lists are split into trimmed
 * entries, and free texts lose tabs and line breaks. Typed numbers are read as clamped 32-bit
 * integers, and gamma becomes hundredths kept to 1..999.
 */
#include "ui/preferences/PreferenceValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Colour.h"
#include "platform/Text.h"

namespace tolvane {

namespace {

struct NamedColour {
    std::string_view digits;
    std::string_view key;
};

// Lookup compares the whole upper-cased text, so a colour missing from this table, or text of
// another length, gets no name.
constexpr NamedColour kNamedColours[] = {
    {"000000", "Black"},  {"C0C0C0", "Silver"}, {"808080", "Gray"},   {"FFFFFF", "White"},
    {"800000", "Maroon"}, {"FF0000", "Red"},    {"800080", "Purple"}, {"FF00FF", "Fuchsia"},
    {"008000", "Green"},  {"00FF00", "Lime"},   {"808000", "Olive"},  {"FFFF00", "Yellow"},
    {"000080", "Navy"},   {"0000FF", "Blue"},   {"008080", "Teal"},   {"00FFFF", "Aqua"},
    {"FF8000", "Orange"}, {"804000", "Brown"},  {"8000FF", "Violet"},
};

}  // namespace

std::string ColourDigits(uint8_t red, uint8_t green, uint8_t blue) {
    // Eight bytes hold the six digits and the terminator; each %02X of a byte gives exactly two
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", red, green, blue);
    return text;
}

std::string ColourDigits(std::string_view setting) {
    // HexToColour is given 0 as its fallback, and the channels are formatted again, so the result
    // is always six digits.
    const uint32_t colour = HexToColour(setting, 0);
    return ColourDigits(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

std::string_view ColourNameKey(std::string_view digits) {
    const std::string upper = UpperCaseUtf8(digits);
    for (const NamedColour& named : kNamedColours) {
        if (named.digits == upper) return named.key;
    }
    return {};
}

std::vector<std::string> ListEntries(std::string_view list) {
    std::vector<std::string> entries;
    if (list.empty()) return entries;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // With no comma, npos as the length takes the rest of the text. For example, "a, ,b" gives
        // "a", "" and "b", and "a," gives "a" and "".
        entries.push_back(TrimSpaces(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return entries;
}

std::string CleanedText(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    // Tabs and line breaks are dropped anywhere in the text, not only at the ends, so " a\tb\n"
    // keeps "ab" before the final trim.
    for (char c : text) {
        if (c != '\t' && c != '\r' && c != '\n') kept.push_back(c);
    }
    return TrimSpaces(kept);
}

int32_t LeadingWholeNumber(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at 2^32 each step keeps the int64 from overflowing however many digits follow.
        // "-99999999999" caps at 4294967296 and then clamps to the int32 minimum; "12ab" gives 12;
        // "+5" and "-" give 0.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int GammaHundredths(double gamma) {
    // NaN compares false with 0 and so becomes 1; +infinity gives 999 and -infinity gives 1.
    if (!std::isfinite(gamma)) return gamma > 0 ? 999 : 1;
    // 2.5 gives 250; 0.004 rounds to 0 and is raised to 1.
    return static_cast<int>(std::clamp(std::round(gamma * 100.0), 1.0, 999.0));
}

}  // namespace tolvane
