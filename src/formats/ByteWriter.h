#pragma once
// Writes the fields of a binary format into a stream in either byte order and
// remembers whether every write succeeded, so a writer checks once at its end.

#include <cstdint>
#include <cstdio>
#include <span>

namespace tolvane {

class ByteWriter {
public:
    explicit ByteWriter(FILE* stream) : stream_(stream), ok_(stream != nullptr) {}

    void Bytes(std::span<const uint8_t> bytes) {
        if (ok_ && !bytes.empty()) ok_ = std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
    }
    void Byte(uint8_t value) {
        if (ok_) ok_ = std::fputc(value, stream_) != EOF;
    }
    void Zeros(size_t count) {
        for (size_t i = 0; i < count; ++i) Byte(0);
    }
    void Little16(uint16_t value) { Put(value, 2, false); }
    void Little32(uint32_t value) { Put(value, 4, false); }
    void Big16(uint16_t value) { Put(value, 2, true); }
    void Big32(uint32_t value) { Put(value, 4, true); }

    bool Ok() const { return ok_ && !std::ferror(stream_); }

private:
    void Put(uint32_t value, int size, bool bigEndian) {
        uint8_t bytes[4];
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
            bytes[i] = static_cast<uint8_t>(value >> shift);
        }
        Bytes(std::span<const uint8_t>(bytes, static_cast<size_t>(size)));
    }

    FILE* stream_;
    bool ok_;
};

}  // namespace tolvane
