#pragma once
// A PNG row's filter undone, and the row stored in a FreeImage bitmap's
// layout, for 8-bit samples.

#include <cstddef>
#include <cstdint>

namespace tolvane {

// Undoes `filter` on the `length` bytes at `in` into `out`; `prior` is the
// row above, already undone, or null for the first row. `in` and `prior` are
// read up to four bytes past `length`. False for an unknown filter.
bool UnfilterRow(int channels, uint8_t filter, const uint8_t* in, const uint8_t* prior, uint8_t* out,
                 size_t length);

// Writes an undone row of `width` pixels of `channels` samples as the
// bitmap keeps it: grey and palette as they are, grey and alpha as BGRA, RGB
// and RGBA as BGR and BGRA. Returns whether every pixel is opaque.
bool StoreRow(int channels, const uint8_t* row, uint8_t* out, uint32_t width);

}  // namespace tolvane
