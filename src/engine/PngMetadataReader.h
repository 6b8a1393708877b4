#pragma once
// Reads the colour, Exif, XMP, text and density chunks of a PNG into the
// picture's metadata record. Each item is checked on its own: one that is
// malformed, too large or refused by the colour library is left out, and the
// rest is kept.

#include <string_view>

#include "engine/ImageMetadata.h"

namespace tolvane {

// Takes one chunk, in file order: its type and its data.
void AddPngChunk(ImageMetadata& metadata, std::string_view type, std::string_view data);

// Whether the bytes hold an Exif block whose first directory reads.
bool IsReadableExif(std::string_view exif);

}  // namespace tolvane
