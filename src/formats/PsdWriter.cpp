#include "formats/PsdWriter.h"

#include <string>
#include <vector>

#include "formats/ByteWriter.h"

namespace tolvane {

namespace {

constexpr uint32_t kLargestSide = 30000;
constexpr uint16_t kResolutionInfo = 0x03ED;
constexpr uint16_t kIccProfile = 0x040F;

void Resource(ByteWriter& out, uint16_t id, std::span<const uint8_t> data) {
    out.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("8BIM"), 4));
    out.Big16(id);
    out.Big16(0);  // an empty name, padded to an even length
    out.Big32(static_cast<uint32_t>(data.size()));
    out.Bytes(data);
    if (data.size() % 2) out.Byte(0);
}

uint32_t ResourcesLength(const PsdResources& resources) {
    uint32_t length = 0;
    if (resources.dotsPerMetreX && resources.dotsPerMetreY) length += 12 + 16;
    if (!resources.iccProfile.empty())
        length += 12 + static_cast<uint32_t>(resources.iccProfile.size() + resources.iccProfile.size() % 2);
    return length;
}

void WriteResources(ByteWriter& out, const PsdResources& resources) {
    out.Big32(ResourcesLength(resources));
    if (resources.dotsPerMetreX && resources.dotsPerMetreY) {
        // Pixels per inch as 16.16 fixed point, unit 1 (inch), shown in inches.
        const auto fixedDpi = [](uint32_t dpm) { return static_cast<uint32_t>(dpm * 0.0254 * 65536.0 + 0.5); };
        const uint32_t x = fixedDpi(resources.dotsPerMetreX);
        const uint32_t y = fixedDpi(resources.dotsPerMetreY);
        const uint8_t resolution[16] = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x), 0, 1, 0, 1,
                                        uint8_t(y >> 24), uint8_t(y >> 16), uint8_t(y >> 8), uint8_t(y), 0, 1, 0, 1};
        Resource(out, kResolutionInfo, resolution);
    }
    if (!resources.iccProfile.empty())
        Resource(out, kIccProfile,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(resources.iccProfile.data()),
                                          resources.iccProfile.size()));
}

// PackBits: a header n in 0..127 before n + 1 literal bytes, 257 - n (a
// negative byte) before a byte repeated n times, n in 2..128.
void PackBits(const std::vector<uint8_t>& line, std::vector<uint8_t>& out) {
    const size_t size = line.size();
    size_t at = 0;
    while (at < size) {
        size_t run = 1;
        while (at + run < size && run < 128 && line[at + run] == line[at]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(line[at]);
            at += run;
            continue;
        }
        // Literals until a run of at least three begins (a run of two costs
        // as much as two literals inside a literal stretch).
        size_t end = at + 1;
        while (end < size && end - at < 128 &&
               !(end + 2 < size && line[end] == line[end + 1] && line[end] == line[end + 2]))
            ++end;
        out.push_back(static_cast<uint8_t>(end - at - 1));
        out.insert(out.end(), line.begin() + static_cast<long>(at), line.begin() + static_cast<long>(end));
        at = end;
    }
}

// One channel of the picture, each line in PackBits runs.
struct PackedChannel {
    std::vector<uint16_t> lengths;  // of each line
    std::vector<uint8_t> lines;
    // As a layer's channel data or a part of the merged image: the lengths
    // of the lines, then the lines.
    uint32_t Bytes() const { return static_cast<uint32_t>(2 * lengths.size() + lines.size()); }
    void Write(ByteWriter& out) const {
        for (const uint16_t length : lengths) out.Big16(length);
        out.Bytes(lines);
    }
};

// With `overWhite`, a colour channel as the merged image holds it when the
// picture has alpha: blended over white, as readers take it apart again.
PackedChannel PackChannel(const PackedPixels& pixels, uint32_t channel, bool overWhite) {
    PackedChannel packed;
    packed.lengths.reserve(pixels.height);
    std::vector<uint8_t> line(pixels.width);
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* row = pixels.Row(y);
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const uint8_t* pixel = row + x * pixels.channels;
            line[x] = pixel[channel];
            if (overWhite) line[x] = static_cast<uint8_t>((pixel[channel] * pixel[3] + 255 * (255 - pixel[3]) + 127) / 255);
        }
        const size_t before = packed.lines.size();
        PackBits(line, packed.lines);
        packed.lengths.push_back(static_cast<uint16_t>(packed.lines.size() - before));
    }
    return packed;
}

// Readers take the merged image's fourth channel for transparency only when
// the layer count says so, and layered readers show the layers alone: the
// picture goes in as one layer too, its alpha first as such a layer is
// written.
void WriteLayer(ByteWriter& out, const PackedPixels& pixels, const std::vector<PackedChannel>& channels) {
    static constexpr uint8_t kName[8] = {7, 'L', 'a', 'y', 'e', 'r', ' ', '0'};  // padded to four bytes
    static constexpr int16_t kIds[4] = {-1, 0, 1, 2};
    static constexpr uint32_t kOrder[4] = {3, 0, 1, 2};
    uint32_t info = 2 + 16 + 2 + 4 * 6 + 4 + 4 + 4 + 4 + 4 + 4 + sizeof kName;
    for (const PackedChannel& channel : channels) info += 2 + channel.Bytes();
    const uint32_t padding = info % 2;
    out.Big32(4 + info + padding + 4);
    out.Big32(info + padding);
    out.Big16(static_cast<uint16_t>(-1));  // one layer; the merged image's alpha is its transparency
    out.Big32(0);
    out.Big32(0);
    out.Big32(pixels.height);
    out.Big32(pixels.width);
    out.Big16(4);
    for (int i = 0; i < 4; ++i) {
        out.Big16(static_cast<uint16_t>(kIds[i]));
        out.Big32(2 + channels[kOrder[i]].Bytes());
    }
    out.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("8BIMnorm"), 8));
    out.Byte(255);  // opacity
    out.Byte(0);    // clipping
    out.Byte(0);    // flags
    out.Byte(0);
    out.Big32(4 + 4 + sizeof kName);
    out.Big32(0);  // no layer mask
    out.Big32(0);  // no blending ranges
    out.Bytes(kName);
    for (const uint32_t index : kOrder) {
        out.Big16(1);  // PackBits
        channels[index].Write(out);
    }
    out.Zeros(padding);
    out.Big32(0);  // no global layer mask
}

}  // namespace

bool WritePsd(const PackedPixels& pixels, const PsdResources& resources, FILE* stream) {
    if (!pixels.Complete() || pixels.width > kLargestSide || pixels.height > kLargestSide) return false;
    // An opaque picture needs no layer: every reader takes the fourth
    // channel of a merged image alone as opaque alpha or as none.
    bool alpha = false;
    for (size_t i = 3; pixels.channels == 4 && i < pixels.samples.size() && !alpha; i += 4) alpha = pixels.samples[i] != 255;
    std::vector<PackedChannel> channels;
    std::vector<PackedChannel> merged;
    for (uint32_t channel = 0; channel < pixels.channels; ++channel) {
        channels.push_back(PackChannel(pixels, channel, false));
        if (alpha) merged.push_back(channel < 3 ? PackChannel(pixels, channel, true) : channels.back());
    }
    ByteWriter out(stream);
    out.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("8BPS"), 4));
    out.Big16(1);  // version
    out.Zeros(6);
    out.Big16(static_cast<uint16_t>(pixels.channels));
    out.Big32(pixels.height);
    out.Big32(pixels.width);
    out.Big16(8);  // bits per channel
    out.Big16(3);  // RGB
    out.Big32(0);  // no colour mode data
    WriteResources(out, resources);
    if (alpha)
        WriteLayer(out, pixels, channels);
    else
        out.Big32(0);  // no layers: readers show the merged image
    out.Big16(1);      // PackBits
    for (const PackedChannel& channel : alpha ? merged : channels) {
        for (const uint16_t length : channel.lengths) out.Big16(length);
    }
    for (const PackedChannel& channel : alpha ? merged : channels) out.Bytes(channel.lines);
    return out.Ok();
}

}  // namespace tolvane
