/*
 * Reads and patches picture metadata without a full Exif parser. The small TiffReader checks
 * bounds and reads 16- and 32-bit values in the byte order named by the block's first byte. The
 * Exif functions walk only the first directory: its offset sits at byte 4, followed by a 2-byte
 * count and then 12-byte entries. ExifForOutput and XmpForOutput edit copies to set orientation to
 * 1 when a step turned or flipped the picture, and the Exif copy keeps its length. ProfileFits
 * decides from FreeImage's image type and colour type whether the stored ICC profile may go out
 * with the bitmap.
 */
#include "formats/ImageMetadata.h"

#include <cctype>
#include <iterator>
#include <string_view>

namespace tolvane {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

struct TiffReader {
    std::string_view bytes;
    bool bigEndian = false;

    // Checks offset <= size before subtracting, so count <= size - offset cannot wrap even for a
    // huge offset read from the file.
    bool Has(size_t offset, size_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    uint16_t Read16(size_t at) const {
        const auto b0 = static_cast<uint8_t>(bytes[at]);
        const auto b1 = static_cast<uint8_t>(bytes[at + 1]);
        return bigEndian ? static_cast<uint16_t>(b0 << 8 | b1) : static_cast<uint16_t>(b1 << 8 | b0);
    }
    // Joins two 16-bit reads. Big-endian takes bytes 0-1 as the high half; little-endian takes
    // bytes 2-3. For example, "II" bytes 08 00 00 00 give 8. Callers must call Has first, because
    // the reads themselves are unchecked.
    uint32_t Read32(size_t at) const {
        const uint32_t high = Read16(at + (bigEndian ? 0 : 2));
        const uint32_t low = Read16(at + (bigEndian ? 2 : 0));
        return high << 16 | low;
    }
};

}  // namespace

bool ProfileFits(const ImageMetadata& metadata, FIBITMAP* bitmap) {
    // A 1-bit picture never takes a profile, whatever its type.
    if (metadata.iccProfile.empty() || !bitmap || FreeImage_GetBPP(bitmap) == 1) return false;
    // 16-bit grey takes only a grey profile, 16-bit RGB types take only an RGB one, and any other
    // type except FIT_BITMAP takes none. Within FIT_BITMAP a palette counts as colour, so reduced
    // colours refuse an RGB profile there too.
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_UINT16:
        return metadata.iccIsGrey;
    case FIT_RGB16:
    case FIT_RGBA16:
        return !metadata.iccIsGrey && !metadata.coloursReduced;
    case FIT_BITMAP:
        break;
    default:
        return false;
    }
    switch (FreeImage_GetColorType(bitmap)) {
    case FIC_MINISBLACK:
    case FIC_MINISWHITE:
        return metadata.iccIsGrey;
    case FIC_RGB:
    case FIC_RGBALPHA:
    case FIC_PALETTE:
        return !metadata.iccIsGrey && !metadata.coloursReduced;
    default:
        return false;
    }
}

std::string TextOf(const ImageMetadata& metadata, const char* keyword) {
    // The first match wins, and keywords are compared exactly, including case.
    for (const MetadataText& item : metadata.texts)
        if (item.keyword == keyword) return item.text;
    return {};
}

int ExifOrientation(std::string_view exif) {
    // Only the first byte is checked and it picks the byte order; the rest of the header is not
    // verified.
    if (exif.size() < 8 || (exif[0] != 'I' && exif[0] != 'M')) return 1;
    const TiffReader tiff{exif, exif[0] == 'M'};
    const size_t directory = tiff.Read32(4);
    if (!tiff.Has(directory, 2)) return 1;
    const unsigned entries = tiff.Read16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t{i} * 12;
        if (!tiff.Has(entry, 12)) break;
        // An orientation entry with a type other than SHORT is skipped and the search goes on. A
        // stored 6 is returned as 6, while 0 or 9 give 1.
        if (tiff.Read16(entry) != kOrientationTag || tiff.Read16(entry + 2) != kShortType) continue;
        const int value = tiff.Read16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

std::string_view IccColourSpace(std::string_view profile) {
    constexpr size_t kHeaderBytes = 128;
    // The header's colour-space signature occupies bytes 16 to 19. Bytes shorter than the 128-byte
    // header give an empty view.
    return profile.size() < kHeaderBytes ? std::string_view() : profile.substr(16, 4);
}

std::string_view TiffTagValue(std::string_view bytes, uint16_t tag) {
    if (bytes.size() < 8 || (bytes[0] != 'I' && bytes[0] != 'M')) return {};
    const TiffReader tiff{bytes, bytes[0] == 'M'};
    const size_t directory = tiff.Read32(4);
    if (!tiff.Has(directory, 2)) return {};
    const unsigned entries = tiff.Read16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t{i} * 12;
        if (!tiff.Has(entry, 12)) break;
        // Only the first entry carrying the tag is considered.
        if (tiff.Read16(entry) != tag) continue;
        // Element size per type code, indexed by the entry's type. Type 0 and codes past the
        // table's end give an empty answer.
        static constexpr uint8_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        const unsigned type = tiff.Read16(entry + 2);
        if (type >= std::size(kTypeSizes) || type == 0) return {};
        // Computed in 64 bits so that count times element size cannot wrap before Has checks it.
        const uint64_t size = uint64_t{tiff.Read32(entry + 4)} * kTypeSizes[type];
        // Values of at most 4 bytes sit inside the entry at +8; larger ones lie at the offset
        // stored there. A SHORT with count 2 (4 bytes) is inline, while count 3 (6 bytes) is read
        // at the offset.
        const size_t at = size <= 4 ? entry + 8 : tiff.Read32(entry + 8);
        if (!tiff.Has(at, size)) return {};
        return bytes.substr(at, size);
    }
    return {};
}

std::string ExifForOutput(const ImageMetadata& metadata) {
    std::string exif = metadata.exif;
    // Pictures that were not turned, and blocks under 8 bytes, return the copy untouched.
    if (!metadata.orientationReset || exif.size() < 8) return exif;
    TiffReader tiff{exif, exif[0] == 'M'};
    const size_t directory = tiff.Read32(4);
    if (!tiff.Has(directory, 2)) return exif;
    const unsigned entries = tiff.Read16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t{i} * 12;
        if (!tiff.Has(entry, 12)) break;
        if (tiff.Read16(entry) != kOrientationTag || tiff.Read16(entry + 2) != kShortType) continue;
        // A SHORT value sits in the first two bytes of the value field.
        exif[entry + 8] = tiff.bigEndian ? '\0' : '\1';
        exif[entry + 9] = tiff.bigEndian ? '\1' : '\0';
        break;
    }
    return exif;
}

std::string XmpForOutput(const ImageMetadata& metadata) {
    std::string xmp = metadata.xmp;
    if (!metadata.orientationReset) return xmp;
    // Both the attribute form (tiff:Orientation="6") and the element form
    // (<tiff:Orientation>6<) put the number right after a quote or '>'.
    const std::string name = "tiff:Orientation";
    // Every occurrence is rewritten. Searching again from at + 1 finds the next name even after an
    // earlier replacement shortened the text.
    for (size_t at = xmp.find(name); at != std::string::npos; at = xmp.find(name, at + 1)) {
        size_t digits = at + name.size();
        while (digits < xmp.size() && std::isspace(static_cast<unsigned char>(xmp[digits]))) ++digits;
        if (digits < xmp.size() && xmp[digits] == '=') {
            ++digits;
            while (digits < xmp.size() && std::isspace(static_cast<unsigned char>(xmp[digits]))) ++digits;
            if (digits >= xmp.size() || (xmp[digits] != '"' && xmp[digits] != '\'')) continue;
        } else if (digits >= xmp.size() || xmp[digits] != '>') {
            continue;
        }
        const size_t start = digits + 1;
        size_t end = start;
        while (end < xmp.size() && std::isdigit(static_cast<unsigned char>(xmp[end]))) ++end;
        // A multi-digit number is replaced whole, so "12" becomes "1". A name with no digits after
        // it is left unchanged.
        if (end > start) xmp.replace(start, end - start, "1");
    }
    return xmp;
}

}  // namespace tolvane
