#include "engine/CodecModule.h"

#include "engine/LibraryReaders.h"
#include "engine/PictureHeaders.h"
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

PictureVerdict CheckAvifHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs ? codecs->checkAvifHeader(data, size, facts, limits) : PictureVerdict::Unreadable;
}

PictureVerdict CheckJxlHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs ? codecs->checkJxlHeader(data, size, facts, limits) : PictureVerdict::Unreadable;
}

Bitmap DecodeAvif(const std::vector<uint8_t>& bytes, ImageMetadata* metadata) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs ? codecs->decodeAvif(bytes, metadata) : Bitmap();
}

Bitmap DecodeJxl(const std::vector<uint8_t>& bytes, ImageMetadata* metadata) {
    const CodecEntryPoints* codecs = CodecModule();
    return codecs ? codecs->decodeJxl(bytes, metadata) : Bitmap();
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
