/*
 * Reads and rewrites the box structure of a JP2 file held in memory. Each box starts with a
 * big-endian 32-bit length, which covers the whole box, and a four-letter type. FindBox walks
 * sibling boxes between two offsets, so searching inside jp2h starts after its 8-byte header and
 * stops at its end. Jp2ColourSpace reads the enumerated colour space from the header's colr box.
 * AddJp2Boxes builds a new jp2h and splices it over the old one, so every byte after it shifts by
 * the size difference.
 */
#include "engine/MetadataContainers.h"

#include <zlib.h>

#include <optional>
#include <string_view>

namespace tolvane {

namespace {

// Reads four bytes at `at`, most significant first; the callers check that they lie within the
// buffer.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void Append32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

void Append16(std::string& out, uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

struct Box {
    size_t start = 0;
    size_t length = 0;  // the whole box, header included
    std::string_view type;
};

// The box at `at` within `end`; nothing for extended or open-ended lengths,
// which the header boxes never use.
std::optional<Box> BoxAt(const std::string& bytes, size_t at, size_t end) {
    // Eight bytes are needed for the length and type; a length below 8 or past `end` stops the
    // walk.
    if (at + 8 > end) return std::nullopt;
    const uint32_t length = BigEndian32(bytes, at);
    if (length < 8 || length > end - at) return std::nullopt;
    return Box{at, length, std::string_view(bytes).substr(at + 4, 4)};
}

// Steps from box to box by each length and stops at the first matching type or the first box BoxAt
// rejects.
std::optional<Box> FindBox(const std::string& bytes, size_t from, size_t end, std::string_view type) {
    for (auto box = BoxAt(bytes, from, end); box; box = BoxAt(bytes, box->start + box->length, end))
        if (box->type == type) return box;
    return std::nullopt;
}

// Dots per metre as a JP2 resolution: numerator, denominator 1, exponent 0.
void AppendJp2Resolution(std::string& out, uint32_t dotsPerMetreX, uint32_t dotsPerMetreY) {
    // The resc box is 18 bytes: an 8-byte header and 10 bytes of fields.
    std::string capture;
    Append32(capture, 8 + 10);
    capture += "resc";
    // 16-bit fields: scale larger densities down by powers of ten.
    int8_t exponent = 0;
    // Example: 100000 dots per metre does not fit 16 bits, so it becomes 10000 with exponent 1,
    // meaning 10000 × 10¹.
    while ((dotsPerMetreX > 0xFFFF || dotsPerMetreY > 0xFFFF) && exponent < 9) {
        dotsPerMetreX /= 10;
        dotsPerMetreY /= 10;
        ++exponent;
    }
    // The vertical numerator and denominator come before the horizontal ones, and the two
    // exponents follow in the same order.
    Append16(capture, static_cast<uint16_t>(dotsPerMetreY));
    Append16(capture, 1);
    Append16(capture, static_cast<uint16_t>(dotsPerMetreX));
    Append16(capture, 1);
    capture += static_cast<char>(exponent);
    capture += static_cast<char>(exponent);
    // The res superbox wraps resc, so its length is 8 + 18 = 26.
    Append32(out, static_cast<uint32_t>(8 + capture.size()));
    out += "res ";
    out += capture;
}

}  // namespace

int Jp2ColourSpace(const std::string& jp2) {
    const auto header = FindBox(jp2, 0, jp2.size(), "jp2h");
    if (!header) return 0;
    const auto colour = FindBox(jp2, header->start + 8, header->start + header->length, "colr");
    // Needs 15 bytes: the 8-byte header, then the method, precedence and approximation bytes, then
    // the 4-byte colour space. Only method 1 carries an enumerated space.
    if (!colour || colour->length < 15 || jp2[colour->start + 8] != 1) return 0;
    return static_cast<int>(BigEndian32(jp2, colour->start + 11));
}

bool AddJp2Boxes(std::string& jp2, const std::string& iccProfile, uint32_t dotsPerMetreX,
                 uint32_t dotsPerMetreY) {
    const auto header = FindBox(jp2, 0, jp2.size(), "jp2h");
    if (!header) return false;
    const size_t headerEnd = header->start + header->length;
    const auto colour = FindBox(jp2, header->start + 8, headerEnd, "colr");
    if (!colour) return false;
    // Boxes before colr, then the colour box, then the boxes after it, and finally the optional
    // res box, keep their order.
    std::string contents = jp2.substr(header->start + 8, colour->start - header->start - 8);
    if (iccProfile.empty()) {
        // With no profile, the existing colr box is copied unchanged.
        contents += jp2.substr(colour->start, colour->length);
    } else {
        // Method 2: a restricted ICC profile, which the JP2 reader must accept.
        Append32(contents, static_cast<uint32_t>(8 + 3 + iccProfile.size()));
        contents += "colr";
        contents += '\2';
        contents += '\0';
        contents += '\0';
        contents += iccProfile;
    }
    const size_t afterColour = colour->start + colour->length;
    contents += jp2.substr(afterColour, headerEnd - afterColour);
    if (dotsPerMetreX && dotsPerMetreY) AppendJp2Resolution(contents, dotsPerMetreX, dotsPerMetreY);
    std::string box;
    Append32(box, static_cast<uint32_t>(8 + contents.size()));
    box += "jp2h";
    box += contents;
    // The jp2h length is recomputed from the new contents before the old box is replaced.
    jp2.replace(header->start, header->length, box);
    return true;
}

}  // namespace tolvane
