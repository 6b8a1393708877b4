#pragma once
// The picture our own writers take: 8-bit samples in R, G, B(, A) order, the
// top row first, rows packed without padding.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolvane {

struct PackedPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;  // 3 (RGB) or 4 (RGBA)
    std::span<const uint8_t> samples;

    size_t RowBytes() const { return static_cast<size_t>(width) * channels; }
    const uint8_t* Row(uint32_t y) const { return samples.data() + RowBytes() * y; }
    // Whether the samples hold the whole picture at that shape.
    bool Complete() const {
        return width && height && (channels == 3 || channels == 4) && samples.size() == RowBytes() * height;
    }
};

}  // namespace tolvane
