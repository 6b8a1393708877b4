/*
 * Turns the bodies of PNG metadata chunks into an ImageMetadata record; AddPngChunk picks a
 * handler by chunk type. Compressed bodies go through zlib with one shared output budget. Colour
 * profiles must parse with Little CMS and declare an RGB or grey space. The first accepted
 * profile, Exif block, resolution, XMP packet and text per keyword is kept and later ones are
 * ignored, while gamma and sRGB take the value of the last valid chunk.
 */
#include "formats/png/PngMetadataReader.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/ExifLibrary.h"

namespace tolvane {

namespace {

// The same budget the pre-check gives all metadata of a file together.
constexpr size_t kMaxInflated = size_t{16} << 20;
constexpr uint32_t kMaxDotsPerMetre = 1'000'000;  // 25,400 dpi
const std::string_view kXmpKeyword = "XML:com.adobe.xmp";

uint32_t BigEndian32(std::string_view data, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Output grows one 64 KiB window at a time; the result is true only when the stream reaches its
// proper end, so truncated or oversized data yields false with partial output left in `out`.
bool Inflate(std::string_view compressed, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    out.clear();
    char window[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(window);
        stream.avail_out = sizeof window;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(window, sizeof window - stream.avail_out);
        // The budget is checked after appending, so `out` can overrun kMaxInflated by up to one
        // window before the loop stops.
        if (out.size() > kMaxInflated) status = Z_MEM_ERROR;
        // Z_BUF_ERROR means no progress is possible, that is, the input ended before the stream
        // did; leaving here keeps the loop from spinning.
        if (status == Z_BUF_ERROR) break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// Splits "keyword\0rest"; false when the keyword is empty, too long or unended.
bool SplitKeyword(std::string_view data, std::string_view& keyword, std::string_view& rest) {
    const size_t nul = data.find('\0');
    // For example, "Title\0abc" splits at 5 into "Title" and "abc"; a NUL at 80 or beyond means a
    // keyword longer than 79 bytes.
    if (nul == 0 || nul == std::string_view::npos || nul > 79) return false;
    keyword = data.substr(0, nul);
    rest = data.substr(nul + 1);
    return true;
}

// Each byte of 0x80 and above becomes two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool IsCarriedKeyword(std::string_view keyword) {
    for (const char* known : {"Title", "Author", "Description", "Copyright", "Creation Time", "Software",
                              "Disclaimer", "Warning", "Source", "Comment"})
        if (keyword == known) return true;
    return false;
}

void AddText(ImageMetadata& metadata, std::string_view keyword, std::string text) {
    // Only the first XMP packet that contains a '<' is kept.
    if (keyword == kXmpKeyword) {
        if (metadata.xmp.empty() && text.find('<') != std::string::npos) metadata.xmp = std::move(text);
        return;
    }
    if (!IsCarriedKeyword(keyword) || text.empty()) return;
    for (const MetadataText& item : metadata.texts)
        if (item.keyword == keyword) return;  // the first of a keyword counts
    metadata.texts.push_back({std::string(keyword), std::move(text)});
}

void AddProfile(ImageMetadata& metadata, std::string_view data) {
    std::string_view keyword, rest;
    // The byte after the keyword's NUL is the compression method, and only 0 (zlib) is accepted.
    if (!metadata.iccProfile.empty() || !SplitKeyword(data, keyword, rest) || rest.empty() || rest[0] != 0) return;
    std::string profile;
    if (Inflate(rest.substr(1), profile)) AddIccProfile(metadata, std::move(profile));
}

}  // namespace

void AddIccProfile(ImageMetadata& metadata, std::string profile) {
    if (!metadata.iccProfile.empty()) return;
    // The profile is opened only to prove that it parses, and the handle is closed at once.
    cmsHPROFILE handle = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!handle) return;
    cmsCloseProfile(handle);
    const std::string_view space = IccColourSpace(profile);
    if (space != "RGB " && space != "GRAY") return;
    metadata.iccIsGrey = space == "GRAY";
    metadata.iccProfile = std::move(profile);
}

namespace {

void AddInternationalText(ImageMetadata& metadata, std::string_view data) {
    std::string_view keyword, rest;
    if (!SplitKeyword(data, keyword, rest) || rest.size() < 2) return;
    // rest[0] is the compression flag and rest[1] the method; a flag above 1 or a nonzero method
    // drops the chunk.
    const bool compressed = rest[0] == 1;
    if (rest[0] > 1 || rest[1] != 0) return;
    rest.remove_prefix(2);
    // The language tag and the translated keyword each end in a NUL and are skipped; the text
    // after them is taken as UTF-8, so it is not converted from Latin-1.
    const size_t language = rest.find('\0');
    if (language == std::string_view::npos) return;
    const size_t translated = rest.find('\0', language + 1);
    if (translated == std::string_view::npos) return;
    const std::string_view text = rest.substr(translated + 1);
    if (!compressed) return AddText(metadata, keyword, std::string(text));
    std::string inflated;
    if (Inflate(text, inflated)) AddText(metadata, keyword, std::move(inflated));
}

}  // namespace

void AddExif(ImageMetadata& metadata, std::string_view data) {
    // Some writers keep the JPEG marker's "Exif\0\0" in front.
    if (data.substr(0, 6) == std::string_view("Exif\0\0", 6)) data.remove_prefix(6);
    if (metadata.exif.empty() && IsReadableExif(data)) metadata.exif = std::string(data);
}

bool IsReadableExif(std::string_view exif) {
    // The header is "II*\0" for little-endian or "MM\0*" for big-endian, followed by the 4-byte
    // offset of the first directory.
    if (exif.size() < 8 || exif.size() > 0xFFFF'FFFFu) return false;
    const bool little = exif.substr(0, 4) == std::string_view("II*\0", 4);
    if (!little && exif.substr(0, 4) != std::string_view("MM\0*", 4)) return false;
    const auto byte = [&](size_t at) { return uint32_t{static_cast<uint8_t>(exif[at])}; };
    const uint32_t directory = little ? byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24
                                      : byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
    // For example, a 26-byte block with its directory at 8 and one entry needs 8 + 2 + 12 = 22
    // bytes, which fits.
    if (directory < 8 || directory > exif.size() - 2) return false;
    const uint32_t entries = little ? byte(directory) | byte(directory + 1) << 8
                                    : byte(directory) << 8 | byte(directory + 1);
    if (entries == 0 || uint64_t{directory} + 2 + uint64_t{entries} * 12 > exif.size()) return false;
    return ExifEntryCount(exif) > 0;
}

void AddPngChunk(ImageMetadata& metadata, std::string_view type, std::string_view data) {
    if (type == "iCCP") {
        AddProfile(metadata, data);
    } else if (type == "sRGB") {
        // A single rendering-intent byte from 0 to 3 counts as declaring sRGB, and each sRGB chunk
        // overwrites the flag.
        metadata.declaresSrgb = data.size() == 1 && static_cast<uint8_t>(data[0]) <= 3;
    } else if (type == "gAMA") {
        if (data.size() == 4) metadata.gamma = BigEndian32(data, 0);
    } else if (type == "cHRM") {
        if (data.size() != 32) return;
        for (size_t i = 0; i < 8; ++i) metadata.chromaticities[i] = BigEndian32(data, i * 4);
        // The eight values are stored regardless, but they count only when every one lies in
        // 1..100000.
        metadata.hasChromaticities = std::all_of(metadata.chromaticities.begin(), metadata.chromaticities.end(),
                                                 [](uint32_t v) { return v > 0 && v <= 100000; });
    } else if (type == "pHYs") {
        // Unit 1 means dots per metre; any other unit, or an earlier accepted resolution, leaves
        // the record as it is.
        if (metadata.dotsPerMetreX || data.size() != 9 || data[8] != 1) return;
        const uint32_t x = BigEndian32(data, 0);
        const uint32_t y = BigEndian32(data, 4);
        if (x == 0 || y == 0 || x > kMaxDotsPerMetre || y > kMaxDotsPerMetre) return;
        metadata.dotsPerMetreX = x;
        metadata.dotsPerMetreY = y;
    } else if (type == "eXIf") {
        AddExif(metadata, data);
    } else if (type == "tEXt") {
        std::string_view keyword, text;
        if (SplitKeyword(data, keyword, text)) AddText(metadata, keyword, Latin1ToUtf8(text));
    } else if (type == "zTXt") {
        std::string_view keyword, rest;
        std::string text;
        // The method byte must be 0, and the inflated text is Latin-1, like tEXt.
        if (SplitKeyword(data, keyword, rest) && !rest.empty() && rest[0] == 0 && Inflate(rest.substr(1), text))
            AddText(metadata, keyword, Latin1ToUtf8(text));
    } else if (type == "iTXt") {
        AddInternationalText(metadata, data);
    }
}

}  // namespace tolvane
