/*
 * Checks the PNG precheck, which reads a PNG from bytes or from a file and gives a verdict before
 * any decoder runs, using hand-made files from PngBytes. Check and Tiny wrap the byte entry point
 * and build a minimal complete picture around chosen extra chunks. The tests first confirm that
 * the hand-made streams really decode with zlib and FreeImage. They then show that every legal
 * depth and colour type, real encoder output and the PNG suite pass. Oversized pixel counts,
 * metadata, chunk counts and broken structure are refused with distinct verdicts, and the file
 * entry point agrees with the byte one.
 */
#include "formats/png/PngPrecheck.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "formats/Bitmap.h"
#include "reliability/PngBytes.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

using test::BlackPng;
using test::PngChunk;
using test::PngFromChunks;
using test::PngHeaderChunk;

// Passes the string's bytes with their exact size. The header, when asked for, is filled even on a
// refusal, so tests can compare widths for refused pictures too.
PngVerdict Check(const std::string& bytes, PngHeader* header = nullptr) {
    return PrecheckPngBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header);
}

// Signature, a 1x1 8-bit RGB header, the given chunks, image data and the end chunk. Four zero
// bytes of image data are exactly one row: a filter byte plus three 8-bit samples, so the picture
// is complete and valid.
std::string Tiny(const std::vector<std::string>& middle) {
    std::vector<std::string> chunks{PngHeaderChunk(1, 1, 8, 2)};
    chunks.insert(chunks.end(), middle.begin(), middle.end());
    chunks.push_back(PngChunk("IDAT", test::DeflateZeros(4)));
    chunks.push_back(PngChunk("IEND", ""));
    return PngFromChunks(chunks);
}

TEST(PngPrecheck, HandMadeStreamsDecode) {
    // The output buffer starts as 'x', so an exact match with zeros proves the generator's stream
    // inflates to precisely the requested count and no less.
    const std::string zeros = test::DeflateZeros(1000003);
    std::string out(1000003, 'x');
    uLongf size = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(zeros.data()), zeros.size()),
              Z_OK);
    EXPECT_EQ(size, 1000003u);
    EXPECT_EQ(out, std::string(1000003, '\0'));

    // Colour type 6 at 8 bits is RGBA, so FreeImage must report 32 bits per pixel. This shows that
    // BlackPng's filter bytes and pixels form a picture a real decoder loads, not just one the
    // precheck accepts.
    const std::string png = BlackPng(300, 200, 8, 6);
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                            static_cast<DWORD>(png.size()));
    Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
    FreeImage_CloseMemory(memory);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 300u);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), 32u);
}

TEST(PngPrecheck, AcceptsEveryKindOfPicture) {
    struct Case { int bitDepth, colourType; };
    // Fifteen cases: grey (0) at 1, 2, 4, 8 and 16 bits, RGB (2) at 8 and 16, palette (3) at 1 to
    // 8, grey with alpha (4) and RGBA (6) at 8 and 16.
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{4, 0}, Case{8, 0}, Case{16, 0}, Case{8, 2},
                         Case{16, 2}, Case{1, 3}, Case{2, 3}, Case{4, 3}, Case{8, 3}, Case{8, 4},
                         Case{16, 4}, Case{8, 6}, Case{16, 6}}) {
        // A width of 37 leaves the last byte of each row partly used at 1, 2 and 4 bits. At 1 bit,
        // for example, a row is a filter byte plus 5 bytes.
        PngHeader header;
        EXPECT_EQ(Check(BlackPng(37, 5, c.bitDepth, c.colourType), &header), PngVerdict::Accepted)
            << c.bitDepth << " bits, colour type " << c.colourType;
        EXPECT_EQ(header.width, 37u);
        EXPECT_EQ(header.height, 5u);
    }
    // Bytes written by an actual encoder must pass as well, for palette depths 1, 4 and 8 and for
    // true colour at 24 and 32 bits.
    for (const unsigned bpp : {1u, 4u, 8u, 24u, 32u}) {
        Bitmap bitmap(FreeImage_Allocate(64, 48, static_cast<int>(bpp)));
        EXPECT_EQ(Check(test::EncodePng(bitmap.get())), PngVerdict::Accepted) << bpp << " bits";
    }
    for (const FREE_IMAGE_TYPE type : {FIT_UINT16, FIT_RGB16, FIT_RGBA16}) {
        Bitmap bitmap(FreeImage_AllocateT(type, 64, 48));
        EXPECT_EQ(Check(test::EncodePng(bitmap.get())), PngVerdict::Accepted) << type;
    }
}

TEST(PngPrecheck, AcceptsEveryValidFileOfThePngSuite) {
    const std::string folder = test::PngSuiteFolder();
    // The suite is external, so its absence skips the test rather than failing it.
    if (folder.empty()) GTEST_SKIP() << "libsixel-examples is not installed";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // In the PNG suite, names beginning with 'x' are the deliberately corrupt files, so they
        // are left out.
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        EXPECT_EQ(PrecheckPngFile(entry.path().string()), PngVerdict::Accepted) << name;
        ++checked;
    }
    // Requiring at least 150 files keeps an empty or wrong folder from passing with nothing
    // checked.
    EXPECT_GE(checked, 150);
}

TEST(PngPrecheck, PixelBudgetLetsLargeRealPicturesThrough) {
    struct Case { uint32_t width, height; int bitDepth, colourType; PngVerdict verdict; };
    // These cases bracket the pixel budget. 16384 x 16384 = 2^28 pixels passes even at 16 bits
    // RGBA, while 16384 x 16385 is 16384 pixels more and is refused even at 1 bit per pixel. The
    // limit therefore counts pixels, not bytes.
    for (const Case c : {Case{16000, 16000, 8, 6, PngVerdict::Accepted},
                         Case{16000, 16000, 16, 6, PngVerdict::Accepted},
                         Case{16384, 16384, 8, 2, PngVerdict::Accepted},
                         Case{16384, 16385, 1, 0, PngVerdict::TooManyPixels},
                         Case{1u << 29, 1, 8, 0, PngVerdict::TooManyPixels}}) {
        PngHeader header;
        // A valid stream for the accepted sizes; only the header for the others.
        const std::string png =
            c.verdict == PngVerdict::Accepted
                ? BlackPng(c.width, c.height, c.bitDepth, c.colourType)
                : PngFromChunks({PngHeaderChunk(c.width, c.height, c.bitDepth, c.colourType)});
        EXPECT_EQ(Check(png, &header), c.verdict) << c.width << " x " << c.height;
        // The header is reported for refused sizes as well.
        EXPECT_EQ(header.width, c.width);
    }
}

TEST(PngPrecheck, RefusesBombsAndBrokenStructure) {
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string idat = PngChunk("IDAT", test::DeflateZeros(4));
    const std::string iend = PngChunk("IEND", "");
    const std::string header = PngHeaderChunk(1, 1, 8, 2);
    const std::string valid = Tiny({});
    std::vector<std::string> manyTexts(1001, PngChunk("tEXt", std::string("Comment\0x", 9)));

    struct Case { const char* what; std::string bytes; PngVerdict verdict; };
    // A declared length of 0x7FFFFFF0 in a small file, and one of 0xFFFFFFFF, both end as
    // Truncated. The 1 GiB zTXt costs about 1 MiB of stream at 1032:1. 8 + 25 cuts just after the
    // IHDR chunk (4 length, 4 type, 13 data, 4 CRC), so the 3 extra bytes land inside the next
    // chunk's length field.
    const Case cases[] = {
        {"text chunk declaring 2 GB in a 800-byte file",
         Tiny({PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(700, 'A'),
                        0x7FFFFFF0u)}),
         PngVerdict::Truncated},
        {"3.5 MB file declaring 30000 x 30000 RGBA", BlackPng(30000, 30000, 8, 6),
         PngVerdict::TooManyPixels},
        {"zTXt inflating to 1 GB",
         Tiny({PngChunk("zTXt", std::string("Comment\0\0", 9) + test::DeflateZeros(1u << 30))}),
         PngVerdict::MetadataTooLarge},
        {"compressed iTXt inflating to 32 MB",
         Tiny({PngChunk("iTXt", std::string("XML\0\1\0en\0\0", 10) + test::DeflateZeros(32u << 20))}),
         PngVerdict::MetadataTooLarge},
        {"ICC profile inflating to 20 MB",
         Tiny({PngChunk("iCCP", std::string("icc\0\0", 5) + test::DeflateZeros(20u << 20))}),
         PngVerdict::MetadataTooLarge},
        {"17 MB of plain text", Tiny({PngChunk("tEXt", "Comment" + std::string(17u << 20, '\0'))}),
         PngVerdict::MetadataTooLarge},
        {"1001 text chunks", Tiny(manyTexts), PngVerdict::TooManyChunks},
        {"16000 x 16000 with a few bytes of pixels",
         PngFromChunks({PngHeaderChunk(16000, 16000, 8, 6), idat, iend}), PngVerdict::Truncated},
        {"empty", "", PngVerdict::NotPng},
        {"JPEG bytes", "\xFF\xD8\xFF\xE0 JFIF", PngVerdict::NotPng},
        {"signature only", signature, PngVerdict::Truncated},
        {"cut inside a chunk", valid.substr(0, valid.size() - 20), PngVerdict::Truncated},
        {"cut inside a chunk header", valid.substr(0, 8 + 25 + 3), PngVerdict::Truncated},
        {"chunk length of 4 GB", Tiny({PngChunk("tEXt", "a", 0xFFFFFFFFu)}), PngVerdict::Truncated},
        {"image data before the header", PngFromChunks({idat, header, iend}), PngVerdict::BadHeader},
        {"short header", PngFromChunks({PngChunk("IHDR", std::string(12, '\1')), idat, iend}),
         PngVerdict::BadHeader},
        {"bit depth 3", PngFromChunks({PngHeaderChunk(1, 1, 3, 0), idat, iend}), PngVerdict::BadHeader},
        {"colour type 1", PngFromChunks({PngHeaderChunk(1, 1, 8, 1), idat, iend}), PngVerdict::BadHeader},
        {"zero width", PngFromChunks({PngHeaderChunk(0, 1, 8, 2), idat, iend}), PngVerdict::BadHeader},
        {"width over 2^31", PngFromChunks({PngHeaderChunk(0x80000000u, 1, 8, 2), idat, iend}),
         PngVerdict::BadHeader},
        {"interlace method 2", PngFromChunks({PngHeaderChunk(1, 1, 8, 2, 2), idat, iend}),
         PngVerdict::BadHeader},
        {"second header", PngFromChunks({header, header, idat, iend}), PngVerdict::BadHeader},
        {"no image data", PngFromChunks({header, iend}), PngVerdict::NoImageData},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.bytes), c.verdict) << c.what;
}

TEST(PngPrecheck, ToleratesWhatDecodersAccept) {
    const std::string valid = Tiny({});
    // Dropping 12 bytes removes the whole empty IEND chunk: length, type and CRC, four bytes each.
    const std::string withoutEnd = valid.substr(0, valid.size() - 12);
    EXPECT_EQ(Check(valid + "trailing bytes after the end"), PngVerdict::Accepted);
    EXPECT_EQ(Check(withoutEnd), PngVerdict::Accepted);
    // Metadata that the decoder drops by itself is not worth refusing a picture for.
    EXPECT_EQ(Check(Tiny({PngChunk("zTXt", std::string("Comment\0\0not zlib", 17))})),
              PngVerdict::Accepted);
    EXPECT_EQ(Check(Tiny({PngChunk("iTXt", std::string("Title\0\0\0en\0\0plain", 17))})),
              PngVerdict::Accepted);
    // A zTXt with no zero byte ending its keyword is malformed, yet the picture is still accepted.
    EXPECT_EQ(Check(Tiny({PngChunk("zTXt", "no keyword end")})), PngVerdict::Accepted);
    // 4 MiB of inflated text passes, while the bomb cases refuse 17 MiB and more, so the metadata
    // limit lies in between.
    EXPECT_EQ(Check(Tiny({PngChunk("zTXt", std::string("Comment\0\0", 9) +
                                               test::DeflateZeros(4u << 20))})),
              PngVerdict::Accepted);
    // The first letter is lowercase, so the chunk is ancillary. 20 MiB that refuses an ICC profile
    // passes here, so size alone does not refuse a chunk.
    EXPECT_EQ(Check(Tiny({PngChunk("prVt", std::string(20u << 20, 'p'))})), PngVerdict::Accepted);
}

// The file entry point repeats the byte verdicts. A missing path and a folder both give
// Unreadable.
TEST(PngPrecheck, ReadsFilesLikeBytes) {
    test::TempDir dir;
    test::WriteFile(dir / "bomb.png", BlackPng(30000, 30000, 8, 6));
    test::WriteFile(dir / "ok.png", BlackPng(20, 10, 8, 2));
    const std::string lying = Tiny({PngChunk("tEXt", std::string("a\0b", 3), 0x7FFFFFF0u)});
    test::WriteFile(dir / "lying.png", lying);
    PngHeader header;
    EXPECT_EQ(PrecheckPngFile((dir / "bomb.png").string(), &header), PngVerdict::TooManyPixels);
    EXPECT_EQ(header.width, 30000u);
    EXPECT_EQ(PrecheckPngFile((dir / "ok.png").string()), PngVerdict::Accepted);
    EXPECT_EQ(PrecheckPngFile((dir / "lying.png").string()), PngVerdict::Truncated);
    EXPECT_EQ(PrecheckPngFile((dir / "missing.png").string()), PngVerdict::Unreadable);
    EXPECT_EQ(PrecheckPngFile(dir.path().string()), PngVerdict::Unreadable);
}

}  // namespace
}  // namespace tolvane
