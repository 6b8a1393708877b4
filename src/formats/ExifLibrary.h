#pragma once
// The metadata library's part: reading Exif blocks and writing Exif and the
// descriptive TIFF tags into TIFF files, where the image library's writer
// leaves them out. The library's warnings are kept off the console.

#include <string>
#include <string_view>

#include "formats/ImageMetadata.h"

namespace tolvane {

// How many tags the Exif block holds; 0 when it does not parse.
size_t ExifEntryCount(std::string_view exif);

// The Exif of a whole TIFF file as an Exif block: the descriptive tags of its
// first directory with its Exif and GPS directories, none of the tags that
// lay out its pictures. Empty when the first directory points to neither an
// Exif nor a GPS directory, or the library cannot read the file.
std::string ExifOfTiffFile(std::string_view tiff);

// Adds the Exif tags of `metadata` (orientation as ExifForOutput gives it),
// its Description or Title, Author and Copyright texts and its XMP packet to
// a complete TIFF file in `tiff`. The picture's own structure tags stay as
// written. False when the library fails; `tiff` is then not to be used.
bool AddMetadataToTiff(std::string& tiff, const ImageMetadata& metadata);

}  // namespace tolvane
