#pragma once
// What every fuzz target shares. A target is a plain function that takes the
// fuzzer's bytes and answers 0; whatever the bytes, the code under test must
// not crash, hang, leak or trip a sanitizer. A promise of that code that the
// target can check is checked with FUZZ_CHECK, which aborts so that the
// fuzzer keeps the input. The same functions replay the saved corpora in the
// test suite, so they build with and without libFuzzer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <FreeImage.h>

#include "formats/PictureGuard.h"
#include "support/TempDir.h"

#ifdef TOLVANE_LIBFUZZER
#define TOLVANE_FUZZ_ENTRY(function)                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        return function(data, size);                                            \
    }
#else
#define TOLVANE_FUZZ_ENTRY(function)
#endif

#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)

namespace tolvane::fuzz {

int FuzzPng(const uint8_t* data, size_t size);
int FuzzConversion(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzCommandLine(const uint8_t* data, size_t size);
int FuzzLanguageFile(const uint8_t* data, size_t size);
int FuzzListFile(const uint8_t* data, size_t size);
int FuzzFileSignature(const uint8_t* data, size_t size);
int FuzzUpdateResponse(const uint8_t* data, size_t size);
int FuzzTheme(const uint8_t* data, size_t size);
int FuzzJpeg(const uint8_t* data, size_t size);
int FuzzTiff(const uint8_t* data, size_t size);
int FuzzWebp(const uint8_t* data, size_t size);
int FuzzBmp(const uint8_t* data, size_t size);
int FuzzGif(const uint8_t* data, size_t size);
int FuzzAvif(const uint8_t* data, size_t size);
int FuzzJxl(const uint8_t* data, size_t size);
int FuzzPlainPng(const uint8_t* data, size_t size);
int FuzzPicture(const uint8_t* data, size_t size);
int FuzzInflate(const uint8_t* data, size_t size);

// Draws choices from the front of the fuzzer's bytes; what is left is the
// payload. Running out of bytes gives zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return size_ ? (--size_, *data_++) : 0; }
    bool Flag() { return Byte() & 1; }
    // 0 to count - 1.
    int Pick(int count) { return count > 0 ? Byte() % count : 0; }
    int Between(int low, int high) {
        const uint32_t value = uint32_t{Byte()} << 8 | Byte();
        return low + static_cast<int>(value % static_cast<uint32_t>(high - low + 1));
    }
    // A text of up to `limit` bytes, its length taken from the input.
    std::string Text(size_t limit);
    std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    const uint8_t* data_;
    size_t size_;
};

std::string ReadWholeFile(const std::string& path);

// Pixel budget of the targets that decode: small, so that every input they
// accept decodes in milliseconds.
inline constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 18;

// Sets the checksum of every whole chunk of PNG bytes right, so that mutated
// bytes get past the decoder's checksum test. Other bytes are left alone.
void FixPngChecksums(std::string& bytes);

// Input bytes of one kind through the picture guard, with the small pixel
// budget, and then its decoder; bytes of another kind are passed over, so
// that each target stays on its own decoder. What decodes must have the size
// the guard was told.
int FuzzInputPicture(std::string_view family, const uint8_t* data, size_t size);

// What tells two decoded bitmaps apart (type, size, depth, palette,
// transparency, resolution, background, pixels), or empty when nothing does.
std::string BitmapDifference(FIBITMAP* a, FIBITMAP* b);

// A private folder for the files a target needs, removed with its contents.
class ScratchFolder {
public:
    // Ends with '/'.
    const std::string& path() const { return path_; }
    // Writes a file in the folder and answers its full path.
    std::string Write(const std::string& name, std::string_view bytes) const;
    // Names of what the folder holds, sorted, subfolders included ("a/b.png").
    std::string Listing() const;

private:
    test::TempDir folder_;
    std::string path_ = folder_.str();
};

}  // namespace tolvane::fuzz
