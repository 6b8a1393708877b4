#pragma once
// AVIF and JPEG XL go through libavif and libjxl, which with the AV1 codecs
// and their own helpers are some twenty-five libraries; the JPEG XL one
// alone times the processor's clock when it is loaded, a few milliseconds of
// every start. They live in a module of the program (see
// platform/ProgramModule.h), loaded the first time a run reads or writes one
// of the two formats. The writers keep their names in AvifWriter.h and
// JxlWriter.h; the module holds what does the work. Its readers are reached
// through the reader registry (formats/CodecReaders.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/AvifWriter.h"
#include "formats/Bitmap.h"
#include "engine/ImageMetadata.h"
#include "engine/JxlWriter.h"

namespace tolvane {

// What the module offers. The metadata record's size and the version let
// the program refuse a module left over from another build.
struct CodecEntryPoints {
    int versionNumber;
    std::size_t metadataSize;
    bool (*writeAvif)(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream);
    bool (*writeJxl)(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream);
};

// The one symbol the module exports, a function answering the entry points.
inline constexpr const char* kCodecEntrySymbol = "TolvaneCodecEntryPoints";

// The entry points: those linked into the program itself when they are (the
// tests), else the module's, loaded once; null when it cannot be loaded.
const CodecEntryPoints* CodecModule();

}  // namespace tolvane
