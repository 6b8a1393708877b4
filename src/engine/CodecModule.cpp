#include "engine/CodecModule.h"

#include "platform/ProgramModule.h"
#include "settings/ProgramIdentity.h"

// Defined where the codecs are linked in; otherwise the module has it.
extern "C" const void* TolvaneCodecEntryPoints() __attribute__((weak));

namespace tolvane {

namespace {

bool Belongs(const void* found) {
    const auto* points = static_cast<const CodecEntryPoints*>(found);
    return points->versionNumber == kVersionNumber && points->metadataSize == sizeof(ImageMetadata);
}

const CodecEntryPoints* Load() {
    if (TolvaneCodecEntryPoints) return static_cast<const CodecEntryPoints*>(TolvaneCodecEntryPoints());
    return static_cast<const CodecEntryPoints*>(
        LoadProgramModule(TOLVANE_CODEC_MODULE_FILE, kCodecEntrySymbol, "AVIF and JPEG XL", Belongs));
}

}  // namespace

const CodecEntryPoints* CodecModule() {
    // Workers may ask at once; the first loads, the others wait for it.
    static const CodecEntryPoints* const points = Load();
    return points;
}

bool WriteAvif(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs && codecs->writeAvif(bitmap, encoding, items, stream);
}

bool WriteJxl(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs && codecs->writeJxl(bitmap, encoding, items, stream);
}

}  // namespace tolvane
