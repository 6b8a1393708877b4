#pragma once
// Small images made on the spot with FreeImage, for tests that need real files.

#include <FreeImage.h>

#include <filesystem>

namespace tolvane::test {

// A 24-bit gradient of the given size saved in `format` (PNG by default),
// whatever the file's name says. False when FreeImage cannot write it.
bool WriteImage(const std::filesystem::path& path, int width = 8, int height = 6,
                FREE_IMAGE_FORMAT format = FIF_PNG);

}  // namespace tolvane::test
