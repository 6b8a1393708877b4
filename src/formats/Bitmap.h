#pragma once
// Conventions shared by every pipeline step:
// - A step takes the bitmap by value (ownership moves in) and returns the
//   bitmap to continue with. A step that makes a new bitmap lets the old one
//   go; the caller only ever uses the returned handle.
// - A step that fails returns an empty handle; the pipeline then fails the
//   file when it tries to write it.
// - Steps never print; they answer through the returned handle.

#include <FreeImage.h>

#include <memory>

namespace tolvane {

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const {
        if (bitmap) FreeImage_Unload(bitmap);
    }
};

using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryStreamDeleter {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// A FreeImage memory stream, closed with its handle.
using MemoryStream = std::unique_ptr<FIMEMORY, MemoryStreamDeleter>;

// Replaces the handle by the result of a FreeImage call that makes a new
// bitmap from it (FreeImage_ConvertTo24Bits and friends).
template <typename Make>
Bitmap Replace(Bitmap bitmap, Make make) {
    if (!bitmap) return bitmap;
    return Bitmap(make(bitmap.get()));
}

}  // namespace tolvane
