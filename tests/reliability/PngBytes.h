#pragma once
// Hand-made PNG files for tests that need chunks no encoder would write.

#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// One chunk: length, type, data and a correct CRC. A declared length other
// than the data's own makes a lying chunk.
std::string PngChunk(const std::string& type, const std::string& data,
                     std::optional<uint32_t> declaredLength = std::nullopt);

std::string PngHeaderChunk(uint32_t width, uint32_t height, int bitDepth, int colourType,
                           int interlace = 0);

// Signature, then the chunks as given.
std::string PngFromChunks(const std::vector<std::string>& chunks);

// A zlib stream that inflates to `count` zero bytes, built directly so that
// gigabytes cost milliseconds: it reaches deflate's densest ratio (1032:1).
std::string DeflateZeros(uint64_t count);

// A complete, valid all-black picture (filter bytes and pixels all zero).
std::string BlackPng(uint32_t width, uint32_t height, int bitDepth, int colourType);

// The bytes FreeImage writes for the bitmap as PNG.
std::string EncodePng(FIBITMAP* bitmap);

// Where the PNG test suite of the libsixel examples lies; empty when missing.
std::string PngSuiteFolder();

// Peak resident memory of this process so far, in MiB.
double PeakMemoryMiB();

}  // namespace tolvane::test
