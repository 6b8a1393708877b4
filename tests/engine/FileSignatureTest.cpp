/*
 * Tests IdentifyFileSignature, which reads a file's leading bytes and returns a type name, or
 * "[ERROR] UNRECOGNIZED". The table test writes each byte string to its own file and compares the
 * name it gets. The second test saves real images under misleading extensions to show that the
 * result follows the content and not the name. It also shows that a missing path and a folder are
 * both unrecognised.
 */
#include <gtest/gtest.h>

#include "engine/FileSignature.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

TEST(FileSignature, FirstBytesNameTheType) {
    struct Case {
        std::string bytes;
        const char* expected;
    };
    using namespace std::string_literals;
    // Besides exact signatures, the rows include strings one byte short, a near miss in a single
    // byte, and files too short for the whole pattern. None of these may match on a prefix alone.
    for (const Case& c : std::vector<Case>{
             {"BM"s, "BMP"},
             {"B"s, "[ERROR] UNRECOGNIZED"},
             {""s, "[ERROR] UNRECOGNIZED"},
             {"\x1F\x8B\x08"s, "GZ"},
             {"\x60\xEA"s, "ARJ"},
             {"\xFF\xFB\x90"s, "MP3"},
             {"FLV\x01"s, "FLV"},
             {"ID3\x04"s, "MP3/ID3V2"},
             {"GIF87a"s, "GIF87A"},
             {"GIF89a"s, "GIF89A"},
             {"GIF88a"s, "[ERROR] UNRECOGNIZED"},
             {"II*\0\x08\0\0\0"s, "TIFF (LE)"},
             {"II*\0\x10\0\0\0CR\x02\0"s, "CR2"},  // also a little-endian TIFF: the later row wins
             {"MM\0*"s, "TIFF (BE)"},
             {"Rar!\x1A\x07\x00"s, "RAR (1.5+)"},
             {"Rar!\x1A\x07\x01\x00"s, "RAR (5.0+)"},
             {"RIFF\0\0\0\0WEBPVP8 "s, "WEBP"},
             {"\0\0\0\x1C" "ftypavif\0\0\0\0"s, "AVIF"},
             {"\0\0\0\x1C" "ftypheic"s, "[ERROR] UNRECOGNIZED"},
             {"\xFF\x0A\xFA\x1F"s, "JXL"},
             {"\0\0\0\x0CJXL \x0D\x0A\x87\x0A"s, "JXL"},
             {"%PDF-1.7"s, "PDF"},
             {"%PDF"s, "[ERROR] UNRECOGNIZED"},  // byte 4 reads as zero past the end
             {"\0\0\x01\0"s, "ICO"},
             {"\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01"s, "JPEG/JFIF"},
             {"\xFF\xD8\xFF\xE1\0\0Exif\0\0"s, "JPEG/EXIF"},
             {"\xFF\xD8\xFF\xDB"s, "JPG"},
             {"\xFF\xD8\xFF\xEE"s, "JPEG"},
             {"SQLite format 3\0"s, "SQLITE/DB"},
             {"\x89PNG\r\n\x1A\n"s, "PNG"},
             {"\x89PNG\r\n\x1A"s, "[ERROR] UNRECOGNIZED"},
             {"PK\x03\x04"s, "ZIP"},
         }) {
        // Each case writes to a fresh temporary folder, so one row's file never carries over to
        // the next.
        TempDir dir;
        WriteFile(dir / "file", c.bytes);
        EXPECT_EQ(IdentifyFileSignature(dir.str() + "file"), c.expected) << c.expected;
    }
}

TEST(FileSignature, RealImagesWhateverTheirNames) {
    TempDir dir;
    // The PNG encoder writes photo.jpg and the JPEG encoder writes image.png, so the expected
    // names show that the extension is ignored.
    ASSERT_TRUE(WriteImage(dir / "photo.jpg", 8, 6, FIF_PNG));
    ASSERT_TRUE(WriteImage(dir / "image.png", 8, 6, FIF_JPEG));
    EXPECT_EQ(IdentifyFileSignature(dir.str() + "photo.jpg"), "PNG");
    EXPECT_EQ(IdentifyFileSignature(dir.str() + "image.png"), "JPEG/JFIF");
    EXPECT_EQ(IdentifyFileSignature(dir.str() + "missing"), "[ERROR] UNRECOGNIZED");
    // A folder path is not a readable file and reads as unrecognised, just like the missing path.
    EXPECT_EQ(IdentifyFileSignature(dir.str()), "[ERROR] UNRECOGNIZED");
}
