/*
 * Walks a PNG's chunks through a ByteSource and returns a PngVerdict without decoding any pixels,
 * reading only chunk headers, the 13 IHDR bytes and the metadata chunks. Walk keeps the parsed
 * header, the running IDAT total and one Budget across the loop, and hands each metadata chunk to
 * CheckMetadata. CheckMetadata may inflate a chunk's zlib stream through a fixed window, only to
 * count the output. When the caller passes a PngChunkMap, spans are recorded as chunks are met, so
 * over-budget metadata is listed as dropped instead of refusing the file. After the loop, the IDAT
 * total is weighed against the smallest decoded size the header implies.
 */
#include "formats/png/PngPrecheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/ByteSource.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Chunk lengths above this are refused as Truncated, and ParseHeader applies the same bound to
// width and height.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
// Deflate cannot expand more than 1032 to 1; image data that would need more
// than that to fill the declared picture is cut short, whatever it holds.
constexpr uint64_t kMaxDeflateRatio = 1032;
// The size of each inflate buffer and of the keyword head read in CheckMetadata, and the largest
// file PrecheckPngFile reads in one piece.
constexpr size_t kWindow = 64 * 1024;
// Once chunks->all holds this many spans it stops growing and complete turns false.
constexpr size_t kMaxListedChunks = 100000;

// Most significant byte first, as PNG stores lengths and dimensions: bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// ChannelsOf returns 0 for types with no entry, but only headers that ParseHeader accepted reach
// it, and DepthAllowed refuses those types.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0: return 1;  // grey
        case 2: return 3;  // RGB
        case 3: return 1;  // palette index
        case 4: return 2;  // grey and alpha
        case 6: return 4;  // RGBA
        default: return 0;
    }
}

bool DepthAllowed(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// p holds the IHDR data: width, height, depth, colour type, then the compression, filter and
// interlace bytes. Compression and filter must be 0, and interlace must be 0 or 1.
bool ParseHeader(const uint8_t* p, PngHeader& header) {
    header.width = BigEndian32(p);
    header.height = BigEndian32(p + 4);
    header.bitDepth = p[8];
    header.colourType = p[9];
    header.interlaced = p[12] == 1;
    return header.width != 0 && header.width <= kMaxChunkLength && header.height != 0 &&
           header.height <= kMaxChunkLength && DepthAllowed(header.colourType, header.bitDepth) &&
           p[10] == 0 && p[11] == 0 && p[12] <= 1;
}

enum class Metadata { None, Stored, Text, CompressedText, InternationalText, IccProfile };

Metadata MetadataKind(std::string_view type) {
    // These three carry no compressed stream, so only their stored length is charged.
    if (type == "tEXt" || type == "sPLT" || type == "eXIf") return Metadata::Stored;
    if (type == "zTXt") return Metadata::CompressedText;
    if (type == "iTXt") return Metadata::InternationalText;
    if (type == "iCCP") return Metadata::IccProfile;
    return Metadata::None;
}

constexpr size_t kNoStream = std::string_view::npos;
// Both values lie far above any offset inside a head of at most kWindow bytes, so neither can be
// mistaken for a real start.
constexpr size_t kNotFound = kNoStream - 1;

// Where the compressed stream of a metadata chunk starts, given its first
// bytes: kNoStream when the chunk holds none, kNotFound when its keywords do
// not end within these bytes.
size_t CompressedStart(Metadata kind, const uint8_t* head, size_t count) {
    const auto* end = head + count;
    const auto* nul = std::find(head, end, uint8_t{0});
    if (nul == end) return kNotFound;
    const size_t afterKeyword = static_cast<size_t>(nul - head) + 1;
    switch (kind) {
        case Metadata::CompressedText:
        case Metadata::IccProfile:
            // A single compression-method byte follows the keyword's NUL. For the keyword "Title",
            // the NUL is at 5, afterKeyword is 6 and the stream starts at 7.
            return afterKeyword + 1 <= count ? afterKeyword + 1 : kNotFound;
        case Metadata::InternationalText: {
            // The compression flag and method bytes must both follow the keyword.
            if (afterKeyword + 2 > count) return kNotFound;
            // A flag other than 1 means the text is stored uncompressed.
            if (head[afterKeyword] != 1) return kNoStream;
            const auto* language = std::find(head + afterKeyword + 2, end, uint8_t{0});
            if (language == end) return kNotFound;
            const auto* translated = std::find(language + 1, end, uint8_t{0});
            if (translated == end) return kNotFound;
            return static_cast<size_t>(translated - head) + 1;
        }
        default: return kNoStream;
    }
}

// Inflates a chunk's compressed stream into a scratch window and answers how
// many bytes it yields, stopping as soon as that passes the cap.
uint64_t InflatedSize(const ByteSource& source, uint64_t offset, uint64_t length, uint64_t cap) {
    z_stream stream{};
    // A stream that cannot be set up counts as over the cap, so the caller drops the chunk.
    if (inflateInit(&stream) != Z_OK) return cap + 1;
    std::vector<uint8_t> in(kWindow), out(kWindow);
    uint64_t produced = 0;
    bool done = false;
    // The loop stops as soon as the count passes the cap, so at most one window beyond it is ever
    // inflated.
    while (!done && produced <= cap) {
        if (stream.avail_in == 0) {
            // When the input runs out before the stream ends, the bytes produced so far are the
            // answer.
            if (length == 0) break;
            const size_t take = static_cast<size_t>(std::min<uint64_t>(length, in.size()));
            if (!source.Read(offset, in.data(), take)) break;
            offset += take;
            length -= take;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(take);
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Output is counted and then thrown away, because the same out buffer is reused each turn.
        produced += out.size() - stream.avail_out;
        // Stream end or any error stops the loop. The exception is a buffer error with the input
        // spent, which goes round again to refill.
        if (status == Z_STREAM_END) done = true;
        else if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_in == 0)) done = true;
    }
    inflateEnd(&stream);
    return produced;
}

// Running totals shared by every metadata chunk of one walk. metadataBytes adds stored and
// inflated bytes and never passes limits.maxMetadataBytes.
struct Budget {
    const PngLimits& limits;
    uint64_t metadataBytes = 0;
    uint32_t metadataChunks = 0;
};

// Answers Accepted for a chunk that may be kept or dropped (`drop` tells
// which), or the verdict that refuses the whole file.
PngVerdict CheckMetadata(const ByteSource& source, Metadata kind, uint64_t dataOffset, uint32_t length,
                         Budget& budget, bool& drop) {
    drop = false;
    // Every metadata chunk is counted, dropped ones too, and passing the count refuses the whole
    // file rather than one item.
    if (++budget.metadataChunks > budget.limits.maxMetadataChunks) return PngVerdict::TooManyChunks;
    // Written as a subtraction, which cannot underflow because metadataBytes stays within the
    // limit, so the sum can never overflow.
    if (length > budget.limits.maxMetadataBytes - budget.metadataBytes) {
        drop = true;
        return PngVerdict::Accepted;
    }
    if (kind != Metadata::Stored) {
        // Reads only up to one window of the chunk, enough to find where its keywords end.
        std::vector<uint8_t> head(std::min<size_t>(length, kWindow));
        if (!source.Read(dataOffset, head.data(), head.size())) return PngVerdict::Unreadable;
        const size_t start = CompressedStart(kind, head.data(), head.size());
        // Keywords longer than a window hide where the stream starts; no real
        // file has them. A whole chunk without them is malformed, and the
        // decoder drops it on its own.
        if (start == kNotFound) {
            // Only a head cut short at the window is dropped. A chunk read whole is kept and
            // charged its stored length.
            drop = head.size() < length;
        } else if (start != kNoStream) {
            // The space left once the stored bytes are counted is what inflation may fill. With a
            // 16 MiB limit, 10 MiB used and a 1 MiB chunk, 5 MiB remain.
            const uint64_t room = budget.limits.maxMetadataBytes - budget.metadataBytes - length;
            const uint64_t inflated = InflatedSize(source, dataOffset + start, length - start, room);
            if (inflated > room) drop = true;
            else budget.metadataBytes += inflated;
        }
    }
    // A kept chunk is always charged its stored length, whether it is compressed or not.
    if (!drop) budget.metadataBytes += length;
    return PngVerdict::Accepted;
}

// The chunks the metadata reader takes. sPLT counts against the budget but is never listed here.
bool IsCarriedMetadata(std::string_view type) {
    for (const char* carried : {"iCCP", "sRGB", "gAMA", "cHRM", "eXIf", "iTXt", "tEXt", "zTXt", "pHYs"})
        if (type == carried) return true;
    return false;
}

PngChunkSpan SpanOf(std::string_view type, uint64_t offset, uint32_t length) {
    PngChunkSpan span;
    std::copy(type.begin(), type.end(), span.type.begin());
    span.offset = offset;
    span.length = length;
    return span;
}

// headerOut and chunks may each be null.
PngVerdict Walk(const ByteSource& source, PngHeader* headerOut, const PngLimits& limits, PngChunkMap* chunks) {
    std::array<uint8_t, 8> signature{};
    if (!source.Read(0, signature.data(), signature.size()) || signature != kSignature)
        return PngVerdict::NotPng;

    PngHeader header;
    bool haveHeader = false;
    bool haveImageData = false;
    uint64_t imageDataBytes = 0;
    Budget budget{limits};

    // Stops at IEND or at the end of the data. pos always lands on a chunk's length field.
    for (uint64_t pos = signature.size(); pos < source.size();) {
        uint8_t head[8];
        if (!source.Read(pos, head, sizeof head)) return PngVerdict::Truncated;
        const uint32_t length = BigEndian32(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        // Length, type and CRC around the data.
        if (length > kMaxChunkLength || uint64_t{length} + 12 > source.size() - pos)
            return PngVerdict::Truncated;
        // The data starts after the 4-byte length and the 4-byte type.
        const uint64_t data = pos + 8;
        // Each chunk, IHDR included, is listed before its own checks, so the list ends with the
        // chunk that stopped the walk.
        if (chunks && chunks->complete) {
            if (chunks->all.size() < kMaxListedChunks) chunks->all.push_back(SpanOf(type, data, length));
            else chunks->complete = false;
        }

        if (!haveHeader) {
            uint8_t fields[13];
            // The first chunk must be an IHDR of exactly 13 bytes.
            if (type != "IHDR" || length != sizeof fields) return PngVerdict::BadHeader;
            if (!source.Read(data, fields, sizeof fields)) return PngVerdict::Unreadable;
            if (!ParseHeader(fields, header)) return PngVerdict::BadHeader;
            // The header goes out before the pixel check, so a TooManyPixels caller still sees the
            // declared size.
            if (headerOut) *headerOut = header;
            // The product is taken in 64 bits, where even two values of 2^31-1 fit.
            if (uint64_t{header.width} * header.height > limits.maxPixels)
                return PngVerdict::TooManyPixels;
            haveHeader = true;
        } else if (type == "IHDR") {
            return PngVerdict::BadHeader;
        } else if (type == "IDAT") {
            haveImageData = true;
            imageDataBytes += length;
        } else if (type == "IEND") {
            // Bytes after IEND are never read.
            break;
        } else if (const Metadata kind = MetadataKind(type); kind != Metadata::None) {
            bool drop = false;
            const PngVerdict verdict = CheckMetadata(source, kind, data, length, budget, drop);
            if (verdict != PngVerdict::Accepted) return verdict;
            // Without a map to list it in, nobody would remove the chunk.
            if (drop && !chunks) return PngVerdict::MetadataTooLarge;
            // A dropped chunk is never also listed as metadata.
            if (drop) chunks->dropped.push_back(SpanOf(type, data, length));
            else if (chunks && IsCarriedMetadata(type)) chunks->metadata.push_back(SpanOf(type, data, length));
        } else if (chunks && IsCarriedMetadata(type)) {
            chunks->metadata.push_back(SpanOf(type, data, length));
        }
        // Skips the data and the 4-byte CRC, which is not read.
        pos = data + length + 4;
    }

    // Reached when the data ends right after the signature.
    if (!haveHeader) return PngVerdict::Truncated;
    if (!haveImageData) return PngVerdict::NoImageData;
    const uint64_t bitsPerPixel = uint64_t(ChannelsOf(header.colourType)) * header.bitDepth;
    const uint64_t leastDecoded = (uint64_t{header.width} * header.height * bitsPerPixel + 7) / 8;
    // A 1000 by 1000 8-bit RGB picture needs 3,000,000 bytes. 2906 IDAT bytes give 2906*1032+1024
    // = 3,000,016 and pass, while 2905 give 2,998,984 and are refused. Filter bytes are left out,
    // so this is a lower bound.
    if (imageDataBytes * kMaxDeflateRatio + 1024 < leastDecoded) return PngVerdict::Truncated;
    return PngVerdict::Accepted;
}

}  // namespace

PngVerdict PrecheckPngBytes(const uint8_t* data, size_t size, PngHeader* header,
                            const PngLimits& limits, PngChunkMap* chunks) {
    // A null pointer is refused only when it comes with a nonzero size.
    if (!data && size) return PngVerdict::Unreadable;
    return Walk(ByteSource(data, size), header, limits, chunks);
}

PngVerdict PrecheckPngDescriptor(int fd, uint64_t size, PngHeader* header, const PngLimits& limits,
                                 PngChunkMap* chunks) {
    // The caller keeps ownership of fd and must close it.
    return Walk(ByteSource(fd, size), header, limits, chunks);
}

// No chunk map is passed, so any metadata chunk over budget refuses the file.
PngVerdict PrecheckPngFile(const std::string& path, PngHeader* header, const PngLimits& limits) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) return PngVerdict::Unreadable;
    PngVerdict verdict;
    if (size <= kWindow) {
        // A small file in one read rather than one for each chunk. One that
        // shrank meanwhile is checked as it was read.
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // The buffer is cut to the count ReadFully returns, so a short read is walked as shorter
        // data.
        bytes.resize(ReadFully(fd, bytes.data(), bytes.size()));
        verdict = Walk(ByteSource(bytes.data(), bytes.size()), header, limits, nullptr);
    } else {
        verdict = PrecheckPngDescriptor(fd, size, header, limits, nullptr);
    }
    // Closed after both paths, because PrecheckPngDescriptor leaves the descriptor open.
    close(fd);
    return verdict;
}

}  // namespace tolvane
