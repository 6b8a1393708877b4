#pragma once
// The reader registry: one row per input format, holding everything the
// program knows about reading it. The loader, the picture guard, the memory
// budget, the "File Format:" line, the --input-formats list and the desktop's
// file filter all read these rows; nothing else lists the input formats.
//
// A row (InputReader), in the order of its fields:
//   family       the --input-formats word and the row's name ("jpg")
//   extensions   comma-separated, lower case, the family's own first
//                ("jpg,jpeg,jpe,jif"); a file named so must hold this format
//   description  the format's name in the desktop's file filter
//   drawable     also read for watermark and theme pictures (the guard's
//                default limits admit only these rows)
//   yields       the metadata items its decoder hands on (MetadataItem bits)
//   recognise    whether the first bytes (at most kRecogniseBytes; fewer for
//                a shorter file) are of this format
//   signature    the "File Format:" name for those bytes ("JPEG/EXIF"); null
//                where the generic signature table names them
//   check        reads the header of the whole file's bytes, never a pixel:
//                fills PictureFacts (size, depth, channels, frames, density,
//                orientation, colour space) and answers the verdict; the
//                guard applies the pixel budget after it
//   peakBytes    the most memory converting such a picture takes at once,
//                from the facts (decoded picture and the steps' copies)
//   decode       the picture from checked bytes: the frame to take, the
//                limits it was checked against, the metadata record to fill
//                (may be null) and the failure when nothing decodes (may be
//                null; the loader says "cannot be decoded" for a row that
//                sets none); the bytes may be changed on the way
//   available    optional: whether the code behind check and decode can be
//                had (a module that may be missing); null for always
//   loadFile     optional: the same from an open file of `size` bytes,
//                checked by the row itself, for formats read in pieces
//                rather than whole (the descriptor is closed)
//
// A new input format is one row, defined in a file (or folder) of its own
// under formats/, and one line in the registry's list (InputReaders.cpp).
// Rows whose decoder lives in the codec module forward check and decode to it
// (CodecReaders.h); they are recognised without loading it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"
#include "formats/PictureGuard.h"
#include "platform/Failure.h"

namespace tolvane {

// The metadata items a reader can hand on.
enum MetadataItem : uint32_t {
    kYieldsIcc = 1u << 0,
    kYieldsExif = 1u << 1,
    kYieldsXmp = 1u << 2,
    kYieldsDensity = 1u << 3,
    kYieldsGamma = 1u << 4,
    kYieldsText = 1u << 5,
};

inline constexpr size_t kRecogniseBytes = 32;

struct InputReader {
    std::string_view family;
    std::string_view extensions;
    std::string_view description;
    bool drawable = false;
    uint32_t yields = 0;
    bool (*recognise)(const uint8_t* head, size_t size) = nullptr;
    const char* (*signature)(const uint8_t* head, size_t size) = nullptr;
    PictureVerdict (*check)(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) = nullptr;
    uint64_t (*peakBytes)(const PictureFacts& facts) = nullptr;
    Bitmap (*decode)(std::vector<uint8_t>& bytes, uint32_t frame, const PictureLimits& limits, ImageMetadata* metadata,
                     Failure* failure) = nullptr;
    bool (*available)() = nullptr;
    Bitmap (*loadFile)(int fd, uint64_t size, ImageMetadata* metadata, Failure* failure) = nullptr;

    bool HasExtension(std::string_view lowerExtension) const;
};

// Every row, in the order `--input-formats=all` lists them.
std::span<const InputReader* const> InputReaders();

// The row whose first bytes these are; null for none.
const InputReader* RecogniseInput(const uint8_t* head, size_t size);
// The row of an extension (lower case, without the dot); null for none.
const InputReader* InputReaderOfExtension(std::string_view extension);
// The row whose extension a path's name ends with (any case); null for none.
const InputReader* InputReaderOfName(std::string_view path);

// The common part of the peak estimates: the decoded picture of `decodedBits`
// bits per pixel beside the two 32-bit working copies the steps make (a
// step's result lives beside the bitmap it replaces).
uint64_t DecodedPeakBytes(const PictureFacts& facts, double decodedBitsPerPixel);

}  // namespace tolvane
