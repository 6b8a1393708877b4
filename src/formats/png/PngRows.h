#pragma once
// A PNG row's filter undone, and the row stored in a FreeImage bitmap's
// layout, for 8- and 16-bit samples.

#include <cstddef>
#include <cstdint>

namespace tolvane {

// Undoes `filter` on the `length` bytes at `in` into `out`, for pixels of
// `pixelBytes` bytes (1, 2, 3, 4, 6 or 8); `prior` is the row above, already
// undone, or null for the first row. `in` and `prior` are read up to four
// bytes past `length`. False for an unknown filter.
bool UnfilterRow(int pixelBytes, uint8_t filter, const uint8_t* in, const uint8_t* prior, uint8_t* out,
                 size_t length);

// Writes an undone row of `width` pixels of `channels` samples as the
// bitmap keeps it: grey and palette as they are, grey and alpha as BGRA, RGB
// and RGBA as BGR and BGRA. Returns whether every pixel is opaque.
bool StoreRow(int channels, const uint8_t* row, uint8_t* out, uint32_t width);

// The same for 16-bit samples, as FreeImage's 16-bit types keep them: grey
// as it is, grey and alpha as RGBA, RGB and RGBA in that order, every sample
// in the machine's byte order.
void StoreRow16(int channels, const uint8_t* row, uint8_t* out, uint32_t width);

}  // namespace tolvane
