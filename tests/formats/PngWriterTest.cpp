// Our PNG writer against libpng: libpng decodes every kind of picture it
// writes to the same samples, and libpng's own writer, given the same rows
// and filters, chooses the same filter for every row.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/PngWriter.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

// A PNG colour type paired with a bit depth; kKinds lists the twelve pairings under test.
struct Kind {
    PngColourType type;
    uint8_t depth;
};

// Rows with flat stretches, ramps and noise, so that every filter wins
// somewhere.
std::vector<std::vector<uint8_t>> MakeRows(uint32_t width, uint32_t height, const Kind& kind) {
    const size_t bytes = PngRowBytes(width, kind.depth, kind.type);
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(bytes));
    for (uint32_t y = 0; y < height; ++y) {
        for (size_t i = 0; i < bytes; ++i) {
            const uint8_t ramp = static_cast<uint8_t>(i * 3 + y * 7);
            // Rows cycle in fours: y % 4 == 0 is flat 0x55, 3 is noise, and 1 and 2 are ramps that
            // step 3 per byte and 7 per row.
            rows[y][i] = y % 4 == 0 ? 0x55 : y % 4 == 3 ? static_cast<uint8_t>(random()) : ramp;
        }
        // The bits after the last pixel of a row are no sample.
        const unsigned bits = static_cast<unsigned>(width * kind.depth * (kind.type == PngColourType::Grey ||
                                                                          kind.type == PngColourType::Palette ? 1 : 0));
        // Rows are later compared whole with libpng's decoding, so unused low bits are cleared:
        // for width 37 at depth 1, bits % 8 is 5, and 0xFF00 >> 5 cast to a byte is 0xF8, keeping
        // the five pixel bits.
        if (bits % 8) rows[y].back() &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
    }
    return rows;
}

// Walks the chunks after the 8-byte signature, each a 4-byte big-endian length, a 4-byte type, the
// data and a 4-byte CRC, hence the step of 12 + length. The data of every chunk of the type is
// joined, as IDAT may be split, and from ends at the offset past the last chunk walked.
std::string Chunk(const std::string& file, const std::string& type, size_t* from = nullptr) {
    std::string joined;
    for (size_t at = 8; at + 12 <= file.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(file.data() + at);
        const size_t length = size_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (file.compare(at + 4, 4, type) == 0) joined += file.substr(at + 8, length);
        at += 12 + length;
        if (from) *from = at;
    }
    return joined;
}

// Inflates into a 1 MiB buffer, then trims it to the size zlib reports; on any zlib error it
// returns the text "inflate failed" in place of data.
std::string Inflated(const std::string& zlib) {
    std::string out(1 << 20, '\0');  // far more than these small pictures hold
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(zlib.data()),
                   zlib.size()) != Z_OK)
        return "inflate failed";
    out.resize(size);
    return out;
}

struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    std::vector<std::vector<uint8_t>> rows;
};

// libpng's decoding of the file, the samples as stored (no transformations).
Decoded DecodeWithLibpng(const std::string& path) {
    Decoded decoded;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back here, where setjmp then returns non-zero, so ok
    // stays false and the cleanup below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        decoded.width = png_get_image_width(png, info);
        decoded.height = png_get_image_height(png, info);
        decoded.depth = png_get_bit_depth(png, info);
        decoded.type = png_get_color_type(png, info);
        decoded.interlace = png_get_interlace_type(png, info);
        // Interlace handling lets png_read_image assemble the passes into full rows, and
        // png_read_update_info follows it so that png_get_rowbytes gives the row size after that
        // setting.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        decoded.rows.assign(decoded.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
        std::vector<png_bytep> pointers;
        for (auto& row : decoded.rows) pointers.push_back(row.data());
        png_read_image(png, pointers.data());
        png_read_end(png, nullptr);
        decoded.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return decoded;
}

// The same rows through libpng's writer with its default filters (or the
// ones given), returning the inflated image data: the filter byte and the
// filtered bytes of every row.
std::string LibpngFiltered(const std::vector<std::vector<uint8_t>>& rows, uint32_t width, const Kind& kind,
                           int filters, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, static_cast<uint32_t>(rows.size()), kind.depth, static_cast<int>(kind.type),
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        // Zero keeps libpng's default filter choice; otherwise only the given filter bits are
        // tried.
        if (filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        if (kind.type == PngColourType::Palette) {
            // Every palette colour is the same, and only 1 << depth entries are set, e.g. 2 at
            // depth 1, so the palette never holds more entries than the depth can index.
            std::vector<png_color> palette(256, png_color{1, 2, 3});
            png_set_PLTE(png, info, palette.data(), 1 << kind.depth);
        }
        png_write_info(png, info);
        for (const auto& row : rows) png_write_row(png, row.data());
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    // Only the inflated IDAT data is returned, so the two writers' compression may differ while
    // filter bytes and filtered rows must match.
    return Inflated(Chunk(ReadFile(path), "IDAT"));
}

std::string WriteOurs(const std::vector<std::vector<uint8_t>>& rows, uint32_t width, const Kind& kind,
                      bool interlaced, int level, uint8_t filters, const std::string& path) {
    PngPicture picture;
    picture.width = width;
    picture.height = static_cast<uint32_t>(rows.size());
    picture.bitDepth = kind.depth;
    picture.colourType = kind.type;
    picture.interlaced = interlaced;
    picture.filters = filters;
    // The writer pulls each row by index through fillRow; the lambda holds rows by reference, so
    // rows must outlive the WritePng call.
    picture.fillRow = [&](uint32_t y, uint8_t* row) { std::copy(rows[y].begin(), rows[y].end(), row); };
    std::vector<PngChunk> chunks;
    // Three bytes per palette entry, 1 << depth entries.
    if (kind.type == PngColourType::Palette) chunks.push_back({"PLTE", std::string(3u << kind.depth, '\x07')});
    // The length 14 is given explicitly so that the NUL between keyword and text stays in the
    // string.
    chunks.push_back({"tEXt", std::string("Comment\0a note", 14)});
    FILE* file = std::fopen(path.c_str(), "w+b");
    // A failure to open and a failure to write both end in an empty string, which the callers
    // refuse.
    const bool written = file && WritePng(picture, chunks, level, file);
    if (file) std::fclose(file);
    return written ? ReadFile(path) : std::string();
}

constexpr Kind kKinds[] = {
    {PngColourType::Grey, 1},      {PngColourType::Grey, 4},      {PngColourType::Grey, 8},
    {PngColourType::Grey, 16},     {PngColourType::Palette, 1},   {PngColourType::Palette, 4},
    {PngColourType::Palette, 8},   {PngColourType::Rgb, 8},       {PngColourType::Rgb, 16},
    {PngColourType::GreyAlpha, 8}, {PngColourType::Rgba, 8},      {PngColourType::Rgba, 16},
};

}  // namespace

TEST(PngWriter, LibpngDecodesEveryKindToTheSameSamples) {
    TempDir dir;
    const uint32_t width = 37, height = 23;  // odd, so that every interlace pass is partial
    for (const Kind& kind : kKinds) {
        const auto rows = MakeRows(width, height, kind);
        for (const bool interlaced : {false, true}) {
            // Level 0 and the levels DeflateLevelForZlib gives for 1, 6 and 9 are each tried for
            // every kind, with and without interlacing.
            for (const int level : {0, DeflateLevelForZlib(1), DeflateLevelForZlib(6), DeflateLevelForZlib(9)}) {
                SCOPED_TRACE("type " + std::to_string(int(kind.type)) + " depth " + std::to_string(kind.depth) +
                             (interlaced ? " interlaced" : "") + " level " + std::to_string(level));
                const std::string path = (dir / "x.png").string();
                const std::string file = WriteOurs(rows, width, kind, interlaced, level, kAllPngFilters, path);
                ASSERT_FALSE(file.empty());
                const Decoded decoded = DecodeWithLibpng(path);
                ASSERT_TRUE(decoded.ok);
                EXPECT_EQ(decoded.width, width);
                EXPECT_EQ(decoded.depth, kind.depth);
                EXPECT_EQ(decoded.type, int(kind.type));
                // libpng reports Adam7 interlacing as 1 and none as 0.
                EXPECT_EQ(decoded.interlace, interlaced ? 1 : 0);
                EXPECT_TRUE(decoded.rows == rows);
                // The tEXt chunk comes back byte for byte, its NUL included.
                EXPECT_EQ(Chunk(file, "tEXt"), std::string("Comment\0a note", 14));
            }
        }
    }
}

TEST(PngWriter, EachRowTakesTheFilterLibpngWouldChoose) {
    TempDir dir;
    const uint32_t width = 61, height = 40;
    for (const Kind& kind : kKinds) {
        for (const uint8_t filters : {kAllPngFilters, kNoneSubPaethFilters}) {
            // Palettes and depths below 8 bits take None alone in both.
            if ((kind.type == PngColourType::Palette || kind.depth < 8) && filters != kAllPngFilters) continue;
            SCOPED_TRACE("type " + std::to_string(int(kind.type)) + " depth " + std::to_string(kind.depth) +
                         " filters " + std::to_string(filters));
            const auto rows = MakeRows(width, height, kind);
            // libpng's filter bits sit three places up from the filter numbers.
            const int libpngFilters = filters == kAllPngFilters ? 0 : filters << 3;
            const std::string theirs = LibpngFiltered(rows, width, kind, libpngFilters, (dir / "libpng.png").string());
            const std::string ours =
                Inflated(Chunk(WriteOurs(rows, width, kind, false, 6, filters, (dir / "ours.png").string()), "IDAT"));
            // Sizes are checked first so that a mismatch stops the case before the byte
            // comparison.
            ASSERT_EQ(ours.size(), theirs.size());
            EXPECT_TRUE(ours == theirs);
        }
    }
}

TEST(PngWriter, RefusesWhatPngCannotHold) {
    TempDir dir;
    PngPicture picture;
    picture.width = 4;
    picture.height = 4;
    // Twelve bytes a row: four pixels of three 8-bit samples.
    picture.fillRow = [](uint32_t, uint8_t* row) { std::fill_n(row, 12, 0); };
    // One stream serves all three calls, and each call differs from valid settings in one way
    // only: depth 4, then level 13, then height 0.
    FILE* file = std::fopen((dir / "x.png").c_str(), "w+b");
    ASSERT_TRUE(file);
    picture.bitDepth = 4;  // RGB takes 8 or 16 bits
    EXPECT_FALSE(WritePng(picture, {}, 6, file));
    picture.bitDepth = 8;
    EXPECT_FALSE(WritePng(picture, {}, 13, file));  // no such level
    picture.height = 0;
    EXPECT_FALSE(WritePng(picture, {}, 6, file));
    std::fclose(file);
}
