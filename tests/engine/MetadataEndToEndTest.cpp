#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/InputLoader.h"
#include "reliability/PngBytes.h"
#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"
#include "settings/FailureText.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Compresses with zlib into a buffer sized by compressBound, then shrinks it to the length
// compress reports; used for iCCP profile data, which PNG stores deflated.
std::string Deflate(const std::string& data) {
    std::string out(compressBound(static_cast<uLong>(data.size())), '\0');
    uLongf size = static_cast<uLongf>(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// Appends v low byte first, matching the "II" little-endian byte order of the Exif built below;
// Put32 writes its low half first for the same reason.
void Put16(std::string& out, uint16_t v) { out += std::string{char(v & 0xFF), char(v >> 8)}; }
void Put32(std::string& out, uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// Little-endian Exif: orientation 6 (turned right) and a GPS directory with
// the latitude reference "N".
std::string CameraExif() {
    std::string e = "II*";
    e += '\0';
    // Offset of the first directory, which sits straight after the 8-byte header.
    Put32(e, 8);
    Put16(e, 2);
    // Tag 0x0112 (orientation), type 3 (SHORT), count 1, value 6 stored inline.
    Put16(e, 0x0112); Put16(e, 3); Put32(e, 1); Put32(e, 6);
    // Tag 0x8825 points at the GPS directory: 8 header bytes + 2 for the entry count + 24 for two
    // 12-byte entries + 4 for the next-directory link = 38.
    Put16(e, 0x8825); Put16(e, 4); Put32(e, 1); Put32(e, 8 + 2 + 24 + 4);
    // No further directory in the main chain.
    Put32(e, 0);
    Put16(e, 1);
    // GPS tag 1 (latitude reference), type 2 (ASCII), count 2 for "N" and its terminator, padded
    // to the 4-byte value field.
    Put16(e, 0x0001); Put16(e, 2); Put32(e, 2); e += std::string("N\0\0\0", 4);
    Put32(e, 0);
    return e;
}

const std::string kXmp =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " tiff:Orientation=\"6\"><dc:creator><rdf:Seq><rdf:li>Ann Example</rdf:li></rdf:Seq></dc:creator>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";
const std::string kCopyright = "(c) 2026 Ann Example";
// 300 dots per inch divided by 0.0254 metres per inch is about 11811.02, rounded to 11811.
constexpr uint32_t k300Dpi = 11811;  // dots per metre

// Big-endian encoder for PNG chunk fields such as the pHYs densities.
std::string Big32(uint32_t v) { return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }

// Each byte goes through uint8_t first so a char above 0x7F is not sign-extended into the upper
// bits.
uint32_t ReadBig32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// A real picture with the given chunks right after its header, and no
// density of its own.
std::string PictureWith(const std::vector<std::string>& chunks, PackedRgb fill = 0) {
    // A nonzero fill gives one flat colour, which the sRGB cases read back at a single pixel;
    // otherwise a speckled 24-bit picture is used.
    Bitmap bitmap = fill ? MakeFilled(64, 32, fill) : MakeTrueColour(64, 32, 24, Speckle);
    std::string png = EncodePng(bitmap.get());
    // Walks chunks from after the 8-byte signature, each 12 bytes of length, type and CRC plus its
    // data, and drops pHYs so the only density is one the caller supplies.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + ReadBig32(png, at))
        if (png.compare(at + 4, 4, "pHYs") == 0) png.erase(at, 12 + ReadBig32(png, at));
    std::string extra;
    for (const std::string& chunk : chunks) extra += chunk;
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC), so the extra chunks follow the header directly.
    return png.insert(8 + 25, extra);
}

// iCCP holds the name, a terminator and compression method 0 ahead of the deflated profile; pHYs
// ends with unit 1 (metre); the iTXt keyword is followed by five zero bytes for its terminator,
// compression flag, method, empty language tag and empty translated keyword.
std::vector<std::string> EveryItem(const std::string& profile) {
    return {PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(profile)),
            PngChunk("pHYs", Big32(k300Dpi) + Big32(k300Dpi) + '\1'),
            PngChunk("eXIf", CameraExif()),
            PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + kXmp),
            PngChunk("tEXt", std::string("Copyright\0", 10) + kCopyright)};
}

// Runs ImageMagick's command on a file; its standard output.
std::string Magick(const std::string& tool, const std::vector<std::string>& args) {
    // Reuses the converter runner with another binary, so arguments go to the tool unchanged and
    // only standard output is returned.
    RunOptions options;
    options.binary = "/usr/bin/" + tool;
    return RunTolvane(args, options).out;
}
// "icc:-" writes the embedded profile to standard output, so the result is empty when the file
// carries none.
std::string ProfileOf(const std::string& file) { return Magick("convert", {file, "icc:-"}); }
std::string Identify(const std::string& format, const std::string& file) {
    return Magick("identify", {"-format", format, file});
}


// Chunks by type (the last of each), for PNG and RIFF containers.
std::map<std::string, std::string> PngChunks(const std::string& png) {
    std::map<std::string, std::string> chunks;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + ReadBig32(png, at)) {
        std::string data = png.substr(at + 8, ReadBig32(png, at));
        const std::string type = png.substr(at + 4, 4);
        // Text chunks are told apart by their keyword.
        if (type == "iTXt" || type == "tEXt") chunks[type + ":" + data.substr(0, data.find('\0'))] = data;
        else chunks[type] = data;
    }
    return chunks;
}
// Starts at 12 to pass the RIFF header (tag, size and form type) and reads each chunk as a
// four-byte tag, a four-byte length and the data.
std::map<std::string, std::string> RiffChunks(const std::string& riff) {
    std::map<std::string, std::string> chunks;
    for (size_t at = 12; at + 8 <= riff.size();) {
        uint32_t length = 0;
        std::memcpy(&length, riff.data() + at + 4, 4);
        chunks[riff.substr(at, 4)] = riff.substr(at + 8, length);
        // Odd-length chunk data is followed by one pad byte, so the next chunk starts at an even
        // offset.
        at += 8 + length + (length & 1);
    }
    return chunks;
}

// The converter run's result together with the path where its output is expected.
struct Output {
    RunResult run;
    std::string path;
};

Output Convert(const std::string& png, const std::string& extension, const std::vector<std::string>& options = {},
               const std::string& name = "photo") {
    // The counter and folder are shared by every call in the test binary, so each conversion
    // writes into its own numbered subfolder and outputs never collide.
    static int count = 0;
    static TempDir dir;
    const std::string folder = dir.str() + std::to_string(++count) + "/";
    std::filesystem::create_directories(folder);
    WriteFile(folder + name + ".png", png);
    std::vector<std::string> args = {"-i", folder + name + ".png", "-o", folder, "-c", extension};
    args.insert(args.end(), options.begin(), options.end());
    // The expected output takes the input's base name with the requested extension in the output
    // folder; the file is not checked for existence here.
    return {RunTolvane(args), folder + name + "." + extension};
}

}  // namespace

// Every item goes into one PNG, then each format is checked for the items it is expected to hold
// and, for several formats, their exact bytes.
TEST(MetadataEndToEnd, EachFormatKeepsTheItemsItCanHold) {
    const std::string profile = WideGamutProfile();
    const std::string png = PictureWith(EveryItem(profile));
    struct Case { const char* extension; bool profile; const char* density; };
    // An empty density skips that check; PNG and BMP keep the per-metre pHYs value, shown as 11811
    // / 100 = 118.11 per centimetre, while others state 300 per inch.
    const Case cases[] = {
        {"jpg", true, "300 300 PixelsPerInch"},   {"png", true, "118.11 118.11 PixelsPerCentimeter"},
        {"tiff", true, "300 300 PixelsPerInch"},  {"webp", true, ""},
        {"psd", true, "300 300 PixelsPerInch"},   {"jp2", true, ""},
        {"bmp", false, "118.11 118.11 PixelsPerCentimeter"}, {"gif", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const Output out = Convert(png, c.extension);
        ASSERT_EQ(out.run.exitCode, 0) << out.run.err;
        // Compares the whole profile byte for byte, so a re-encoded or altered profile counts as
        // not kept.
        EXPECT_EQ(ProfileOf(out.path) == profile, c.profile);
        // Resolution is rounded to two decimals so 118.1102 and 118.11 compare equal.
        if (*c.density) EXPECT_EQ(Identify("%[fx:round(resolution.x*100)/100] %[fx:round(resolution.y*100)/100] %U", out.path), c.density);
    }

    // Exif and XMP must come back byte for byte in formats that store them raw.
    const std::string exif = CameraExif();
    const Output jpg = Convert(png, "jpg");
    EXPECT_EQ(Identify("%[EXIF:Orientation] %[EXIF:GPSLatitudeRef]", jpg.path), "6 N");
    EXPECT_EQ(Identify("%c", jpg.path), "Copyright: " + kCopyright);
    // The XMP packet must match exactly, with no rewriting.
    EXPECT_EQ(Magick("convert", {jpg.path, "xmp:-"}), kXmp);

    // An explicit 32 bits goes through a writer of its own.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--png-bpp=32"}}) {
        // Both the default PNG path and the explicit 32-bit path must carry the same chunks.
        const std::string written = Convert(png, "png", options).path;
        const auto pngChunks = PngChunks(ReadFile(written));
        SCOPED_TRACE(options.empty() ? "png" : options[0]);
        EXPECT_EQ(ProfileOf(written), profile);
        EXPECT_EQ(pngChunks.at("eXIf"), exif);
        EXPECT_EQ(pngChunks.at("iTXt:XML:com.adobe.xmp"), std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + kXmp);
        EXPECT_EQ(pngChunks.at("iTXt:Copyright"), std::string("Copyright\0\0\0\0\0", 14) + kCopyright);
        // The density stays in metres with the same 11811 value.
        EXPECT_EQ(pngChunks.at("pHYs"), Big32(k300Dpi) + Big32(k300Dpi) + '\1');
    }

    // WebP stores Exif and XMP as RIFF chunks; the XMP tag is "XMP " with a trailing space.
    const auto webpChunks = RiffChunks(ReadFile(Convert(png, "webp").path));
    EXPECT_EQ(webpChunks.at("EXIF"), exif);
    EXPECT_EQ(webpChunks.at("XMP "), kXmp);

    // AVIF keeps each item as it is; JPEG XL codes the profile, keeps the rest.
    const std::string avif = ReadFile(Convert(png, "avif").path);
    // Each item is searched for as a raw substring of the AVIF file.
    for (const std::string& item : {profile, exif, kXmp}) EXPECT_NE(avif.find(item), std::string::npos);
    const std::string jxl = ReadFile(Convert(png, "jxl").path);
    // The Exif box data starts with four zero bytes ahead of the TIFF-structured Exif itself.
    EXPECT_NE(jxl.find("Exif" + std::string(4, '\0') + exif), std::string::npos);
    EXPECT_NE(jxl.find("xml " + kXmp), std::string::npos);

    const std::string tiff = Convert(png, "tiff").path;
    EXPECT_EQ(Identify("%[tiff:copyright]", tiff), kCopyright);
    EXPECT_EQ(Magick("convert", {tiff, "xmp:-"}), kXmp);
    // Width 64 shows the pixels were not turned; the orientation survives as a tag (RightTop is
    // value 6).
    EXPECT_EQ(Identify("%w %[orientation]", tiff), "64 RightTop");
    auto tiffImage = Exiv2::ImageFactory::open(tiff);
    tiffImage->readMetadata();
    // Exiv2 confirms that the GPS directory was written into the TIFF.
    EXPECT_EQ(tiffImage->exifData()["Exif.GPSInfo.GPSLatitudeRef"].toString(), "N");
}

// A TIFF input's Exif and GPS directories come along; its own layout tags do
// not, and its orientation, applied to the picture, is written out as 1.
TEST(MetadataEndToEnd, TiffInputsCarryTheirExif) {
    // A PNG with only Exif becomes a TIFF, which is then read back as an input.
    const Output tiff = Convert(PictureWith({PngChunk("eXIf", CameraExif())}), "tiff");
    ASSERT_EQ(tiff.run.exitCode, 0) << tiff.run.err;
    ImageMetadata metadata;
    Failure failure;
    // Loads the TIFF through the program's own input path, filling metadata for ExifForOutput.
    ASSERT_TRUE(LoadCheckedInput(tiff.path, &metadata, &failure)) << FailureText(failure);
    const std::string exif = ExifForOutput(metadata);
    Exiv2::ExifData data;
    // decode returns the byte order it found; invalidByteOrder would mean the Exif block could not
    // be parsed.
    ASSERT_NE(Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(exif.data()),
                                        static_cast<uint32_t>(exif.size())),
              Exiv2::invalidByteOrder);
    EXPECT_EQ(data["Exif.GPSInfo.GPSLatitudeRef"].toString(), "N");
    // Orientation 1 means the loader has already turned the picture by its stored orientation.
    EXPECT_EQ(data["Exif.Image.Orientation"].toLong(), 1);
    // Strip offsets, width and bits per sample describe the TIFF's own pixel layout and must not
    // be copied into a new file's Exif.
    for (const char* layout : {"Exif.Image.StripOffsets", "Exif.Image.ImageWidth", "Exif.Image.BitsPerSample"})
        EXPECT_EQ(data.findKey(Exiv2::ExifKey(layout)), data.end()) << layout;
}

// Covers the metadata option values and shows that turning or flipping the picture resets stored
// orientation while resizing leaves it alone.
TEST(MetadataEndToEnd, ChoiceOfItemsAndTurnsAreHonoured) {
    const std::string profile = WideGamutProfile();
    const std::string png = PictureWith(EveryItem(profile));
    const std::string density = "%[fx:round(resolution.x)] %U";

    // With "none" every item is gone, and JPEG falls back to 72 dpi.
    const Output none = Convert(png, "jpg", {"--metadata=none"});
    EXPECT_EQ(ProfileOf(none.path), "");
    EXPECT_EQ(Identify("%[EXIF:*]%c", none.path), "");
    EXPECT_EQ(Magick("convert", {none.path, "xmp:-"}), "");
    // Rounded to a whole number here, so 300 and 72 compare directly.
    EXPECT_EQ(Identify(density, none.path), "72 PixelsPerInch");

    // With "icc" the profile and the density are kept while Exif, comment and XMP are dropped.
    const Output icc = Convert(png, "jpg", {"--metadata=icc"});
    EXPECT_EQ(ProfileOf(icc.path), profile);
    EXPECT_EQ(Identify("%[EXIF:*]%c", icc.path), "");
    EXPECT_EQ(Identify(density, icc.path), "300 PixelsPerInch");
    const auto pngChunks = PngChunks(ReadFile(Convert(png, "png", {"--metadata=icc"}).path));
    // PNG gives the same split: iCCP and pHYs present, Exif and both text items absent.
    EXPECT_TRUE(pngChunks.count("iCCP") && pngChunks.count("pHYs"));
    EXPECT_FALSE(pngChunks.count("eXIf") || pngChunks.count("iTXt:Copyright") || pngChunks.count("iTXt:XML:com.adobe.xmp"));

    // Both a rotation and a flip change the pixels, so orientation 1 must be written in Exif and
    // XMP alike, while unrelated Exif such as the GPS reference stays.
    for (const char* turn : {"--rotation=90", "--flip-horizontal"}) {
        const Output turned = Convert(png, "jpg", {turn});
        EXPECT_EQ(Identify("%[EXIF:Orientation] %[EXIF:GPSLatitudeRef]", turned.path), "1 N") << turn;
        EXPECT_NE(Magick("convert", {turned.path, "xmp:-"}).find("tiff:Orientation=\"1\""), std::string::npos) << turn;
    }
    // Scaling to 50 percent gives width 64 * 0.5 = 32, and because nothing was turned, orientation
    // 6 and 300 dpi carry over.
    const Output kept = Convert(png, "jpg", {"--width=50", "--width-unit=percent", "--height=50", "--height-unit=percent"});
    EXPECT_EQ(Identify("%w %[EXIF:Orientation] " + density, kept.path), "32 6 300 PixelsPerInch");
}

// Outputs reduced to grey or one bit must not carry the colour profile, whichever option causes
// the reduction.
TEST(MetadataEndToEnd, GreyAndOneBitOutputsCarryNoColourProfile) {
    const std::string profile = WideGamutProfile();
    const std::string png = PictureWith(EveryItem(profile));
    struct Case { const char* extension; std::vector<std::string> options; };
    // Some cases lower the bit depth directly; others reduce colour by greyscale, threshold or
    // dithering.
    const Case cases[] = {
        {"jpg", {"--jpg-bpp=8"}}, {"png", {"--png-bpp=1"}}, {"tiff", {"--tiff-bpp=1"}},
        {"jpg", {"--greyscale"}}, {"png", {"--threshold=128"}}, {"tiff", {"--dither=fs"}},
        {"jp2", {"--greyscale"}}, {"psd", {"--greyscale"}},
    };
    for (const Case& c : cases) {
        const Output out = Convert(png, c.extension, c.options);
        SCOPED_TRACE(std::string(c.extension) + " " + c.options[0]);
        ASSERT_EQ(out.run.exitCode, 0) << out.run.err;
        // Width 64 also shows the picture was not turned or resized on the way.
        EXPECT_EQ(ProfileOf(out.path), "");
        EXPECT_EQ(Identify("%w", out.path), "64");
    }
}

// Damaged metadata must be dropped without a warning while the picture itself still converts.
TEST(MetadataEndToEnd, BrokenItemsAreLeftOutAndThePictureConverts) {
    std::string brokenExif = CameraExif();
    // Byte 4 is the low byte of the first-directory offset; 0x70 is 112 while the whole block is
    // 56 bytes (38 for the main directory plus 18 for the GPS one).
    brokenExif[4] = '\x70';  // the first directory points past the end
    // The iCCP chunk deflates 600 filler bytes that form no profile, and pHYs carries 5 bytes
    // where 9 are needed.
    const std::vector<std::string> chunks = {
        PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(std::string(600, 'x'))),  // no profile at all
        PngChunk("eXIf", brokenExif),
        PngChunk("pHYs", "short"),
        PngChunk("tEXt", std::string("Copyright\0", 10) + kCopyright),
    };
    // The default density, 72 dpi, in each format's unit.
    for (const auto& [extension, density] : {std::pair{"jpg", "72"}, {"png", "28"}, {"tiff", "72"}}) {
        // A fresh picture per format, since each conversion gets its own folder.
        const Output out = Convert(PictureWith(chunks), extension);
        SCOPED_TRACE(extension);
        ASSERT_EQ(out.run.exitCode, 0) << out.run.err;
        // Empty standard error means the broken items produced no message.
        EXPECT_EQ(out.run.err, "");
        EXPECT_EQ(ProfileOf(out.path), "");
        // 72 per inch is 72 / 2.54 ≈ 28.35 per centimetre, shown as 28 for PNG.
        EXPECT_EQ(Identify("%w %[fx:round(resolution.x)]", out.path), std::string("64 ") + density);
    }
    // The Exif with a bad offset must not be passed through into the PNG either.
    EXPECT_EQ(PngChunks(ReadFile(Convert(PictureWith(chunks), "png").path)).count("eXIf"), 0u);
}

// With --to-srgb, pixels are converted from whatever colour description the input carries; without
// it they are left as stored.
TEST(MetadataEndToEnd, ToSrgbConvertsFromTheDescribedColours) {
    const std::string profile = WideGamutProfile();
    // The colour library's own answer for the wide-gamut green.
    cmsHPROFILE wide = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    // lcms2 gives an independent reference for where full green in the wide profile lands in sRGB,
    // so the converter's result is compared to it rather than to a fixed triple.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(wide, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    const uint8_t green[3] = {0, 255, 0};
    uint8_t expected[3] = {};
    cmsDoTransform(transform, green, expected, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(wide);
    cmsCloseProfile(srgb);

    // Gamma 1.8 without a profile: mid grey 128 is lighter in sRGB.
    const uint8_t grey18 = static_cast<uint8_t>(
        std::lround(255 * [](double linear) { return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055; }(std::pow(128 / 255.0, 1.8))));
    // what names the trace; chunks and fill build the input; rgb is the expected pixel within 2
    // steps; tagged says whether the output should carry any profile.
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        PackedRgb fill;
        std::vector<std::string> options;
        std::array<int, 3> rgb;
        bool tagged;
    };
    // gAMA 55556 is 1/1.8 * 100000. 128/255 raised to 1.8 is about 0.289 linear, which sRGB
    // encodes as about 0.574, so grey18 is 146. Dropping the profile through the metadata choice
    // still converts the colours but leaves the output untagged.
    const Case cases[] = {
        {"wide-gamut green", {PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(profile))}, 0x00FF00,
         {"--to-srgb"}, {expected[0], expected[1], expected[2]}, true},
        {"profile dropped by the choice", {PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(profile))},
         0x00FF00, {"--to-srgb", "--metadata=none"}, {expected[0], expected[1], expected[2]}, false},
        {"gamma 1.8", {PngChunk("gAMA", Big32(55556))}, 0x808080, {"--to-srgb"}, {grey18, grey18, grey18}, true},
        {"no colour information", {}, 0x00FF00, {"--to-srgb"}, {0, 255, 0}, false},
        {"without the option", {PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(profile))}, 0x00FF00, {},
         {0, 255, 0}, true},
        // The profile describes the stored values; the gamma beside it is not applied on top.
        {"profile beside a gamma",
         {PngChunk("gAMA", Big32(55556)), PngChunk("iCCP", std::string("Wide\0\0", 6) + Deflate(profile))}, 0x808080,
         {}, {128, 128, 128}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Output out = Convert(PictureWith(c.chunks, c.fill), "png", c.options);
        ASSERT_EQ(out.run.exitCode, 0) << out.run.err;
        // FreeImage reads the written PNG back independently of the converter.
        Bitmap back(FreeImage_Load(FIF_PNG, out.path.c_str(), 0));
        ASSERT_TRUE(back);
        RGBQUAD pixel{};
        // Pixel (10, 10) lies inside the flat fill, so any pixel would do.
        FreeImage_GetPixelColor(back.get(), 10, 10, &pixel);
        EXPECT_NEAR(pixel.rgbRed, c.rgb[0], 2);
        EXPECT_NEAR(pixel.rgbGreen, c.rgb[1], 2);
        EXPECT_NEAR(pixel.rgbBlue, c.rgb[2], 2);
        // An untagged output has no description; an unconverted one must keep the input's exact
        // profile; a converted one must name sRGB.
        const std::string description = Identify("%[icc:description]", out.path);
        if (!c.tagged) EXPECT_EQ(description, "");
        else if (c.options.empty()) EXPECT_EQ(ProfileOf(out.path), profile);
        else EXPECT_NE(description.find("sRGB"), std::string::npos) << description;
    }
}
