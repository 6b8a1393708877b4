/*
 * Provides two tables of the same six row loops, one built on SSE2 and one on AVX2, and picks one
 * at run time. A caller interleaves four source rows into one buffer, runs the horizontal loop
 * over it and deinterleaves the results back into separate rows. The vertical loop instead sums
 * whole plain rows, one weight per row. Every lane is summed in the same tap order as the scalar
 * tail loops and rounded with the same add-half, clamp and truncate steps.
 */
#include "engine/steps/ResampleRows.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace tolvane {

namespace {

// FreeImage stores (int)(sum + 0.5) clamped to [0, top]. Clamping before
// cutting off the fraction gives the same whole number for every sum.
inline double RoundSample(double sum, double top) {
    // Example with top 255: a sum of 300.2 becomes 300.7, is clamped to 255 and stays 255; a sum
    // of -0.3 becomes 0.2 and truncates to 0.
    double value = sum + 0.5;
    value = value < 0 ? 0 : value;
    value = value > top ? top : value;
    return static_cast<double>(static_cast<int>(value));
}

// Scalar interleave used by the SSE2 table: sample i of row r lands at 4 * i + r, so the four rows
// of one sample sit in four adjacent doubles. Each of the four row pointers must hold at least
// `samples` values.
template <typename Sample>
void InterleavePlain(const Sample* const* rows, size_t samples, double* out) {
    for (size_t i = 0; i < samples; ++i)
        for (unsigned r = 0; r < kRowsAtOnce; ++r) out[i * kRowsAtOnce + r] = rows[r][i];
}

// Inverse of the interleave: the four adjacent doubles of each sample go back to the four separate
// rows.
void DeinterleavePlain(const double* in, size_t samples, double* const* rows) {
    for (size_t i = 0; i < samples; ++i)
        for (unsigned r = 0; r < kRowsAtOnce; ++r) rows[r][i] = in[i * kRowsAtOnce + r];
}

// SSE2: two samples a register.

inline __m128d RoundSse2(__m128d sum, __m128d top) {
    // The clamp comes after adding one half and before truncating, so the int32 conversion only
    // sees values in [0, top], and a top of 255 or 65535 fits easily.
    __m128d value = _mm_add_pd(sum, _mm_set1_pd(0.5));
    value = _mm_min_pd(_mm_max_pd(value, _mm_setzero_pd()), top);
    // cvttpd truncates the two doubles to two 32-bit integers in the register's low half, and
    // cvtepi32 turns those same two back into doubles.
    return _mm_cvtepi32_pd(_mm_cvttpd_epi32(value));
}

// The four rows of a channel are two registers.
template <unsigned Channels>
void HorizontalSse2(const double* in, double* out, const ResampleWeights& weights, unsigned first, unsigned last,
                    unsigned origin, double top) {
    // In the interleaved input a pixel takes kStep doubles, Channels groups of four rows. p points
    // at pixel Left(x), counted from origin, so Left(x) must not be below origin and `in` must
    // cover every pixel up to Left(x) + Count(x).
    const __m128d topV = _mm_set1_pd(top);
    constexpr unsigned kStep = Channels * kRowsAtOnce;
    for (unsigned x = first; x < last; ++x) {
        const double* w = weights.Weights(x);
        const double* p = in + static_cast<size_t>(weights.Left(x) - origin) * kStep;
        __m128d low[Channels], high[Channels];
        for (unsigned c = 0; c < Channels; ++c) low[c] = high[c] = _mm_setzero_pd();
        // Taps are added in the order k = 0, 1, ... in every lane, as the scalar loop does, and p
        // advances one whole pixel of all four rows per tap. Example with three channels: kStep is
        // 12, and channel 2 has rows 0 and 1 at p + 8 and rows 2 and 3 at p + 10.
        for (unsigned k = 0, n = weights.Count(x); k < n; ++k, p += kStep) {
            const __m128d weight = _mm_set1_pd(w[k]);
            for (unsigned c = 0; c < Channels; ++c) {
                low[c] = _mm_add_pd(low[c], _mm_mul_pd(weight, _mm_loadu_pd(p + c * kRowsAtOnce)));
                high[c] = _mm_add_pd(high[c], _mm_mul_pd(weight, _mm_loadu_pd(p + c * kRowsAtOnce + 2)));
            }
        }
        // Outputs are written from the start of out, so out needs (last - first) * kStep doubles.
        double* o = out + static_cast<size_t>(x - first) * kStep;
        for (unsigned c = 0; c < Channels; ++c) {
            _mm_storeu_pd(o + c * kRowsAtOnce, RoundSse2(low[c], topV));
            _mm_storeu_pd(o + c * kRowsAtOnce + 2, RoundSse2(high[c], topV));
        }
    }
}

void HorizontalSse2Any(const double* in, double* out, const ResampleWeights& weights, unsigned first, unsigned last,
                       unsigned origin, unsigned channels, double top) {
    // Any channel count other than 4 or 3 runs the one-channel loop.
    if (channels == 4) return HorizontalSse2<4>(in, out, weights, first, last, origin, top);
    if (channels == 3) return HorizontalSse2<3>(in, out, weights, first, last, origin, top);
    HorizontalSse2<1>(in, out, weights, first, last, origin, top);
}

void VerticalSse2(const double* const* rows, const double* weights, unsigned count, double* out, size_t length,
                  double top) {
    const __m128d topV = _mm_set1_pd(top);
    size_t i = 0;
    // Eight samples a pass in four independent accumulators; the remaining 0 to 7 samples go
    // through the scalar loop. Example: length 21 takes two passes for 0..15 and the scalar loop
    // for 16..20.
    for (; i + 8 <= length; i += 8) {
        __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd(), c = _mm_setzero_pd(), d = _mm_setzero_pd();
        for (unsigned k = 0; k < count; ++k) {
            const __m128d w = _mm_set1_pd(weights[k]);
            const double* p = rows[k] + i;
            a = _mm_add_pd(a, _mm_mul_pd(w, _mm_loadu_pd(p)));
            b = _mm_add_pd(b, _mm_mul_pd(w, _mm_loadu_pd(p + 2)));
            c = _mm_add_pd(c, _mm_mul_pd(w, _mm_loadu_pd(p + 4)));
            d = _mm_add_pd(d, _mm_mul_pd(w, _mm_loadu_pd(p + 6)));
        }
        _mm_storeu_pd(out + i, RoundSse2(a, topV));
        _mm_storeu_pd(out + i + 2, RoundSse2(b, topV));
        _mm_storeu_pd(out + i + 4, RoundSse2(c, topV));
        _mm_storeu_pd(out + i + 6, RoundSse2(d, topV));
    }
    for (; i < length; ++i) {
        double sum = 0;
        for (unsigned k = 0; k < count; ++k) sum += weights[k] * rows[k][i];
        out[i] = RoundSample(sum, top);
    }
}

// AVX2: four samples a register; a pixel of three or four channels is one
// register. No fused multiply-add: FreeImage rounds the product first.

#define TOLVANE_AVX2 __attribute__((target("avx2")))

TOLVANE_AVX2 inline __m256d RoundAvx2(__m256d sum, __m256d top) {
    __m256d value = _mm256_add_pd(sum, _mm256_set1_pd(0.5));
    value = _mm256_min_pd(_mm256_max_pd(value, _mm256_setzero_pd()), top);
    // Rounding toward zero after the clamp gives the same whole number as RoundSample's truncating
    // int cast for these non-negative values.
    return _mm256_round_pd(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// The four rows of a channel are one register.
template <unsigned Channels>
TOLVANE_AVX2 void HorizontalAvx2(const double* in, double* out, const ResampleWeights& weights, unsigned first,
                                 unsigned last, unsigned origin, double top) {
    const __m256d topV = _mm256_set1_pd(top);
    constexpr unsigned kStep = Channels * kRowsAtOnce;
    for (unsigned x = first; x < last; ++x) {
        const double* w = weights.Weights(x);
        const double* p = in + static_cast<size_t>(weights.Left(x) - origin) * kStep;
        __m256d sum[Channels];
        for (unsigned c = 0; c < Channels; ++c) sum[c] = _mm256_setzero_pd();
        for (unsigned k = 0, n = weights.Count(x); k < n; ++k, p += kStep) {
            // The broadcast puts the weight in all four lanes, one lane per row.
            const __m256d weight = _mm256_broadcast_sd(w + k);
            for (unsigned c = 0; c < Channels; ++c)
                sum[c] = _mm256_add_pd(sum[c], _mm256_mul_pd(weight, _mm256_loadu_pd(p + c * kRowsAtOnce)));
        }
        double* o = out + static_cast<size_t>(x - first) * kStep;
        for (unsigned c = 0; c < Channels; ++c) _mm256_storeu_pd(o + c * kRowsAtOnce, RoundAvx2(sum[c], topV));
    }
}

TOLVANE_AVX2 void HorizontalAvx2Any(const double* in, double* out, const ResampleWeights& weights, unsigned first,
                                    unsigned last, unsigned origin, unsigned channels, double top) {
    if (channels == 4) return HorizontalAvx2<4>(in, out, weights, first, last, origin, top);
    if (channels == 3) return HorizontalAvx2<3>(in, out, weights, first, last, origin, top);
    HorizontalAvx2<1>(in, out, weights, first, last, origin, top);
}

TOLVANE_AVX2 void VerticalAvx2(const double* const* rows, const double* weights, unsigned count, double* out,
                               size_t length, double top) {
    const __m256d topV = _mm256_set1_pd(top);
    // Eight accumulators, 32 samples a pass, then four at a time, then one at a time. Example:
    // length 45 takes one pass for 0..31, three passes for 32..43 and the scalar loop for 44.
    constexpr size_t kChains = 8;
    size_t i = 0;
    for (; i + 4 * kChains <= length; i += 4 * kChains) {
        __m256d sum[kChains];
        for (size_t c = 0; c < kChains; ++c) sum[c] = _mm256_setzero_pd();
        for (unsigned k = 0; k < count; ++k) {
            const __m256d w = _mm256_broadcast_sd(weights + k);
            const double* p = rows[k] + i;
            for (size_t c = 0; c < kChains; ++c) sum[c] = _mm256_add_pd(sum[c], _mm256_mul_pd(w, _mm256_loadu_pd(p + 4 * c)));
        }
        for (size_t c = 0; c < kChains; ++c) _mm256_storeu_pd(out + i + 4 * c, RoundAvx2(sum[c], topV));
    }
    for (; i + 4 <= length; i += 4) {
        __m256d a = _mm256_setzero_pd();
        for (unsigned k = 0; k < count; ++k)
            a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_broadcast_sd(weights + k), _mm256_loadu_pd(rows[k] + i)));
        _mm256_storeu_pd(out + i, RoundAvx2(a, topV));
    }
    for (; i < length; ++i) {
        double sum = 0;
        for (unsigned k = 0; k < count; ++k) sum += weights[k] * rows[k][i];
        out[i] = RoundSample(sum, top);
    }
}

// Four registers of four doubles, a..d, become their columns.
TOLVANE_AVX2 inline void Transpose(__m256d& a, __m256d& b, __m256d& c, __m256d& d) {
    const __m256d ab0 = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
    const __m256d ab1 = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
    const __m256d cd0 = _mm256_unpacklo_pd(c, d);
    const __m256d cd1 = _mm256_unpackhi_pd(c, d);
    // Immediate 0x20 joins the low 128-bit halves of both sources, and 0x31 joins their high
    // halves.
    a = _mm256_permute2f128_pd(ab0, cd0, 0x20);  // a0 b0 c0 d0
    b = _mm256_permute2f128_pd(ab1, cd1, 0x20);  // a1 b1 c1 d1
    c = _mm256_permute2f128_pd(ab0, cd0, 0x31);  // a2 b2 c2 d2
    d = _mm256_permute2f128_pd(ab1, cd1, 0x31);  // a3 b3 c3 d3
}

TOLVANE_AVX2 inline void StoreTransposed(__m256d a, __m256d b, __m256d c, __m256d d, double* out) {
    Transpose(a, b, c, d);
    _mm256_storeu_pd(out, a);
    _mm256_storeu_pd(out + 4, b);
    _mm256_storeu_pd(out + 8, c);
    _mm256_storeu_pd(out + 12, d);
}

TOLVANE_AVX2 inline __m256d WidenBytes(const unsigned char* p) {
    int32_t four;
    // memcpy reads exactly four bytes without an aligned or typed load; each byte is zero-extended
    // to 32 bits and then converted to a double.
    std::memcpy(&four, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
}

// loadl reads eight bytes, four 16-bit samples, which are zero-extended to 32 bits before
// conversion.
TOLVANE_AVX2 inline __m256d WidenWords(const unsigned short* p) {
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

TOLVANE_AVX2 inline __m256d WidenDoubles(const double* p) { return _mm256_loadu_pd(p); }

template <typename Sample, __m256d (*Widen)(const Sample*)>
TOLVANE_AVX2 void InterleaveAvx2(const Sample* const* rows, size_t samples, double* out) {
    size_t i = 0;
    // Each pass takes four samples of every row and writes 16 doubles; up to three leftover
    // samples go through the scalar loop, so samples = 10 takes two passes and two scalar samples.
    for (; i + 4 <= samples; i += 4)
        StoreTransposed(Widen(rows[0] + i), Widen(rows[1] + i), Widen(rows[2] + i), Widen(rows[3] + i),
                        out + i * kRowsAtOnce);
    for (; i < samples; ++i)
        for (unsigned r = 0; r < kRowsAtOnce; ++r) out[i * kRowsAtOnce + r] = rows[r][i];
}

TOLVANE_AVX2 void DeinterleaveAvx2(const double* in, size_t samples, double* const* rows) {
    size_t i = 0;
    for (; i + 4 <= samples; i += 4) {
        const double* p = in + i * kRowsAtOnce;
        __m256d a = _mm256_loadu_pd(p), b = _mm256_loadu_pd(p + 4), c = _mm256_loadu_pd(p + 8),
                d = _mm256_loadu_pd(p + 12);
        // The 4 by 4 transpose is its own inverse, so the same shuffle splits an interleaved block
        // back into rows.
        Transpose(a, b, c, d);
        _mm256_storeu_pd(rows[0] + i, a);
        _mm256_storeu_pd(rows[1] + i, b);
        _mm256_storeu_pd(rows[2] + i, c);
        _mm256_storeu_pd(rows[3] + i, d);
    }
    for (; i < samples; ++i)
        for (unsigned r = 0; r < kRowsAtOnce; ++r) rows[r][i] = in[i * kRowsAtOnce + r];
}

#undef TOLVANE_AVX2

// The initialisers follow the member order of ResampleRowKernels: horizontal, the three
// interleaves, deinterleave, then vertical. The SSE2 table reuses the scalar interleave loops.
constexpr ResampleRowKernels kSse2{HorizontalSse2Any,          InterleavePlain<unsigned char>,
                                   InterleavePlain<unsigned short>, InterleavePlain<double>,
                                   DeinterleavePlain,          VerticalSse2};
constexpr ResampleRowKernels kAvx2{HorizontalAvx2Any,
                                   InterleaveAvx2<unsigned char, WidenBytes>,
                                   InterleaveAvx2<unsigned short, WidenWords>,
                                   InterleaveAvx2<double, WidenDoubles>,
                                   DeinterleaveAvx2,
                                   VerticalAvx2};

}  // namespace

SimdLevel BestSimdLevel() {
    // The function-local static runs the CPU check once, on the first call; a processor without
    // AVX2 gets the SSE2 level.
    static const SimdLevel best = __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return best;
}

// Avx2 selects the AVX2 table and every other level the SSE2 one; the level is not checked against
// the processor here.
const ResampleRowKernels& RowKernelsFor(SimdLevel level) { return level == SimdLevel::Avx2 ? kAvx2 : kSse2; }

}  // namespace tolvane
