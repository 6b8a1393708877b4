#pragma once
// The writers of output files. Each writes a complete file into the pending
// file that is later moved over the output path, and answers whether every
// byte was produced; none of them touches the output path itself.

#include <FreeImage.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "formats/Bitmap.h"
#include "engine/ConversionJob.h"
#include "engine/JxrWriter.h"
#include "platform/PendingFile.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

// FreeImage's writer of `formatCode` with its save flags.
bool WriteWithFreeImage(FIBITMAP* bitmap, int formatCode, int flags, FILE* stream);

// psd, pcx and dds: the formats written by our own writers of packed pixels.
bool WritesPackedFormat(std::string_view extension);

// psd (with the profile and density of `metadata`), pcx or dds from a 24- or
// 32-bit bitmap.
bool WritePackedFormat(FIBITMAP* bitmap, std::string_view extension, const ImageMetadata& metadata, FILE* stream);

// An 8-bit BMP whose colour table holds only the colours up to the highest
// index any pixel uses. `flags` may ask for RLE8.
bool WriteBmpWithColourTable(FIBITMAP* bitmap, int flags, FILE* stream);

// A run-length BMP: RLE8 at 8 bits, RLE4 at 4 bits. Other depths have no
// runs in the format and fail.
bool WriteRunLengthBmp(FIBITMAP* bitmap, FILE* stream);

// A PNG of the bitmap with the profile, density, texts, XMP and Exif of
// `metadata`. A 32-bit bitmap keeps its alpha channel when a pixel uses it
// or `alphaAsked`. `flags` are FreeImage's PNG flags (level, interlacing).
bool WritePngOutput(FIBITMAP* bitmap, int flags, bool alphaAsked, const ImageMetadata& metadata, FILE* stream);

// A TIFF in CMYK (colour mode 1, from a 32-bit bitmap, with the generic CMYK
// profile it was separated with) or CIELAB (colour mode 2, from a 24-bit
// bitmap), converted from sRGB by lcms2. `compression` is the code of the
// compression setting; the fax and LogLuv codes fail.
bool WriteTiffInColourMode(FIBITMAP* bitmap, int32_t colourMode, int32_t compression, FILE* stream);

// An icon of one image of any size from 1 to 256 pixels a side, at the
// bitmap's depth (1, 4, 8, 16 as 5-5-5, 24 or 32), with its 1-bit mask.
bool WriteIcon(FIBITMAP* bitmap, FILE* stream);

// Picks the writer the output format needs and writes `bitmap` with the
// items of `metadata` the format holds (see OutputMetadata.h).
bool WriteOutputImage(FIBITMAP* bitmap, const RunChoices& choices, const OutputSettings& output,
                      const ImageMetadata& metadata, PendingFile& pending);

}  // namespace tolvane
