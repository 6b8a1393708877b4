#pragma once
// The metadata library's part: reading Exif blocks and writing Exif and the
// descriptive TIFF tags into TIFF files, where the image library's writer
// leaves them out. The library's warnings are kept off the console.

#include <string>
#include <string_view>

#include "engine/ImageMetadata.h"

namespace tolvane {

// How many tags the Exif block holds; 0 when it does not parse.
size_t ExifEntryCount(std::string_view exif);

// Adds the Exif tags of `metadata` (orientation as ExifForOutput gives it),
// its Description or Title, Author and Copyright texts and its XMP packet to
// a complete TIFF file in `tiff`. The picture's own structure tags stay as
// written. False when the library fails; `tiff` is then not to be used.
bool AddMetadataToTiff(std::string& tiff, const ImageMetadata& metadata);

}  // namespace tolvane
