// PNG bytes through the checks that guard the decoder, then the decoder.
#include <FreeImage.h>

#include "FuzzSupport.h"
#include "engine/Bitmap.h"
#include "engine/PngPrecheck.h"

namespace tolvane::fuzz {

int FuzzPng(const uint8_t* data, size_t size) {
    PngHeader header;
    const PngVerdict verdict = PrecheckPngBytes(data, size, &header);
    if (verdict != PngVerdict::Accepted) return 0;
    FUZZ_CHECK(uint64_t{header.width} * header.height <= PngLimits{}.maxPixels);

    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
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
