/*
 * Tests the guard that judges a picture from its first bytes before decoding: which reader family
 * it belongs to, its declared size, and whether that size fits the limits and the number of bytes
 * present. CheckPictureBytes works on a buffer; ReadCheckedPicture also opens the file and hands
 * back bytes only when they are accepted. Real images made with FreeImage sit beside hand-built
 * headers that claim sizes their data cannot back.
 */
#include "formats/PictureGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "formats/InputReaders.h"
#include "reliability/PngBytes.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;

namespace {

// Wraps the byte check so cases can pass strings; facts may be null and limits default.
PictureVerdict Check(const std::string& bytes, PictureFacts* facts = nullptr, const PictureLimits& limits = {}) {
    return CheckPictureBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), facts, limits);
}

// A PNG whose header claims any size but whose image data is only 1000 deflated zero bytes.
std::string PngDeclaring(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    return test::PngFromChunks({test::PngHeaderChunk(width, height, bitDepth, colourType),
                                test::PngChunk("IDAT", test::DeflateZeros(1000)), test::PngChunk("IEND", "")});
}

}  // namespace

TEST(PictureGuard, HeadersAreHeldToTheBudgetAndToTheirOwnSize) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteImage(dir / "real.png", 40, 30, FIF_PNG));
    ASSERT_TRUE(test::WriteImage(dir / "real.jpg", 40, 30, FIF_JPEG));
    ASSERT_TRUE(test::WriteImage(dir / "real.bmp", 40, 30, FIF_BMP));
    struct Case {
        const char* what;
        std::string bytes;
        PictureVerdict verdict;
        std::string_view family;  // the row the first bytes show
    };
    // Implausible means the header claims more pixels than its bytes could hold, TooLarge means a
    // side or pixel count past the limits, and Damaged means a header that is cut short or holds
    // impossible values such as zero width or 3 bits per pixel.
    const Case cases[] = {
        {"png", test::ReadFile(dir / "real.png"), PictureVerdict::Accepted, "png"},
        {"jpeg", test::ReadFile(dir / "real.jpg"), PictureVerdict::Accepted, "jpg"},
        {"bmp", test::ReadFile(dir / "real.bmp"), PictureVerdict::Accepted, "bmp"},
        {"bmp with its rows", test::BmpBytes(100, -50, 8, 0, 100 * 50), PictureVerdict::Accepted, "bmp"},
        {"54-byte bmp of 16384 x 16384", test::BmpBytes(16384, 16384), PictureVerdict::Implausible, "bmp"},
        {"bmp a row short", test::BmpBytes(100, 50, 8, 0, 100 * 49), PictureVerdict::Implausible, "bmp"},
        {"rle bmp of 16384 x 16384", test::BmpBytes(16384, 16384, 8, 1, 64), PictureVerdict::Implausible,
         "bmp"},
        {"bmp of 30000 x 30000", test::BmpBytes(30000, 30000), PictureVerdict::TooLarge, "bmp"},
        {"bmp of 65535 x 65535", test::BmpBytes(65535, -65535, 32), PictureVerdict::TooLarge, "bmp"},
        {"bmp wider than a side may be", test::BmpBytes(40000, 1, 8, 0, 40000), PictureVerdict::TooLarge,
         "bmp"},
        {"bmp of no width", test::BmpBytes(0, 10), PictureVerdict::Damaged, "bmp"},
        {"bmp of 3 bits", test::BmpBytes(4, 4, 3, 0, 64), PictureVerdict::Damaged, "bmp"},
        {"bmp cut in its header", test::BmpBytes(4, 4).substr(0, 20), PictureVerdict::Damaged, "bmp"},
        {"jpeg of 16000 x 16000", test::JpegHeaderBytes(16000, 16000), PictureVerdict::Implausible,
         "jpg"},
        {"jpeg of 65535 x 65535", test::JpegHeaderBytes(65535, 65535), PictureVerdict::TooLarge, "jpg"},
        {"jpeg of height 0", test::JpegHeaderBytes(100, 0), PictureVerdict::Damaged, "jpg"},
        {"jpeg without a frame", "\xFF\xD8\xFF\xD9", PictureVerdict::Damaged, "jpg"},
        {"png of 16384 x 16384 in a few bytes", PngDeclaring(16384, 16384, 16, 6),
         PictureVerdict::Implausible, "png"},
        {"png of 30000 x 30000", PngDeclaring(30000, 30000, 8, 0), PictureVerdict::TooLarge,
         "png"},
        {"text", "hello", PictureVerdict::NotAPicture, ""},
        {"nothing", "", PictureVerdict::NotAPicture, ""},
    };
    for (const Case& c : cases) {
        PictureFacts facts;
        EXPECT_EQ(Check(c.bytes, &facts), c.verdict) << c.what;
        EXPECT_EQ(facts.reader ? facts.reader->family : "", c.family) << c.what;
        // Width and height are checked for the accepted files other than BMP.
        if (c.verdict == PictureVerdict::Accepted && c.family != "bmp") {
            EXPECT_EQ(facts.width, 40u) << c.what;
            EXPECT_EQ(facts.height, 30u) << c.what;
        }
    }

    PictureLimits theme;
    theme.maxSide = 32;
    // A 32-pixel side limit turns the 40 x 30 PNG away.
    EXPECT_EQ(Check(test::ReadFile(dir / "real.png"), nullptr, theme), PictureVerdict::TooLarge);
    theme.maxFileBytes = 100;
    // The 100-byte limit wins over the side limit still in force, so file size is judged first.
    EXPECT_EQ(Check(test::ReadFile(dir / "real.bmp"), nullptr, theme), PictureVerdict::FileTooLarge);
}

TEST(PictureGuard, ReadsOnlyRegularFilesWithinTheirBudget) {
    test::TempDir dir;
    ASSERT_TRUE(test::WriteImage(dir / "real.png", 40, 30, FIF_PNG));
    test::WriteFile(dir / "bomb.bmp", test::BmpBytes(16384, 16384));
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    PictureLimits small;
    small.maxFileBytes = 64;
    struct Case {
        std::string name;
        PictureLimits limits;
        PictureVerdict verdict;
        bool kept;
    };
    // Bytes are handed back only for an accepted file; a directory, a FIFO and a missing path are
    // all Unreadable.
    for (const Case& c : {Case{"real.png", {}, PictureVerdict::Accepted, true},
                          Case{"real.png", small, PictureVerdict::FileTooLarge, false},
                          Case{"bomb.bmp", {}, PictureVerdict::Implausible, false},
                          Case{"fifo.png", {}, PictureVerdict::Unreadable, false},
                          Case{"missing.png", {}, PictureVerdict::Unreadable, false}, Case{"", {}, PictureVerdict::Unreadable, false}}) {
        // The buffer starts non-empty so a rejected read must be seen to clear it.
        std::vector<uint8_t> bytes{1, 2, 3};
        PictureFacts facts;
        EXPECT_EQ(ReadCheckedPicture(c.name.empty() ? dir.str() : (dir / c.name).string(), bytes, &facts, c.limits),
                  c.verdict)
            << c.name;
        EXPECT_EQ(!bytes.empty(), c.kept) << c.name;
    }
    PictureFacts facts;
    facts.width = facts.height = 16384;
    EXPECT_EQ(DescribePictureVerdict(PictureVerdict::Implausible, facts),
              "declares 16384 x 16384 pixels, more than its bytes can hold");
}
