#pragma once
// What the codec module does with libavif and libjxl: the header checks, the
// decoders and the writers of AVIF and JPEG XL. The program reaches the
// readers through formats/CodecReaders.h and the writers under their own
// names (AvifWriter.h, JxlWriter.h) through engine/CodecModule.h.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/AvifWriter.h"
#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"
#include "engine/JxlWriter.h"
#include "formats/PictureGuard.h"

namespace tolvane::codecs {

PictureVerdict CheckAvifHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);
PictureVerdict CheckJxlHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);
Bitmap DecodeAvif(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);
Bitmap DecodeJxl(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);
bool WriteAvif(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream);
bool WriteJxl(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream);

}  // namespace tolvane::codecs
