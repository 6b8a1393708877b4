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

struct ResampleRowKernels {
    // in: one row of pixels of `channels` (1, 3 or 4) interleaved samples, with
    // one spare sample after the last; out: weights.Size() pixels.
    void (*horizontal)(const double* in, double* out, const ResampleWeights& weights, unsigned channels, double top);
    // out[i] = the weighted sum of rows[k][i], k < count, for i < length.
    void (*vertical)(const double* const* rows, const double* weights, unsigned count, double* out, size_t length,
                     double top);
};

const ResampleRowKernels& RowKernelsFor(SimdLevel level);

}  // namespace tolvane
