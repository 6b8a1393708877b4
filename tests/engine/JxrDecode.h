#pragma once
#include <string>

#include "formats/Bitmap.h"

namespace tolvane::test {

// Decodes a JPEG XR file with the JPEG XR library into a bitmap of the
// matching kind; `bpp` is the depth of the file's pixel format.
Bitmap DecodeJxr(const std::string& path, int& bpp);

}  // namespace tolvane::test
