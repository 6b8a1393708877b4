#pragma once
// Loading a conversion input of any kind the program reads. The file's first
// bytes choose its row of the reader registry (InputReaders.h), whatever its
// name says, and a name of another row's extension is refused. A row that
// reads its files in pieces (PNG) takes the open file; every other kind is
// read whole, held to the picture guard's checks (PictureGuard.h) and decoded
// from memory. A refused file loads as nothing, with the reason.
//
// The picture comes out as it is meant to be seen: a turn or flip its
// orientation asks for is applied, and the record notes it so that outputs
// say orientation 1.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"
#include "formats/PictureGuard.h"
#include "platform/Failure.h"

namespace tolvane {

// `metadata`, when given, receives the colour profile, Exif and XMP the file
// holds; the bitmap carries none of the decoder's own.
Bitmap LoadCheckedInput(const std::string& path, ImageMetadata* metadata = nullptr, Failure* failure = nullptr);

// The checks and the decoder on bytes in memory. `path`, when given, is the
// name whose extension must match the kind the bytes show.
Bitmap DecodeCheckedPicture(std::vector<uint8_t>& bytes, const PictureLimits& limits, ImageMetadata* metadata,
                            Failure* failure, const std::string& path = {});

}  // namespace tolvane
