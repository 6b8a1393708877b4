#pragma once
// Reads the colour, Exif, XMP, text and density chunks of a PNG into the
// picture's metadata record. Each item is checked on its own: one that is
// malformed, too large or refused by the colour library is left out, and the
// rest is kept.

#include <string>
#include <string_view>

#include "formats/ImageMetadata.h"

namespace tolvane {

// Takes one chunk, in file order: its type and its data.
void AddPngChunk(ImageMetadata& metadata, std::string_view type, std::string_view data);

// The same items as other formats hold them: an ICC profile, kept when the
// colour library takes it as an RGB or grey one and none is kept yet; an
// Exif block, with or without the JPEG marker's "Exif\0\0" in front.
void AddIccProfile(ImageMetadata& metadata, std::string profile);
void AddExif(ImageMetadata& metadata, std::string_view data);

// Whether the bytes hold an Exif block whose first directory reads.
bool IsReadableExif(std::string_view exif);

}  // namespace tolvane
