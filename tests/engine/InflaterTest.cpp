// Raw deflate streams built bit by bit, and streams zlib made, through zlib's
// raw inflate and through our Inflater: every stream zlib takes ours must take,
// with the same bytes out, and every stream zlib refuses ours must refuse,
// however the input is cut into pieces and the output drained.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/png/Inflater.h"
#include "support/InflateDriver.h"

namespace tolvane {
namespace {

using Bytes = std::vector<uint8_t>;
using test::PieceInput;
using test::RowOutput;

// Passed as Run's output limit wherever a test does not test the limit; no stream here comes near
// UINT64_MAX bytes.
constexpr uint64_t kNoLimit = UINT64_MAX;

// Base length of each length symbol 257 to 285, indexed by symbol minus 257, as deflate defines
// them; index 28 (symbol 285) is 258 with no extra bits.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Extra bits read after each length symbol, with the same indexing as kLengthBase.
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base distance of each distance symbol 0 to 29; symbols 30 and 31 have no entry, and Distance
// writes no extra bits for them.
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header lists the 19 code-length code lengths; Dynamic writes them
// in this order.
const int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Canonical codes for the lengths; an over-full set gives codes that are
// simply written cut to their length, which is all a refusal needs.
struct Code {
    // Code length of each symbol; 0 means the symbol has no code.
    std::vector<int> lengths;
    // Code of each symbol, parallel to lengths; 0 for symbols of length 0.
    std::vector<uint32_t> codes;
};

// Builds deflate's canonical codes: symbols of each length get consecutive codes in symbol order,
// starting from the first code of that length. For {3,3,2,2,2}: count[2]=3 and count[3]=2, so
// next[2]=0 and next[3]=(0+3)<<1=6. Symbols 2, 3 and 4 get 00, 01 and 10, and symbols 0 and 1 get
// 110 and 111. Each length must be 0 to 15, or count is indexed out of range.
Code Canonical(std::vector<int> lengths) {
    int count[16] = {};
    for (int length : lengths) count[length]++;
    // Unused symbols must not shift the codes; left in, count[0] would move next[1] and every code
    // after it.
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    // next[bits] is the first code of that length: the previous first code plus the previous
    // length's count, shifted one bit longer.
    for (int bits = 1; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    Code result{std::move(lengths), {}};
    // An over-full set pushes codes past their length; Huffman writes only the low bits, so such
    // codes come out cut short.
    for (int length : result.lengths) result.codes.push_back(length ? next[length]++ : 0);
    return result;
}

// `count` lengths, zero but for the (symbol, length) pairs given.
std::vector<int> Lengths(size_t count, std::initializer_list<std::pair<int, int>> set) {
    // Every symbol in `set` must be below `count`.
    std::vector<int> lengths(count, 0);
    for (auto [symbol, length] : set) lengths[symbol] = length;
    return lengths;
}

// A complete code-length code of every symbol.
std::vector<int> CompleteCodeLengthCode() {
    // 13 lengths of 4 bits and 6 of 5 bits give 13/16 + 6/32 = 1, so the code is complete, and
    // every code-length symbol has a code for any op.
    std::vector<int> lengths(19, 5);
    for (int symbol : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18}) lengths[symbol] = 4;
    return lengths;
}

using LengthOps = std::vector<std::pair<int, int>>;  // code-length symbol, its extra bits

// Code lengths as deflate encoders write them: zero runs as 17/18, repeats of
// a length as 16, runs crossing from one code into the next.
LengthOps RunLengths(const std::vector<int>& lengths) {
    // Pairs of (code-length symbol, extra value), in the order Dynamic writes them.
    LengthOps ops;
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
        // Zero runs shorter than 3 fall through and are written as literal zeros.
        if (lengths[i] == 0 && run >= 3) {
            // One op covers at most 138 zeros; whatever is left is measured again on the next
            // pass.
            const int zeros = static_cast<int>(std::min<size_t>(run, 138));
            // 11 to 138 zeros use 18 with zeros-11 in 7 bits; 3 to 10 zeros use 17 with zeros-3 in
            // 3 bits. A run of 157 zeros becomes 18 with extra 127 (138 zeros), then 18 with extra
            // 8 (19 zeros).
            ops.push_back(zeros >= 11 ? std::pair{18, zeros - 11} : std::pair{17, zeros - 3});
            i += zeros;
            continue;
        }
        // The first length of a run is always written as itself, because 16 repeats the length
        // before it.
        ops.push_back({lengths[i], 0});
        ++i;
        // Repeats of 3 to 6 use 16 with repeat-3 in 2 bits. A leftover of 1 or 2 ends this loop,
        // and the outer loop writes those as literals. A run of 9 becomes a literal, 16 (6 more),
        // then two literals.
        for (--run; run >= 3;) {
            const int repeat = static_cast<int>(std::min<size_t>(run, 6));
            ops.push_back({16, repeat - 3});
            i += repeat;
            run -= repeat;
        }
    }
    return ops;
}

struct DynamicHeader {
    // Its size minus 257 is written as HLIT, so it must hold 257 to 288 entries.
    std::vector<int> litlen;  // HLIT is its size
    // Its size minus 1 is written as HDIST, so it must hold 1 to 32 entries.
    std::vector<int> distance;  // HDIST is its size
    // Written as 3-bit lengths, so each entry must be 0 to 7.
    std::vector<int> codeLengthCode = CompleteCodeLengthCode();
    // Non-empty ops are written as given in place of the run-length coding, which lets a test
    // build a malformed header. The codes used after the header are still built from litlen and
    // distance.
    LengthOps ops;  // empty: the lengths above, run-length coded
};

// Writes deflate blocks bit by bit: values least significant bit first,
// Huffman codes most significant bit first.
class Deflate {
public:
    // Fills each byte from its low bit up, appending a zero byte when a new byte starts. Only the
    // low `count` bits of value are written.
    Deflate& Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bitCount_) {
            if (bitCount_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << (bitCount_ % 8));
        }
        return *this;
    }

    // A block holds at most 65535 bytes, since LEN is the size's low 16 bits. The block's code is
    // not changed, so Literals and Match afterwards still use the last Fixed or Dynamic header's
    // codes.
    Deflate& Stored(std::string_view data, bool final = false, bool badComplement = false) {
        Bits(final, 1).Bits(0, 2);
        // Skips to the next byte edge, leaving the padding bits zero, because LEN and NLEN start
        // on a byte edge.
        bitCount_ = bytes_.size() * 8;
        const uint32_t length = static_cast<uint32_t>(data.size());
        // NLEN is the one's complement of LEN; badComplement flips its low bit so the two no
        // longer match.
        Bits(length, 16).Bits((~length & 0xFFFF) ^ (badComplement ? 1 : 0), 16);
        for (char c : data) Bits(static_cast<uint8_t>(c), 8);
        return *this;
    }

    // BTYPE 1. Fixed lengths are 8 bits for symbols 0-143, 9 bits for 144-255, 7 bits for 256-279
    // and 8 bits for 280-287. Codes are made for all 288 symbols and all 32 distances, so invalid
    // symbols 286, 287, 30 and 31 can also be written.
    Deflate& Fixed(bool final = false) {
        Bits(final, 1).Bits(1, 2);
        std::vector<int> litlen(288, 8);
        std::fill(litlen.begin() + 144, litlen.begin() + 256, 9);
        std::fill(litlen.begin() + 256, litlen.begin() + 280, 7);
        litlen_ = Canonical(litlen);
        distance_ = Canonical(std::vector<int>(32, 5));
        return *this;
    }

    // BTYPE 2. The header's sizes, code-length code and ops are written, then the new codes are
    // kept for the symbols of the block that follows.
    Deflate& Dynamic(const DynamicHeader& header, bool final = false) {
        Bits(final, 1).Bits(2, 2);
        Bits(static_cast<uint32_t>(header.litlen.size() - 257), 5);
        Bits(static_cast<uint32_t>(header.distance.size() - 1), 5);
        // HCLEN is always 15, so all 19 code-length lengths are listed.
        Bits(19 - 4, 4);
        for (int symbol : kCodeLengthOrder) Bits(header.codeLengthCode[symbol], 3);
        const Code lengthCode = Canonical(header.codeLengthCode);
        std::vector<int> all = header.litlen;
        all.insert(all.end(), header.distance.begin(), header.distance.end());
        for (auto [symbol, extra] : header.ops.empty() ? RunLengths(all) : header.ops) {
            Huffman(lengthCode, symbol);
            // Extra bits: 2 for 16 (repeat 3-6), 3 for 17 (3-10 zeros), 7 for 18 (11-138 zeros).
            // Literal lengths 0-15 take none.
            if (symbol >= 16) Bits(extra, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
        }
        litlen_ = Canonical(header.litlen);
        distance_ = Canonical(header.distance);
        return *this;
    }

    Deflate& Literals(std::string_view text) {
        for (char c : text) Symbol(static_cast<uint8_t>(c));
        return *this;
    }
    Deflate& Symbol(int litlen) { return Huffman(litlen_, litlen); }
    // Valid only for symbols 257 to 285; 286 and 287 must go through Symbol, because kLengthExtra
    // has no entry for them.
    Deflate& Length(int symbol, uint32_t extra) { return Symbol(symbol).Bits(extra, kLengthExtra[symbol - 257]); }
    Deflate& Distance(int symbol, uint32_t extra) {
        return Huffman(distance_, symbol).Bits(extra, symbol < 30 ? kDistanceExtra[symbol] : 0);
    }
    // Picks the largest base not above each value. For Match(20, 7): base 19 at index 12 gives
    // symbol 269 with extra 1, and base 7 at index 5 gives distance symbol 5 with extra 0. Length
    // must be 3 to 258 and distance 1 to 32768; 258 always becomes symbol 285, never 284.
    Deflate& Match(int length, int distance) {
        int l = 28, d = 29;
        while (kLengthBase[l] > length) --l;
        while (kDistanceBase[d] > distance) --d;
        return Length(257 + l, length - kLengthBase[l]).Distance(d, distance - kDistanceBase[d]);
    }
    Deflate& End() { return Symbol(256); }

    // Any unused bits in the last byte stay zero.
    Bytes Done() const { return bytes_; }

private:
    // Writes the code's top bit first; a symbol of length 0 writes nothing.
    Deflate& Huffman(const Code& code, int symbol) {
        for (int i = code.lengths[symbol] - 1; i >= 0; --i) Bits(code.codes[symbol] >> i, 1);
        return *this;
    }

    Bytes bytes_;
    // Total bits written so far, including the zero padding that Stored skips over.
    size_t bitCount_ = 0;
    // Codes from the latest Fixed or Dynamic header, used by Symbol, Literals, Length, Distance
    // and Match.
    Code litlen_, distance_;
};

// Each seed gives the same bytes every run: the low byte of each generator output.
std::string Pattern(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    return text;
}

// Appends raw bytes after a stream, for input that goes on past the final block.
Bytes operator+(Bytes a, std::string_view b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A complete code over 'a', 'b', end-of-block and the lengths 3 and 4; its last
// length (3) runs on into the distance code's first two.
const std::vector<int> kSmallLitlen = Lengths(259, {{'a', 2}, {'b', 2}, {256, 2}, {257, 3}, {258, 3}});
const std::vector<int> kSmallDistance = {3, 3, 2, 2, 2};  // distances 1, 2, 3, 4, 5-6
// Three zero lengths beyond the five used, so a 17 of 3 zeros after the fifth length ends exactly
// on the last one, and a 17 of 4 zeros goes one past it.
const std::vector<int> kPaddedDistance = {3, 3, 2, 2, 2, 0, 0, 0};

// Default code-length code and empty ops, so the header is run-length coded in full.
DynamicHeader Small(std::vector<int> distance = kSmallDistance) { return {kSmallLitlen, std::move(distance)}; }

// Code-length symbols writing the small code's lengths and the first
// `written` of `distance`, between `head` and `tail`.
DynamicHeader SmallWithOps(const std::vector<int>& distance, size_t written, LengthOps tail, LengthOps head = {}) {
    std::vector<int> all = kSmallLitlen;
    all.insert(all.end(), distance.begin(), distance.begin() + written);
    DynamicHeader header = Small(distance);
    header.ops = std::move(head);
    for (auto op : RunLengths(all)) header.ops.push_back(op);
    for (auto op : tail) header.ops.push_back(op);
    return header;
}

// The run-length ops are still coded with this code, even when it is over-full or incomplete.
DynamicHeader WithCodeLengthCode(std::vector<int> codeLengthCode) {
    DynamicHeader header = Small();
    header.codeLengthCode = std::move(codeLengthCode);
    return header;
}

// Stored, fixed and dynamic blocks, later ones reaching back into earlier ones.
Bytes MixedBlocks() {
    // Match(20, 7) comes after 7 bytes, so it reaches back to the stored block's first byte and
    // overlaps its own output. In the dynamic block, Match(4, 6) uses distance symbol 4 (5-6) with
    // extra 1, and only the last block is final.
    return Deflate()
        .Stored("abba")
        .Fixed()
        .Literals("xyz")
        .Match(20, 7)
        .End()
        .Dynamic(Small(), true)
        .Literals("ab")
        .Match(4, 6)
        .Match(3, 1)
        .End()
        .Done();
}

Bytes Compress(const std::string& data, int level, int strategy) {
    // windowBits -15 makes a raw deflate stream, with no zlib header or checksum.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // A buffer of deflateBound bytes lets one Z_FINISH call finish the stream; a failed EXPECT is
    // reported but the bytes are still returned.
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Case {
    // Shown by SCOPED_TRACE when a check fails.
    const char* name;
    Bytes stream;
    // The verdict the case expects from zlib; the first test checks it against zlib before
    // comparing our Inflater.
    bool valid;
};

std::vector<Case> Cases() {
    // 32768 random bytes, one full window: a distance of 32768 after them reaches the first byte,
    // and after the 32767 bytes of substr(1) it reaches one byte too far.
    const std::string full = Pattern(32768, 1);
    // The counts follow from the builders. "xyz" then Match(5, 3) reaches the first byte, while
    // Match(5, 4) reaches one before it. Symbol 284 with extra 31 gives 227+31=258. The over-full
    // code-length code sums 2/4 + 4/8 + 1/16 > 1, and the incomplete one sums 2/4 + 3/8 = 7/8.
    // Single-code cases give one symbol a 1-bit code, and their "other bit used" twins then write
    // the bit that has no symbol.
    return {
        {"empty stored final block", Deflate().Stored("", true).Done(), true},
        {"empty fixed final block", Deflate().Fixed(true).End().Done(), true},
        {"stored, fixed and dynamic blocks", MixedBlocks(), true},
        {"bytes after the final block", MixedBlocks() + "\xFF\x00junk", true},
        {"distance equal to the bytes so far", Deflate().Fixed(true).Literals("xyz").Match(5, 3).Match(258, 8).End().Done(), true},
        {"distance one past the bytes so far", Deflate().Fixed(true).Literals("xyz").Match(5, 4).End().Done(), false},
        {"length 258 by symbol 285", Deflate().Fixed(true).Literals("q").Match(258, 1).End().Done(), true},
        {"length 258 by symbol 284 and its extra bits",
         Deflate().Fixed(true).Literals("q").Length(284, 31).Distance(0, 0).End().Done(), true},
        {"distance 32768 after 32768 bytes",
         Deflate().Stored(full).Fixed(true).Match(258, 32768).Match(3, 32768).Match(3, 32767).End().Done(), true},
        {"distance 32768 after 32767 bytes",
         Deflate().Stored(full.substr(1)).Fixed(true).Match(3, 32768).End().Done(), false},
        {"distance 32768 after 70000 bytes",
         Deflate().Stored(full).Stored(Pattern(37232, 2)).Fixed(true).Match(258, 32768).Match(200, 31000).End().Done(),
         true},
        {"block type 3", Deflate().Bits(1, 1).Bits(3, 2).Bits(0, 13).Done(), false},
        {"block type 3 after a block", Deflate().Stored("ok").Bits(1, 1).Bits(3, 2).Bits(0, 13).Done(), false},
        {"stored length not matching its complement", Deflate().Stored("abc", true, true).Done(), false},
        {"fixed length symbol 286", Deflate().Fixed(true).Literals("a").Symbol(286).Bits(0, 16).Done(), false},
        {"fixed length symbol 287", Deflate().Fixed(true).Literals("a").Symbol(287).Bits(0, 16).Done(), false},
        {"fixed distance symbol 30", Deflate().Fixed(true).Literals("abc").Length(257, 0).Distance(30, 0).End().Done(), false},
        {"fixed distance symbol 31", Deflate().Fixed(true).Literals("abc").Length(257, 0).Distance(31, 0).End().Done(), false},
        {"largest HLIT and HDIST",
         Deflate()
             .Dynamic({Lengths(286, {{'a', 2}, {'b', 2}, {256, 2}, {257, 3}, {285, 3}}), Lengths(30, {{0, 1}, {29, 1}})}, true)
             .Literals("ab")
             .Length(285, 0)
             .Distance(0, 0)
             .End()
             .Done(),
         true},
        {"HLIT 287", Deflate().Dynamic({Lengths(287, {{'a', 1}, {256, 1}}), {1}}, true).Literals("a").End().Done(), false},
        {"HDIST 31", Deflate().Dynamic({kSmallLitlen, Lengths(31, {{0, 1}, {1, 1}})}, true).Literals("a").End().Done(), false},
        {"repeat crossing into the distance lengths", Deflate().Dynamic(Small(), true).Literals("abab").Match(4, 2).End().Done(),
         true},
        {"zero run crossing into the distance lengths",
         Deflate()
             .Dynamic({Lengths(280, {{'a', 2}, {'b', 2}, {256, 2}, {257, 3}, {258, 3}}), {0, 0, 0, 2, 2, 2, 2}}, true)
             .Literals("abab")
             .Match(3, 4)
             .Match(4, 7)
             .End()
             .Done(),
         true},
        {"zero run ending on the last length",
         Deflate().Dynamic(SmallWithOps(kPaddedDistance, 5, {{17, 0}}), true).Literals("ab").Match(3, 2).End().Done(),
         true},
        {"zero run one past the last length", Deflate().Dynamic(SmallWithOps(kPaddedDistance, 5, {{17, 1}}), true).Done(),
         false},
        {"repeat one past the last length", Deflate().Dynamic(SmallWithOps(kSmallDistance, 3, {{16, 0}}), true).Done(), false},
        {"repeat with no length before it", Deflate().Dynamic(SmallWithOps(kSmallDistance, 5, {}, {{16, 0}}), true).Done(),
         false},
        {"over-full code-length code",
         Deflate().Dynamic(WithCodeLengthCode(Lengths(19, {{2, 2}, {3, 2}, {0, 3}, {16, 3}, {17, 3}, {18, 3}, {15, 4}})), true)
             .Literals("ab")
             .End()
             .Done(),
         false},
        {"incomplete code-length code",
         Deflate().Dynamic(WithCodeLengthCode(Lengths(19, {{2, 2}, {3, 2}, {16, 3}, {17, 3}, {18, 3}})), true)
             .Literals("ab")
             .End()
             .Done(),
         false},
        {"code-length code of one code", Deflate().Dynamic(WithCodeLengthCode(Lengths(19, {{2, 1}})), true).Done(), false},
        {"code-length code of no code", Deflate().Dynamic(WithCodeLengthCode(std::vector<int>(19, 0)), true).Done(), false},
        {"no code for end-of-block", Deflate().Dynamic({Lengths(257, {{'a', 1}, {'b', 1}}), {1, 1}}, true).Literals("ab").Done(),
         false},
        {"over-full length code",
         Deflate().Dynamic({Lengths(259, {{'a', 1}, {256, 2}, {257, 2}, {258, 2}}), {1, 1}}, true).Literals("aa").End().Done(),
         false},
        {"incomplete length code", Deflate().Dynamic({Lengths(257, {{'a', 1}, {256, 2}}), {1, 1}}, true).End().Done(), false},
        {"length code of only end-of-block", Deflate().Dynamic({Lengths(257, {{256, 1}}), {0}}, true).End().Done(), true},
        {"length code of only end-of-block, other bit used",
         Deflate().Dynamic({Lengths(257, {{256, 1}}), {0}}, true).Bits(1, 1).End().Done(), false},
        {"length code of one two-bit code", Deflate().Dynamic({Lengths(257, {{256, 2}}), {0}}, true).End().Done(), false},
        {"over-full distance code", Deflate().Dynamic(Small({1, 1, 1}), true).Literals("ab").Match(3, 2).End().Done(), false},
        {"incomplete distance code", Deflate().Dynamic(Small({1, 2}), true).Literals("ab").Match(3, 1).End().Done(), false},
        {"distance code of one two-bit code", Deflate().Dynamic(Small({0, 2}), true).Literals("ab").End().Done(), false},
        {"distance code of one code",
         Deflate().Dynamic(Small({0, 0, 0, 0, 1}), true).Literals("ababab").Match(4, 6).Match(3, 5).End().Done(), true},
        {"distance code of one code, other bit used",
         Deflate().Dynamic(Small({0, 0, 0, 0, 1}), true).Literals("ababab").Length(257, 0).Bits(1, 1).End().Done(), false},
        {"no distance code, literals only", Deflate().Dynamic(Small({0}), true).Literals("abba").End().Done(), true},
        {"no distance code, a distance used",
         Deflate().Dynamic(Small({0}), true).Literals("abba").Length(257, 0).Bits(0, 8).End().Done(), false},
        {"input ending after a block not final", Deflate().Stored("abc").Done(), false},
        {"input ending inside the final block", Deflate().Fixed(true).Literals("abcdef").Done(), false},
    };
}

struct Feed {
    // Handed to PieceInput, which calls it for piece sizes.
    std::function<size_t()> pieceSize;
    // Passed to the Inflater's constructor.
    size_t batch;
    // Passed to RowOutput; 0 unless a feed sets it.
    size_t row = 0;
};

// A piece size larger than any stream here.
size_t Whole() { return SIZE_MAX; }

struct Outcome {
    bool ok;
    Bytes bytes;
};

// Runs the Inflater and checks the promises it makes to its sink.
Outcome Inflate(const Bytes& stream, const Feed& feed, uint64_t limit = kNoLimit) {
    // The Inflater must report Ready before Run. The sink's fault string must stay empty even when
    // Run returns false, so refused streams are also checked for how they treat the sink.
    PieceInput input(stream.data(), stream.size(), feed.pieceSize);
    RowOutput output(feed.row);
    Inflater inflater(feed.batch);
    EXPECT_TRUE(inflater.Ready());
    const bool ok = inflater.Run(input, output, limit);
    EXPECT_EQ(output.fault, "");
    return {ok, std::move(output.bytes)};
}

// The whole input with a 64 KiB batch, 1-byte pieces with batch 1, and 3-byte pieces with batch 5.
std::vector<Feed> SmallFeeds() {
    return {{Whole, 1 << 16}, {[] { return size_t{1}; }, 1}, {[] { return size_t{3}; }, 5}};
}

TEST(InflaterTest, TakesAndRefusesWhatZlibDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const test::Inflated reference = test::ZlibRawInflate(c.stream.data(), c.stream.size(), kNoLimit);
        // A case built wrongly shows up here, before our result is compared with it.
        EXPECT_EQ(reference.ok, c.valid) << "zlib's verdict";
        for (const Feed& feed : SmallFeeds()) {
            const Outcome ours = Inflate(c.stream, feed);
            EXPECT_EQ(ours.ok, reference.ok) << "batch " << feed.batch;
            // Bytes are compared only when both decoders succeed; output from a refused stream is
            // not checked.
            if (ours.ok && reference.ok) EXPECT_EQ(ours.bytes, reference.bytes) << "batch " << feed.batch;
        }
    }
}

TEST(InflaterTest, RefusesEveryCutStream) {
    // The same seed gives the same 200 bytes twice, so zlib can match 500 bytes back across the
    // run of 'x'.
    const Bytes made = Compress(Pattern(200, 3) + std::string(300, 'x') + Pattern(200, 3), 9, Z_DEFAULT_STRATEGY);
    for (const Bytes& stream : {MixedBlocks(), made}) {
        // Every strict prefix, from empty input up to one byte short; the whole stream is never
        // included.
        for (size_t cut = 0; cut < stream.size(); ++cut) {
            const Bytes part(stream.begin(), stream.begin() + cut);
            SCOPED_TRACE("cut at " + std::to_string(cut));
            // ASSERT stops the test if zlib takes a prefix, since the checks below assume that
            // every prefix is refused.
            ASSERT_FALSE(test::ZlibRawInflate(part.data(), part.size(), kNoLimit).ok);
            EXPECT_FALSE(Inflate(part, {Whole, 1 << 16}).ok);
            EXPECT_FALSE(Inflate(part, {[] { return size_t{1}; }, 1}).ok);
        }
    }
}

// Several megabytes where matches reach far back across any buffer's turns:
// random stretches, copies of earlier stretches, runs, words and smooth rows.
std::string MixedData(size_t size) {
    // A fixed seed, so every run gets the same data and the same compressed streams.
    std::mt19937 random(2026);
    std::string data;
    const char* words[] = {"pixel ", "row ", "deflate ", "the ", "window ", "batch ", "\n"};
    while (data.size() < size) {
        const size_t length = 1 + random() % 20000;
        switch (random() % 5) {
        case 0:
            data += Pattern(length, static_cast<uint32_t>(random()));
            break;
        case 1:
            // Copies start only after 40000 bytes and reach at most 32768 back, within deflate's
            // window.
            if (data.size() > 40000) {
                const size_t from = data.size() - 1 - random() % 32768;
                // When length exceeds the distance back, the copy reads bytes it has just
                // appended, which repeats the stretch.
                for (size_t i = 0; i < length; ++i) data.push_back(data[from + i]);
            }
            break;
        case 2:
            data.append(length, static_cast<char>(random()));
            break;
        case 3:
            while (length > 0 && data.size() % length != 0) data += words[random() % 7];
            break;
        default:
            // Values climbing by one every 7 bytes, with 0 to 2 added at random.
            for (size_t i = 0; i < length; ++i) data.push_back(static_cast<char>(i / 7 + (random() % 3)));
        }
    }
    // The last stretch can overshoot, so the data is cut to the exact size.
    data.resize(size);
    return data;
}

std::function<size_t()> RandomPieces(uint32_t seed) {
    // Pieces of 1 to 5000 bytes; the generator's state moves on with each call.
    return [random = std::mt19937(seed)]() mutable { return size_t{1} + random() % 5000; };
}

TEST(InflaterTest, InflatesZlibStreamsHoweverFedAndDrained) {
    const std::string data = MixedData(3 << 20);
    const Bytes expected(data.begin(), data.end());
    // Z_HUFFMAN_ONLY writes no matches, Z_RLE only matches of distance 1, and Z_FIXED only
    // fixed-code blocks.
    const std::pair<int, int> settings[] = {{1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                                            {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},      {6, Z_RLE},
                                            {6, Z_FIXED}};
    const Feed feeds[] = {
        {[] { return size_t{1}; }, 1 << 18},
        {[] { return size_t{7}; }, 1},
        {RandomPieces(1), 1},
        {RandomPieces(2), 1 << 18},
        {RandomPieces(3), 37, 37},       // rows of an odd size, a batch holding one
        {RandomPieces(4), 1 << 16, 3001},
    };
    for (auto [level, strategy] : settings) {
        SCOPED_TRACE("level " + std::to_string(level) + ", strategy " + std::to_string(strategy));
        const Bytes stream = Compress(data, level, strategy);
        for (const Feed& feed : feeds) {
            const Outcome ours = Inflate(stream, feed);
            EXPECT_TRUE(ours.ok) << "batch " << feed.batch << ", rows " << feed.row;
            // Comparing with == reports a mismatch without gtest printing both 3 MiB vectors.
            EXPECT_TRUE(ours.bytes == expected) << "batch " << feed.batch << ", rows " << feed.row;
        }
    }
}

TEST(InflaterTest, RefusesOutputBeyondTheLimit) {
    const std::string data = MixedData(300000);
    const Bytes stream = Compress(data, 6, Z_DEFAULT_STRATEGY);
    for (size_t batch : {size_t{1}, size_t{4096}, size_t{1} << 20}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        // A limit equal to the output size is accepted and one byte less is refused, so the limit
        // counts the bytes allowed, at each batch size.
        EXPECT_TRUE(Inflate(stream, {RandomPieces(5), batch}, data.size()).ok);
        EXPECT_FALSE(Inflate(stream, {RandomPieces(5), batch}, data.size() - 1).ok);
    }
    // Limit 0 still takes a stream with no output, but refuses one literal.
    EXPECT_TRUE(Inflate(Deflate().Stored("", true).Done(), {Whole, 1}, 0).ok);
    EXPECT_FALSE(Inflate(Deflate().Fixed(true).Literals("a").End().Done(), {Whole, 1}, 0).ok);
}

TEST(InflaterTest, FailsWhenTheSourceOrTheSinkDoes) {
    const Bytes stream = Compress(MixedData(100000), 6, Z_DEFAULT_STRATEGY);
    {
        PieceInput input(stream.data(), stream.size(), [] { return size_t{100}; });
        // Each block sets up one failure of the source or the sink, and Run must return false for
        // each of them.
        input.FailAfter(3);
        RowOutput output;
        EXPECT_FALSE(Inflater(1024).Run(input, output, kNoLimit));
    }
    {
        PieceInput input(stream.data(), stream.size(), Whole);
        RowOutput output;
        output.RefuseAfter(5000);
        EXPECT_FALSE(Inflater(1024).Run(input, output, kNoLimit));
    }
    {
        PieceInput input(stream.data(), stream.size(), Whole);
        RowOutput output;
        output.TakeAtEnd(0);
        EXPECT_FALSE(Inflater(1 << 20).Run(input, output, kNoLimit));
    }
}

// A size near the top of size_t would wrap the buffer's size to a small one.
TEST(InflaterTest, IsNotReadyForABatchTooLargeToHold) {
    // Both sizes must leave the Inflater not Ready rather than holding a too-small buffer.
    for (size_t batch : {SIZE_MAX, SIZE_MAX - 1000}) EXPECT_FALSE(Inflater(batch).Ready()) << batch;
}

// The bytes after the stream, as a zlib stream's checksum is read after its
// data, whether the stream ends on a byte's edge (stored) or inside one.
TEST(InflaterTest, ReadsTheBytesAfterTheStream) {
    const std::string data = MixedData(50000);
    // Streams that end on a byte edge (the stored one) and streams that end inside a byte, each
    // followed by trailers of different sizes.
    const Bytes streams[] = {MixedBlocks(), Deflate().Stored("stored", true).Done(), Compress(data, 6, Z_DEFAULT_STRATEGY)};
    const std::string trailer = "\x01\x02\x03\x04";
    for (const Bytes& stream : streams) {
        // Piece sizes that let the stream's end fall at different points within a piece.
        for (size_t piece : {1, 2, 3, 5, 7, 4096}) {
            SCOPED_TRACE("piece " + std::to_string(piece) + " of a stream of " + std::to_string(stream.size()));
            for (const std::string& after : {trailer + "rest", trailer, trailer.substr(0, 3)}) {
                const Bytes input = stream + after;
                PieceInput pieces(input.data(), input.size(), [piece] { return piece; });
                RowOutput output;
                Inflater inflater(64);
                ASSERT_TRUE(inflater.Run(pieces, output, kNoLimit));
                uint8_t read[4] = {};
                // ReadAfter must succeed only when four bytes follow the stream; with three it
                // must fail, and any bytes after the fourth are not read.
                const bool whole = after.size() >= 4;
                EXPECT_EQ(inflater.ReadAfter(pieces, read, 4), whole);
                if (whole) EXPECT_EQ(std::string(read, read + 4), trailer);
            }
        }
    }
}

}  // namespace
}  // namespace tolvane
