/*
 * Reads numbers from text and writes fractions back. Whole numbers take an optional sign and a
 * decimal, "$" hexadecimal or "%" binary part; fractions are plain decimals or the words
 * +Infinity, -Infinity and NaN. Each Scan function reports where it stopped and whether digits
 * were read. The Read functions return the value regardless; the Parse functions return it only
 * when the whole text was a number.
 */
#include "settings/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <strings.h>

namespace tolvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the optional sign at `at`; answers true for a minus sign.
bool ReadSign(std::string_view text, size_t& at) {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return text[at++] == '-';
    return false;
}

// Counts downward so that "-2147483648" fits: "2147483648" reaches the lowest value and, not being
// negative, comes back as the highest, 2147483647.
int32_t ReadDecimalDigits(std::string_view text, size_t& at, bool negative) {
    // Accumulates as a negative number so that the lowest value fits.
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    int64_t value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 - (text[at] - '0');
        // Pinning one below the lowest value keeps later steps from overflowing int64 and still
        // marks the result as out of range.
        if (value < kLowest) value = kLowest - 1;  // saturated; keeps the loop linear
    }
    if (negative) return static_cast<int32_t>(value < kLowest ? kLowest : value);
    if (value < -int64_t{std::numeric_limits<int32_t>::max()}) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(-value);
}

// The whole-number rule of the command line; `at` ends where reading
// stopped, `digits` tells whether any digit was read.
int32_t ScanWholeNumber(std::string_view text, size_t& at, bool& digits) {
    at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const bool negative = ReadSign(text, at);
    // Digits after "$" or "%" are read unsigned and wrap modulo 2^32: "$FFFFFFFF" and "-$1" give
    // -1, and "%102" stops at "2", reading 2.
    if (at < text.size() && (text[at] == '$' || text[at] == '%')) {
        const int radix = text[at] == '$' ? 16 : 2;
        uint32_t value = 0;
        const size_t first = ++at;
        for (; at < text.size(); ++at) {
            const int digit = HexDigit(text[at]);
            if (digit < 0 || digit >= radix) break;
            value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
        }
        digits = at > first;
        if (negative) value = 0u - value;
        return static_cast<int32_t>(value);
    }
    const size_t first = at;
    const int32_t value = ReadDecimalDigits(text, at, negative);
    digits = at > first;
    return value;
}

// The fraction rule; `at` and `digits` as for whole numbers. The three words
// count as digits.
float ScanFraction(std::string_view text, size_t& at, bool& digits) {
    // The words must be the whole text, in any letter case, with no surrounding blanks.
    const auto is = [text](std::string_view word) {
        return text.size() == word.size() && strncasecmp(text.data(), word.data(), word.size()) == 0;
    };
    at = text.size();
    digits = true;
    if (is("+Infinity")) return std::numeric_limits<float>::infinity();
    if (is("-Infinity")) return -std::numeric_limits<float>::infinity();
    if (is("NaN")) return std::numeric_limits<float>::quiet_NaN();

    at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const bool negative = ReadSign(text, at);
    // Only plain decimal notation: no hexadecimal floats, no "inf" spellings.
    const size_t start = at;
    size_t count = 0;
    // Digits before and after the point count together, so ".5" and "5." are read but "." alone is
    // not.
    for (; at < text.size() && IsDigit(text[at]); ++at) ++count;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && IsDigit(text[at]); ++at) ++count;
    digits = count > 0;
    if (!digits) return 0.0f;
    bool tinyExponent = false;
    // An exponent is taken only with digits after it: in "1e" or "1e+" reading stops at the "e",
    // so Read gives 1 and Parse fails.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            tinyExponent = text[exponent++] == '-';
        if (exponent < text.size() && IsDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && IsDigit(text[at])) ++at;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + at, value, std::chars_format::general);
    // An out-of-range result becomes 0 for a negative exponent and infinity otherwise: "1e-999"
    // gives 0, "1e999" gives infinity.
    if (result.ec == std::errc::result_out_of_range) value = tinyExponent ? 0.0 : HUGE_VAL;
    // Values beyond the largest float, such as "1e39", become infinity before narrowing.
    if (value > std::numeric_limits<float>::max()) value = HUGE_VAL;
    return static_cast<float>(negative ? -value : value);
}

// The value a scanner reads from `text`, and whether it is the whole text:
// digits were read and nothing but blanks follows them.
template <typename Scanner>
auto ScanAll(std::string_view text, Scanner scan) {
    size_t at = 0;
    bool digits = false;
    const auto value = scan(text, at, digits);
    // Trailing blanks and tabs are allowed; anything else after the number makes the text not
    // whole.
    return std::pair{value, digits && text.find_first_not_of(" \t", at) == std::string_view::npos};
}

template <typename Value>
std::optional<Value> WholeOnly(const std::pair<Value, bool>& scanned) {
    if (!scanned.second) return std::nullopt;
    return scanned.first;
}

}  // namespace

int32_t ReadDecimalNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    const bool negative = ReadSign(text, at);
    return ReadDecimalDigits(text, at, negative);
}

int32_t ReadWholeNumber(std::string_view text) { return ScanAll(text, ScanWholeNumber).first; }

std::optional<int32_t> ParseWholeNumber(std::string_view text) { return WholeOnly(ScanAll(text, ScanWholeNumber)); }

float ReadFraction(std::string_view text) { return ScanAll(text, ScanFraction).first; }

std::optional<float> ParseFraction(std::string_view text) { return WholeOnly(ScanAll(text, ScanFraction)); }

// Writes the words that ScanFraction accepts, and otherwise six fixed decimals: 0.1f gives
// "0.100000".
std::string FractionText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace tolvane
