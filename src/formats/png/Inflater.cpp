#include "formats/png/Inflater.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace tolvane {

namespace {

// Distances reach back at most this far.
constexpr size_t kWindow = 32768;
// Room past the flush point: two literals and a longest match, written in
// 16-byte pieces that may run 15 bytes past its end, or a stored block's
// bytes from the bit buffer.
constexpr size_t kMargin = 512;
// Far more than a row of the largest picture anyone inflates this way.
constexpr size_t kLargestBatch = size_t{1} << 30;

// Root table sizes: 11 bits hold every literal of a typical code in one
// look-up. The entry counts are the most any code of 288 (32) symbols of at
// most 15 bits needs with such a root, sub-tables included.
constexpr unsigned kLitRoot = 11;
constexpr unsigned kDistRoot = 8;
constexpr unsigned kLengthsRoot = 7;
constexpr size_t kLitEntries = 2342;
constexpr size_t kDistEntries = 402;
constexpr size_t kLengthsEntries = 1u << kLengthsRoot;

// A table entry: bits 0-7 the bits to take (codeword and extra bits; for a
// sub-table pointer, the sub-table's index bits), bits 8-11 the codeword's
// own bits, then the flags, and in bits 16-31 the literal, the base length
// or distance, the code length symbol, or the sub-table's start.
constexpr uint32_t kLiteral = 1u << 12;
constexpr uint32_t kExceptional = 1u << 13;  // a sub-table, the block's end, or no symbol
constexpr uint32_t kSubtable = 1u << 14;
constexpr uint32_t kEnd = 1u << 15;
constexpr uint32_t kInvalid = kExceptional;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code length code's lengths.
constexpr std::array<uint8_t, 19> kLengthsOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Code { Lengths, Literals, Distances };

uint32_t EntryFor(Code code, unsigned symbol, unsigned bits) {
    const auto entry = [bits](uint32_t value, unsigned extra) { return value << 16 | bits << 8 | (bits + extra); };
    switch (code) {
        case Code::Lengths: return entry(symbol, 0);
        case Code::Literals:
            if (symbol < 256) return entry(symbol, 0) | kLiteral;
            if (symbol == 256) return bits | kExceptional | kEnd;
            // Symbols 286 and 287 are in the fixed code but mean nothing.
            if (symbol >= 286) return kInvalid;
            return entry(kLengthBase[symbol - 257], kLengthExtra[symbol - 257]);
        case Code::Distances:
            if (symbol >= 30) return kInvalid;  // in the fixed code too
            return entry(kDistanceBase[symbol], kDistanceExtra[symbol]);
    }
    return kInvalid;
}

unsigned Reversed(unsigned code, unsigned bits) {
    unsigned out = 0;
    for (unsigned i = 0; i < bits; ++i, code >>= 1) out = out << 1 | (code & 1);
    return out;
}

// Builds the decoding table of the canonical code with these lengths, as
// zlib judges it: an over-full code is refused, an incomplete one too but
// for a single one-bit code of literals or distances (its other half, like
// every distance of an empty distance code, is refused when met).
bool BuildTable(Code code, const uint8_t* lengths, unsigned symbols, unsigned root, uint32_t* table, size_t entries) {
    std::array<unsigned, 16> count{};
    for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
    count[0] = 0;
    int left = 1;
    unsigned longest = 0;
    for (unsigned bits = 1; bits <= 15; ++bits) {
        left = 2 * left - static_cast<int>(count[bits]);
        if (left < 0) return false;
        if (count[bits]) longest = bits;
    }
    if (left > 0) {
        if (code == Code::Lengths || longest > 1) return false;
        std::fill(table, table + (size_t{1} << root), kInvalid);
    }
    // Symbols by length, then by value: the order of their canonical codes.
    std::array<uint16_t, 16> offset{};
    for (unsigned bits = 1; bits < 15; ++bits) offset[bits + 1] = static_cast<uint16_t>(offset[bits] + count[bits]);
    std::array<uint16_t, 288> sorted{};
    for (unsigned s = 0; s < symbols; ++s)
        if (lengths[s]) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    const unsigned coded = symbols - static_cast<unsigned>(std::count(lengths, lengths + symbols, uint8_t{0}));

    std::array<unsigned, 16> remaining = count;
    unsigned canonical = 0, bits = 1, next = 1u << root;
    unsigned prefix = ~0u, subStart = 0, subBits = 0;
    for (unsigned i = 0; i < coded; ++i) {
        const unsigned symbol = sorted[i];
        while (lengths[symbol] != bits) {
            canonical <<= 1;
            ++bits;
        }
        const unsigned reversed = Reversed(canonical, bits);
        if (bits <= root) {
            const uint32_t entry = EntryFor(code, symbol, bits);
            for (unsigned slot = reversed; slot < (1u << root); slot += 1u << bits) table[slot] = entry;
        } else {
            const unsigned low = reversed & ((1u << root) - 1);
            if (low != prefix) {
                // A sub-table just big enough for the codes under this prefix.
                unsigned depth = bits - root;
                int free = 1 << depth;
                while (depth + root < longest) {
                    free -= static_cast<int>(remaining[depth + root]);
                    if (free <= 0) break;
                    ++depth;
                    free <<= 1;
                }
                if (next + (size_t{1} << depth) > entries) return false;
                prefix = low;
                subStart = next;
                subBits = depth;
                next += 1u << depth;
                table[low] = subStart << 16 | kExceptional | kSubtable | subBits;
            }
            const unsigned rest = bits - root;
            const uint32_t entry = EntryFor(code, symbol, rest);
            for (unsigned slot = reversed >> root; slot < (1u << subBits); slot += 1u << rest)
                table[subStart + slot] = entry;
        }
        --remaining[bits];
        ++canonical;
    }
    return true;
}

// A block's literal/length table with its distance table right after it, so
// that one pointer reaches both.
using BlockTables = std::array<uint32_t, kLitEntries + kDistEntries>;

struct FixedTables {
    BlockTables codes{};
    FixedTables() {
        std::array<uint8_t, 288> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        BuildTable(Code::Literals, lengths.data(), 288, kLitRoot, codes.data(), kLitEntries);
        std::fill(lengths.begin(), lengths.begin() + 32, 5);
        BuildTable(Code::Distances, lengths.data(), 32, kDistRoot, codes.data() + kLitEntries, kDistEntries);
    }
};

const FixedTables& Fixed() {
    static const FixedTables tables;
    return tables;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;  // little-endian machines only, as the rest of the reader
}

inline uint64_t Mask(unsigned bits) { return (uint64_t{1} << bits) - 1; }

#define TOLVANE_INLINE __attribute__((always_inline))

}  // namespace

struct Inflater::Tables {
    BlockTables codes;
    std::array<uint32_t, kLengthsEntries> lengths;
    std::array<uint8_t, 286 + 30> codeLengths;
};

Inflater::Inflater(size_t batchBytes) : batch_(std::max<size_t>(batchBytes, 1)) {
    if (batch_ > kLargestBatch) return;
    capacity_ = kWindow + batch_ + kMargin;
    buffer_.reset(new (std::nothrow) uint8_t[capacity_]);
    tables_.reset(new (std::nothrow) Tables);
    if (!tables_) buffer_.reset();
}

Inflater::~Inflater() = default;

bool Inflater::NextPiece(Bits& bits) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!input_->Next(data, size)) return false;
    if (size == 0) {
        exhausted_ = true;
    } else {
        bits.in = data;
        bits.end = data + size;
    }
    return true;
}

// At least 57 bits afterwards; false when a made-up bit was used or the
// input failed.
bool Inflater::RefillSlowly(Bits& bits) {
    while (bits.count <= 56) {
        if (bits.in < bits.end) {
            bits.value |= uint64_t{*bits.in++} << bits.count;
            bits.count += 8;
        } else if (!exhausted_) {
            if (!NextPiece(bits)) return false;
        } else {
            ++madeUp_;
            bits.count += 8;
        }
    }
    return bits.count >= 8 * madeUp_;
}

// Hands the sink what it has not taken and slides the buffer down to the
// window and what the sink left; null when the inflating must stop.
uint8_t* Inflater::Flush(uint8_t* out, bool last) {
    uint8_t* const buffer = buffer_.get();
    if (dropped_ + static_cast<uint64_t>(out - buffer) > limit_) return nullptr;
    size_t took = 0;
    const auto offered = static_cast<size_t>(out - taken_);
    if (!output_->Take(taken_, offered, last, took) || took > offered) return nullptr;
    taken_ += took;
    if (last) return took == offered ? out : nullptr;
    uint8_t* keep = out - buffer > static_cast<ptrdiff_t>(kWindow) ? out - kWindow : buffer;
    keep = std::min(keep, taken_);
    if (keep > buffer) {
        const auto shift = static_cast<size_t>(keep - buffer);
        std::memmove(buffer, keep, static_cast<size_t>(out - keep));
        out -= shift;
        taken_ -= shift;
        dropped_ += shift;
    }
    return out < buffer + kWindow + batch_ ? out : nullptr;
}

bool Inflater::Run(InflateInput& input, InflateOutput& output, uint64_t limit) {
    if (!Ready()) return false;
    input_ = &input;
    output_ = &output;
    limit_ = limit;
    exhausted_ = false;
    madeUp_ = 0;
    dropped_ = 0;
    Tables& tables = *tables_;
    uint8_t* const buffer = buffer_.get();
    uint8_t* const flushAt = buffer + kWindow + batch_;
    uint8_t* out = buffer;
    taken_ = buffer;
    // The hot state stays in plain locals (no address taken) so that it
    // lives in registers; the slow paths get and give back a copy.
    uint64_t bits = 0;
    unsigned count = 0;
    const uint8_t* in = nullptr;
    const uint8_t* inEnd = nullptr;

    const auto refill = [&]() TOLVANE_INLINE -> bool {
        if (inEnd - in >= 8) {
            bits |= Load64(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
            return true;
        }
        Bits state{bits, count, in, inEnd};
        const bool ok = RefillSlowly(state);
        bits = state.value;
        count = state.count;
        in = state.in;
        inEnd = state.end;
        return ok;
    };
    const auto consume = [&](unsigned n) TOLVANE_INLINE {
        bits >>= n;
        count -= n;
    };
    const auto take = [&](unsigned n) TOLVANE_INLINE -> unsigned {
        const auto value = static_cast<unsigned>(bits & Mask(n));
        consume(n);
        return value;
    };
    const auto flush = [&]() TOLVANE_INLINE -> bool { return (out = Flush(out, false)) != nullptr; };
    const auto emit = [&](uint32_t entry) TOLVANE_INLINE {
        consume(entry & 0xFF);
        *out++ = static_cast<uint8_t>(entry >> 16);
    };
    // A length or distance: the entry's base plus the extra bits after its codeword.
    const auto valueOf = [&](uint32_t entry) TOLVANE_INLINE -> size_t {
        const size_t value = (entry >> 16) + static_cast<size_t>((bits & Mask(entry & 0xFF)) >> ((entry >> 8) & 0xF));
        consume(entry & 0xFF);
        return value;
    };

    bool final = false;
    while (!final) {
        if (!refill()) return false;
        final = take(1) != 0;
        const unsigned type = take(2);
        const uint32_t* literals = nullptr;
        if (type == 0) {
            // Stored: from the next byte, a length, its complement, the bytes.
            consume(count & 7);
            if (count < 32 && !refill()) return false;
            const unsigned length = take(16);
            if (take(16) != (~length & 0xFFFF) || count < 8 * madeUp_) return false;
            size_t left = length;
            if (left && out >= flushAt && !flush()) return false;
            for (; left && count >= 8 + 8 * madeUp_; --left) *out++ = static_cast<uint8_t>(take(8));
            if (left) {
                if (madeUp_) return false;
                bits = 0;
                count = 0;
            }
            while (left) {
                if (in == inEnd) {
                    Bits state{0, 0, in, inEnd};
                    if (exhausted_ || !NextPiece(state) || exhausted_) return false;
                    in = state.in;
                    inEnd = state.end;
                    continue;
                }
                if (out >= flushAt && !flush()) return false;
                const size_t n = std::min({left, static_cast<size_t>(inEnd - in),
                                           static_cast<size_t>(buffer + capacity_ - out)});
                std::memcpy(out, in, n);
                out += n;
                in += n;
                left -= n;
            }
            continue;
        }
        if (type == 1) {
            literals = Fixed().codes.data();
        } else if (type == 2) {
            if (count < 14 && !refill()) return false;
            const unsigned literalCount = take(5) + 257, distanceCount = take(5) + 1, lengthCount = take(4) + 4;
            if (literalCount > 286 || distanceCount > 30) return false;
            std::array<uint8_t, 19> lengthsOfLengths{};
            for (unsigned i = 0; i < lengthCount; ++i) {
                if (count < 3 && !refill()) return false;
                lengthsOfLengths[kLengthsOrder[i]] = static_cast<uint8_t>(take(3));
            }
            if (!BuildTable(Code::Lengths, lengthsOfLengths.data(), 19, kLengthsRoot, tables.lengths.data(),
                            tables.lengths.size()))
                return false;
            uint8_t* const lengths = tables.codeLengths.data();
            const unsigned total = literalCount + distanceCount;
            for (unsigned i = 0; i < total;) {
                if (count < 14 && !refill()) return false;
                const uint32_t entry = tables.lengths[bits & Mask(kLengthsRoot)];
                consume(entry & 0xFF);
                const unsigned symbol = entry >> 16;
                if (symbol < 16) {
                    lengths[i++] = static_cast<uint8_t>(symbol);
                    continue;
                }
                unsigned repeat = 0;
                uint8_t value = 0;
                if (symbol == 16) {
                    if (i == 0) return false;
                    value = lengths[i - 1];
                    repeat = 3 + take(2);
                } else if (symbol == 17) {
                    repeat = 3 + take(3);
                } else {
                    repeat = 11 + take(7);
                }
                if (i + repeat > total) return false;
                std::memset(lengths + i, value, repeat);
                i += repeat;
            }
            if (lengths[256] == 0) return false;
            literals = tables.codes.data();
            if (!BuildTable(Code::Literals, lengths, literalCount, kLitRoot, tables.codes.data(), kLitEntries) ||
                !BuildTable(Code::Distances, lengths + literalCount, distanceCount, kDistRoot,
                            tables.codes.data() + kLitEntries, kDistEntries))
                return false;
        } else {
            return false;
        }

        // The block's symbols. A refill leaves bits for a literal and a whole
        // match (at most 48); up to three literals of the root table (at most
        // 11 bits each) are taken from one refill. The next entry is looked
        // up before a match is copied, so the two overlap.
        if (!refill()) return false;
        uint32_t entry = literals[bits & Mask(kLitRoot)];
        for (;;) {
            if (out >= flushAt && !flush()) return false;
            if (entry & kLiteral) {
                emit(entry);
                entry = literals[bits & Mask(kLitRoot)];
                if (entry & kLiteral) {
                    emit(entry);
                    entry = literals[bits & Mask(kLitRoot)];
                    if (entry & kLiteral) {
                        emit(entry);
                        if (!refill()) return false;
                        entry = literals[bits & Mask(kLitRoot)];
                        continue;
                    }
                }
                if (count < 48 && !refill()) return false;
            }
            if (entry & kSubtable) {
                consume(kLitRoot);
                entry = literals[(entry >> 16) + (bits & Mask(entry & 0xFF))];
                if (entry & kLiteral) {
                    emit(entry);
                    if (!refill()) return false;
                    entry = literals[bits & Mask(kLitRoot)];
                    continue;
                }
            }
            if (entry & kExceptional) {
                if (!(entry & kEnd)) return false;
                consume(entry & 0xFF);
                break;
            }
            const size_t length = valueOf(entry);
            const uint32_t* const distances = literals + kLitEntries;
            entry = distances[bits & Mask(kDistRoot)];
            if (entry & kSubtable) {
                consume(kDistRoot);
                entry = distances[(entry >> 16) + (bits & Mask(entry & 0xFF))];
            }
            if (entry & kExceptional) return false;
            const size_t distance = valueOf(entry);
            if (distance > static_cast<size_t>(out - buffer)) return false;
            if (!refill()) return false;
            entry = literals[bits & Mask(kLitRoot)];

            // Copies in pieces that may run past the match's end; the buffer's
            // margin holds them and later bytes overwrite them.
            const uint8_t* from = out - distance;
            uint8_t* const end = out + length;
            if (distance >= 16) {
                do {
                    std::memcpy(out, from, 16);
                    out += 16;
                    from += 16;
                } while (out < end);
            } else if (distance >= 8) {
                do {
                    std::memcpy(out, from, 8);
                    out += 8;
                    from += 8;
                } while (out < end);
            } else if (distance == 1) {
                uint8_t run[16];
                std::memset(run, *from, sizeof run);
                do {
                    std::memcpy(out, run, 16);
                    out += 16;
                } while (out < end);
            } else {
                do *out++ = *from++;
                while (out < end);
            }
            out = end;
        }
    }
    if (count < 8 * madeUp_ || !Flush(out, true)) return false;
    consume(count & 7);
    rest_ = Bits{bits, count - 8 * madeUp_, in, inEnd};
    return true;
}

bool Inflater::ReadAfter(InflateInput& input, uint8_t* out, size_t count) {
    input_ = &input;
    for (; count; --count) {
        if (rest_.count >= 8) {
            *out++ = static_cast<uint8_t>(rest_.value);
            rest_.value >>= 8;
            rest_.count -= 8;
            continue;
        }
        while (rest_.in == rest_.end) {
            if (exhausted_ || !NextPiece(rest_) || exhausted_) return false;
        }
        *out++ = *rest_.in++;
    }
    return true;
}

}  // namespace tolvane
