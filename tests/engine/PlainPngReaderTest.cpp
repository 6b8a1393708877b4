// Our own PNG reader against FreeImage's loader on the same bytes: every file
// it accepts must give FreeImage's very bitmap, and the kinds it cannot match
// must be declined so that FreeImage reads them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "formats/Bitmap.h"
#include "formats/png/PlainPngReader.h"
#include "formats/png/PngLoader.h"
#include "formats/png/PngPrecheck.h"
#include "reliability/PngBytes.h"

namespace tolvane {
namespace {

using test::PngChunk;
using test::PngFromChunks;
using test::PngHeaderChunk;

// Samples per pixel for a PNG colour type: 2 (RGB) gives 3, 4 (grey with alpha) gives 2, 6 (RGBA)
// gives 4, and grey (0), palette (3) and anything else give 1.
int ChannelsOf(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// Big-endian, as PNG stores its integers: 258 becomes the bytes 00 00 01 02.
std::string Be32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Filtered rows of random samples, the filter of row y being `filters`[y %
// size]: any such bytes are a valid picture, so every filter runs on
// every kind of neighbour. Smooth ramps mixed in keep Paeth's choices varied.
std::string FilteredRows(uint32_t width, uint32_t height, int colourType, const std::vector<int>& filters,
                         int paletteSize = 256, int depth = 8) {
    // The seed depends on size and colour type, so a case gets the same bytes every run.
    std::mt19937 random(width * 7919 + height * 31 + static_cast<uint32_t>(colourType));
    std::string rows;
    // Bytes per row without the filter byte: width 13 RGB at depth 8 gives 39, and depth 16
    // doubles that to 78.
    const size_t rowBytes = size_t{width} * ChannelsOf(colourType) * (depth / 8);
    for (uint32_t y = 0; y < height; ++y) {
        // Each row starts with its filter byte, cycling through filters: with {2, 4, 3}, rows 0 to
        // 3 get 2, 4, 3 and 2.
        rows.push_back(static_cast<char>(filters[y % filters.size()]));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Bytes where (i + y) % 3 is 0 are random; the rest follow the ramp i * 3 + y,
            // wrapping at 256.
            uint8_t sample = (i + y) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i * 3 + y);
            // Palette indices stay within the palette: the unfiltered value is
            // what matters, so only None rows keep them valid exactly.
            if (colourType == 3) sample = static_cast<uint8_t>(sample % paletteSize);
            rows.push_back(static_cast<char>(sample));
        }
    }
    return rows;
}

// The whole input is deflated at level 6 in one Z_FINISH call into a buffer of deflateBound's
// size, then trimmed to total_out; windowBits goes into the stream header, so 9 limits back
// references to 512 bytes.
std::string Compress(const std::string& raw, int windowBits = 15) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, raw.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The stream with its two header bytes replaced, the check bits set right.
std::string WithHeader(std::string stream, uint8_t method, uint8_t flags) {
    stream[0] = static_cast<char>(method);
    // Only the top three bits of FLG are kept (level and the preset-dictionary flag); the low five
    // are the FCHECK bits set next.
    flags = static_cast<uint8_t>(flags & 0xE0);
    // FCHECK makes method * 256 + FLG a multiple of 31: for 0x78 with flags 0x20, 30752 is 31 *
    // 992, so FCHECK is 0; for 0x79 with flags 0, 30976 leaves 7, so FCHECK is 24.
    stream[1] = static_cast<char>(flags + (31 - (method * 256 + flags) % 31) % 31);
    return stream;
}

// Three bytes per entry, as a PLTE chunk holds them; the char casts wrap values past 255, as i * 5
// does from i = 52.
std::string Palette(int entries) {
    std::string palette;
    for (int i = 0; i < entries; ++i)
        palette += {static_cast<char>(i * 5), static_cast<char>(255 - i), static_cast<char>(i * 13)};
    return palette;
}

// Our reader's bitmap beside FreeImage's; ours is empty when our reader declined the file.
struct Decoded {
    Bitmap ours;
    Bitmap theirs;
};

Decoded DecodeBoth(const std::string& file) {
    std::vector<uint8_t> bytes(file.begin(), file.end());
    PngHeader header;
    PngChunkMap chunks;
    // Every file given here must pass the precheck, which fills the header and chunk map both of
    // our reader's calls take.
    EXPECT_EQ(PrecheckPngBytes(bytes.data(), bytes.size(), &header, {}, &chunks), PngVerdict::Accepted);
    // The same hidden set goes to both calls of our reader and to RemovePngChunks before FreeImage
    // reads the bytes, so the three decodes start from one choice of chunks.
    const auto hidden = PngChunksHiddenFromDecoder(chunks);
    Decoded decoded;
    decoded.ours = ReadPlainPng(bytes.data(), bytes.size(), header, chunks, hidden);
    // Read through a descriptor a piece at a time, as large files are, it
    // decodes alike.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    // Pushes the written bytes out of the FILE buffer, since ByteSource reads the descriptor from
    // fileno beneath it.
    std::fflush(file.get());
    const Bitmap fromFile = ReadPlainPng(ByteSource(fileno(file.get()), bytes.size()), header, chunks, hidden);
    // The memory and descriptor paths must agree on accepting or declining, and when both accept,
    // on every pixel.
    EXPECT_EQ(static_cast<bool>(fromFile), static_cast<bool>(decoded.ours));
    if (fromFile && decoded.ours) EXPECT_EQ(fuzz::BitmapDifference(fromFile.get(), decoded.ours.get()), "");
    RemovePngChunks(bytes, hidden);
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    // FreeImage decodes the bytes with the hidden chunks removed, on its own, whatever our reader
    // answered.
    decoded.theirs.reset(FreeImage_LoadFromMemory(FIF_PNG, memory, PNG_DEFAULT));
    FreeImage_CloseMemory(memory);
    return decoded;
}

struct Case {
    const char* name;
    uint32_t width, height;
    int colourType;
    std::vector<std::string> before;  // chunks between IHDR and IDAT
    bool accepted;
    // Filter bytes cycled over the rows; palette cases use None (0) alone so that the stored
    // indices are the real ones.
    std::vector<int> filters = {0, 1, 2, 3, 4};
    // How many IDAT chunks the middle of the stream is cut into.
    int idatPieces = 1;
    // zlib window bits handed to Compress.
    int windowBits = 15;
    size_t head = 0, tail = 0;  // bytes of the stream's start and end in chunks of their own
};

TEST(PlainPngReader, GivesFreeImagesBitmapOrDeclines) {
    // 200 entries, so palette samples are taken modulo 200 below and every index has a colour.
    const std::string palette = Palette(200);
    // 45455 is the gAMA value the PNG standard pairs with sRGB; the cases accept it, while 100000
    // sends the file to FreeImage.
    const std::string srgbGamma = PngChunk("gAMA", Be32(45455));
    const std::vector<Case> cases = {
        {"grey", 17, 9, 0, {}, true},
        {"rgb odd width", 13, 11, 2, {}, true},
        {"rgba", 8, 10, 6, {}, true},
        {"grey alpha", 5, 12, 4, {}, true},
        {"palette", 9, 7, 3, {PngChunk("PLTE", palette)}, true, {0}},
        {"palette tRNS", 9, 7, 3, {PngChunk("PLTE", palette), PngChunk("tRNS", std::string("\x00\x80\xff\x10", 4))},
         true, {0}},
        {"grey tRNS", 6, 6, 0, {PngChunk("tRNS", std::string("\x00\x07", 2))}, true},
        {"rgb paeth only", 31, 8, 2, {}, true, {4}},
        {"rgba average only", 7, 8, 6, {}, true, {3}},
        {"grey first rows up and paeth", 3, 4, 0, {}, true, {2, 4, 3}},
        {"one pixel", 1, 1, 6, {}, true},
        {"split image data", 20, 20, 2, {}, true, {1, 3, 4}, 4},
        {"many batches and read pieces", 400, 300, 6, {}, true, {1, 2, 3, 4}, 2},
        {"zlib header and trailer split over chunks", 9, 9, 2, {}, true, {0, 1, 4}, 1, 15, 1, 3},
        {"small window holding the picture", 8, 8, 2, {}, true, {0, 4}, 1, 9},
        {"pHYs metres", 4, 4, 2, {PngChunk("pHYs", Be32(3780) + Be32(2000) + std::string(1, '\1'))}, true},
        {"pHYs unknown unit", 4, 4, 2, {PngChunk("pHYs", Be32(3780) + Be32(2000) + std::string(1, '\0'))}, true},
        {"gamma of sRGB", 6, 5, 2, {srgbGamma, PngChunk("sRGB", std::string(1, '\0'))}, true},
        {"text", 6, 5, 2, {PngChunk("tEXt", std::string("Title\0x", 7))}, true},
        {"unknown ancillary", 6, 5, 2, {PngChunk("vpAg", "12345")}, true},
        // Kinds FreeImage changes or reports differently: read by FreeImage.
        {"real gamma", 6, 5, 2, {PngChunk("gAMA", Be32(100000))}, false},
        {"rgb tRNS", 6, 5, 2, {PngChunk("tRNS", std::string(6, '\0'))}, false},
        {"background", 6, 5, 2, {PngChunk("bKGD", std::string(6, '\0'))}, false},
        {"unknown critical", 6, 5, 2, {PngChunk("ABCD", "x")}, false},
        {"palette tRNS too long", 4, 4, 3, {PngChunk("PLTE", Palette(2)), PngChunk("tRNS", "abc")}, false, {0}},
        {"bad filter byte", 4, 4, 2, {}, false, {5}},
        {"small window, larger picture", 20, 20, 2, {}, false, {0, 4}, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Palette cases cap indices at 200 to stay inside the 200-entry PLTE; the others use 256.
        const std::string compressed = Compress(
            FilteredRows(c.width, c.height, c.colourType, c.filters, c.colourType == 3 ? 200 : 256), c.windowBits);
        std::vector<std::string> chunks = {PngHeaderChunk(c.width, c.height, 8, c.colourType)};
        chunks.insert(chunks.end(), c.before.begin(), c.before.end());
        // A nonzero head puts the stream's first head bytes in an IDAT of their own; head 1 splits
        // the two-byte zlib header.
        if (c.head) chunks.push_back(PngChunk("IDAT", compressed.substr(0, c.head)));
        const std::string middle = compressed.substr(c.head, compressed.size() - c.head - c.tail);
        // One byte is added to the piece size so no more than idatPieces chunks cover middle: 10
        // bytes in 4 pieces gives 3, 3, 3 and 1, and 8 bytes in 4 gives 3, 3 and 2.
        const size_t piece = middle.size() / c.idatPieces + 1;
        for (size_t at = 0; at < middle.size(); at += piece) chunks.push_back(PngChunk("IDAT", middle.substr(at, piece)));
        // With tail 3, the stream's last three bytes, all inside its four-byte Adler-32, go in a
        // final IDAT.
        if (c.tail) chunks.push_back(PngChunk("IDAT", compressed.substr(compressed.size() - c.tail)));
        chunks.push_back(PngChunk("IEND", ""));
        const Decoded decoded = DecodeBoth(PngFromChunks(chunks));
        // Acceptance must match the case; when our reader accepts, FreeImage must also have read
        // the file and every pixel must agree.
        EXPECT_EQ(static_cast<bool>(decoded.ours), c.accepted);
        if (decoded.ours) {
            ASSERT_TRUE(decoded.theirs);
            EXPECT_EQ(fuzz::BitmapDifference(decoded.ours.get(), decoded.theirs.get()), "");
        }
    }
}

// 16-bit pictures come out as FreeImage's 16-bit types, every sample in the
// machine's order, grey and alpha as RGBA; a transparent colour, which
// FreeImage turns into an alpha channel, sends the file to FreeImage.
TEST(PlainPngReader, Reads16BitPicturesAsFreeImageDoes) {
    struct WideCase {
        const char* name;
        uint32_t width, height;
        int colourType;
        std::vector<std::string> before;
        bool accepted;
        FREE_IMAGE_TYPE type;
    };
    const std::vector<WideCase> cases = {
        {"grey", 9, 7, 0, {}, true, FIT_UINT16},
        {"rgb", 7, 9, 2, {}, true, FIT_RGB16},
        {"grey alpha", 5, 6, 4, {}, true, FIT_RGBA16},
        {"rgba", 6, 5, 6, {}, true, FIT_RGBA16},
        {"rgb, odd width, gamma of sRGB", 11, 4, 2, {PngChunk("gAMA", Be32(45455))}, true, FIT_RGB16},
        {"grey tRNS", 4, 4, 0, {PngChunk("tRNS", std::string("\x00\x07", 2))}, false, FIT_UINT16},
        {"rgb tRNS", 4, 4, 2, {PngChunk("tRNS", std::string(6, '\1'))}, false, FIT_RGB16},
        {"real gamma", 4, 4, 6, {PngChunk("gAMA", Be32(100000))}, false, FIT_RGBA16},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> chunks = {PngHeaderChunk(c.width, c.height, 16, c.colourType)};
        chunks.insert(chunks.end(), c.before.begin(), c.before.end());
        // All five filters cycle over 16-bit rows; the palette size argument has no effect on
        // these colour types.
        chunks.push_back(PngChunk("IDAT", Compress(FilteredRows(c.width, c.height, c.colourType, {0, 1, 2, 3, 4}, 256, 16))));
        chunks.push_back(PngChunk("IEND", ""));
        const Decoded decoded = DecodeBoth(PngFromChunks(chunks));
        EXPECT_EQ(static_cast<bool>(decoded.ours), c.accepted);
        // A declined file has nothing to compare; for an accepted one the image type is checked
        // before the pixels.
        if (!decoded.ours) continue;
        ASSERT_TRUE(decoded.theirs);
        EXPECT_EQ(FreeImage_GetImageType(decoded.ours.get()), c.type);
        EXPECT_EQ(fuzz::BitmapDifference(decoded.ours.get(), decoded.theirs.get()), "");
    }
}

// Files whose image data or chunks are damaged are declined, whatever
// FreeImage makes of them; the loader then answers as before.
TEST(PlainPngReader, DeclinesDamagedFiles) {
    // One 8x8 RGB picture with Sub on every row; each entry below damages one part of a file built
    // from it.
    const std::string raw = FilteredRows(8, 8, 2, {1});
    const std::string good = Compress(raw);
    const std::string header = PngHeaderChunk(8, 8, 8, 2);
    std::string badCrc = PngChunk("IDAT", good);
    // A chunk ends with its four-byte CRC, so flipping the last bit breaks the CRC alone.
    badCrc.back() ^= 1;
    std::string badSum = good;
    // The stream's last byte belongs to its Adler-32 trailer.
    badSum.back() ^= 1;
    std::string badCheck = good;
    // Byte 1 is FLG; flipping its low bit breaks the rule that the two header bytes, read as one
    // number, divide by 31.
    badCheck[1] ^= 1;
    // Too little or too much data misses the rows IHDR declares by one byte; 0x88 asks for a 64
    // KiB window; and the last file puts a tEXt between two IDATs, which PNG forbids.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"too little data", PngFromChunks({header, PngChunk("IDAT", Compress(raw.substr(0, raw.size() - 1))),
                                           PngChunk("IEND", "")})},
        {"too much data", PngFromChunks({header, PngChunk("IDAT", Compress(raw + "x")), PngChunk("IEND", "")})},
        {"cut stream", PngFromChunks({header, PngChunk("IDAT", good.substr(0, good.size() - 6)), PngChunk("IEND", "")})},
        {"bad checksum", PngFromChunks({header, badCrc, PngChunk("IEND", "")})},
        {"no end", PngFromChunks({header, PngChunk("IDAT", good)})},
        {"wrong Adler-32", PngFromChunks({header, PngChunk("IDAT", badSum), PngChunk("IEND", "")})},
        {"trailer cut short", PngFromChunks({header, PngChunk("IDAT", good.substr(0, good.size() - 1)),
                                             PngChunk("IEND", "")})},
        {"zlib header check", PngFromChunks({header, PngChunk("IDAT", badCheck), PngChunk("IEND", "")})},
        {"preset dictionary", PngFromChunks({header, PngChunk("IDAT", WithHeader(good, 0x78, 0x20)), PngChunk("IEND", "")})},
        {"not deflate", PngFromChunks({header, PngChunk("IDAT", WithHeader(good, 0x79, 0)), PngChunk("IEND", "")})},
        {"window over 32 KiB", PngFromChunks({header, PngChunk("IDAT", WithHeader(good, 0x88, 0)), PngChunk("IEND", "")})},
        {"data split by a chunk", PngFromChunks({header, PngChunk("IDAT", good.substr(0, 10)), PngChunk("tEXt", "a\0b"),
                                                 PngChunk("IDAT", good.substr(10)), PngChunk("IEND", "")})},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // Only our reader's answer is checked; FreeImage's result is left alone.
        EXPECT_FALSE(DecodeBoth(file).ours);
    }
}

// The PNG test suite's files of every kind: whatever our reader takes from
// it, it reads as FreeImage does.
TEST(PlainPngReader, MatchesFreeImageOnThePngSuite) {
    const std::string folder = test::PngSuiteFolder();
    // The suite is optional; without it the test is skipped, not failed.
    if (folder.empty()) GTEST_SKIP() << "PNG test suite not installed";
    int accepted = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> bytes(file.begin(), file.end());
        PngHeader header;
        PngChunkMap chunks;
        // Files the precheck turns away are skipped here, so DecodeBoth's expectation that the
        // precheck accepts holds for the rest.
        if (PrecheckPngBytes(bytes.data(), bytes.size(), &header, {}, &chunks) != PngVerdict::Accepted) continue;
        const Decoded decoded = DecodeBoth(file);
        if (!decoded.ours) continue;
        ++accepted;
        EXPECT_EQ(fuzz::BitmapDifference(decoded.ours.get(), decoded.theirs.get()), "");
    }
    // At least six files must have been read by our reader, so the test cannot pass by declining
    // everything.
    EXPECT_GT(accepted, 5);
}

}  // namespace
}  // namespace tolvane
