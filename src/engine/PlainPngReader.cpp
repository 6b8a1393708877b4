#include "engine/PlainPngReader.h"

#include <emmintrin.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace tolvane {

namespace {

// The loader's libpng refuses larger pictures and larger non-image chunks.
constexpr uint32_t kLibraryMaxSide = 1000000;
constexpr uint64_t kLibraryMaxChunk = 8000000;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

std::string_view TypeOf(const PngChunkSpan& chunk) { return {chunk.type.data(), chunk.type.size()}; }

int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

bool IsLetters(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// What the chunks before the image data tell the loader, when all of it is
// something this reader reproduces.
struct Plan {
    std::array<uint8_t, 256 * 3> palette{};
    uint32_t paletteLength = 0;
    std::array<uint8_t, 256> transparency{};
    uint32_t transparencyLength = 0;
    bool resolution = false;
    uint32_t dotsPerMetreX = 0;
    uint32_t dotsPerMetreY = 0;
    std::vector<PngChunkSpan> imageData;
};

// Files are read in pieces of kPiece bytes. The image data inflates into
// batches of rows of about kBatchBytes: small enough that the filtered rows
// are still in the cache when they are undone, large enough that zlib is
// called seldom (64 KiB was measurably slower, 1 MiB no faster).
constexpr size_t kPiece = 64 * 1024;
constexpr size_t kBatchBytes = 256 * 1024;

// A chunk's CRC covers its type and data; the data is read a piece at a time.
bool CrcHolds(const ByteSource& source, const PngChunkSpan& chunk, uint8_t* scratch) {
    uint32_t crc = libdeflate_crc32(0, chunk.type.data(), chunk.type.size());
    for (uint64_t done = 0; done < chunk.length;) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(kPiece, chunk.length - done));
        const uint8_t* piece = source.View(chunk.offset + done, take, scratch);
        if (!piece) return false;
        crc = libdeflate_crc32(crc, piece, take);
        done += take;
    }
    uint8_t stored[4];
    return source.Read(chunk.offset + chunk.length, stored, sizeof stored) && crc == BigEndian32(stored);
}

// Declines whatever would make the loader bend pixels (a real gamma, a
// background, a transparent colour turned into alpha), fail, or read the
// chunks differently from a plain walk: bad CRCs, critical chunks out of
// place or repeated, unknown critical chunks, a missing end. The image data's
// CRCs are checked as it is inflated.
bool MakePlan(const ByteSource& source, const PngHeader& header, const PngChunkMap& chunks,
              const std::vector<PngChunkSpan>& hidden, uint8_t* scratch, Plan& plan) {
    if (!chunks.complete || chunks.all.empty() || TypeOf(chunks.all.back()) != "IEND") return false;
    const uint64_t rowFactor = uint64_t{header.width} * ChannelsOf(header.colourType) + 1;
    const uint64_t imageLimit = std::max<uint64_t>(
        kLibraryMaxChunk,
        std::min<uint64_t>(0x7FFFFFFF, rowFactor * header.height + 6 + 5 * (rowFactor * header.height / 32566 + 1)));
    const auto isHidden = [&](const PngChunkSpan& chunk) {
        return std::any_of(hidden.begin(), hidden.end(), [&](const auto& h) { return h.offset == chunk.offset; });
    };
    bool seenPalette = false, seenTransparency = false, seenResolution = false, seenGamma = false, seenSrgb = false;
    bool inImage = false, afterImage = false;
    uint8_t body[9];  // of the small chunks whose fields count
    for (const PngChunkSpan& chunk : chunks.all) {
        if (isHidden(chunk)) continue;
        const std::string_view type = TypeOf(chunk);
        if (!IsLetters(type)) return false;
        const bool isImage = type == "IDAT";
        if (chunk.length > (isImage ? imageLimit : kLibraryMaxChunk)) return false;
        if (isImage) {
            if (afterImage) return false;
            inImage = true;
            plan.imageData.push_back(chunk);
            continue;
        }
        if (!CrcHolds(source, chunk, scratch)) return false;
        if (inImage) afterImage = true;
        const bool before = !afterImage;
        if (type == "IHDR" || type == "IEND") continue;
        if (type == "PLTE") {
            if (!before || seenPalette) return false;
            seenPalette = true;
            if (header.colourType == 3) {
                if (chunk.length == 0 || chunk.length % 3 != 0 || chunk.length > plan.palette.size()) return false;
                if (!source.Read(chunk.offset, plan.palette.data(), chunk.length)) return false;
                plan.paletteLength = chunk.length;
            } else if (header.colourType == 0 || header.colourType == 4) {
                return false;
            }
        } else if (type == "tRNS") {
            if (!before) continue;  // out of place: the loader ignores it
            if (seenTransparency) return false;
            seenTransparency = true;
            if (header.colourType == 3) {
                if (!plan.paletteLength || chunk.length == 0 || chunk.length > plan.paletteLength / 3) return false;
            } else if (header.colourType == 0) {
                if (chunk.length != 2) return false;
            } else {
                return false;  // the loader turns it into an alpha channel, or reports it
            }
            if (!source.Read(chunk.offset, plan.transparency.data(), chunk.length)) return false;
            if (header.colourType == 0 && plan.transparency[0] != 0) return false;
            plan.transparencyLength = chunk.length;
        } else if (type == "gAMA") {
            if (!before) continue;
            if (seenGamma || chunk.length != 4 || !source.Read(chunk.offset, body, 4)) return false;
            seenGamma = true;
            // The loader corrects from the file's gamma to 2.2 only when that
            // changes anything; near 1/2.2 it does not.
            const uint32_t gamma = BigEndian32(body);
            if (gamma < 45000 || gamma > 46000) return false;
        } else if (type == "sRGB") {
            if (!before) continue;
            if (seenSrgb || chunk.length != 1) return false;
            seenSrgb = true;
        } else if (type == "pHYs") {
            if (!before) continue;
            if (seenResolution || chunk.length != 9 || !source.Read(chunk.offset, body, 9)) return false;
            seenResolution = true;
            if (body[8] == 1) {
                plan.resolution = true;
                plan.dotsPerMetreX = BigEndian32(body);
                plan.dotsPerMetreY = BigEndian32(body + 4);
                if (plan.dotsPerMetreX > 0x7FFFFFFF || plan.dotsPerMetreY > 0x7FFFFFFF) return false;
            }
        } else if (type == "bKGD" || type == "sBIT" || type == "hIST" || type == "oFFs" || type == "pCAL" ||
                   type == "sCAL") {
            return false;
        } else if (type[0] >= 'A' && type[0] <= 'Z' && type != "iCCP" && type != "cHRM") {
            return false;  // an unknown critical chunk stops the loader
        }
    }
    if (header.colourType == 3 && !plan.paletteLength) return false;
    return !plan.imageData.empty();
}

// The two bytes of the zlib header, judged as zlib judges them; `bits` is the
// window they declare. The loader inflates a row at a time through a window
// of that size. How far back a smaller window lets a distance reach then
// depends on how the output is sliced, so such data is only taken when a
// 32 KiB window is declared (deflate reaches no further) or the whole picture
// fits in the window.
bool HeaderFits(const ByteSource& source, const std::vector<PngChunkSpan>& imageData, uint64_t inflated, int& bits) {
    uint8_t header[2];
    size_t have = 0;
    for (const PngChunkSpan& chunk : imageData) {
        const size_t take = std::min<size_t>(chunk.length, sizeof header - have);
        if (take && !source.Read(chunk.offset, header + have, take)) return false;
        have += take;
        if (have == sizeof header) break;
    }
    // A check, the deflate method, a window of at most 32 KiB, no preset dictionary.
    if (have < sizeof header || (header[0] << 8 | header[1]) % 31 != 0 || (header[0] & 0x0F) != 8 ||
        (header[0] >> 4) > 7 || (header[1] & 0x20) != 0)
        return false;
    bits = (header[0] >> 4) + 8;
    return bits >= 15 || inflated <= (uint64_t{1} << bits);
}

inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// A pixel of three or four samples as 16-bit lanes: the filters' sums need
// nine bits, and each pixel depends on the one before it, so a whole pixel
// per step is what vectors can do here.
// Reads four bytes even for three samples (the buffer has room past its
// end): a narrower read would stall on the bytes just written beside it. The
// fourth lane then carries a neighbour's sample, which is never stored.
inline __m128i LoadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

// Three samples go out as two stores straight from a register: a three-byte
// copy would go through the stack.
template <int Bpp>
inline void StorePixel(uint8_t* p, __m128i lanes) {
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    if constexpr (Bpp == 4) {
        std::memcpy(p, &v, 4);
    } else {
        const uint16_t low = static_cast<uint16_t>(v);
        std::memcpy(p, &low, 2);
        p[2] = static_cast<uint8_t>(v >> 16);
    }
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <int Bpp>
void PaethRow(uint8_t* row, const uint8_t* prior, size_t length) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i b = LoadPixel(prior + i);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        __m128i predictor = Select(_mm_cmpeq_epi16(pb, least), b, c);
        predictor = Select(_mm_cmpeq_epi16(pa, least), a, predictor);
        a = _mm_and_si128(_mm_add_epi16(LoadPixel(row + i), predictor), low);
        StorePixel<Bpp>(row + i, a);
        c = b;
    }
}

template <int Bpp>
void AverageRow(uint8_t* row, const uint8_t* prior, size_t length) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel(prior + i)), 1);
        a = _mm_and_si128(_mm_add_epi16(LoadPixel(row + i), mean), low);
        StorePixel<Bpp>(row + i, a);
    }
}

// Undoes one row's filter in place; `prior` is the row above, already
// unfiltered, or null for the first row.
template <int Bpp>
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t length) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = Bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
            return true;
        case 2:
            if (prior)
                for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            if (prior && Bpp >= 3) {
                AverageRow<Bpp>(row, prior, length);
            } else if (prior) {
                for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
                for (size_t i = Bpp; i < length; ++i)
                    row[i] = static_cast<uint8_t>(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
            } else {
                for (size_t i = Bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - Bpp] >> 1));
            }
            return true;
        case 4:
            if (prior && Bpp >= 3) {
                PaethRow<Bpp>(row, prior, length);
            } else if (prior) {
                for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
                for (size_t i = Bpp; i < length; ++i)
                    row[i] = static_cast<uint8_t>(row[i] + PaethPredictor(row[i - Bpp], prior[i], prior[i - Bpp]));
            } else {
                // With no row above, the predictor is the left neighbour.
                for (size_t i = Bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
            }
            return true;
        default: return false;
    }
}

// RGB(A) to the bitmap's BGR(A), a vector at a time. A store of three-sample
// pixels also writes the next pixel's first byte, rewritten next; the last
// pixels go byte by byte, as the row may end right at the next one.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_GREEN == 1 && FI_RGBA_BLUE == 0 && FI_RGBA_ALPHA == 3);

template <int Bpp>
void SwapRedAndBlue(const uint8_t* in, uint8_t* out, uint32_t width) {
    uint32_t x = 0;
    if constexpr (Bpp == 4) {
        const __m128i middle = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            const __m128i swapped = _mm_or_si128(
                _mm_and_si128(v, middle),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), swapped);
        }
    } else {
        // Five pixels per step: red and blue move two bytes each way.
        const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
        const __m128i blue = _mm_srli_si128(green, 1), red = _mm_slli_si128(green, 1);
        for (; x + 6 <= width; x += 5) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
            const __m128i swapped =
                _mm_or_si128(_mm_and_si128(v, green), _mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 2), blue),
                                                                   _mm_and_si128(_mm_slli_si128(v, 2), red)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), swapped);
        }
    }
    for (; x < width; ++x) {
        out[Bpp * x] = in[Bpp * x + 2];
        out[Bpp * x + 1] = in[Bpp * x + 1];
        out[Bpp * x + 2] = in[Bpp * x];
        if (Bpp == 4) out[Bpp * x + 3] = in[Bpp * x + 3];
    }
}

// Undoes the filters of `rows` consecutive lines (a filter byte, then the
// row) and writes them to the bitmap from picture row `first` on; `prior` is
// the unfiltered row above the first, or null at the top.
template <int Bpp>
bool UnfilterRows(uint8_t* lines, uint32_t rows, size_t rowBytes, const uint8_t* prior, uint32_t first,
                  FIBITMAP* bitmap) {
    const uint32_t width = static_cast<uint32_t>(rowBytes / Bpp);
    const int bottom = static_cast<int>(FreeImage_GetHeight(bitmap)) - 1;
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* line = lines + size_t{y} * (rowBytes + 1);
        uint8_t* row = line + 1;
        if (!Unfilter<Bpp>(line[0], row, prior, rowBytes)) return false;
        prior = row;
        BYTE* out = FreeImage_GetScanLine(bitmap, bottom - static_cast<int>(first + y));
        if (Bpp == 1) {
            std::memcpy(out, row, rowBytes);
        } else if (Bpp == 2) {  // grey and alpha become BGRA
            for (uint32_t x = 0; x < width; ++x, out += 4) {
                out[FI_RGBA_BLUE] = out[FI_RGBA_GREEN] = out[FI_RGBA_RED] = row[2 * x];
                out[FI_RGBA_ALPHA] = row[2 * x + 1];
            }
        } else {
            SwapRedAndBlue<Bpp>(row, out, width);
        }
    }
    return true;
}

bool UnfilterRows(int channels, uint8_t* lines, uint32_t rows, size_t rowBytes, const uint8_t* prior,
                  uint32_t first, FIBITMAP* bitmap) {
    switch (channels) {
        case 1: return UnfilterRows<1>(lines, rows, rowBytes, prior, first, bitmap);
        case 2: return UnfilterRows<2>(lines, rows, rowBytes, prior, first, bitmap);
        case 3: return UnfilterRows<3>(lines, rows, rowBytes, prior, first, bitmap);
        case 4: return UnfilterRows<4>(lines, rows, rowBytes, prior, first, bitmap);
        default: return false;
    }
}

// The image data of all IDAT chunks as one zlib stream, read a piece at a
// time (each chunk's CRC checked at its end) and inflated a batch of rows at
// a time: neither the compressed file nor the filtered picture is ever held
// whole. zlib inflates the deflate data between the header (checked before)
// and the Adler-32 trailer, which is checked here with libdeflate's much
// faster sum; zlib's verdict on the data, not libdeflate's: libdeflate takes
// some invalid streams (length and distance codes deflate does not define)
// that zlib and so the loader refuse.
class ImageStream {
public:
    ImageStream(const ByteSource& source, const std::vector<PngChunkSpan>& chunks, uint8_t* scratch,
                int windowBits)
        : source_(source), chunks_(chunks), scratch_(scratch) {
        open_ = inflateInit2(&z_, -windowBits) == Z_OK;
    }
    ~ImageStream() {
        if (open_) inflateEnd(&z_);
    }
    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    // The next `size` bytes of inflated data, all of them.
    bool Fill(uint8_t* out, size_t size) {
        if (!open_) return false;
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(size);
        while (z_.avail_out > 0) {
            if (ended_ || !Feed() || !Step()) return false;
        }
        sum_ = libdeflate_adler32(sum_, out, size);
        return true;
    }

    // Whether the stream ends right after what was filled, its trailer holds
    // the sum of it all, and every CRC of the image data, the rest past the
    // stream's end included, holds.
    bool Ends() {
        z_.avail_out = 0;
        while (!ended_) {
            if (!Feed() || !Step()) return false;
        }
        uint8_t trailer[4];
        for (size_t have = 0; have < sizeof trailer;) {
            if (!Feed() || z_.avail_in == 0) return false;
            const size_t take = std::min<size_t>(z_.avail_in, sizeof trailer - have);
            std::memcpy(trailer + have, z_.next_in, take);
            z_.next_in += take;
            z_.avail_in -= static_cast<uInt>(take);
            have += take;
        }
        if (BigEndian32(trailer) != sum_) return false;
        while (!atEnd_) {
            z_.avail_in = 0;
            if (!Feed()) return false;
        }
        return true;
    }

private:
    bool Step() {
        const int status = inflate(&z_, Z_NO_FLUSH);
        ended_ = status == Z_STREAM_END;
        return status == Z_OK || ended_;
    }

    // Hands zlib the next piece once it has taken the last, past the header.
    bool Feed() {
        while (z_.avail_in == 0 && !atEnd_) {
            if (index_ == chunks_.size()) {
                atEnd_ = true;
                break;
            }
            const PngChunkSpan& chunk = chunks_[index_];
            if (done_ < chunk.length) {
                const size_t take = static_cast<size_t>(std::min<uint64_t>(kPiece, chunk.length - done_));
                const uint8_t* piece = source_.View(chunk.offset + done_, take, scratch_);
                if (!piece) return false;
                crc_ = libdeflate_crc32(crc_, piece, take);
                done_ += take;
                const size_t header = std::min(take, headerLeft_);
                headerLeft_ -= header;
                z_.next_in = const_cast<uint8_t*>(piece + header);
                z_.avail_in = static_cast<uInt>(take - header);
                continue;
            }
            uint8_t stored[4];
            if (!source_.Read(chunk.offset + chunk.length, stored, sizeof stored) || crc_ != BigEndian32(stored))
                return false;
            ++index_;
            done_ = 0;
            crc_ = libdeflate_crc32(0, "IDAT", 4);
        }
        return true;
    }

    const ByteSource& source_;
    const std::vector<PngChunkSpan>& chunks_;
    uint8_t* scratch_;
    z_stream z_{};
    bool open_ = false;
    bool ended_ = false;
    bool atEnd_ = false;
    size_t index_ = 0;
    uint64_t done_ = 0;
    uint32_t crc_ = libdeflate_crc32(0, "IDAT", 4);
    size_t headerLeft_ = 2;
    uint32_t sum_ = 1;  // Adler-32 of nothing
};

}  // namespace

bool PlainPngCandidate(const PngHeader& header) {
    return header.bitDepth == 8 && !header.interlaced && ChannelsOf(header.colourType) > 0 &&
           header.width <= kLibraryMaxSide && header.height <= kLibraryMaxSide;
}

Bitmap ReadPlainPng(const ByteSource& source, const PngHeader& header, const PngChunkMap& chunks,
                    const std::vector<PngChunkSpan>& hidden) {
    if (!PlainPngCandidate(header)) return Bitmap();
    const std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[kPiece]);
    Plan plan;
    if (!scratch || !MakePlan(source, header, chunks, hidden, scratch.get(), plan)) return Bitmap();

    const int channels = ChannelsOf(header.colourType);
    const size_t rowBytes = size_t{header.width} * channels;
    const size_t stride = rowBytes + 1;
    int windowBits = 0;
    if (!HeaderFits(source, plan.imageData, uint64_t{stride} * header.height, windowBits)) return Bitmap();

    const int bpp = header.colourType == 4 ? 32 : channels * 8;
    Bitmap bitmap(bpp == 8 ? FreeImage_Allocate(static_cast<int>(header.width), static_cast<int>(header.height), 8)
                           : FreeImage_Allocate(static_cast<int>(header.width), static_cast<int>(header.height), bpp,
                                                FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap) return Bitmap();
    FIBITMAP* dib = bitmap.get();
    if (header.colourType == 3) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (uint32_t i = 0; i < plan.paletteLength / 3; ++i) {
            palette[i].rgbRed = plan.palette[3 * i];
            palette[i].rgbGreen = plan.palette[3 * i + 1];
            palette[i].rgbBlue = plan.palette[3 * i + 2];
        }
        if (plan.transparencyLength)
            FreeImage_SetTransparencyTable(dib, plan.transparency.data(), static_cast<int>(plan.transparencyLength));
    } else if (header.colourType == 0) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i)
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
        if (plan.transparencyLength) {
            BYTE table[256];
            std::memset(table, 0xFF, sizeof table);
            table[plan.transparency[1]] = 0;
            FreeImage_SetTransparencyTable(dib, table, 256);
        }
    }
    if (plan.resolution) {
        FreeImage_SetDotsPerMeterX(dib, plan.dotsPerMetreX);
        FreeImage_SetDotsPerMeterY(dib, plan.dotsPerMetreY);
    }

    // A batch of lines, then the row above it; the filters read up to four
    // bytes past the end of either.
    const uint32_t batchRows = static_cast<uint32_t>(std::clamp<size_t>(kBatchBytes / stride, 1, header.height));
    std::vector<uint8_t> work;
    try {
        work.resize(batchRows * stride + 4 + rowBytes + 4);
    } catch (const std::bad_alloc&) {
        return Bitmap();
    }
    uint8_t* const lines = work.data();
    uint8_t* const above = lines + batchRows * stride + 4;
    ImageStream stream(source, plan.imageData, scratch.get(), windowBits);
    for (uint32_t y = 0; y < header.height;) {
        const uint32_t rows = std::min(batchRows, header.height - y);
        if (!stream.Fill(lines, rows * stride) ||
            !UnfilterRows(channels, lines, rows, rowBytes, y == 0 ? nullptr : above, y, dib))
            return Bitmap();
        std::memcpy(above, lines + (rows - 1) * stride + 1, rowBytes);
        y += rows;
    }
    if (!stream.Ends()) return Bitmap();
    if (bpp == 32) FreeImage_SetTransparent(dib, FreeImage_GetColorType(dib) == FIC_RGBALPHA);
    return bitmap;
}

}  // namespace tolvane
