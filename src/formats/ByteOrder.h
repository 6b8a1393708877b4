#pragma once
// Unsigned values of either byte order read from a byte array; the caller
// has checked the bytes are there.

#include <cstdint>

namespace tolvane {

inline uint32_t Little16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
inline uint32_t Little32(const uint8_t* p) { return Little16(p) | Little16(p + 2) << 16; }
inline uint32_t Big16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
inline uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

}  // namespace tolvane
