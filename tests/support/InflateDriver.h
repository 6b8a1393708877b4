#pragma once
// zlib's raw inflate and our Inflater over the same bytes, driven the same
// way by the unit tests and the fuzz target: zlib's verdict is the one ours
// must give.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/png/Inflater.h"

namespace tolvane::test {

struct Inflated {
    bool ok = false;
    std::vector<uint8_t> bytes;
    // Input bytes the stream took, its last byte counted whole.
    size_t used = 0;
};

// Valid only when the stream ends and inflates to at most `limit` bytes.
inline Inflated ZlibRawInflate(const uint8_t* data, size_t size, uint64_t limit) {
    Inflated result;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return result;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> buffer(1 << 16);
    int status;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        result.bytes.insert(result.bytes.end(), buffer.data(), z.next_out);
    } while (status == Z_OK && result.bytes.size() <= limit);
    result.ok = status == Z_STREAM_END && result.bytes.size() <= limit;
    result.used = size - z.avail_in;
    inflateEnd(&z);
    return result;
}

// Hands the data out in pieces of the sizes `pieceSize` answers, each in a
// buffer of its own that is overwritten and freed at the next call, as a
// reader that reuses its buffer would: a piece used after its time shows.
class PieceInput : public InflateInput {
public:
    PieceInput(const uint8_t* data, size_t size, std::function<size_t()> pieceSize)
        : data_(data), size_(size), pieceSize_(std::move(pieceSize)) {}

    bool Next(const uint8_t*& data, size_t& size) override {
        if (failAfter_ == 0) return false;
        if (failAfter_ > 0) --failAfter_;
        if (piece_) std::memset(piece_.get(), 0xA5, pieceBytes_);
        pieceBytes_ = std::min(std::max<size_t>(pieceSize_(), 1), size_ - pos_);
        piece_ = std::make_unique<uint8_t[]>(std::max<size_t>(pieceBytes_, 1));
        std::memcpy(piece_.get(), data_ + pos_, pieceBytes_);
        pos_ += pieceBytes_;
        data = piece_.get();
        size = pieceBytes_;
        return true;
    }

    // Reading fails at the call after `pieces` more pieces.
    void FailAfter(int pieces) { failAfter_ = pieces; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::function<size_t()> pieceSize_;
    std::unique_ptr<uint8_t[]> piece_;
    size_t pieceBytes_ = 0;
    int failAfter_ = -1;
};

// Takes whole rows of `row` bytes (everything when `row` is 0, and at the
// end), as a reader unfiltering rows does, and notes in `fault` any broken
// promise of the Inflater's: bytes left over that do not come again first,
// anything offered after the end.
class RowOutput : public InflateOutput {
public:
    explicit RowOutput(size_t row = 0) : row_(row) {}

    bool Take(const uint8_t* data, size_t size, bool last, size_t& taken) override {
        if (ended_) fault = "bytes offered after the last batch";
        if (size < held_.size() || (!held_.empty() && std::memcmp(data, held_.data(), held_.size()) != 0))
            fault = "bytes left over did not come again first";
        taken = last || row_ == 0 ? size : size / row_ * row_;
        if (takeAtEnd_ && last) taken = std::min(taken, *takeAtEnd_);
        bytes.insert(bytes.end(), data, data + taken);
        held_.assign(data + taken, data + size);
        ended_ = last;
        return bytes.size() <= refuseAfter_;
    }

    // Answers false once more than `count` bytes were taken.
    void RefuseAfter(size_t count) { refuseAfter_ = count; }
    // Takes at most `count` bytes of the last batch.
    void TakeAtEnd(size_t count) { takeAtEnd_ = count; }

    std::vector<uint8_t> bytes;
    std::string fault;

private:
    size_t row_;
    std::vector<uint8_t> held_;
    bool ended_ = false;
    size_t refuseAfter_ = SIZE_MAX;
    std::optional<size_t> takeAtEnd_;
};

}  // namespace tolvane::test
