#include "support/ImageFixtures.h"

#include <memory>

namespace tolvane::test {

bool WriteImage(const std::filesystem::path& path, int width, int height, FREE_IMAGE_FORMAT format) {
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(FreeImage_Allocate(width, height, 24), FreeImage_Unload);
    if (!bitmap) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            RGBQUAD colour{};
            colour.rgbRed = static_cast<BYTE>(255 * x / (width > 1 ? width - 1 : 1));
            colour.rgbGreen = static_cast<BYTE>(255 * y / (height > 1 ? height - 1 : 1));
            colour.rgbBlue = 128;
            FreeImage_SetPixelColor(bitmap.get(), static_cast<unsigned>(x), static_cast<unsigned>(y), &colour);
        }
    }
    return FreeImage_Save(format, bitmap.get(), path.string().c_str(), 0) != 0;
}

}  // namespace tolvane::test
