// Inputs of every kind the program reads: pictures made here in each format
// convert to PNG with the pixels their own decoder gives, the orientation a
// photo asks for is applied, and hostile or damaged files fail alone.
#include <gtest/gtest.h>
#include <webp/mux.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/AvifWriter.h"
#include "formats/InputLoader.h"
#include "engine/JxlWriter.h"
#include "formats/FormatCatalogue.h"
#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"
#include "settings/FailureText.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string SavedBytes(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags) {
    MemoryStream memory(FreeImage_OpenMemory());
    if (!FreeImage_SaveToMemory(format, bitmap, memory.get(), flags)) return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory.get(), &data, &size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

template <typename Write>
std::string WrittenThroughStream(Write write) {
    FILE* stream = std::tmpfile();
    if (!stream) return {};
    std::string bytes;
    if (write(stream)) {
        bytes.resize(static_cast<size_t>(std::ftell(stream)));
        std::rewind(stream);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
    }
    std::fclose(stream);
    return bytes;
}

// The same picture in `extension`'s format, losslessly where the format
// allows (jpg at its best quality).
std::string Encoded(FIBITMAP* bitmap, const std::string& extension) {
    if (extension == "jpg") return SavedBytes(bitmap, FIF_JPEG, JPEG_QUALITYSUPERB);
    if (extension == "tif") return SavedBytes(bitmap, FIF_TIFF, TIFF_DEFAULT);
    if (extension == "bmp") return SavedBytes(bitmap, FIF_BMP, BMP_DEFAULT);
    if (extension == "webp") return SavedBytes(bitmap, FIF_WEBP, WEBP_LOSSLESS);
    if (extension == "gif") {
        Bitmap palette(FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT));
        return SavedBytes(palette.get(), FIF_GIF, GIF_DEFAULT);
    }
    if (extension == "avif") {
        AvifEncoding encoding;
        encoding.quality = 100;
        return WrittenThroughStream([&](FILE* f) { return WriteAvif(bitmap, encoding, {}, f); });
    }
    if (extension == "jxl") {
        JxlEncoding encoding;
        encoding.quality = 100;
        return WrittenThroughStream([&](FILE* f) { return WriteJxl(bitmap, encoding, {}, f); });
    }
    return {};
}

Bitmap Loaded(const fs::path& path, ImageMetadata* metadata = nullptr) {
    Failure failure;
    Bitmap bitmap = LoadCheckedInput(path.string(), metadata, &failure);
    EXPECT_TRUE(bitmap) << path << ": " << FailureText(failure);
    return bitmap;
}

TEST(InputFormats, EachFormatConvertsToPngWithItsDecodedPixels) {
    const Bitmap original = test::MakeFixture(test::Fixture::Rgb24, 48, 40);
    for (const std::string extension : {"jpg", "tif", "bmp", "webp", "gif", "avif", "jxl"}) {
        SCOPED_TRACE(extension);
        TempDir dir;
        const fs::path input = dir / ("picture." + extension);
        const std::string bytes = Encoded(original.get(), extension);
        ASSERT_FALSE(bytes.empty());
        test::WriteFile(input, bytes);
        test::Conversion conversion(input.string(), dir.str(), "png");
        ASSERT_TRUE(conversion.Convert()) << FailureText(conversion.file.failure);
        const test::ReadBack back = test::ReadOutput(conversion.file.outputPath, "png");
        ASSERT_TRUE(back.bitmap);
        // Lossless formats give the picture back; the lossy one what its
        // own decoder makes of the file.
        Bitmap expected;
        if (extension == "gif") expected.reset(FreeImage_Load(FIF_GIF, input.c_str(), 0));
        else if (extension == "jpg") expected.reset(FreeImage_Load(FIF_JPEG, input.c_str(), 0));
        else expected.reset(FreeImage_Clone(original.get()));
        EXPECT_EQ(test::LargestDifference(expected.get(), back.bitmap.get()), 0);
    }
}

// Pixels of a loaded picture as 8-bit RGBA, rows from the top.
std::vector<uint8_t> RgbaOf(FIBITMAP* bitmap) {
    Bitmap wide(FreeImage_ConvertTo32Bits(bitmap));
    std::vector<uint8_t> rgba;
    const unsigned width = FreeImage_GetWidth(wide.get()), height = FreeImage_GetHeight(wide.get());
    for (unsigned y = height; y-- > 0;) {
        const BYTE* row = FreeImage_GetScanLine(wide.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, row += 4)
            rgba.insert(rgba.end(), {row[FI_RGBA_RED], row[FI_RGBA_GREEN], row[FI_RGBA_BLUE], row[FI_RGBA_ALPHA]});
    }
    return rgba;
}

int LargestByteDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The test picture (red to yellow above blue to green) made by ImageMagick
// with `options` and saved as `path`.
void MakeWithMagick(const fs::path& path, const std::vector<std::string>& options) {
    test::RunOptions run;
    run.binary = test::FindProgram("convert");
    std::vector<std::string> args = {"-size", "40x30", "gradient:red-yellow", "(", "-size", "40x30",
                                     "gradient:blue-green", ")", "-append"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.string());
    ASSERT_EQ(test::RunTolvane(args, run).exitCode, 0);
}

// CMYK (plain and the inverted kind JPEG writers store) and 16-bit inputs
// come out as the RGB an independent reader sees, never inverted or garbled.
TEST(InputFormats, CmykAndSixteenBitInputsBecomeTheRightRgb) {
    SKIP_WITHOUT_IMAGEMAGICK();
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int tolerance;
    };
    const Case cases[] = {
        // The two decoders round the inverse transform differently; inverted
        // or garbled channels would be off by far more.
        {"cmyk.jpg", {"-colorspace", "CMYK", "-quality", "95"}, 16},
        {"cmyk.tif", {"-colorspace", "CMYK"}, 1},
        {"deep.tif", {"-depth", "16"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeWithMagick(dir / c.name, c.options));
        const Bitmap bitmap = Loaded(dir / c.name);
        ASSERT_TRUE(bitmap);
        if (std::string(c.name) == "deep.tif") EXPECT_EQ(FreeImage_GetImageType(bitmap.get()), FIT_RGB16);
        const std::vector<uint8_t> ours = RgbaOf(bitmap.get());
        const std::vector<uint8_t> theirs = test::MagickRgba((dir / c.name).string());
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_LE(LargestByteDifference(ours, theirs), c.tolerance);
    }
}

// CMYK files that carry a CMYK profile come out in the colours the profile
// gives (as an independent reader converts them), an inverted JPEG's inks
// turned round; the record then describes sRGB.
TEST(InputFormats, CmykWithItsProfileConvertsThroughTheProfile) {
    SKIP_WITHOUT_IMAGEMAGICK();
    TempDir dir;
    test::WriteFile(dir / "inks.icc", test::SwappedInksProfile());
    test::WriteFile(dir / "srgb.icc", test::SrgbProfile());
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int tolerance;  // the two JPEG decoders round differently
    };
    const Case cases[] = {
        {"profiled.jpg", {"-quality", "95"}, 16},
        {"profiled.tif", {"-depth", "8"}, 2},
        {"deep.tif", {"-depth", "16"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"-colorspace", "CMYK", "-profile", (dir / "inks.icc").string()};
        options.insert(options.end(), c.options.begin(), c.options.end());
        ASSERT_NO_FATAL_FAILURE(MakeWithMagick(dir / c.name, options));
        ImageMetadata metadata;
        const Bitmap bitmap = Loaded(dir / c.name, &metadata);
        ASSERT_TRUE(bitmap);
        const std::vector<uint8_t> ours = RgbaOf(bitmap.get());
        const std::vector<uint8_t> theirs =
            test::MagickRgba((dir / c.name).string(), {"-profile", (dir / "srgb.icc").string()});
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_LE(LargestByteDifference(ours, theirs), c.tolerance);
        // The top left, red before separation, is magenta and yellow ink,
        // which this profile reads as green; the formula would give red.
        EXPECT_LT(ours[0], 40);
        EXPECT_GT(ours[1], 200);
        EXPECT_FALSE(metadata.iccProfile.empty());
        EXPECT_TRUE(metadata.declaresSrgb);
    }
}

// An Exif block of one directory holding the orientation tag alone.
std::string ExifApp1(int orientation) {
    std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += static_cast<char>(orientation);
    tiff += std::string("\0\0\0\0\0\0\0", 7);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const size_t length = payload.size() + 2;
    return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + payload;
}

TEST(InputFormats, ExifOrientationIsAppliedAndWrittenOutAsOne) {
    // A wide stored picture, black but for a white block at its stored top left.
    const int width = 64, height = 32;
    Bitmap stored(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            RGBQUAD white{255, 255, 255, 0};
            FreeImage_SetPixelColor(stored.get(), x, height - 1 - y, &white);
        }
    const std::string jpeg = Encoded(stored.get(), "jpg");
    struct Case {
        int orientation;
        int width, height;
        bool right, bottom;  // where the white block shows
    };
    const Case cases[] = {{1, 64, 32, false, false}, {2, 64, 32, true, false}, {3, 64, 32, true, true},
                          {4, 64, 32, false, true},  {5, 32, 64, false, false}, {6, 32, 64, true, false},
                          {7, 32, 64, true, true},   {8, 32, 64, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        TempDir dir;
        const fs::path input = dir / "photo.jpg";
        test::WriteFile(input, jpeg.substr(0, 2) + ExifApp1(c.orientation) + jpeg.substr(2));
        ImageMetadata metadata;
        const Bitmap bitmap = Loaded(input, &metadata);
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(int(FreeImage_GetWidth(bitmap.get())), c.width);
        ASSERT_EQ(int(FreeImage_GetHeight(bitmap.get())), c.height);
        const unsigned x = c.right ? c.width - 4 : 3;
        const unsigned y = c.bottom ? 3 : c.height - 4;  // rows are stored bottom up
        RGBQUAD colour{};
        FreeImage_GetPixelColor(bitmap.get(), x, y, &colour);
        EXPECT_GT(colour.rgbRed, 200);
        EXPECT_EQ(ExifOrientation(ExifForOutput(metadata)), 1);
        EXPECT_EQ(metadata.orientationReset, c.orientation != 1);
    }
}

std::string Little16(uint32_t v);
std::string Little32(uint32_t v);

// WebP holds its Exif block in a chunk of its own.
TEST(InputFormats, WebpExifOrientationIsApplied) {
    const Bitmap wide = test::MakeFixture(test::Fixture::Rgb24, 40, 20);
    std::string webp = Encoded(wide.get(), "webp");
    const std::string app1 = ExifApp1(6);
    const std::string exif = app1.substr(10);  // past the marker, its length and "Exif\0\0"
    WebPData image{reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    ASSERT_TRUE(mux);
    WebPData chunk{reinterpret_cast<const uint8_t*>(exif.data()), exif.size()};
    ASSERT_EQ(WebPMuxSetChunk(mux, "EXIF", &chunk, 1), WEBP_MUX_OK);
    WebPData assembled{};
    ASSERT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
    webp.assign(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    TempDir dir;
    test::WriteFile(dir / "photo.webp", webp);
    ImageMetadata metadata;
    const Bitmap bitmap = Loaded(dir / "photo.webp", &metadata);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 20u);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 40u);
    EXPECT_EQ(ExifOrientation(metadata.exif), 6);
    EXPECT_EQ(ExifOrientation(ExifForOutput(metadata)), 1);
}

std::string Little16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Little32(uint32_t v) { return Little16(v & 0xFFFF) + Little16(v >> 16); }

// A little-endian TIFF of one directory: RGB, 8 bits, `strips` strips of
// `rowsPerStrip` rows, their offset and byte-count arrays after the
// directory, then `data` zero bytes.
std::string TiffBytes(uint32_t width, uint32_t height, uint32_t rowsPerStrip, uint32_t strips, uint32_t compression,
                      size_t data) {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t arrays = 8 + 2 + 10 * 12 + 4;
    const Entry entries[] = {{256, 4, 1, width},      {257, 4, 1, height},  {258, 3, 1, 8},
                             {259, 3, 1, compression}, {262, 3, 1, 2},      {273, 4, strips, arrays},
                             {277, 3, 1, 3},          {278, 4, 1, rowsPerStrip}, {279, 4, strips, arrays + 4},
                             {284, 3, 1, 1}};
    std::string bytes = std::string("II*\0", 4) + Little32(8) + Little16(10);
    for (const Entry& e : entries) bytes += Little16(e.tag) + Little16(e.type) + Little32(e.count) + Little32(e.value);
    bytes += Little32(0);
    bytes += Little32(arrays + 8) + Little32(static_cast<uint32_t>(data));
    return bytes + std::string(data, '\0');
}

std::string GifBytes(uint16_t screenWidth, uint16_t screenHeight, uint16_t width, uint16_t height) {
    return "GIF89a" + Little16(screenWidth) + Little16(screenHeight) + std::string("\0\0\0,\0\0\0\0", 8) +
           Little16(width) + Little16(height) + std::string("\0\x02\x02\x4C\x01\0;", 7);
}

std::string WebpCanvasBytes(uint32_t width, uint32_t height) {
    std::string vp8x = "VP8X" + Little32(10) + Little32(0);
    vp8x += Little32(width - 1).substr(0, 3) + Little32(height - 1).substr(0, 3);
    return "RIFF" + Little32(static_cast<uint32_t>(4 + vp8x.size())) + "WEBP" + vp8x;
}

// Files that declare far more than they hold: each fails on its own, in the
// checks before any decoder sees it, with a reason.
TEST(InputFormats, HostileHeadersAreRefusedBeforeDecoding) {
    // A JPEG cut in its scan data, whose Exif segment holds a thumbnail's scan and end markers.
    const Bitmap photo = test::MakeFixture(test::Fixture::Rgb24, 64, 48);
    const std::string jpeg = Encoded(photo.get(), "jpg");
    const std::string thumbnail = std::string("Exif\0\0\xFF\xD8\xFF\xDA\0\x02\xFF\xD9", 14);
    const std::string withThumbnail = jpeg.substr(0, 2) + "\xFF\xE1" + std::string(1, '\0') +
                                      static_cast<char>(thumbnail.size() + 2) + thumbnail + jpeg.substr(2);
    const std::pair<const char*, std::string> cases[] = {
        {"cut-with-thumbnail.jpg", withThumbnail.substr(0, withThumbnail.size() * 3 / 4)},
        {"60000x60000.tif", TiffBytes(60000, 60000, 60000, 1, 8, 200)},
        {"huge-strip-count.tif", TiffBytes(100, 100, 1, 1u << 30, 8, 200)},
        {"more-strips-than-rows.tif", TiffBytes(10, 10, 1, 40, 8, 400)},
        {"uncompressed-too-short.tif", TiffBytes(1000, 1000, 1000, 1, 1, 200)},
        {"huge-screen.gif", GifBytes(65535, 65535, 1, 1)},
        {"60000x60000.gif", GifBytes(60000, 60000, 60000, 60000)},
        {"16384x16384.webp", WebpCanvasBytes(16384, 16384)},
        {"60000x60000.jpg", test::JpegHeaderBytes(60000, 60000)},
        {"60000x60000.bmp", test::BmpBytes(60000, 60000)},
        {"empty.jpg", ""},
        {"png-named-jpg.jpg", test::PngBytes(1, 1, 8, 2, std::string(4, '\0'))},
        {"jpeg-named-tif.tif", test::JpegHeaderBytes(10, 10)},
    };
    TempDir dir;
    for (const auto& [name, bytes] : cases) {
        test::WriteFile(dir / name, bytes);
        Failure failure;
        EXPECT_FALSE(LoadCheckedInput((dir / name).string(), nullptr, &failure)) << name;
        EXPECT_TRUE(failure) << name;
    }
}

// Cut-off and bit-flipped copies of a picture in each format: each either
// loads or fails with a reason; never a crash.
TEST(InputFormats, DamagedFilesLoadOrFailCleanly) {
    const Bitmap original = test::MakeFixture(test::Fixture::Rgb24, 64, 48);
    std::mt19937 random(26);
    for (const std::string extension : {"jpg", "tif", "bmp", "webp", "gif", "avif", "jxl"}) {
        const std::string good = Encoded(original.get(), extension);
        ASSERT_GT(good.size(), 64u) << extension;
        std::vector<std::string> variants;
        for (const double share : {0.02, 0.1, 0.5, 0.9}) variants.push_back(good.substr(0, size_t(good.size() * share)));
        variants.push_back(good.substr(0, good.size() - 1));
        for (int flips : {1, 1, 4, 16}) {
            std::string damaged = good;
            for (int n = 0; n < flips; ++n) {
                const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random);
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
            }
            variants.push_back(damaged);
        }
        TempDir dir;
        int failed = 0;
        for (const std::string& bytes : variants) {
            const fs::path input = dir / ("damaged." + extension);
            test::WriteFile(input, bytes);
            Failure failure;
            const Bitmap bitmap = LoadCheckedInput(input.string(), nullptr, &failure);
            if (!bitmap) {
                ++failed;
                EXPECT_TRUE(failure) << extension;
            }
        }
        // Cuts never leave a whole picture.
        EXPECT_GE(failed, 4) << extension;
    }
}

TEST(InputFormats, ListsOfFormatsSelectTheirExtensions) {
    std::vector<std::string> families;
    EXPECT_TRUE(ParseInputFormats("jpeg, TIF,.png", families));
    EXPECT_EQ(families, (std::vector<std::string>{"jpg", "tiff", "png"}));
    EXPECT_TRUE(ParseInputFormats("all", families));
    EXPECT_EQ(families.size(), ReadableInputFormats().size());
    for (const char* bad : {"", "png,", "psd", "raw", "jpg;png"}) EXPECT_FALSE(ParseInputFormats(bad, families)) << bad;
}

// A folder of good and hostile files through the program: the hostile ones
// fail alone, the rest convert; what is not selected is not gathered.
TEST(InputFormats, HostileFilesFailAloneInABatch) {
    TempDir dir;
    fs::create_directories(dir / "in");
    ASSERT_TRUE(test::WriteImage(dir / "in/a.png", 20, 10, FIF_PNG));
    ASSERT_TRUE(test::WriteImage(dir / "in/b.jpg", 20, 10, FIF_JPEG));
    ASSERT_TRUE(test::WriteImage(dir / "in/c.tif", 20, 10, FIF_TIFF));
    test::WriteFile(dir / "in/bomb.tif", TiffBytes(60000, 60000, 60000, 1, 8, 200));
    test::WriteFile(dir / "in/bomb.gif", GifBytes(65535, 65535, 1, 1));
    test::WriteFile(dir / "in/bomb.jpg", test::JpegHeaderBytes(60000, 60000));
    const std::string in = (dir / "in").string() + "/";
    for (const char* out : {"png-only", "all", "x"}) fs::create_directories(dir / out);
    test::RunResult only = test::RunTolvane({"-q", "-i", in, "-o", dir.str() + "png-only/", "-c", "bmp"});
    EXPECT_EQ(only.exitCode, 0) << only.err;
    EXPECT_TRUE(fs::exists(dir / "png-only/a.bmp"));
    EXPECT_FALSE(fs::exists(dir / "png-only/b.bmp"));
    test::RunResult all =
        test::RunTolvane({"-q", "-i", in, "-o", dir.str() + "all/", "-c", "bmp", "--input-formats=all"});
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(dir / "all")) outputs.push_back(entry.path().filename());
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"})) << all.out << all.err;
    test::RunResult bad = test::RunTolvane({"-q", "-i", in, "-o", dir.str() + "x/", "--input-formats=psd"});
    EXPECT_NE(bad.exitCode, 0);
}

// A JPEG converted into its own place is read whole before anything is written.
TEST(InputFormats, JpegConvertsInPlace) {
    TempDir dir;
    ASSERT_TRUE(test::WriteImage(dir / "photo.jpg", 30, 20, FIF_JPEG));
    test::Conversion conversion((dir / "photo.jpg").string(), dir.str(), "jpg");
    ASSERT_TRUE(conversion.Convert()) << FailureText(conversion.file.failure);
    EXPECT_EQ(conversion.file.outputPath, (dir / "photo.jpg").string());
    EXPECT_TRUE(Loaded(dir / "photo.jpg"));
}

}  // namespace
}  // namespace tolvane
