/*
 * Parses six hex digits into a colour packed as red, green, blue and alpha from the low byte up.
 */
#include "engine/Colour.h"

namespace tolvane {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t Pair(std::string_view pair) {
    uint32_t value = 0;
    for (char c : pair) {
        int digit = HexDigit(c);
        // Digits read before a non-hex character are kept, so "3g" gives 3 and "g3" gives 0.
        if (digit < 0) break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}
}  // namespace

uint32_t HexToColour(std::string_view text, int alpha) {
    // Only the low 8 bits of alpha are used, so 256 gives 0.
    const uint32_t a = static_cast<uint32_t>(alpha) & 0xFF;
    if (text.size() != 6) return a << 24;
    return Pair(text.substr(0, 2)) | Pair(text.substr(2, 2)) << 8 | Pair(text.substr(4, 2)) << 16 | a << 24;
}

}  // namespace tolvane
