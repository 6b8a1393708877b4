// PNG bytes through the checks that guard the decoder, then the decoder. The
// chunk checksums are set right first, so that a mutation reaches the
// decoder instead of stopping at libpng's checksum test, and the pixel budget
// is kept small so that each accepted input decodes quickly.
#include <FreeImage.h>

#include "FuzzSupport.h"
#include "formats/Bitmap.h"
#include "formats/png/PngPrecheck.h"

namespace tolvane::fuzz {

int FuzzPng(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FixPngChecksums(bytes);
    const auto* png = reinterpret_cast<const uint8_t*>(bytes.data());
    PngLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    PngHeader header;
    const PngVerdict verdict = PrecheckPngBytes(png, bytes.size(), &header, limits);
    if (verdict != PngVerdict::Accepted) return 0;
    FUZZ_CHECK(uint64_t{header.width} * header.height <= limits.maxPixels);

    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(png), static_cast<DWORD>(bytes.size()));
    Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
    FreeImage_CloseMemory(memory);
    if (bitmap) {
        FUZZ_CHECK(FreeImage_GetWidth(bitmap.get()) == header.width);
        FUZZ_CHECK(FreeImage_GetHeight(bitmap.get()) == header.height);
    }
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzPng)
