#pragma once
#include <cstdint>
#include <string_view>

namespace tolvane {

// "RRGGBB" plus an alpha 0-255 -> red in the low byte, then green, blue and
// alpha in the high byte. Each pair reads hex digits up to the first other
// character; a text that is not six characters long gives black.
uint32_t HexToColour(std::string_view text, int alpha);

inline uint8_t RedOf(uint32_t colour) { return colour & 0xFF; }
inline uint8_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
inline uint8_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFF; }
inline uint8_t AlphaOf(uint32_t colour) { return (colour >> 24) & 0xFF; }

}  // namespace tolvane
