#include "reliability/PngBytes.h"

#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>

namespace tolvane::test {

namespace {

void PutBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Deflate's bit order: fields least significant bit first, Huffman codes
// most significant bit first.
class BitWriter {
public:
    void Field(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int bits) {
        for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void ZeroBits(uint64_t count) {
        while (count > 0 && used_ != 0) { Bit(0); --count; }
        bytes_.append(count / 8, '\0');
        for (uint64_t i = 0; i < count % 8; ++i) Bit(0);
    }
    std::string Finish() {
        if (used_) bytes_.push_back(static_cast<char>(current_));
        current_ = used_ = 0;
        return std::move(bytes_);
    }

private:
    void Bit(uint32_t bit) {
        current_ |= bit << used_;
        if (++used_ == 8) {
            bytes_.push_back(static_cast<char>(current_));
            current_ = used_ = 0;
        }
    }
    std::string bytes_;
    uint32_t current_ = 0;
    int used_ = 0;
};

}  // namespace

std::string PngChunk(const std::string& type, const std::string& data,
                     std::optional<uint32_t> declaredLength) {
    std::string out;
    PutBigEndian32(out, declaredLength.value_or(static_cast<uint32_t>(data.size())));
    const std::string body = type + data;
    out += body;
    PutBigEndian32(out, static_cast<uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    return out;
}

std::string PngHeaderChunk(uint32_t width, uint32_t height, int bitDepth, int colourType,
                           int interlace) {
    std::string data;
    PutBigEndian32(data, width);
    PutBigEndian32(data, height);
    data += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0,
             static_cast<char>(interlace)};
    return PngChunk("IHDR", data);
}

std::string PngFromChunks(const std::vector<std::string>& chunks) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    for (const auto& chunk : chunks) out += chunk;
    return out;
}

std::string DeflateZeros(uint64_t count) {
    // One dynamic block whose codes are: length 258 -> "0", literal 0 -> "10",
    // end of block -> "11", distance 1 -> "0". A run of 258 zeros then costs
    // two zero bits.
    BitWriter bits;
    bits.Field(1, 1);   // last block
    bits.Field(2, 2);   // dynamic Huffman codes
    bits.Field(29, 5);  // 286 literal/length codes
    bits.Field(0, 5);   // 1 distance code
    bits.Field(14, 4);  // 18 code-length codes
    // Code-length code lengths in their fixed order 16 17 18 0 8 7 9 6 10 5
    // 11 4 12 3 13 2 14 1: symbol 18 gets 1 bit, symbols 1 and 2 get 2 bits.
    const int order[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (int length : order) bits.Field(static_cast<uint32_t>(length), 3);
    // Canonical codes: 18 -> 0, 1 -> 10, 2 -> 11.
    auto zeros = [&](int run) { bits.Code(0, 1); bits.Field(static_cast<uint32_t>(run - 11), 7); };
    bits.Code(3, 2);  // literal 0: length 2
    zeros(138);
    zeros(117);       // literals 1..255 unused
    bits.Code(3, 2);  // end of block: length 2
    zeros(28);        // lengths 257..284 unused
    bits.Code(2, 2);  // length 258 (symbol 285): length 1
    bits.Code(2, 2);  // distance 1: length 1

    if (count > 0) {
        bits.Code(2, 2);  // the first zero as a literal, then copies of it
        const uint64_t rest = count - 1;
        bits.ZeroBits(rest / 258 * 2);
        for (uint64_t i = 0; i < rest % 258; ++i) bits.Code(2, 2);
    }
    bits.Code(3, 2);  // end of block

    std::string out("\x78\x01", 2);
    out += bits.Finish();
    PutBigEndian32(out, static_cast<uint32_t>((count % 65521) << 16 | 1));  // Adler-32 of zeros
    return out;
}

std::string BlackPng(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const uint64_t rowBytes = (uint64_t{width} * channels * bitDepth + 7) / 8;
    std::vector<std::string> chunks{PngHeaderChunk(width, height, bitDepth, colourType)};
    if (colourType == 3) chunks.push_back(PngChunk("PLTE", std::string(3, '\0')));
    chunks.push_back(PngChunk("IDAT", DeflateZeros(uint64_t{height} * (rowBytes + 1))));
    chunks.push_back(PngChunk("IEND", ""));
    return PngFromChunks(chunks);
}

std::string EncodePng(FIBITMAP* bitmap) {
    FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
    std::string out;
    if (FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        out.assign(reinterpret_cast<const char*>(data), size);
    }
    FreeImage_CloseMemory(memory);
    return out;
}

std::string PngSuiteFolder() {
    const std::string folder = "/usr/share/doc/libsixel-examples/examples/images/pngsuite/";
    return std::filesystem::is_directory(folder) ? folder : std::string();
}

double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace tolvane::test
