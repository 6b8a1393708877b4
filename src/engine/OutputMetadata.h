#pragma once
// Writes a picture's metadata record into an output file, as far as the
// format holds each item:
//
//   ICC profile   jpg, png, tiff, webp, avif, jxl, psd, jp2
//   Exif, XMP     jpg, png, tiff, webp, avif, jxl
//   density       jpg, png, tiff, bmp, psd, jp2
//   texts         png (text chunks), jpg (comment), tiff (description,
//                 artist, copyright)
//
// Other formats get none. A profile is written only where it fits the
// written picture (see ProfileFits).

#include <FreeImage.h>

#include <cstdio>
#include <string_view>

#include "engine/EncoderInput.h"
#include "engine/ImageMetadata.h"

namespace tolvane {

// Before the image library's writer runs: hands it the items it embeds by
// itself for this format, and the density.
void AttachForWriter(FIBITMAP* bitmap, const ImageMetadata& metadata, std::string_view extension);

// The items a writer through its own encoder library (webp, avif, jxl)
// embeds in the file it makes.
EmbeddedItems ItemsToEmbed(FIBITMAP* bitmap, const ImageMetadata& metadata);

// After a writer filled `stream` (open for reading and writing): adds the
// items that writer leaves out. False when the file could not be rewritten.
bool CompleteWrittenFile(FILE* stream, const ImageMetadata& metadata, std::string_view extension);

}  // namespace tolvane
