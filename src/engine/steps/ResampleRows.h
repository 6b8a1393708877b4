#pragma once
// The inner loops of our resampler: one line of samples at a time, in double
// precision, each sum taken in FreeImage's order (so the results are its
// results, bit for bit) with the channels or the samples of a row side by side
// in SIMD registers. Every result is rounded as FreeImage rounds and clamped
// to [0, top], and kept as a double holding that whole number.

#include <cstddef>

#include "engine/steps/ResampleWeights.h"

namespace tolvane {

enum class SimdLevel { Sse2, Avx2 };

// The widest level this processor runs.
SimdLevel BestSimdLevel();

// Rows are resampled across four at a time, interleaved sample by sample
// (the k-th sample of row r at 4 * k + r): a pixel's weights are then read
// once for four rows, and every lane of a register does useful work whatever
// the number of channels.
constexpr unsigned kRowsAtOnce = 4;

struct ResampleRowKernels {
    // Outputs first .. last - 1 of four interleaved rows of pixels of
    // `channels` (1, 3 or 4) samples; in starts at pixel `origin` of the
    // rows, out at output `first`.
    void (*horizontal)(const double* in, double* out, const ResampleWeights& weights, unsigned first, unsigned last,
                       unsigned origin, unsigned channels, double top);
    // Four rows of samples, widened to doubles and interleaved.
    void (*interleaveBytes)(const unsigned char* const* rows, size_t samples, double* out);
    void (*interleaveWords)(const unsigned short* const* rows, size_t samples, double* out);
    void (*interleaveDoubles)(const double* const* rows, size_t samples, double* out);
    // The other way: four interleaved rows back to rows of their own.
    void (*deinterleave)(const double* in, size_t samples, double* const* rows);
    // out[i] = the weighted sum of rows[k][i], k < count, for i < length.
    void (*vertical)(const double* const* rows, const double* weights, unsigned count, double* out, size_t length,
                     double top);
};

const ResampleRowKernels& RowKernelsFor(SimdLevel level);

}  // namespace tolvane
