/*
 * Holds the fixed list of input-format rows and answers lookups over it: by a file's first bytes,
 * by a lower-case extension, or by a path whose extension is folded to lower case first. Each
 * lookup walks the rows in list order and returns the first match, or null. DecodedPeakBytes gives
 * the shared part of the rows' memory estimates.
 */
#include "formats/InputReaders.h"

#include <array>

namespace tolvane {

// Each defined in its format's own file.
extern const InputReader kPngReader, kJpegReader, kTiffReader, kWebpReader, kBmpReader, kGifReader, kAvifReader,
    kJxlReader;

namespace {

// The order `--input-formats=all` lists them; their first bytes never
// overlap, so it does not matter for recognising.
constexpr std::array<const InputReader*, 8> kReaders = {
    &kPngReader, &kJpegReader, &kTiffReader, &kWebpReader, &kBmpReader, &kGifReader, &kAvifReader, &kJxlReader,
};

}  // namespace

// Compares each comma-separated entry with the argument exactly and case-sensitively, so "JPG"
// matches no entry of "jpg,jpeg".
bool InputReader::HasExtension(std::string_view lowerExtension) const {
    std::string_view list = extensions;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == lowerExtension) return true;
        // The last entry has no comma after it, so npos ends the walk.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::span<const InputReader* const> InputReaders() { return kReaders; }

const InputReader* RecogniseInput(const uint8_t* head, size_t size) {
    if (!head) return nullptr;
    for (const InputReader* reader : kReaders)
        if (reader->recognise(head, size)) return reader;
    return nullptr;
}

const InputReader* InputReaderOfExtension(std::string_view extension) {
    if (extension.empty()) return nullptr;
    for (const InputReader* reader : kReaders)
        if (reader->HasExtension(extension)) return reader;
    return nullptr;
}

const InputReader* InputReaderOfName(std::string_view path) {
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "a.d/file" gives null.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return nullptr;
    std::string extension(path.substr(dot + 1));
    // Only ASCII A to Z fold, so "PHOTO.JPG" looks up "jpg".
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return InputReaderOfExtension(extension);
}

uint64_t DecodedPeakBytes(const PictureFacts& facts, double decodedBitsPerPixel) {
    // Widened before multiplying so the product cannot wrap in 32 bits.
    const uint64_t pixels = uint64_t{facts.width} * facts.height;
    const auto decoded = static_cast<uint64_t>(static_cast<double>(pixels) * decodedBitsPerPixel / 8 + 0.5);
    // Every step after loading works on at most 32 bits per pixel.
    constexpr uint64_t kWorkingCopies = 2;
    // A 1000 x 1000 picture at 24 bits gives 3,000,000 + 2 * 4 * 1,000,000 = 11,000,000 bytes.
    return decoded + kWorkingCopies * 4 * pixels;
}

}  // namespace tolvane
