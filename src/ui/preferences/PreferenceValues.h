#pragma once
// How the preferences window reads and writes the texts of its settings:
// colours, colour lists, font lists and the cleaned free texts. No Qt here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// A colour setting as the window shows and stores it: six upper-case hex
// digits. A text of another length reads as black.
std::string ColourDigits(std::string_view setting);
std::string ColourDigits(uint8_t red, uint8_t green, uint8_t blue);

// The catalogue key (group Preferences) naming a colour, or empty when the
// colour has no name of its own.
std::string_view ColourNameKey(std::string_view digits);

// Entries of a comma-separated list, each trimmed of blanks; empty entries
// are kept so that positions match the list as written.
std::vector<std::string> ListEntries(std::string_view list);

// Trimmed of blanks, without tabs, carriage returns and line feeds.
std::string CleanedText(std::string_view text);

// An optional minus sign and the leading digits; 0 without them.
int32_t LeadingWholeNumber(std::string_view text);

// Gamma as hundredths, rounded half away from zero and kept to 1..999.
int GammaHundredths(double gamma);

}  // namespace tolvane
