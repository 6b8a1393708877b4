// The codec module's one exported symbol. Everything else in the module,
// its own copy of the core included, stays hidden.

#include "codecs/Codecs.h"
#include "engine/CodecModule.h"
#include "settings/ProgramIdentity.h"

extern "C" __attribute__((visibility("default"))) const void* TolvaneCodecEntryPoints() {
    static constexpr tolvane::CodecEntryPoints entryPoints{
        tolvane::kVersionNumber,         sizeof(tolvane::ImageMetadata), &tolvane::codecs::CheckAvifHeader,
        &tolvane::codecs::CheckJxlHeader, &tolvane::codecs::DecodeAvif,  &tolvane::codecs::DecodeJxl,
        &tolvane::codecs::WriteAvif,      &tolvane::codecs::WriteJxl,
    };
    return &entryPoints;
}
