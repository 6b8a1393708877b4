/*
 * Encodes a picture as PNG in memory before writing any of it. The caller's fillRow supplies each
 * whole row; FilterRows cuts rows into the Adam7 passes when interlaced and filters each through
 * RowFilter into one buffer; libdeflate compresses that buffer as a zlib stream. WritePng then
 * writes the signature, IHDR, the caller's chunks, the stream cut into IDAT chunks, and IEND. The
 * filtered and compressed buffers and a compressor per level are thread-local and reused from one
 * call to the next on the same thread.
 */
#include "formats/PngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace tolvane {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Image data is cut into chunks of this size; fewer chunks than libpng's
// 8 KiB ones, the same to every reader.
constexpr size_t kIdatBytes = 1 << 20;

// The values are the filter type bytes written before each row and the bit positions in a filters
// mask; kFilters counts them and marks "none chosen yet".
enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

struct Pass {
    // A pass's first column and row and the step between its columns and rows.
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kWhole[] = {{0, 0, 1, 1}};
// Pass 2, {4, 0, 8, 8}, takes columns 4, 12, 20 and so on of rows 0, 8, 16 and so on.
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

unsigned SamplesPerPixel(PngColourType type) {
    switch (type) {
        case PngColourType::Grey: return 1;
        case PngColourType::Rgb: return 3;
        case PngColourType::Palette: return 1;
        case PngColourType::GreyAlpha: return 2;
        case PngColourType::Rgba: return 4;
    }
    // A value outside the enum yields 0 samples.
    return 0;
}

// The bit depths allowed for each colour type; PngRowBytes gives 0 for any other, which WritePng
// refuses.
bool DepthFits(uint8_t depth, PngColourType type) {
    switch (type) {
        case PngColourType::Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PngColourType::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        default: return depth == 8 || depth == 16;
    }
}

// Most significant byte first, the order PNG stores numbers in.
void Append32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The filter's cost as libpng counts it: each byte taken as a signed value,
// its magnitude summed.
inline unsigned Cost(uint8_t value) { return value < 128 ? value : 256u - value; }

// a is the left byte, b the one above, c the upper left; the one nearest a + b - c wins, ties
// going to a, then b. For a=10, b=20, c=15: pa=5, pb=5, pc=0, so c.
inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters one row into `out` (its filter byte first): the filter of least
// cost, the earlier filter on a tie, as libpng's default heuristic picks it.
// `prior` is the row above in the same pass, zeros for the first.
class RowFilter {
public:
    // One buffer per filter, each a row plus its leading filter byte.
    RowFilter(size_t rowBytes, unsigned pixelBytes, uint8_t filters)
        : rowBytes_(rowBytes), pixelBytes_(pixelBytes), filters_(filters) {
        for (auto& trial : trials_) trial.resize(rowBytes + 1);
    }

    const uint8_t* Filter(const uint8_t* raw, const uint8_t* prior) {
        const size_t n = rowBytes_;
        // The distance back to the same byte of the pixel to the left; the caller gives at least 1
        // for sub-byte depths, and the cap keeps the first-pixel loops inside a row shorter than a
        // pixel.
        const size_t bpp = std::min<size_t>(pixelBytes_, n);
        size_t best = kFilters;
        uint64_t least = 0;
        for (size_t filter = kNone; filter < kFilters; ++filter) {
            if (!(filters_ >> filter & 1)) continue;
            uint8_t* out = trials_[filter].data();
            out[0] = static_cast<uint8_t>(filter);
            ++out;
            switch (filter) {
                case kNone: std::copy_n(raw, n, out); break;
                case kSub:
                    std::copy_n(raw, bpp, out);
                    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(raw[i] - raw[i - bpp]);
                    break;
                case kUp:
                    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(raw[i] - prior[i]);
                    break;
                case kAverage:
                    // The first pixel has no left neighbour, so only half the byte above is
                    // predicted.
                    for (size_t i = 0; i < bpp; ++i) out[i] = static_cast<uint8_t>(raw[i] - (prior[i] >> 1));
                    for (size_t i = bpp; i < n; ++i)
                        out[i] = static_cast<uint8_t>(raw[i] - ((raw[i - bpp] + prior[i]) >> 1));
                    break;
                default:
                    // With a and c zero the predictor gives the byte above, so the first pixel is
                    // filtered as Up.
                    for (size_t i = 0; i < bpp; ++i) out[i] = static_cast<uint8_t>(raw[i] - prior[i]);
                    for (size_t i = bpp; i < n; ++i)
                        out[i] = static_cast<uint8_t>(raw[i] - PaethPredictor(raw[i - bpp], prior[i], prior[i - bpp]));
                    break;
            }
            // A mask holding this filter alone needs no cost, so the row returns at once.
            if (filters_ == 1u << filter) return trials_[filter].data();
            uint64_t sum = 0;
            for (size_t i = 0; i < n; ++i) sum += Cost(out[i]);
            // Strictly less keeps the earlier filter on a tie.
            if (best == kFilters || sum < least) {
                least = sum;
                best = filter;
            }
        }
        return trials_[best].data();
    }

private:
    size_t rowBytes_;
    unsigned pixelBytes_;
    uint8_t filters_;
    std::array<std::vector<uint8_t>, kFilters> trials_;
};

// Copies the pixels of a pass out of a whole row: every dx-th pixel from x0.
void PickPixels(const uint8_t* whole, uint8_t* out, uint32_t count, uint32_t x0, uint32_t dx, unsigned bitsPerPixel) {
    if (bitsPerPixel >= 8) {
        const unsigned bytes = bitsPerPixel / 8;
        for (uint32_t i = 0; i < count; ++i)
            std::copy_n(whole + static_cast<size_t>(x0 + i * dx) * bytes, bytes, out + static_cast<size_t>(i) * bytes);
        return;
    }
    // Sub-byte pixels are packed from the most significant bit, so the output is cleared and each
    // value ORed in; at 2 bits, pixel 1 is taken from bits shifted right by 4.
    std::fill_n(out, (static_cast<size_t>(count) * bitsPerPixel + 7) / 8, 0);
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t from = static_cast<size_t>(x0 + i * dx) * bitsPerPixel;
        const unsigned value = whole[from / 8] >> (8 - bitsPerPixel - from % 8) & mask;
        const size_t to = static_cast<size_t>(i) * bitsPerPixel;
        out[to / 8] = static_cast<uint8_t>(out[to / 8] | value << (8 - bitsPerPixel - to % 8));
    }
}

// A buffer of a thread, kept from one picture to the next up to a size:
// fresh memory costs a page fault per page, more than the filters and half
// the compression of a photograph.
class Scratch {
public:
    // Grows only and keeps no contents; the old buffer is freed before the new one is taken, so
    // both are never held at once. A failed allocation returns null with capacity 0.
    uint8_t* Reserve(size_t size) {
        if (size > capacity_) {
            bytes_.reset();
            bytes_.reset(new (std::nothrow) uint8_t[size]);
            capacity_ = bytes_ ? size : 0;
        }
        return bytes_.get();
    }
    // Buffers up to 64 MiB stay for the next picture; larger ones are freed after each use.
    void Trim() {
        constexpr size_t kKept = 64u << 20;
        if (capacity_ > kKept) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// Rows of each pass times their bytes plus a filter byte. A pass with no column or no row adds
// nothing; a 1 x 1 interlaced picture has only the first pass.
size_t FilteredSize(const PngPicture& picture, std::span<const Pass> passes) {
    size_t total = 0;
    for (const Pass& pass : passes) {
        const uint32_t width = picture.width > pass.x0 ? (picture.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const uint32_t height = picture.height > pass.y0 ? (picture.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (width && height) total += height * (PngRowBytes(width, picture.bitDepth, picture.colourType) + 1);
    }
    return total;
}

// Every pass's rows, filtered, into `out`: the input of the zlib stream.
void FilterRows(const PngPicture& picture, std::span<const Pass> passes, uint8_t* out) {
    const unsigned bitsPerPixel = SamplesPerPixel(picture.colourType) * picture.bitDepth;
    const size_t rowBytes = PngRowBytes(picture.width, picture.bitDepth, picture.colourType);
    // Palette and sub-byte pictures are filtered with None alone, and so is a picture whose mask
    // holds no filter.
    const bool onlyNone = picture.colourType == PngColourType::Palette || picture.bitDepth < 8;
    const uint8_t filters = onlyNone || !(picture.filters & kAllPngFilters) ? uint8_t{1u << kNone} : picture.filters;
    std::vector<uint8_t> whole(rowBytes);
    std::vector<uint8_t> raw(rowBytes);
    std::vector<uint8_t> prior(rowBytes);
    for (const Pass& pass : passes) {
        const uint32_t width = picture.width > pass.x0 ? (picture.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        if (width == 0) continue;
        const size_t passRowBytes = PngRowBytes(width, picture.bitDepth, picture.colourType);
        // A pass's first row has no row above, so the prior row is zeros.
        std::fill(prior.begin(), prior.end(), 0);
        RowFilter filter(passRowBytes, std::max(1u, bitsPerPixel / 8), filters);
        // Each pass fetches its rows again, so fillRow must give the same row every time; row 0 of
        // an interlaced picture is fetched four times.
        for (uint32_t y = pass.y0; y < picture.height; y += pass.dy) {
            picture.fillRow(y, whole.data());
            const uint8_t* row = whole.data();
            if (picture.interlaced) {
                PickPixels(whole.data(), raw.data(), width, pass.x0, pass.dx, bitsPerPixel);
                row = raw.data();
            }
            const uint8_t* chosen = filter.Filter(row, prior.data());
            out = std::copy_n(chosen, passRowBytes + 1, out);
            // The unfiltered row becomes the row above for Up, Average and Paeth.
            std::copy_n(row, passRowBytes, prior.begin());
        }
    }
}

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// One compressor per level and thread, kept: making one takes longer than
// compressing a small picture.
libdeflate_compressor* CompressorFor(int level) {
    // Levels 0 to 12 are libdeflate's range; a failed allocation leaves the slot empty, so the
    // next call tries again.
    thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 13> compressors;
    if (level < 0 || level > 12) return nullptr;
    auto& compressor = compressors[static_cast<size_t>(level)];
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
    return compressor.get();
}

bool Put(FILE* stream, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// A chunk straight from the data, without copying it into one.
bool PutChunk(FILE* stream, const char* type, const uint8_t* data, size_t length) {
    std::string head;
    Append32(head, static_cast<uint32_t>(length));
    head.append(type, 4);
    std::string tail;
    // The CRC covers type and data but not the length; the type's CRC is chained into the data's
    // so the data is never copied.
    Append32(tail, libdeflate_crc32(libdeflate_crc32(0, head.data() + 4, 4), data, length));
    return Put(stream, head) && std::fwrite(data, 1, length, stream) == length && Put(stream, tail);
}

}  // namespace

size_t PngRowBytes(uint32_t width, uint8_t bitDepth, PngColourType colourType) {
    if (!DepthFits(bitDepth, colourType)) return 0;
    return (static_cast<size_t>(width) * SamplesPerPixel(colourType) * bitDepth + 7) / 8;
}

// Maps a zlib level onto libdeflate's: 1 gives 2, 3 gives 6, 9 gives 9.
int DeflateLevelForZlib(int zlibLevel) {
    if (zlibLevel <= 0) return 0;
    if (zlibLevel == 1) return 2;
    if (zlibLevel <= 6) return 6;
    return 9;
}

std::string PngChunkBytes(const PngChunk& chunk) {
    std::string bytes;
    bytes.reserve(chunk.data.size() + 12);
    Append32(bytes, static_cast<uint32_t>(chunk.data.size()));
    bytes += chunk.type;
    bytes += chunk.data;
    // Starts past the 4 length bytes, so only type and data are summed.
    Append32(bytes, libdeflate_crc32(0, bytes.data() + 4, bytes.size() - 4));
    return bytes;
}

bool WritePng(const PngPicture& picture, std::span<const PngChunk> chunks, int deflateLevel, FILE* stream) {
    // PNG allows a side of at most 2^31 - 1.
    constexpr uint32_t kLargestSide = 0x7FFFFFFF;
    const size_t rowBytes = PngRowBytes(picture.width, picture.bitDepth, picture.colourType);
    if (!stream || !picture.fillRow || rowBytes == 0 || picture.height == 0 || picture.width > kLargestSide ||
        picture.height > kLargestSide)
        return false;
    libdeflate_compressor* compressor = CompressorFor(deflateLevel);
    if (!compressor) return false;
    thread_local Scratch filteredScratch;
    thread_local Scratch compressedScratch;
    const std::span<const Pass> passes = picture.interlaced ? std::span<const Pass>(kAdam7) : kWhole;
    const size_t filteredSize = FilteredSize(picture, passes);
    // With the bound as the room, a result of 0 means the compression failed rather than ran out
    // of space.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredSize);
    uint8_t* filtered = filteredScratch.Reserve(filteredSize);
    uint8_t* compressed = compressedScratch.Reserve(bound);
    if (!filtered || !compressed) return false;
    FilterRows(picture, passes, filtered);
    const size_t size = libdeflate_zlib_compress(compressor, filtered, filteredSize, compressed, bound);
    // The filtered rows are no longer needed once compressed.
    filteredScratch.Trim();
    if (size == 0) {
        compressedScratch.Trim();
        return false;
    }

    std::string header;
    Append32(header, picture.width);
    Append32(header, picture.height);
    header += static_cast<char>(picture.bitDepth);
    header += static_cast<char>(picture.colourType);
    // Method 0 is the only compression method PNG defines.
    header += '\0';  // deflate
    header += '\0';  // adaptive filters
    header += static_cast<char>(picture.interlaced ? 1 : 0);
    bool ok = std::fwrite(kSignature, 1, sizeof kSignature, stream) == sizeof kSignature &&
              Put(stream, PngChunkBytes({"IHDR", header}));
    for (const PngChunk& chunk : chunks) ok = ok && Put(stream, PngChunkBytes(chunk));
    // A stream of 2.5 MiB becomes three IDAT chunks of 1, 1 and 0.5 MiB.
    for (size_t at = 0; ok && at < size; at += kIdatBytes) {
        const size_t length = std::min(kIdatBytes, size - at);
        ok = PutChunk(stream, "IDAT", compressed + at, length);
    }
    compressedScratch.Trim();
    // ferror also reports a write error the stream recorded but a byte count did not show.
    return ok && Put(stream, PngChunkBytes({"IEND", {}})) && !std::ferror(stream);
}

}  // namespace tolvane
