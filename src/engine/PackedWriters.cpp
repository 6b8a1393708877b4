/*
 * Writes PSD, PCX and DDS by first repacking a 24- or 32-bit FreeImage bitmap into top-down RGB or
 * RGBA rows in a local buffer, the layout the format writers take. WritesPackedFormat names the
 * extensions that WritePackedFormat handles. Of the three formats, only PSD also receives the ICC
 * profile (when it fits the bitmap) and the resolution.
 */
#include <FreeImage.h>

#include <new>
#include <vector>

#include "engine/ImageMetadata.h"
#include "engine/ImageWriters.h"
#include "formats/DdsWriter.h"
#include "formats/PcxWriter.h"
#include "formats/PsdWriter.h"

namespace tolvane {

namespace {

// The bitmap's samples in the writers' order: R, G, B(, A), the top row
// first. Empty when the bitmap is not 24- or 32-bit or memory runs out.
PackedPixels Packed(FIBITMAP* bitmap, std::vector<uint8_t>& storage) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || (bpp != 24 && bpp != 32)) return {};
    PackedPixels pixels{FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), bpp / 8, {}};
    try {
        // bad_alloc is caught so that a picture too large to repack makes the write fail rather
        // than throw.
        storage.resize(pixels.RowBytes() * pixels.height);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(pixels.height - 1 - y));
        uint8_t* row = storage.data() + pixels.RowBytes() * y;
        for (uint32_t x = 0; x < pixels.width; ++x, line += pixels.channels, row += pixels.channels) {
            row[0] = line[FI_RGBA_RED];
            row[1] = line[FI_RGBA_GREEN];
            row[2] = line[FI_RGBA_BLUE];
            // The FI_RGBA offsets turn FreeImage's in-memory channel order into R, G, B, A,
            // whatever order the platform stores them in.
            if (pixels.channels == 4) row[3] = line[FI_RGBA_ALPHA];
        }
    }
    pixels.samples = storage;
    return pixels;
}

}  // namespace

bool WritesPackedFormat(std::string_view extension) {
    return extension == "psd" || extension == "pcx" || extension == "dds";
}

bool WritePackedFormat(FIBITMAP* bitmap, std::string_view extension, const ImageMetadata& metadata, FILE* stream) {
    std::vector<uint8_t> storage;
    const PackedPixels pixels = Packed(bitmap, storage);
    if (!pixels.Complete()) return false;
    if (extension == "pcx") return WritePcx(pixels, stream);
    if (extension == "dds") return WriteDds(pixels, stream);
    const PsdResources resources{ProfileFits(metadata, bitmap) ? std::string_view(metadata.iccProfile) : std::string_view(),
                                 metadata.dotsPerMetreX, metadata.dotsPerMetreY};
    // Any extension other than the three falls through to here and is refused.
    return extension == "psd" && WritePsd(pixels, resources, stream);
}

}  // namespace tolvane
