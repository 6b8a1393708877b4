// The same PNG bytes through our own reader and through FreeImage's loader:
// whatever our reader accepts must decode to FreeImage's very bitmap. The
// first byte chooses whether the chunk checksums are set right, so that
// mutations reach the pixels as well as the checksum tests.
#include <FreeImage.h>

#include <vector>

#include "FuzzSupport.h"
#include "formats/Bitmap.h"
#include "formats/png/PlainPngReader.h"
#include "formats/png/PngLoader.h"
#include "formats/png/PngPrecheck.h"

namespace tolvane::fuzz {

int FuzzPlainPng(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FixPngChecksums(text);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    PngLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    PngHeader header;
    PngChunkMap chunks;
    if (PrecheckPngBytes(bytes.data(), bytes.size(), &header, limits, &chunks) != PngVerdict::Accepted) return 0;
    const std::vector<PngChunkSpan> hidden = PngChunksHiddenFromDecoder(chunks);
    Bitmap ours = ReadPlainPng(bytes.data(), bytes.size(), header, chunks, hidden);
    if (!ours) return 0;

    RemovePngChunks(bytes, hidden);
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    Bitmap theirs(FreeImage_LoadFromMemory(FIF_PNG, memory, PNG_DEFAULT));
    FreeImage_CloseMemory(memory);
    const std::string difference = BitmapDifference(ours.get(), theirs.get());
    if (!difference.empty()) std::fprintf(stderr, "readers differ: %s\n", difference.c_str());
    FUZZ_CHECK(difference.empty());
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzPlainPng)
