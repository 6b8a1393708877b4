#pragma once
// Loading an input PNG: checked first (see PngPrecheck.h), then decoded, with
// the file opened once. A file refused by the checks loads as nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"
#include "formats/png/PngPrecheck.h"
#include "platform/Failure.h"

namespace tolvane {

// The bitmap carries none of the decoder's own metadata: `metadata`, when
// given, receives what the file holds, and the writers take it from there.
// Metadata chunks over the checks' budget are left out, and the picture
// loads without them. `failure`, when given, receives why nothing loaded.
Bitmap LoadCheckedPng(const std::string& path, ImageMetadata* metadata = nullptr, Failure* failure = nullptr);
// The same for a file already open, at its start, of `size` bytes; the
// descriptor is closed.
Bitmap LoadCheckedPng(int fd, uint64_t size, ImageMetadata* metadata, Failure* failure);

// The same for the file's bytes in memory (which may be changed).
Bitmap DecodeCheckedPngBytes(std::vector<uint8_t>& bytes, ImageMetadata* metadata, Failure* failure);

// The chunks of an accepted file the decoders must not see, in file order:
// those over budget, and the gamma of a file that has a colour profile.
std::vector<PngChunkSpan> PngChunksHiddenFromDecoder(const PngChunkMap& chunks);
// Cuts those chunks out of the file's bytes.
void RemovePngChunks(std::vector<uint8_t>& bytes, const std::vector<PngChunkSpan>& hidden);

}  // namespace tolvane
