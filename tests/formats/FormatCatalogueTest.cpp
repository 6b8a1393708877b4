/*
 * Checks the catalogue of image formats: the output list's order and format codes, the
 * descriptions of output and input extensions, lookup of an input reader by extension or by file
 * name, the bit depths each output format takes, and which lookups heed case.
 */
#include <gtest/gtest.h>

#include "formats/FormatCatalogue.h"
#include "formats/InputReaders.h"

using namespace tolvane;

TEST(FormatCatalogue, OutputListInMenuOrder) {
    std::string order;
    // Each extension is followed by a space, so the expected text ends in one.
    for (const auto& row : OutputCatalogue()) order += std::string(row.extension) + " ";
    EXPECT_EQ(order, "bmp dds exr gif hdr ico j2k jng jp2 jpg jxr pbm pcx pfm pgm png ppm psd tga tiff wbmp webp xpm avif jxl ");
    // Codes are not list positions: pbm stands twelfth in the list yet has code 7, and webp's 35
    // is below jxr's 36.
    EXPECT_EQ(OutputFormatCode("pbm"), 7);
    EXPECT_EQ(OutputFormatCode("pgm"), 11);
    EXPECT_EQ(OutputFormatCode("ppm"), 14);
    EXPECT_EQ(OutputFormatCode("jxr"), 36);
    EXPECT_EQ(OutputFormatCode("webp"), 35);
    for (const char* own : {"avif", "jxl", "dds", "pcx", "psd"})
        EXPECT_GE(OutputFormatCode(own), 1000) << own;  // never reaches FreeImage
    EXPECT_EQ(OutputDescription("dds"), "DirectDraw Surface");
    // One extension can carry different output and input descriptions.
    EXPECT_EQ(InputDescription("dds"), "DirectDraw Surface File");
    EXPECT_EQ(InputDescription("apm"), "Aldus Placeable Metafile");
    EXPECT_EQ(InputDescription("wmz"), "Windows Metafile Format");
    EXPECT_EQ(InputDescription("kdc"), "Kodak Camera RAW Image");
    EXPECT_EQ(InputDescription("jpeg"), "JPEG File");
    EXPECT_EQ(InputReaderOfExtension("jpeg")->family, "jpg");
    // Only the file name's own extension counts, in any case: the dot in the folder "a.b" is
    // passed over, and "photo" without an extension gives no reader.
    EXPECT_EQ(InputReaderOfName("/a.b/PHOTO.TIF")->family, "tiff");
    EXPECT_EQ(InputReaderOfName("/a.tif/photo"), nullptr);
}

TEST(FormatCatalogue, BitDepthRules) {
    struct Case { const char* ext; int bpp; bool allowed; int nearest; };
    const Case cases[] = {
        {"png", 0, true, 1},   {"png", 16, false, 24}, {"bmp", 16, true, 16}, {"png", 64, false, 48},
        {"jxl", 64, true, 64},  {"jxl", 16, false, 24}, {"avif", 48, false, 32}, {"avif", 8, false, 24},
        {"jpg", 32, false, 24}, {"bmp", 2, false, 4},  {"gif", 24, false, 8}, {"tiff", 16, false, 24},
        {"ddss", 0, false, 0}, {"PNG", 24, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.bpp));
        // Lookups are case-sensitive, so the unknown "ddss" and the uppercase "PNG" both give
        // false and a nearest depth of 0.
        EXPECT_EQ(IsBppAllowed(c.ext, c.bpp), c.allowed);
        EXPECT_EQ(NearestAllowedBpp(c.ext, c.bpp), c.nearest);
    }
}

TEST(FormatCatalogue, OutputAndInputExtensionMatching) {
    EXPECT_TRUE(IsOutputFormat("jpg"));
    EXPECT_FALSE(IsOutputFormat("JPG"));
    EXPECT_FALSE(IsOutputFormat("ddss"));
    EXPECT_FALSE(IsOutputFormat(""));
    EXPECT_TRUE(IsAcceptedInputExtension("png"));
    // Input matching ignores case, but the accepted list holds png alone, so jpg is refused in
    // either case.
    EXPECT_TRUE(IsAcceptedInputExtension("PNG"));
    EXPECT_FALSE(IsAcceptedInputExtension("JPG"));
    EXPECT_FALSE(IsAcceptedInputExtension("jpg"));
    EXPECT_EQ(BuildAcceptedInputExtensions(), std::vector<std::string>{"png"});
}
