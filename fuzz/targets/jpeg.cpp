// JPEG input bytes through the picture guard and the decoder.
#include "FuzzSupport.h"
#include "formats/PictureGuard.h"

namespace tolvane::fuzz {

int FuzzJpeg(const uint8_t* data, size_t size) { return FuzzInputPicture("jpg", data, size); }

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzJpeg)
