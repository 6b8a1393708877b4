#include "formats/PcxWriter.h"

#include <vector>

#include "formats/ByteWriter.h"

namespace tolvane {

namespace {

constexpr uint32_t kLargestSide = 65536;  // the header holds the last column and row in 16 bits
constexpr unsigned kLongestRun = 63;
constexpr uint8_t kRunMark = 0xC0;

// One plane of a row, runs as a count byte (two top bits set) and a value. A
// lone value below the mark stands for itself. Runs end with the plane, as
// readers that decode a plane at a time expect.
void EncodePlane(const std::vector<uint8_t>& plane, std::vector<uint8_t>& out) {
    for (size_t at = 0; at < plane.size();) {
        const uint8_t value = plane[at];
        size_t run = 1;
        while (at + run < plane.size() && run < kLongestRun && plane[at + run] == value) ++run;
        if (run > 1 || value >= kRunMark) out.push_back(static_cast<uint8_t>(kRunMark | run));
        out.push_back(value);
        at += run;
    }
}

}  // namespace

bool WritePcx(const PackedPixels& pixels, FILE* stream) {
    if (!pixels.Complete() || pixels.width > kLargestSide || pixels.height > kLargestSide) return false;
    // Each plane line holds an even number of bytes.
    const uint32_t planeBytes = (pixels.width + 1) & ~1u;
    ByteWriter out(stream);
    out.Byte(0x0A);  // maker
    out.Byte(5);     // version 3.0 and later: 24-bit colour
    out.Byte(1);     // run-length encoding
    out.Byte(8);     // bits per sample in a plane
    out.Little16(0);
    out.Little16(0);
    out.Little16(static_cast<uint16_t>(pixels.width - 1));
    out.Little16(static_cast<uint16_t>(pixels.height - 1));
    out.Little16(0);  // no density
    out.Little16(0);
    out.Zeros(48);  // the 16-colour palette, unused
    out.Byte(0);
    out.Byte(3);  // planes
    out.Little16(static_cast<uint16_t>(planeBytes));
    out.Little16(1);  // colour
    out.Zeros(58);    // screen size and the header's filler

    std::vector<uint8_t> plane(planeBytes, 0);
    std::vector<uint8_t> encoded;
    encoded.reserve(3 * (planeBytes + planeBytes / 2 + 2));
    for (uint32_t y = 0; y < pixels.height && out.Ok(); ++y) {
        const uint8_t* row = pixels.Row(y);
        encoded.clear();
        for (uint32_t channel = 0; channel < 3; ++channel) {
            for (uint32_t x = 0; x < pixels.width; ++x) plane[x] = row[x * pixels.channels + channel];
            EncodePlane(plane, encoded);
        }
        out.Bytes(encoded);
    }
    return out.Ok();
}

}  // namespace tolvane
