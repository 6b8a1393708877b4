#pragma once
// Small images made on the spot with FreeImage, for tests that need real files.

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolvane::test {

// A 24-bit gradient of the given size saved in `format` (PNG by default),
// whatever the file's name says. False when FreeImage cannot write it.
bool WriteImage(const std::filesystem::path& path, int width = 8, int height = 6,
                FREE_IMAGE_FORMAT format = FIF_PNG);

// Pictures that declare any size, for the guards against hostile files
// (PNG ones: see reliability/PngBytes.h): a BMP header (54 bytes) with
// `stored` bytes of pixel data after it; a JPEG of its frame header alone.
std::string BmpBytes(int32_t width, int32_t height, int bpp = 24, uint32_t compression = 0, size_t stored = 0);
std::string JpegHeaderBytes(uint16_t width, uint16_t height);
// A PNG whose one IDAT chunk holds `imageData`, checksums right.
std::string PngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string& imageData);

}  // namespace tolvane::test
