/*
 * Supplies the pieces the fuzz targets share. Targets draw a length-prefixed text from the
 * fuzzer's bytes, write inputs into a scratch folder and later read files back or list the folder
 * to check what a run left on disk. Decoding targets pass bytes through FuzzInputPicture, which
 * keeps only bytes of one reader family and decodes them under a small pixel budget.
 * FixPngChecksums repairs mutated PNG bytes before decoding, and BitmapDifference names the first
 * property in which two decoded bitmaps disagree.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <zlib.h>

#include "formats/InputLoader.h"
#include "formats/InputReaders.h"

namespace tolvane::fuzz {

std::string Input::Text(size_t limit) {
    // A braced list is evaluated left to right, so size_ is read after the length byte has been
    // taken; limit 255, length byte 10 and 4 bytes left give a text of 4 bytes, and empty input
    // gives an empty text.
    const size_t length = std::min<size_t>({Byte(), limit, size_});
    std::string text(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    size_ -= length;
    return text;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BitmapDifference(FIBITMAP* a, FIBITMAP* b) {
    // Two null bitmaps count as equal; the checks then go from cheap properties to pixels and stop
    // at the first difference.
    if (!a || !b) return a == b ? "" : "only one decoded";
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b)) return "type";
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return "size";
    if (FreeImage_GetBPP(a) != FreeImage_GetBPP(b)) return "depth";
    if (FreeImage_GetColorsUsed(a) != FreeImage_GetColorsUsed(b)) return "palette size";
    if (FreeImage_GetColorsUsed(a) &&
        std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), FreeImage_GetColorsUsed(a) * sizeof(RGBQUAD)))
        return "palette";
    if (FreeImage_IsTransparent(a) != FreeImage_IsTransparent(b)) return "transparent flag";
    const unsigned count = FreeImage_GetTransparencyCount(a);
    if (count != FreeImage_GetTransparencyCount(b)) return "transparency count";
    if (count && std::memcmp(FreeImage_GetTransparencyTable(a), FreeImage_GetTransparencyTable(b), count))
        return "transparency table";
    if (FreeImage_GetDotsPerMeterX(a) != FreeImage_GetDotsPerMeterX(b) ||
        FreeImage_GetDotsPerMeterY(a) != FreeImage_GetDotsPerMeterY(b))
        return "resolution";
    if (FreeImage_HasBackgroundColor(a) != FreeImage_HasBackgroundColor(b)) return "background";
    const unsigned rowBytes = FreeImage_GetLine(a);
    // Each row is compared over FreeImage_GetLine bytes, the pixel data of a row, and the first
    // differing row is named.
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        rowBytes))
            return "pixels of row " + std::to_string(y);
    return {};
}

void FixPngChecksums(std::string& bytes) {
    constexpr size_t kSignature = 8;
    if (bytes.size() < kSignature || bytes.compare(1, 3, "PNG") != 0) return;
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    // Each chunk is 4 length bytes, 4 type bytes, data and a 4-byte CRC over type and data; a
    // 13-byte chunk at position 8 gets its CRC at 29 and the next chunk starts at 33. The walk
    // stops at a length that overruns the bytes or when fewer than 12 remain.
    for (size_t pos = kSignature; bytes.size() - pos >= 12;) {
        const uint64_t length = uint64_t{data[pos]} << 24 | data[pos + 1] << 16 | data[pos + 2] << 8 | data[pos + 3];
        if (length > bytes.size() - pos - 12) return;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data + pos + 4, static_cast<uInt>(length + 4));
        unsigned char* out = data + pos + 8 + length;
        out[0] = static_cast<unsigned char>(crc >> 24);
        out[1] = static_cast<unsigned char>(crc >> 16);
        out[2] = static_cast<unsigned char>(crc >> 8);
        out[3] = static_cast<unsigned char>(crc);
        pos += 12 + length;
    }
}

std::string ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
    const std::string path = path_ + name;
    // Parent folders are created so names such as "in/picture.png" work.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so a failed flush also aborts.
    FUZZ_CHECK(out.good());
    return path;
}

std::string ScratchFolder::Listing() const {
    std::vector<std::string> names;
    // Names are relative to the folder and sorted, so two listings of the same contents compare
    // equal.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
        names.push_back(entry.path().lexically_relative(path_).string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) listing += name + "\n";
    return listing;
}

int FuzzInputPicture(std::string_view family, const uint8_t* data, size_t size) {
    PictureLimits limits = InputPictureLimits();
    // The input limits are kept except for the pixel count, lowered to the fuzz budget.
    limits.maxPixels = kFuzzMaxPixels;
    PictureFacts facts;
    if (CheckPictureBytes(data, size, &facts, limits) != PictureVerdict::Accepted ||
        facts.reader->family != family)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ImageMetadata metadata;
    Failure failure;
    const Bitmap bitmap = DecodeCheckedPicture(bytes, limits, &metadata, &failure);
    // A decode either yields a bitmap within the pixel budget or reports a failure; anything else
    // aborts.
    if (bitmap) {
        // A turn may swap the sides; the budget holds either way.
        FUZZ_CHECK(uint64_t{FreeImage_GetWidth(bitmap.get())} * FreeImage_GetHeight(bitmap.get()) <= limits.maxPixels);
    } else {
        FUZZ_CHECK(static_cast<bool>(failure));
    }
    return 0;
}

}  // namespace tolvane::fuzz
