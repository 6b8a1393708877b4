#include "formats/Dxt5Blocks.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

uint16_t To565(float r, float g, float b) {
    const auto q = [](float v, int top) {
        return static_cast<uint16_t>(std::clamp(static_cast<int>(std::lround(v * top / 255.0f)), 0, top));
    };
    return static_cast<uint16_t>(q(r, 31) << 11 | q(g, 63) << 5 | q(b, 31));
}

std::array<int, 3> From565(uint16_t c) {
    const int r = c >> 11 & 31;
    const int g = c >> 5 & 63;
    const int b = c & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

int Distance(const uint8_t* pixel, const std::array<int, 3>& colour) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += (pixel[c] - colour[c]) * (pixel[c] - colour[c]);
    return sum;
}

// Alpha: the block's smallest and largest value as the ends, eight values
// from one to the other.
void EncodeAlpha(const RgbaBlock& pixels, uint8_t* out) {
    uint8_t low = 255;
    uint8_t high = 0;
    for (int i = 0; i < 16; ++i) {
        low = std::min(low, pixels[4 * i + 3]);
        high = std::max(high, pixels[4 * i + 3]);
    }
    out[0] = high;
    out[1] = low;
    uint64_t indices = 0;
    if (high > low) {
        // Decoders give index 0 the first end, 1 the second and 2 to 7 the
        // steps from the first towards the second.
        static constexpr int kIndexOfStep[8] = {1, 7, 6, 5, 4, 3, 2, 0};
        const int range = high - low;
        for (int i = 0; i < 16; ++i) {
            const int step = ((pixels[4 * i + 3] - low) * 7 + range / 2) / range;
            indices |= static_cast<uint64_t>(kIndexOfStep[step]) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Colour: the ends lie on the line of the colours' greatest spread, at the
// outermost colours.
void EncodeColour(const RgbaBlock& pixels, uint8_t* out) {
    float mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) mean[c] += pixels[4 * i + c] / 16.0f;
    float cov[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
    for (int i = 0; i < 16; ++i) {
        const float r = pixels[4 * i] - mean[0];
        const float g = pixels[4 * i + 1] - mean[1];
        const float b = pixels[4 * i + 2] - mean[2];
        cov[0] += r * r;
        cov[1] += r * g;
        cov[2] += r * b;
        cov[3] += g * g;
        cov[4] += g * b;
        cov[5] += b * b;
    }
    // The power iteration starts from the covariance's column of the
    // channel that varies most: a fixed start such as grey can stand at
    // right angles to the spread (red against blue) and never move.
    const int widest = cov[0] >= cov[3] && cov[0] >= cov[5] ? 0 : cov[3] >= cov[5] ? 1 : 2;
    static constexpr int kColumn[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
    float axis[3] = {cov[kColumn[widest][0]], cov[kColumn[widest][1]], cov[kColumn[widest][2]]};
    if (cov[kColumn[widest][widest]] <= 0) axis[0] = axis[1] = axis[2] = 1;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const float length = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
        if (length < 1e-6f) break;
        axis[0] = x / length;
        axis[1] = y / length;
        axis[2] = z / length;
    }
    int lowest = 0;
    int highest = 0;
    float lowDot = 1e30f;
    float highDot = -1e30f;
    for (int i = 0; i < 16; ++i) {
        const float dot = pixels[4 * i] * axis[0] + pixels[4 * i + 1] * axis[1] + pixels[4 * i + 2] * axis[2];
        if (dot < lowDot) lowDot = dot, lowest = i;
        if (dot > highDot) highDot = dot, highest = i;
    }
    const uint8_t* a = &pixels[4 * highest];
    const uint8_t* b = &pixels[4 * lowest];
    uint16_t first = To565(a[0], a[1], a[2]);
    uint16_t second = To565(b[0], b[1], b[2]);
    // The first end is the larger, so that a decoder that reads DXT1's
    // three-colour mode into a smaller first end sees four colours too.
    if (first < second) std::swap(first, second);
    uint32_t indices = 0;
    if (first != second) {
        const std::array<int, 3> e0 = From565(first);
        const std::array<int, 3> e1 = From565(second);
        std::array<std::array<int, 3>, 4> palette{e0, e1, {}, {}};
        for (int c = 0; c < 3; ++c) {
            palette[2][c] = (2 * e0[c] + e1[c]) / 3;
            palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
        }
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            int bestDistance = Distance(&pixels[4 * i], palette[0]);
            for (int p = 1; p < 4; ++p) {
                const int distance = Distance(&pixels[4 * i], palette[p]);
                if (distance < bestDistance) bestDistance = distance, best = p;
            }
            indices |= static_cast<uint32_t>(best) << (2 * i);
        }
    }
    out[0] = static_cast<uint8_t>(first);
    out[1] = static_cast<uint8_t>(first >> 8);
    out[2] = static_cast<uint8_t>(second);
    out[3] = static_cast<uint8_t>(second >> 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

}  // namespace

std::array<uint8_t, 16> CompressDxt5Block(const RgbaBlock& pixels) {
    std::array<uint8_t, 16> block{};
    EncodeAlpha(pixels, block.data());
    EncodeColour(pixels, block.data() + 8);
    return block;
}

}  // namespace tolvane
