// The codec module's two exported symbols, its writers' and its readers'.
// Everything else in the module, its own copy of the core included, stays
// hidden.

#include "codecs/Codecs.h"
#include "engine/CodecModule.h"
#include "formats/CodecReaders.h"
#include "settings/ProgramIdentity.h"

extern "C" __attribute__((visibility("default"))) const void* TolvaneCodecEntryPoints() {
    static constexpr tolvane::CodecEntryPoints entryPoints{
        tolvane::kVersionNumber,
        sizeof(tolvane::ImageMetadata),
        &tolvane::codecs::WriteAvif,
        &tolvane::codecs::WriteJxl,
    };
    return &entryPoints;
}

extern "C" __attribute__((visibility("default"))) const void* TolvaneCodecReaders() {
    static constexpr tolvane::CodecReaderEntryPoints entryPoints{
        .layout = tolvane::kCodecReaderLayout,
        .metadataSize = sizeof(tolvane::ImageMetadata),
        .factsSize = sizeof(tolvane::PictureFacts),
        .checkAvif = &tolvane::codecs::CheckAvifHeader,
        .checkJxl = &tolvane::codecs::CheckJxlHeader,
        .decodeAvif = &tolvane::codecs::DecodeAvif,
        .decodeJxl = &tolvane::codecs::DecodeJxl,
    };
    return &entryPoints;
}
