#pragma once
// Loading a conversion input of any kind the program reads. The file's first
// bytes decide its kind, whatever its name says. A PNG takes its own checked
// path (PngLoader.h); every other kind is read whole, held to the picture
// guard's checks (PictureGuard.h) and decoded from memory. A refused file
// loads as nothing, with the reason.
//
// The picture comes out as it is meant to be seen: a turn or flip its Exif
// orientation asks for is applied, and the record notes it so that outputs
// say orientation 1.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Bitmap.h"
#include "engine/ImageMetadata.h"
#include "engine/PictureGuard.h"
#include "platform/Failure.h"

namespace tolvane {

// `metadata`, when given, receives the colour profile, Exif and XMP the file
// holds; the bitmap carries none of the decoder's own.
Bitmap LoadCheckedInput(const std::string& path, ImageMetadata* metadata = nullptr, Failure* failure = nullptr);

// The checks and the decoder on bytes in memory (any kind but PNG, whose
// checks are its own). `path`, when given, is the name whose extension must
// match the kind the bytes show.
Bitmap DecodeCheckedPicture(std::vector<uint8_t>& bytes, const PictureLimits& limits, ImageMetadata* metadata,
                            Failure* failure, const std::string& path = {});

// Turns or flips the picture as an Exif orientation (1 to 8) asks.
Bitmap ApplyOrientation(Bitmap bitmap, int orientation);

}  // namespace tolvane
