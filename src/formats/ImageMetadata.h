#pragma once
// What a picture says about itself besides its pixels: colour profile,
// camera data, descriptive text and print density. It is read once from the
// input, travels beside the bitmap through the pipeline (steps replace the
// bitmap, never this record) and is written by each output format as far as
// that format can hold it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <FreeImage.h>


namespace tolvane {


struct MetadataText {
    std::string keyword;  // one of the registered keywords: "Title", "Author", ...
    std::string text;     // UTF-8
};

struct ImageMetadata {
    std::string iccProfile;  // accepted by the colour library; empty when none
    bool iccIsGrey = false;  // a grey profile rather than an RGB one
    bool declaresSrgb = false;
    uint32_t gamma = 0;  // file gamma x 100000; 0 when not given
    bool hasChromaticities = false;
    // White point x, y, then red, green and blue x, y, each x 100000.
    std::array<uint32_t, 8> chromaticities{};
    std::string exif;  // TIFF-structured bytes, from "II*\0" or "MM\0*"
    std::string xmp;   // the XMP packet
    std::vector<MetadataText> texts;
    uint32_t dotsPerMetreX = 0;  // 0 when the input gives no density
    uint32_t dotsPerMetreY = 0;

    // Set by the steps on the way.
    bool orientationReset = false;  // the picture was turned or flipped
    bool coloursReduced = false;    // greyscale, threshold or dither ran

    bool HasColourInformation() const { return !iccProfile.empty() || gamma != 0 || hasChromaticities; }
};

// Whether the profile describes `bitmap` as it will be written: a grey
// profile only for grey pictures, an RGB one only for colour pictures whose
// colours were not reduced, never one for a 1-bit picture.
bool ProfileFits(const ImageMetadata& metadata, FIBITMAP* bitmap);

// The text of a registered keyword; empty when the input gave none.
std::string TextOf(const ImageMetadata& metadata, const char* keyword);

// The orientation tag (1 to 8) of the first directory of TIFF-structured
// bytes (an Exif block, or a whole TIFF file); 1 when absent or unreadable.
int ExifOrientation(std::string_view exif);

// The colour space an ICC profile's header names ("RGB ", "GRAY", "CMYK",
// ...); empty for bytes too short to be a profile. Read from the bytes, as
// the colour library hands it over as an enumeration that cannot hold every
// value a file may carry.
std::string_view IccColourSpace(std::string_view profile);

// The value bytes of `tag` in the first directory of TIFF-structured bytes;
// empty when the tag is absent or its value lies outside the bytes.
std::string_view TiffTagValue(std::string_view tiff, uint16_t tag);

// The Exif block with its orientation tag set to 1 (top-left) when the picture
// was turned or flipped; unchanged otherwise. A block whose first directory
// does not parse is answered unchanged.
std::string ExifForOutput(const ImageMetadata& metadata);
// The XMP packet with tiff:Orientation set to 1 likewise.
std::string XmpForOutput(const ImageMetadata& metadata);

}  // namespace tolvane
