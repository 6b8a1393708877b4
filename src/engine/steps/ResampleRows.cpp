#include "engine/steps/ResampleRows.h"

#include <immintrin.h>

namespace tolvane {

namespace {

// FreeImage stores (int)(sum + 0.5) clamped to [0, top]. Clamping before
// cutting off the fraction gives the same whole number for every sum.
inline double RoundSample(double sum, double top) {
    double value = sum + 0.5;
    value = value < 0 ? 0 : value;
    value = value > top ? top : value;
    return static_cast<double>(static_cast<int>(value));
}

void HorizontalGrey(const double* in, double* out, const ResampleWeights& weights, double top) {
    for (unsigned x = 0; x < weights.Size(); ++x) {
        const double* w = weights.Weights(x);
        const double* p = in + weights.Left(x);
        double sum = 0;
        for (unsigned k = 0, n = weights.Count(x); k < n; ++k) sum += w[k] * p[k];
        out[x] = RoundSample(sum, top);
    }
}

// SSE2: two samples a register.

inline __m128d RoundSse2(__m128d sum, __m128d top) {
    __m128d value = _mm_add_pd(sum, _mm_set1_pd(0.5));
    value = _mm_min_pd(_mm_max_pd(value, _mm_setzero_pd()), top);
    return _mm_cvtepi32_pd(_mm_cvttpd_epi32(value));
}

template <unsigned Channels>
void HorizontalSse2(const double* in, double* out, const ResampleWeights& weights, double top) {
    const __m128d topV = _mm_set1_pd(top);
    for (unsigned x = 0; x < weights.Size(); ++x) {
        const double* w = weights.Weights(x);
        const double* p = in + static_cast<size_t>(weights.Left(x)) * Channels;
        __m128d low = _mm_setzero_pd();
        __m128d high = _mm_setzero_pd();
        for (unsigned k = 0, n = weights.Count(x); k < n; ++k, p += Channels) {
            const __m128d weight = _mm_set1_pd(w[k]);
            low = _mm_add_pd(low, _mm_mul_pd(weight, _mm_loadu_pd(p)));
            high = _mm_add_pd(high, _mm_mul_pd(weight, _mm_loadu_pd(p + 2)));
        }
        double result[4];
        _mm_storeu_pd(result, RoundSse2(low, topV));
        _mm_storeu_pd(result + 2, RoundSse2(high, topV));
        for (unsigned c = 0; c < Channels; ++c) out[static_cast<size_t>(x) * Channels + c] = result[c];
    }
}

void HorizontalSse2Any(const double* in, double* out, const ResampleWeights& weights, unsigned channels, double top) {
    if (channels == 4) return HorizontalSse2<4>(in, out, weights, top);
    if (channels == 3) return HorizontalSse2<3>(in, out, weights, top);
    HorizontalGrey(in, out, weights, top);
}

void VerticalSse2(const double* const* rows, const double* weights, unsigned count, double* out, size_t length,
                  double top) {
    const __m128d topV = _mm_set1_pd(top);
    size_t i = 0;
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
    return _mm256_round_pd(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

template <unsigned Channels>
TOLVANE_AVX2 void HorizontalAvx2(const double* in, double* out, const ResampleWeights& weights, double top) {
    const __m256d topV = _mm256_set1_pd(top);
    const unsigned size = weights.Size();
    for (unsigned x = 0; x < size; ++x) {
        const double* w = weights.Weights(x);
        const double* p = in + static_cast<size_t>(weights.Left(x)) * Channels;
        __m256d sum = _mm256_setzero_pd();
        for (unsigned k = 0, n = weights.Count(x); k < n; ++k, p += Channels)
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(p)));
        sum = RoundAvx2(sum, topV);
        if (Channels == 4 || x + 1 < size) {
            // The fourth lane of a three-channel pixel lands on the next
            // pixel's first sample, which that pixel then writes.
            _mm256_storeu_pd(out + static_cast<size_t>(x) * Channels, sum);
        } else {
            double result[4];
            _mm256_storeu_pd(result, sum);
            for (unsigned c = 0; c < Channels; ++c) out[static_cast<size_t>(x) * Channels + c] = result[c];
        }
    }
}

TOLVANE_AVX2 void HorizontalAvx2Any(const double* in, double* out, const ResampleWeights& weights, unsigned channels,
                                    double top) {
    if (channels == 4) return HorizontalAvx2<4>(in, out, weights, top);
    if (channels == 3) return HorizontalAvx2<3>(in, out, weights, top);
    HorizontalGrey(in, out, weights, top);
}

TOLVANE_AVX2 void VerticalAvx2(const double* const* rows, const double* weights, unsigned count, double* out,
                               size_t length, double top) {
    const __m256d topV = _mm256_set1_pd(top);
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd(), c = _mm256_setzero_pd(), d = _mm256_setzero_pd();
        for (unsigned k = 0; k < count; ++k) {
            const __m256d w = _mm256_broadcast_sd(weights + k);
            const double* p = rows[k] + i;
            a = _mm256_add_pd(a, _mm256_mul_pd(w, _mm256_loadu_pd(p)));
            b = _mm256_add_pd(b, _mm256_mul_pd(w, _mm256_loadu_pd(p + 4)));
            c = _mm256_add_pd(c, _mm256_mul_pd(w, _mm256_loadu_pd(p + 8)));
            d = _mm256_add_pd(d, _mm256_mul_pd(w, _mm256_loadu_pd(p + 12)));
        }
        _mm256_storeu_pd(out + i, RoundAvx2(a, topV));
        _mm256_storeu_pd(out + i + 4, RoundAvx2(b, topV));
        _mm256_storeu_pd(out + i + 8, RoundAvx2(c, topV));
        _mm256_storeu_pd(out + i + 12, RoundAvx2(d, topV));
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

#undef TOLVANE_AVX2

constexpr ResampleRowKernels kSse2{HorizontalSse2Any, VerticalSse2};
constexpr ResampleRowKernels kAvx2{HorizontalAvx2Any, VerticalAvx2};

}  // namespace

SimdLevel BestSimdLevel() {
    static const SimdLevel best = __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return best;
}

const ResampleRowKernels& RowKernelsFor(SimdLevel level) { return level == SimdLevel::Avx2 ? kAvx2 : kSse2; }

}  // namespace tolvane
