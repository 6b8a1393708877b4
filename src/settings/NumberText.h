#pragma once
// How numbers are read from and written to settings texts. The settings file
// knows only decimal whole numbers; the command line and profiles also take
// "$" hexadecimal and "%" binary. Reading never fails: it stops at the first
// character that does not fit and answers 0 when no digit was read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Leading white space, an optional sign, decimal digits. Values beyond the
// 32-bit range stop at its ends.
int32_t ReadDecimalNumber(std::string_view text);

// Leading blanks and tabs, an optional sign, then "$" and hexadecimal digits,
// "%" and binary digits, or decimal digits. Hexadecimal and binary keep the
// low 32 bits ("$FFFFFFFF" is -1); decimal stops at the ends of the range.
int32_t ReadWholeNumber(std::string_view text);

// The same when the whole text is that number (blanks may follow it);
// nothing otherwise: "8OO" and "" are not numbers.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

// "+Infinity", "-Infinity" and "NaN" in any letter case; otherwise a decimal
// number with "." as the decimal point (and an optional exponent) read from
// the start of the text.
float ReadFraction(std::string_view text);
// The same when the whole text is that number; nothing otherwise.
std::optional<float> ParseFraction(std::string_view text);

// Six decimals after a "."; "+Infinity", "-Infinity" or "NaN".
std::string FractionText(float value);

}  // namespace tolvane
