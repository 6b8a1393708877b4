#include "formats/png/PlainPngReader.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "formats/png/Inflater.h"
#include "formats/png/PngRows.h"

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
// are still in the cache when they are undone, large enough that the
// inflater's window is seldom slid down.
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
    const uint64_t rowFactor = uint64_t{header.width} * ChannelsOf(header.colourType) * (header.bitDepth / 8) + 1;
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
            if (seenTransparency || header.bitDepth != 8) return false;  // 16 bits: the loader makes it alpha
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

// The two bytes of the zlib header, judged as zlib judges them, and the
// window they declare. The loader inflates a row at a time through a window
// of that size. How far back a smaller window lets a distance reach then
// depends on how the output is sliced, so such data is only taken when a
// 32 KiB window is declared (deflate reaches no further) or the whole picture
// fits in the window: then a distance is valid exactly when it reaches no
// further back than the first byte, as the inflater judges it.
bool HeaderFits(const ByteSource& source, const std::vector<PngChunkSpan>& imageData, uint64_t inflated) {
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
    const int bits = (header[0] >> 4) + 8;
    return bits >= 15 || inflated <= (uint64_t{1} << bits);
}

// The image data of all IDAT chunks as one stream past its two header bytes,
// read a piece at a time, each chunk's CRC checked at its end.
class ImageData : public InflateInput {
public:
    ImageData(const ByteSource& source, const std::vector<PngChunkSpan>& chunks, uint8_t* scratch)
        : source_(source), chunks_(chunks), scratch_(scratch) {}

    bool Next(const uint8_t*& data, size_t& size) override {
        while (index_ < chunks_.size()) {
            const PngChunkSpan& chunk = chunks_[index_];
            if (done_ < chunk.length) {
                const size_t take = static_cast<size_t>(std::min<uint64_t>(kPiece, chunk.length - done_));
                const uint8_t* piece = source_.View(chunk.offset + done_, take, scratch_);
                if (!piece) return false;
                crc_ = libdeflate_crc32(crc_, piece, take);
                done_ += take;
                const size_t header = std::min(take, headerLeft_);
                headerLeft_ -= header;
                if (take == header) continue;
                data = piece + header;
                size = take - header;
                return true;
            }
            uint8_t stored[4];
            if (!source_.Read(chunk.offset + chunk.length, stored, sizeof stored) || crc_ != BigEndian32(stored))
                return false;
            ++index_;
            done_ = 0;
            crc_ = libdeflate_crc32(0, "IDAT", 4);
        }
        data = nullptr;
        size = 0;
        return true;
    }

    // Reads what follows the stream to the end, for the CRCs.
    bool Drain() {
        const uint8_t* data = nullptr;
        size_t size = 0;
        do {
            if (!Next(data, size)) return false;
        } while (size);
        return true;
    }

private:
    const ByteSource& source_;
    const std::vector<PngChunkSpan>& chunks_;
    uint8_t* scratch_;
    size_t index_ = 0;
    uint64_t done_ = 0;
    uint32_t crc_ = libdeflate_crc32(0, "IDAT", 4);
    size_t headerLeft_ = 2;
};

// Takes the inflated lines (a filter byte, then the row) whole, undoes each
// filter into the bitmap, and sums them for the stream's Adler-32.
class Rows : public InflateOutput {
public:
    Rows(FIBITMAP* bitmap, int channels, bool wide, uint32_t width, uint32_t height)
        : bitmap_(bitmap), channels_(channels), wide_(wide), width_(width), height_(height),
          pixelBytes_(channels * (wide ? 2 : 1)), rowBytes_(size_t{width} * pixelBytes_) {}

    bool Ready() {
        if (Direct()) return true;
        try {
            // Two rows, the one being undone and the one above; the filters
            // read up to four bytes past either.
            rows_.resize(2 * (rowBytes_ + 4));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    bool Take(const uint8_t* data, size_t size, bool last, size_t& taken) override {
        const size_t stride = rowBytes_ + 1;
        const size_t lines = size / stride;
        if (lines > height_ - y_) return false;  // more data than the picture
        for (size_t i = 0; i < lines; ++i, ++y_) {
            const uint8_t* line = data + i * stride;
            BYTE* target = FreeImage_GetScanLine(bitmap_, static_cast<int>(height_ - 1 - y_));
            uint8_t* row = Direct() ? target : rows_.data() + (y_ & 1) * (rowBytes_ + 4);
            if (!UnfilterRow(pixelBytes_, line[0], line + 1, prior_, row, rowBytes_)) return false;
            if (wide_)
                StoreRow16(channels_, row, target, width_);
            else if (channels_ != 1 && !StoreRow(channels_, row, target, width_))
                translucent_ = true;
            prior_ = row;
        }
        taken = lines * stride;
        sum_ = libdeflate_adler32(sum_, data, taken);
        return !last || (taken == size && y_ == height_);
    }

    uint32_t Sum() const { return sum_; }
    // Whether some pixel's alpha is not opaque.
    bool Translucent() const { return translucent_; }

private:
    // 8-bit grey and palette rows are the bitmap's rows as they are.
    bool Direct() const { return channels_ == 1 && !wide_; }

    FIBITMAP* bitmap_;
    int channels_;
    bool wide_;
    uint32_t width_, height_;
    int pixelBytes_;
    size_t rowBytes_;
    std::vector<uint8_t> rows_;
    const uint8_t* prior_ = nullptr;
    uint32_t y_ = 0;
    uint32_t sum_ = 1;  // Adler-32 of nothing
    bool translucent_ = false;
};

}  // namespace

bool PlainPngCandidate(const PngHeader& header) {
    return (header.bitDepth == 8 || (header.bitDepth == 16 && header.colourType != 3)) && !header.interlaced &&
           ChannelsOf(header.colourType) > 0 &&
           header.width <= kLibraryMaxSide && header.height <= kLibraryMaxSide;
}

Bitmap ReadPlainPng(const ByteSource& source, const PngHeader& header, const PngChunkMap& chunks,
                    const std::vector<PngChunkSpan>& hidden) {
    if (!PlainPngCandidate(header)) return Bitmap();
    const std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[kPiece]);
    Plan plan;
    if (!scratch || !MakePlan(source, header, chunks, hidden, scratch.get(), plan)) return Bitmap();

    const int channels = ChannelsOf(header.colourType);
    const bool wide = header.bitDepth == 16;
    const size_t rowBytes = size_t{header.width} * channels * (wide ? 2 : 1);
    const size_t stride = rowBytes + 1;
    if (!HeaderFits(source, plan.imageData, uint64_t{stride} * header.height)) return Bitmap();

    // The loader's types: 8 bits as a palette, grey, BGR or BGRA bitmap
    // (grey and alpha as BGRA), 16 bits as its 16-bit grey, RGB and RGBA
    // types (grey and alpha as RGBA).
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    const int bpp = wide ? (channels == 1 ? 16 : channels == 3 ? 48 : 64) : header.colourType == 4 ? 32 : channels * 8;
    const FREE_IMAGE_TYPE type = !wide ? FIT_BITMAP : channels == 1 ? FIT_UINT16 : channels == 3 ? FIT_RGB16 : FIT_RGBA16;
    Bitmap bitmap(bpp == 8 ? FreeImage_Allocate(width, height, 8)
                           : FreeImage_AllocateT(type, width, height, bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                 FI_RGBA_BLUE_MASK));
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
    } else if (header.colourType == 0 && !wide) {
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

    // The stream must end right after the last row, its trailer hold the
    // sum of the rows, and every CRC of the image data, the rest past the
    // stream's end included, hold.
    Rows rows(dib, channels, wide, header.width, header.height);
    ImageData data(source, plan.imageData, scratch.get());
    Inflater inflater(std::max(kBatchBytes, stride));
    uint8_t trailer[4];
    if (!rows.Ready() || !inflater.Ready() || !inflater.Run(data, rows, uint64_t{stride} * header.height) ||
        !inflater.ReadAfter(data, trailer, sizeof trailer) || BigEndian32(trailer) != rows.Sum() || !data.Drain())
        return Bitmap();
    // The flag FreeImage's loader sets: its colour type of the bitmap, with
    // alpha when one pixel is not opaque (worked out on the way, not by a
    // second pass over the picture).
    if (bpp == 32) FreeImage_SetTransparent(dib, rows.Translucent());
    return bitmap;
}

}  // namespace tolvane
