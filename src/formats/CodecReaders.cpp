#include "formats/CodecReaders.h"

#include "platform/ProgramModule.h"

// Defined where the codecs are linked in; otherwise the module has it.
extern "C" const void* TolvaneCodecReaders() __attribute__((weak));

namespace tolvane {

namespace {

bool Belongs(const void* found) {
    const auto* points = static_cast<const CodecReaderEntryPoints*>(found);
    return points->layout == kCodecReaderLayout && points->metadataSize == sizeof(ImageMetadata) &&
           points->factsSize == sizeof(PictureFacts);
}

const CodecReaderEntryPoints* Load() {
    if (TolvaneCodecReaders) return static_cast<const CodecReaderEntryPoints*>(TolvaneCodecReaders());
    return static_cast<const CodecReaderEntryPoints*>(
        LoadProgramModule(TOLVANE_CODEC_MODULE_FILE, kCodecReaderSymbol, "AVIF and JPEG XL", Belongs));
}

}  // namespace

const CodecReaderEntryPoints* CodecReaders() {
    // Workers may ask at once; the first loads, the others wait for it.
    static const CodecReaderEntryPoints* const points = Load();
    return points;
}

}  // namespace tolvane
