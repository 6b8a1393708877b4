#pragma once
// Our own decoder for the PNGs most runs meet: not interlaced, 8 bits per
// sample, grey, RGB, palette (with or without transparency), grey+alpha and
// RGBA, and the same but palette at 16 bits (without transparency). It inflates and unfilters a batch of rows at a time, and gives the
// very bitmap FreeImage's loader gives (type, depth, palette, transparency,
// resolution, pixels). Every file it is not sure to match that way, and any
// fault on the way, is declined: the caller then loads the file with
// FreeImage, so results never depend on which reader ran.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ByteSource.h"
#include "formats/png/PngPrecheck.h"

namespace tolvane {

// `source` is the file the checks accepted with `chunks` as their map, in
// memory or read a piece at a time; the chunks in `hidden` are those the
// decoder must not see. An empty bitmap means declined.
Bitmap ReadPlainPng(const ByteSource& source, const PngHeader& header, const PngChunkMap& chunks,
                    const std::vector<PngChunkSpan>& hidden);
inline Bitmap ReadPlainPng(const uint8_t* data, size_t size, const PngHeader& header, const PngChunkMap& chunks,
                           const std::vector<PngChunkSpan>& hidden) {
    return ReadPlainPng(ByteSource(data, size), header, chunks, hidden);
}

// Whether the header alone already rules this reader out.
bool PlainPngCandidate(const PngHeader& header);

}  // namespace tolvane
