// Raw deflate bytes through zlib's inflate and through our Inflater: the two
// must take and refuse the same streams, give the same bytes and find the same
// bytes after the stream. The first bytes choose how the input is cut into
// pieces, how the output is drained and the output limit.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "formats/png/Inflater.h"
#include "support/InflateDriver.h"

namespace tolvane::fuzz {

int FuzzInflate(const uint8_t* data, size_t size) {
    // Past this both sides stop, so that a small input cannot take long.
    constexpr uint64_t kMaxOutput = uint64_t{8} << 20;
    const size_t kPieces[] = {1, 2, 3, 7, 64, 257, 4096, SIZE_MAX};
    const size_t kBatches[] = {1, 2, 7, 64, 1000, 4096, 65536, size_t{1} << 20};
    Input input(data, size);
    const size_t piece = kPieces[input.Pick(8)];
    const size_t batch = kBatches[input.Pick(8)];
    const uint8_t rows = input.Byte();
    // Whole rows of up to `batch` bytes, as the sink promises to take.
    const size_t row = rows & 1 ? 1 + (rows >> 1) % std::min<size_t>(batch, 97) : 0;
    const uint64_t limit = input.Flag() ? static_cast<uint64_t>(input.Between(0, 70000)) : kMaxOutput;
    const std::string_view rest = input.Rest();
    const auto* stream = reinterpret_cast<const uint8_t*>(rest.data());

    const test::Inflated theirs = test::ZlibRawInflate(stream, rest.size(), limit);
    test::PieceInput pieces(stream, rest.size(), [piece] { return piece; });
    test::RowOutput output(row);
    Inflater inflater(batch);
    FUZZ_CHECK(inflater.Ready());
    const bool ok = inflater.Run(pieces, output, limit);
    if (!output.fault.empty()) std::fprintf(stderr, "%s\n", output.fault.c_str());
    FUZZ_CHECK(output.fault.empty());
    FUZZ_CHECK(ok == theirs.ok);
    if (!ok) return 0;
    FUZZ_CHECK(output.bytes == theirs.bytes);

    uint8_t after[4];
    const bool whole = rest.size() - theirs.used >= sizeof after;
    FUZZ_CHECK(inflater.ReadAfter(pieces, after, sizeof after) == whole);
    FUZZ_CHECK(!whole || std::memcmp(after, stream + theirs.used, sizeof after) == 0);
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzInflate)
