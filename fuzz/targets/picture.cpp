// Any bytes as a watermark or theme picture: through the picture guard, and
// what it accepts through the decoders (PNG, JPEG, BMP). The size the guard
// read from the header must be the size the decoder makes, or the guard's
// budget could be walked around. PNG checksums are set right first, so that
// mutations reach the decoder.
#include "FuzzSupport.h"
#include "formats/PictureGuard.h"
#include "overlays/Drawing.h"

namespace tolvane::fuzz {

int FuzzPicture(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FixPngChecksums(bytes);
    const auto* picture = reinterpret_cast<const uint8_t*>(bytes.data());
    PictureLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    PictureFacts facts;
    if (CheckPictureBytes(picture, bytes.size(), &facts, limits) != PictureVerdict::Accepted) return 0;
    FUZZ_CHECK(uint64_t{facts.width} * facts.height <= limits.maxPixels);

    const drawing::Image image = drawing::Image::DecodePicture(picture, bytes.size());
    if (image.valid()) {
        FUZZ_CHECK(static_cast<uint32_t>(image.width()) == facts.width);
        FUZZ_CHECK(static_cast<uint32_t>(image.height()) == facts.height);
    }
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzPicture)
