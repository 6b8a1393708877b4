// Our PCX, PSD and DDS writers, each file read back by ImageMagick and PIL,
// and PCX by GraphicsMagick too (Debian's GraphicsMagick reads neither PSD
// nor DDS).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <random>

#include "formats/DdsWriter.h"
#include "formats/PcxWriter.h"
#include "formats/PsdWriter.h"
#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 4;
    std::vector<uint8_t> samples;
    PackedPixels View() const { return {width, height, channels, samples}; }
    // The samples widened to RGBA (opaque without an alpha channel).
    std::vector<uint8_t> Rgba() const {
        std::vector<uint8_t> rgba;
        for (size_t i = 0; i < samples.size(); i += channels) {
            rgba.insert(rgba.end(), samples.begin() + static_cast<long>(i), samples.begin() + static_cast<long>(i + 3));
            rgba.push_back(channels == 4 ? samples[i + 3] : 255);
        }
        return rgba;
    }
};

// Flat stretches longer than any run a format holds, a ramp, noise and
// varying alpha, at an odd width so that padded lines and part blocks occur.
Picture Mixed(uint32_t width, uint32_t height, uint32_t channels) {
    Picture picture{width, height, channels, {}};
    std::mt19937 random(7);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool flat = y % 3 == 0;
            const bool noisy = y % 3 == 2 && x > width / 2;
            for (uint32_t c = 0; c < channels; ++c) {
                uint8_t value = static_cast<uint8_t>(flat ? 200 + 20 * c : (x * 3 + y * 5 + c * 60) & 0xFF);
                if (noisy) value = static_cast<uint8_t>(random());
                if (c == 3) value = static_cast<uint8_t>((x * 2 + y) & 0xFF);
                picture.samples.push_back(value);
            }
        }
    }
    return picture;
}

std::string WriteTo(const std::string& path, const std::function<bool(FILE*)>& write) {
    FILE* stream = std::fopen(path.c_str(), "w+b");
    if (!stream) return "cannot open " + path;
    const bool written = write(stream);
    return std::fclose(stream) == 0 && written ? "" : "the writer failed";
}

void ExpectReadersInstalled() {
    for (const Reader reader : kReaders) ASSERT_EQ(ReaderMissing(reader), "");
}

constexpr Reader kPsdAndDdsReaders[] = {Reader::ImageMagick, Reader::Pil};

std::span<const Reader> ReadersOf(const std::string& name) {
    if (name.ends_with(".pcx")) return kReaders;
    return kPsdAndDdsReaders;
}

// Largest difference of one channel kind over the picture: colour (0) or
// alpha (3); 256 when the sizes differ.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool alpha) {
    if (a.empty() || a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if ((i % 4 == 3) == alpha) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

}  // namespace

TEST(PackedWriters, PcxAndPsdAreReadBackExactly) {
    ExpectReadersInstalled();
    TempDir dir;
    const struct {
        const char* name;
        Picture picture;
        std::function<bool(const PackedPixels&, FILE*)> write;
    } cases[] = {
        {"x.pcx", Mixed(301, 23, 3), [](const PackedPixels& p, FILE* f) { return WritePcx(p, f); }},
        {"x.psd", Mixed(301, 23, 3), [](const PackedPixels& p, FILE* f) { return WritePsd(p, {}, f); }},
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        ASSERT_EQ(WriteTo(path, [&](FILE* f) { return c.write(c.picture.View(), f); }), "") << c.name;
        for (const Reader reader : ReadersOf(c.name)) {
            SCOPED_TRACE(std::string(c.name) + " read by " + ReaderName(reader));
            EXPECT_TRUE(ReadRgba(reader, path) == c.picture.Rgba());
        }
    }
}

// The layer holds the picture as it is; the merged image, which readers
// show first, its colours blended over white, taken apart again by
// ImageMagick (to within the rounding that grows as alpha shrinks) and left
// as they are by PIL.
TEST(PackedWriters, PsdWithAlphaIsALayerAndAMergedImage) {
    ExpectReadersInstalled();
    TempDir dir;
    const std::string path = (dir / "x.psd").string();
    const Picture picture = Mixed(301, 23, 4);
    ASSERT_EQ(WriteTo(path, [&](FILE* f) { return WritePsd(picture.View(), {}, f); }), "");
    const std::vector<uint8_t> source = picture.Rgba();
    EXPECT_TRUE(ReadRgba(Reader::ImageMagick, path + "[1]") == source);
    const std::vector<uint8_t> merged = ReadRgba(Reader::ImageMagick, path + "[0]");
    const std::vector<uint8_t> pil = ReadRgba(Reader::Pil, path);
    ASSERT_EQ(merged.size(), source.size());
    ASSERT_EQ(pil.size(), source.size());
    for (size_t at = 0; at < source.size(); at += 4) {
        const int alpha = source[at + 3];
        EXPECT_EQ(merged[at + 3], alpha);
        EXPECT_EQ(pil[at + 3], alpha);
        for (int c = 0; alpha && c < 3; ++c) {
            EXPECT_LE(std::abs(merged[at + c] - source[at + c]), 128 / alpha + 1) << at / 4 << " channel " << c;
            if (alpha == 255) EXPECT_EQ(pil[at + c], source[at + c]) << at / 4;
        }
    }
}

TEST(PackedWriters, PsdHoldsTheProfileAndResolution) {
    ExpectReadersInstalled();
    TempDir dir;
    const std::string path = (dir / "x.psd").string();
    const Picture picture = Mixed(33, 5, 3);
    const std::string profile = WideGamutProfile();
    ASSERT_EQ(WriteTo(path, [&](FILE* f) { return WritePsd(picture.View(), {profile, 11811, 11811}, f); }), "");
    EXPECT_EQ(PilIccProfile(path), profile);
    const Identified identified = Identify(path + "[0]", "%[fx:round(resolution.x)] %[fx:round(resolution.y)] %U");
    EXPECT_TRUE(identified.ok) << identified.err;
    EXPECT_EQ(identified.text, "300 300 PixelsPerInch");
    // An odd-length resource is padded; the pixels after it stay in place.
    EXPECT_TRUE(ReadRgba(Reader::Pil, path) == picture.Rgba());
}

TEST(PackedWriters, WritersRefuseWhatTheirFormatCannotHold) {
    TempDir dir;
    const std::vector<uint8_t> row(4 * 30001, 0);
    const PackedPixels tooWide{30001, 1, 4, row};
    EXPECT_NE(WriteTo((dir / "x.psd").string(), [&](FILE* f) { return WritePsd(tooWide, {}, f); }), "");
    const PackedPixels cut{10, 10, 4, row};  // fewer samples than the shape needs
    EXPECT_NE(WriteTo((dir / "x.pcx").string(), [&](FILE* f) { return WritePcx(cut, f); }), "");
    EXPECT_NE(WriteTo((dir / "x.dds").string(), [&](FILE* f) { return WriteDds(cut, f); }), "");
}

// The header, the mipmap chain down to 1 x 1, and pixels within the bounds
// the block encoder promises, in every reader.
TEST(PackedWriters, DdsIsDxt5WithEveryMipmapWithinTheEncodersBounds) {
    ExpectReadersInstalled();
    TempDir dir;
    // Blocks of one colour, blocks whose colours lie on one line (a ramp of
    // grey and one from red to blue), alpha ramps, and a part block at the
    // right and bottom edges.
    Picture picture{22, 13, 4, {}};
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t ramp = static_cast<uint8_t>(std::min<uint32_t>(255, x * 12 + y * 3));
            uint8_t rgba[4] = {ramp, ramp, ramp, 255};
            if (x < 8 && y < 8) rgba[0] = 37, rgba[1] = 140, rgba[2] = 250, rgba[3] = 90;  // flat blocks
            if (x >= 8 && x < 16 && y < 4) rgba[0] = ramp, rgba[1] = 0, rgba[2] = 255 - ramp;
            if (y >= 8) rgba[3] = static_cast<uint8_t>(x * 11);
            picture.samples.insert(picture.samples.end(), rgba, rgba + 4);
        }
    }
    const std::string path = (dir / "x.dds").string();
    ASSERT_EQ(WriteTo(path, [&](FILE* f) { return WriteDds(picture.View(), f); }), "");
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 4), "DDS ");
    EXPECT_EQ(bytes.substr(84, 4), "DXT5");
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 5);  // 22 x 13, 11 x 6, 5 x 3, 2 x 1, 1 x 1
    // 6 x 4 blocks, 3 x 2, 2 x 1, 1, 1, 16 bytes each
    EXPECT_EQ(bytes.size(), 128u + 16 * (24 + 6 + 2 + 1 + 1));

    // Each pixel's bound from its block's range in each channel: the 5-6-5
    // rounding (4) and a sixth of the range for colour, a fourteenth of the
    // range for alpha, and a step of rounding (two, as readers round the
    // steps differently).
    const std::vector<uint8_t> source = picture.Rgba();
    const auto blockRange = [&](uint32_t x, uint32_t y, int c) {
        int low = 255, high = 0;
        for (uint32_t by = y / 4 * 4; by < std::min(y / 4 * 4 + 4, picture.height); ++by)
            for (uint32_t bx = x / 4 * 4; bx < std::min(x / 4 * 4 + 4, picture.width); ++bx) {
                const int value = source[(static_cast<size_t>(by) * picture.width + bx) * 4 + c];
                low = std::min(low, value);
                high = std::max(high, value);
            }
        return high - low;
    };
    for (const Reader reader : kPsdAndDdsReaders) {
        SCOPED_TRACE(ReaderName(reader));
        const std::vector<uint8_t> read = ReadRgba(reader, path);
        ASSERT_EQ(read.size(), source.size());
        for (uint32_t y = 0; y < picture.height; ++y) {
            for (uint32_t x = 0; x < picture.width; ++x) {
                const size_t at = (static_cast<size_t>(y) * picture.width + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    const int range = blockRange(x, y, c);
                    EXPECT_LE(std::abs(read[at + c] - source[at + c]), range ? 4 + range / 6 + 2 : 4)
                        << x << "," << y << " channel " << c;
                }
                EXPECT_LE(std::abs(read[at + 3] - source[at + 3]), blockRange(x, y, 3) / 14 + 2) << x << "," << y;
            }
        }
    }
}

// A photograph-like picture: smooth shading with grain, and an alpha ramp,
// as close in every reader as DXT5 allows.
TEST(PackedWriters, DdsOfAPhotoStaysClose) {
    ExpectReadersInstalled();
    TempDir dir;
    Picture picture{97, 64, 4, {}};
    std::mt19937 random(3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double shade = 128 + 90 * std::sin(0.21 * x + 2 * c) * std::cos(0.17 * y);
                picture.samples.push_back(static_cast<uint8_t>(std::clamp(shade + int(random() % 13) - 6, 0.0, 255.0)));
            }
            picture.samples.push_back(static_cast<uint8_t>(2 * x + y));
        }
    }
    const std::string path = (dir / "x.dds").string();
    ASSERT_EQ(WriteTo(path, [&](FILE* f) { return WriteDds(picture.View(), f); }), "");
    const std::vector<uint8_t> source = picture.Rgba();
    for (const Reader reader : kPsdAndDdsReaders) {
        SCOPED_TRACE(ReaderName(reader));
        const std::vector<uint8_t> read = ReadRgba(reader, path);
        ASSERT_EQ(read.size(), source.size());
        double squares = 0;
        for (size_t i = 0; i < read.size(); ++i)
            if (i % 4 != 3) squares += double(read[i] - source[i]) * (read[i] - source[i]);
        // ImageMagick's own DXT5 encoder comes to 8.6 on this picture.
        EXPECT_LT(std::sqrt(squares / (read.size() * 3 / 4)), 9.5);
        // Alpha spans 9 in a block: within 9 / 14 + 2.
        EXPECT_LE(LargestDifference(read, source, true), 2);
    }
}
