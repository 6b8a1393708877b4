#pragma once
// Checks a PNG's structure and declared size before anything decodes it.
//
// FreeImage's PNG loader trusts the file: a chunk may declare gigabytes that
// are not there (it allocates them anyway), and a small file may declare a
// picture of billions of pixels. These checks look only at chunk headers,
// the header fields and the metadata chunks the decoder would keep in memory
// (compressed ones are inflated through a small window and discarded), so
// they cost little time and memory for any file, hostile or not.
//
// A metadata chunk beyond its budget costs the picture only that item when
// the caller takes a chunk map: it is listed as dropped there, and the loader
// hands the decoder the file without it. Without a map the file is refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

enum class PngVerdict {
    Accepted,
    Unreadable,        // the file cannot be opened or read
    NotPng,            // no PNG signature
    Truncated,         // a chunk runs past the end of the data, or too little image data
    BadHeader,         // IHDR missing, not first, or holding impossible values
    NoImageData,       // no IDAT before the end
    TooManyPixels,     // declared size beyond the pixel budget
    MetadataTooLarge,  // metadata chunks, stored or inflated, beyond their budget (no chunk map given)
    TooManyChunks,     // more metadata chunks than the decoder keeps
};

struct PngLimits {
    // 2^28 pixels (16384 x 16384): 1 GiB for each 32-bit working copy of the
    // picture, 2 GiB for the widest load (16 bits per channel with alpha).
    uint64_t maxPixels = uint64_t{1} << 28;
    // Text, ICC profile, palette suggestions and Exif together, counting
    // both their stored and their inflated bytes.
    uint64_t maxMetadataBytes = uint64_t{16} << 20;
    uint32_t maxMetadataChunks = 1000;
};

// What the header declares; filled when the verdict is Accepted or TooManyPixels.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// Where a chunk's data lies in the file.
struct PngChunkSpan {
    std::array<char, 4> type{};
    uint64_t offset = 0;  // of the data, after length and type
    uint32_t length = 0;
};

struct PngChunkMap {
    // The colour, text, Exif and density chunks within budget, in file order.
    std::vector<PngChunkSpan> metadata;
    // Metadata chunks over budget, or whose keywords never end: the decoder
    // must not see them.
    std::vector<PngChunkSpan> dropped;
    // Every chunk from IHDR to IEND, in file order, for readers that decode
    // the file themselves; left incomplete (and `complete` false) past a
    // number of chunks no ordinary file reaches.
    std::vector<PngChunkSpan> all;
    bool complete = true;
};

PngVerdict PrecheckPngFile(const std::string& path, PngHeader* header = nullptr,
                           const PngLimits& limits = {});
// An open file of `size` bytes, read where needed, the descriptor left open.
PngVerdict PrecheckPngDescriptor(int fd, uint64_t size, PngHeader* header = nullptr, const PngLimits& limits = {},
                                 PngChunkMap* chunks = nullptr);
PngVerdict PrecheckPngBytes(const uint8_t* data, size_t size, PngHeader* header = nullptr,
                            const PngLimits& limits = {}, PngChunkMap* chunks = nullptr);

}  // namespace tolvane
