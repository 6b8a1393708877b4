#pragma once
// AVIF and JPEG XL go through libavif and libjxl, which with the AV1 codecs
// and their own helpers are some twenty-five libraries; the JPEG XL one
// alone times the processor's clock when it is loaded, a few milliseconds of
// every start. They live in a module of the program (see
// platform/ProgramModule.h), loaded the first time a run reads or writes one
// of the two formats. The checks, decoders and writers keep their names in
// PictureHeaders.h, LibraryReaders.h, AvifWriter.h and JxlWriter.h; the
// module holds what does the work.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/AvifWriter.h"
#include "engine/Bitmap.h"
#include "engine/ImageMetadata.h"
#include "engine/JxlWriter.h"
#include "engine/PictureGuard.h"

namespace tolvane {

// What the module offers. The metadata record's size and the version let
// the program refuse a module left over from another build.
struct CodecEntryPoints {
    int versionNumber;
    std::size_t metadataSize;
    PictureVerdict (*checkAvifHeader)(const uint8_t* data, size_t size, PictureFacts& facts,
                                      const PictureLimits& limits);
    PictureVerdict (*checkJxlHeader)(const uint8_t* data, size_t size, PictureFacts& facts,
                                     const PictureLimits& limits);
    Bitmap (*decodeAvif)(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);
    Bitmap (*decodeJxl)(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);
    bool (*writeAvif)(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream);
    bool (*writeJxl)(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream);
};

// The one symbol the module exports, a function answering the entry points.
inline constexpr const char* kCodecEntrySymbol = "TolvaneCodecEntryPoints";

// The entry points: those linked into the program itself when they are (the
// tests), else the module's, loaded once; null when it cannot be loaded.
const CodecEntryPoints* CodecModule();

}  // namespace tolvane
