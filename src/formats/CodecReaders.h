#pragma once
// The readers whose libraries live in the codec module (libavif, libjxl and
// the libraries under them; see platform/ProgramModule.h): their rows are
// recognised by the core, and the header check and the decoder are the
// module's, loaded the first time a run reads one of them. The module
// answers them under its own entry symbol.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"
#include "formats/PictureGuard.h"

namespace tolvane {

using HeaderCheck = PictureVerdict (*)(const uint8_t* data, size_t size, PictureFacts& facts,
                                       const PictureLimits& limits);
using PictureDecoder = Bitmap (*)(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);

// What the module offers. The sizes let the program refuse a module left
// over from another build.
struct CodecReaderEntryPoints {
    int layout;
    std::size_t metadataSize;
    std::size_t factsSize;
    HeaderCheck checkAvif;
    HeaderCheck checkJxl;
    PictureDecoder decodeAvif;
    PictureDecoder decodeJxl;
};

inline constexpr int kCodecReaderLayout = 1;
inline constexpr const char* kCodecReaderSymbol = "TolvaneCodecReaders";

// The entry points: those linked into the program itself when they are (the
// tests), else the module's, loaded once; null when it cannot be loaded.
const CodecReaderEntryPoints* CodecReaders();

}  // namespace tolvane
