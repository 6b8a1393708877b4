#pragma once
// Inflates raw deflate data several times faster than zlib while taking
// exactly the streams zlib takes: a length or distance code deflate does not
// define, too many code lengths, an over-full or incomplete code (but for
// zlib's one code of one bit), a repeat with nothing to repeat or past the
// lengths, a distance reaching before the first byte, a bad stored length
// and a cut stream are all refused. Input arrives in pieces from a source,
// output leaves in batches to a sink, so neither the compressed data nor the
// whole output is held at once.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvane {

class InflateInput {
public:
    virtual ~InflateInput() = default;
    // Points `data` at the next `size` bytes; `size` 0 once there are no
    // more. False when they cannot be had (a read error, a bad checksum).
    virtual bool Next(const uint8_t*& data, size_t& size) = 0;
};

class InflateOutput {
public:
    virtual ~InflateOutput() = default;
    // `size` inflated bytes at `data` that were not taken before, oldest
    // first. Sets `taken` to how many of them it took (from the front); the
    // rest come again, with more after them, at the next call; at the
    // stream's end (`last`) all must be taken. False stops the inflating.
    // The bytes must not be written to: they are also the window that later
    // distances reach into.
    virtual bool Take(const uint8_t* data, size_t size, bool last, size_t& taken) = 0;
};

class Inflater {
public:
    // Output goes to the sink at least `batchBytes` at a time (up to 32 KiB
    // more, the window's room); the sink must be able to take something of
    // any `batchBytes` bytes. Over 1 GiB is not Ready().
    explicit Inflater(size_t batchBytes);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Whether the buffers could be had.
    bool Ready() const { return buffer_ != nullptr; }

    // Inflates one whole raw deflate stream: true only when it is valid to
    // its final block, inflates to at most `limit` bytes and the sink took
    // them all. Bytes after the stream are not judged.
    bool Run(InflateInput& input, InflateOutput& output, uint64_t limit);

    // After a successful Run, the `count` bytes that follow the stream's
    // last byte (whose unused bits are skipped); false if the input ends
    // before. Bytes after these stay with the input.
    bool ReadAfter(InflateInput& input, uint8_t* out, size_t count);

    struct Tables;

private:
    // The bit buffer and the piece it is filled from.
    struct Bits {
        uint64_t value;
        unsigned count;
        const uint8_t* in;
        const uint8_t* end;
    };
    bool NextPiece(Bits& bits);
    bool RefillSlowly(Bits& bits);
    uint8_t* Flush(uint8_t* out, bool last);

    size_t batch_;
    size_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    std::unique_ptr<Tables> tables_;
    InflateInput* input_ = nullptr;
    InflateOutput* output_ = nullptr;
    uint64_t limit_ = 0;
    bool exhausted_ = false;
    // Zero bytes made up past the input's end, so that the last codes can be
    // looked up at full width; a stream that uses one of their bits is cut.
    unsigned madeUp_ = 0;
    uint8_t* taken_ = nullptr;  // the first byte the sink has not taken
    uint64_t dropped_ = 0;      // bytes slid out of the buffer
    // Where Run left off, for ReadAfter: the unused whole bytes.
    Bits rest_{};
};

}  // namespace tolvane
