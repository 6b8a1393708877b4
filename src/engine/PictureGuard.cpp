/*
 * Checks a picture's bytes before any decoder sees them. The leading bytes pick a format, a
 * per-format check reads only headers for the declared width and height, and the result is weighed
 * against size limits and against how many pixels the file's bytes could hold. ReadCheckedPicture
 * reads a regular file within the byte limit and runs CheckPictureBytes on it, and
 * DescribePictureVerdict turns a verdict into a phrase. Only PNG, JPEG and BMP count as pictures
 * unless limits.anyKind is set.
 */
#include "engine/PictureGuard.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "engine/PictureHeaders.h"
#include "engine/PngPrecheck.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// Fixed-endian field readers; for example, Little16 of the bytes 0x34, 0x12 gives 0x1234.
uint32_t Little16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Little32(const uint8_t* p) { return Little16(p) | Little16(p + 2) << 16; }
uint32_t Big16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// Only the magic bytes decide, and each test checks the size first, so short input is never read
// past its end. JPEG XL has two signatures: the bare codestream's two bytes and the container's
// twelve-byte box.
PictureKind Sniff(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PictureKind::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return PictureKind::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return PictureKind::Bmp;
    if (size >= 4 && (!std::memcmp(data, "II*\0", 4) || !std::memcmp(data, "MM\0*", 4))) return PictureKind::Tiff;
    if (size >= 6 && (!std::memcmp(data, "GIF87a", 6) || !std::memcmp(data, "GIF89a", 6))) return PictureKind::Gif;
    if (size >= 12 && !std::memcmp(data, "RIFF", 4) && !std::memcmp(data + 8, "WEBP", 4)) return PictureKind::Webp;
    if (size >= 12 && !std::memcmp(data + 4, "ftypavif", 8)) return PictureKind::Avif;
    static const uint8_t kJxlBox[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if ((size >= 2 && data[0] == 0xFF && data[1] == 0x0A) || (size >= 12 && !std::memcmp(data, kJxlBox, 12)))
        return PictureKind::Jxl;
    return PictureKind::Unknown;
}

// Maps the PNG precheck's verdicts onto the guard's, passing on only the pixel budget from the
// limits.
PictureVerdict CheckPng(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    PngLimits png;
    png.maxPixels = limits.maxPixels;
    PngHeader header;
    const PngVerdict verdict = PrecheckPngBytes(data, size, &header, png);
    facts.width = header.width;
    facts.height = header.height;
    switch (verdict) {
        case PngVerdict::Accepted: return PictureVerdict::Accepted;
        case PngVerdict::TooManyPixels: return PictureVerdict::TooLarge;
        // The check counts the image data against what the size needs.
        case PngVerdict::Truncated: return header.width ? PictureVerdict::Implausible : PictureVerdict::Damaged;
        default: return PictureVerdict::Damaged;
    }
}

// Every 8 x 8 block of the first component takes at least one bit of the
// first scan, so a file holds at most 512 pixels for each of its bytes.
constexpr uint64_t kJpegPixelsPerByte = 512;

// Walks the marker segments from just after the start marker until a frame header gives the size.
// Each segment is 0xFF, a marker byte, then a big-endian length that counts itself but not the
// marker.
PictureVerdict CheckJpeg(const uint8_t* data, size_t size, PictureFacts& facts) {
    for (size_t pos = 2; pos + 4 <= size;) {
        if (data[pos] != 0xFF) return PictureVerdict::Damaged;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // A start of scan, a restart marker, another start marker or an end marker means the image
        // data was reached without a frame header.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) break;
        const uint32_t length = Big16(data + pos + 2);
        // Since pos + 4 <= size, the subtraction cannot wrap; the test keeps the whole segment
        // inside the buffer.
        if (length < 2 || length > size - pos - 2) return PictureVerdict::Damaged;
        // Markers 0xC0 to 0xCF are frame headers, except 0xC4, 0xC8 and 0xCC, which are other
        // segments.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8) return PictureVerdict::Damaged;
            // After the length comes one byte of sample precision, then height and width, which
            // puts them at pos + 5 and pos + 7.
            facts.height = Big16(data + pos + 5);
            facts.width = Big16(data + pos + 7);
            // A height of 0 is given later in the data, past any check.
            if (facts.width == 0 || facts.height == 0) return PictureVerdict::Damaged;
            return PictureVerdict::Accepted;
        }
        // Steps over the marker's two bytes and the segment; a segment of length 16 at pos 2 puts
        // the next marker at 20.
        pos += 2 + length;
    }
    return PictureVerdict::Damaged;  // no frame header before the image data
}

// Reads the file header and then either the 12-byte core header (16-bit sizes, no compression
// field) or an info header of 40 bytes or more, and asks whether the bytes past the pixel offset
// can hold the declared pixels.
PictureVerdict CheckBmp(const uint8_t* data, size_t size, PictureFacts& facts) {
    if (size < 26) return PictureVerdict::Damaged;
    const uint32_t offset = Little32(data + 10);
    const uint32_t headerSize = Little32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t bpp = 0, compression = 0;
    if (headerSize == 12) {
        width = Little16(data + 18);
        height = Little16(data + 20);
        bpp = Little16(data + 24);
    } else if (headerSize >= 40 && size >= 34) {
        width = static_cast<int32_t>(Little32(data + 18));
        height = static_cast<int32_t>(Little32(data + 22));
        bpp = Little16(data + 28);
        compression = Little32(data + 30);
    } else {
        return PictureVerdict::Damaged;
    }
    if (height < 0) height = -height;  // top-down rows
    // The width must be positive after the sign of the height has been dropped; negating INT32_MIN
    // is safe here because the value is held in 64 bits.
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) return PictureVerdict::Damaged;
    facts.width = static_cast<uint32_t>(width);
    facts.height = static_cast<uint32_t>(height);
    if (offset > size) return PictureVerdict::Implausible;
    const uint64_t stored = size - offset;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    switch (compression) {
        case 0:    // plain rows
        case 3:    // plain rows with bit fields
        case 6: {  // the same with an alpha field
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return PictureVerdict::Damaged;
            // Rows are padded to whole 32-bit words: a width of 3 at 24 bits is 72 bits, rounded
            // up to 96, which is 12 bytes.
            const uint64_t rowBytes = (uint64_t(width) * bpp + 31) / 32 * 4;
            return rowBytes * uint64_t(height) <= stored ? PictureVerdict::Accepted : PictureVerdict::Implausible;
        }
        case 1:    // RLE8
        case 2:    // RLE4
            // Two bytes give a run of at most 255 pixels.
            return pixels <= stored * 127 + 255 ? PictureVerdict::Accepted : PictureVerdict::Implausible;
        default: return PictureVerdict::Damaged;
    }
}

}  // namespace

PictureVerdict CheckPictureBytes(const uint8_t* data, size_t size, PictureFacts* factsOut,
                                 const PictureLimits& limits) {
    PictureFacts facts;
    // Null data is sniffed as Unknown, so it can only end as NotAPicture or FileTooLarge.
    facts.kind = data ? Sniff(data, size) : PictureKind::Unknown;
    const bool drawable =
        facts.kind == PictureKind::Png || facts.kind == PictureKind::Jpeg || facts.kind == PictureKind::Bmp;
    // Outside the three drawable formats, the kind is reset to Unknown unless anyKind is set, so
    // those bytes become NotAPicture.
    if (!limits.anyKind && !drawable) facts.kind = PictureKind::Unknown;
    PictureVerdict verdict = PictureVerdict::NotAPicture;
    // An oversized file is refused before any format check runs, so its facts keep no width or
    // height.
    if (size > limits.maxFileBytes) {
        verdict = PictureVerdict::FileTooLarge;
    } else {
        switch (facts.kind) {
            case PictureKind::Png: verdict = CheckPng(data, size, facts, limits); break;
            case PictureKind::Jpeg:
                verdict = CheckJpeg(data, size, facts);
                // For example, a 100-byte JPEG may declare at most 51,200 pixels.
                if (verdict == PictureVerdict::Accepted &&
                    uint64_t{facts.width} * facts.height > uint64_t{size} * kJpegPixelsPerByte)
                    verdict = PictureVerdict::Implausible;
                break;
            case PictureKind::Bmp: verdict = CheckBmp(data, size, facts); break;
            case PictureKind::Tiff: verdict = CheckTiffHeader(data, size, facts, limits); break;
            case PictureKind::Gif: verdict = CheckGifHeader(data, size, facts); break;
            case PictureKind::Webp: verdict = CheckWebpHeader(data, size, facts, limits); break;
            case PictureKind::Avif: verdict = CheckAvifHeader(data, size, facts, limits); break;
            case PictureKind::Jxl: verdict = CheckJxlHeader(data, size, facts, limits); break;
            case PictureKind::Unknown: break;
        }
    }
    // The budget comes before plausibility: a large file may be honest, and
    // is still refused for its size.
    const bool sized = facts.width && facts.height;
    // A known size over maxSide or maxPixels turns every verdict except Damaged into TooLarge,
    // Implausible and Accepted included.
    if (sized && verdict != PictureVerdict::Damaged &&
        (facts.width > limits.maxSide || facts.height > limits.maxSide ||
         uint64_t{facts.width} * facts.height > limits.maxPixels))
        verdict = PictureVerdict::TooLarge;
    if (factsOut) *factsOut = facts;
    return verdict;
}

// Limits for input pictures: no bound on a side, files up to 1 GiB, and every known format;
// maxPixels keeps the value PictureLimits gives it.
PictureLimits InputPictureLimits() {
    PictureLimits limits;
    limits.maxSide = UINT32_MAX;
    limits.maxFileBytes = uint64_t{1} << 30;
    limits.anyKind = true;
    return limits;
}

PictureVerdict ReadCheckedPicture(const std::string& path, std::vector<uint8_t>& bytes, PictureFacts* facts,
                                  const PictureLimits& limits) {
    // The outputs are reset first, so a failed open leaves neither old bytes nor old facts behind.
    bytes.clear();
    if (facts) *facts = {};
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) return PictureVerdict::Unreadable;
    PictureVerdict verdict = PictureVerdict::FileTooLarge;
    if (size <= limits.maxFileBytes) {
        try {
            bytes.resize(static_cast<size_t>(size));
            // A file that shrank while it was read is checked as it is now.
            bytes.resize(ReadFully(fd, bytes.data(), bytes.size()));
            verdict = CheckPictureBytes(bytes.data(), bytes.size(), facts, limits);
        } catch (const std::bad_alloc&) {
            verdict = PictureVerdict::Unreadable;
        }
    }
    close(fd);
    // bytes hold the file only when the verdict is Accepted.
    if (verdict != PictureVerdict::Accepted) bytes.clear();
    return verdict;
}

std::string DescribePictureVerdict(PictureVerdict verdict, const PictureFacts& facts) {
    // The size phrase is built for every verdict but used only by TooLarge and Implausible.
    const std::string size = std::to_string(facts.width) + " x " + std::to_string(facts.height) + " pixels";
    switch (verdict) {
        case PictureVerdict::Accepted: return "accepted";
        case PictureVerdict::Unreadable: return "cannot be read as a regular file";
        case PictureVerdict::NotAPicture: return "is not a PNG, JPEG or BMP picture";
        case PictureVerdict::Damaged: return "is damaged";
        case PictureVerdict::TooLarge: return "is too large (" + size + ")";
        case PictureVerdict::Implausible: return "declares " + size + ", more than its bytes can hold";
        case PictureVerdict::FileTooLarge: return "is too large a file";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

}  // namespace tolvane
