#include "formats/PictureGuard.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/InputReaders.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// Formats whose coding has no floor on bits per pixel (a flat picture may
// take a few bytes whatever its size) are held to this much: the free part
// keeps honest plain pictures, the ratio keeps a file of a few hundred bytes
// from asking for gigabytes.
constexpr uint64_t kFreePixels = uint64_t{1} << 22;
constexpr uint64_t kPixelsPerByte = 16384;

}  // namespace

bool PlausiblePixelCount(uint64_t pixels, uint64_t size) { return pixels <= kFreePixels + size * kPixelsPerByte; }

PictureVerdict CheckPictureBytes(const uint8_t* data, size_t size, PictureFacts* factsOut,
                                 const PictureLimits& limits) {
    PictureFacts facts;
    facts.reader = data ? RecogniseInput(data, std::min(size, kRecogniseBytes)) : nullptr;
    if (facts.reader && !limits.anyKind && !facts.reader->drawable) facts.reader = nullptr;
    PictureVerdict verdict = PictureVerdict::NotAPicture;
    if (size > limits.maxFileBytes) verdict = PictureVerdict::FileTooLarge;
    else if (facts.reader) verdict = facts.reader->check(data, size, facts, limits);
    // The budget comes before plausibility: a large file may be honest, and
    // is still refused for its size.
    const bool sized = facts.width && facts.height;
    if (sized && verdict != PictureVerdict::Damaged &&
        (facts.width > limits.maxSide || facts.height > limits.maxSide ||
         uint64_t{facts.width} * facts.height > limits.maxPixels))
        verdict = PictureVerdict::TooLarge;
    if (factsOut) *factsOut = facts;
    return verdict;
}

PictureLimits InputPictureLimits() {
    PictureLimits limits;
    limits.maxSide = UINT32_MAX;
    limits.maxFileBytes = uint64_t{1} << 30;
    limits.anyKind = true;
    return limits;
}

PictureVerdict ReadCheckedPicture(const std::string& path, std::vector<uint8_t>& bytes, PictureFacts* facts,
                                  const PictureLimits& limits) {
    bytes.clear();
    if (facts) *facts = {};
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) return PictureVerdict::Unreadable;
    PictureVerdict verdict = PictureVerdict::FileTooLarge;
    if (size <= limits.maxFileBytes) {
        try {
            bytes.resize(static_cast<size_t>(size));
            // A file that shrank while it was read is checked as it is now.
            bytes.resize(ReadFully(fd, bytes.data(), bytes.size()));
            verdict = CheckPictureBytes(bytes.data(), bytes.size(), facts, limits);
        } catch (const std::bad_alloc&) {
            verdict = PictureVerdict::Unreadable;
        }
    }
    close(fd);
    if (verdict != PictureVerdict::Accepted) bytes.clear();
    return verdict;
}

std::string DescribePictureVerdict(PictureVerdict verdict, const PictureFacts& facts) {
    const std::string size = std::to_string(facts.width) + " x " + std::to_string(facts.height) + " pixels";
    switch (verdict) {
        case PictureVerdict::Accepted: return "accepted";
        case PictureVerdict::Unreadable: return "cannot be read as a regular file";
        case PictureVerdict::NotAPicture: return "is not a PNG, JPEG or BMP picture";
        case PictureVerdict::Damaged: return "is damaged";
        case PictureVerdict::TooLarge: return "is too large (" + size + ")";
        case PictureVerdict::Implausible: return "declares " + size + ", more than its bytes can hold";
        case PictureVerdict::FileTooLarge: return "is too large a file";
    }
    return {};
}

}  // namespace tolvane
