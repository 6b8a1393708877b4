#include "formats/png/PngRows.h"

#include <FreeImage.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tolvane {

namespace {

inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// A pixel of three to eight bytes as 16-bit lanes: the filters' sums need
// nine bits, and each pixel depends on the one before it, so a whole pixel
// per step is what vectors can do here. Four (eight) bytes are read even for
// three (six); the lanes past the pixel are never stored.
template <int Bpp>
inline __m128i LoadPixel(const uint8_t* p) {
    if constexpr (Bpp <= 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
    } else {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
}

// Three or six bytes go out as two stores straight from a register: a
// shorter copy would go through the stack.
template <int Bpp>
inline void StorePixel(uint8_t* p, __m128i lanes) {
    const __m128i bytes = _mm_packus_epi16(lanes, lanes);
    if constexpr (Bpp <= 4) {
        const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        if constexpr (Bpp == 4) {
            std::memcpy(p, &v, 4);
        } else {
            const uint16_t low = static_cast<uint16_t>(v);
            std::memcpy(p, &low, 2);
            p[2] = static_cast<uint8_t>(v >> 16);
        }
    } else if constexpr (Bpp == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
    } else {
        const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        const uint16_t high = static_cast<uint16_t>(_mm_extract_epi16(bytes, 2));
        std::memcpy(p, &low, 4);
        std::memcpy(p + 4, &high, 2);
    }
}

// Each pixel waits for the one before it, so what does not depend on that
// neighbour (its distance to the prior row's two pixels, both candidates
// other than it, already added) is worked out beside the chain: only two
// distances, three comparisons and two selections wait for it.
template <int Bpp>
void PaethRow(const uint8_t* in, const uint8_t* prior, uint8_t* out, size_t length) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i b = LoadPixel<Bpp>(prior + i), x = LoadPixel<Bpp>(in + i);
        const __m128i pa = _mm_sub_epi16(_mm_max_epi16(b, c), _mm_min_epi16(b, c));  // |b - c|
        const __m128i d = _mm_sub_epi16(_mm_add_epi16(c, c), b);                      // |a + b - 2c| = |a - d|
        const __m128i xb = _mm_and_si128(_mm_add_epi16(x, b), low);
        const __m128i xc = _mm_and_si128(_mm_add_epi16(x, c), low);
        const __m128i pb = _mm_sub_epi16(_mm_max_epi16(a, c), _mm_min_epi16(a, c));
        const __m128i pc = _mm_sub_epi16(_mm_max_epi16(a, d), _mm_min_epi16(a, d));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i orC = _mm_xor_si128(xb, _mm_and_si128(_mm_xor_si128(xb, xc), _mm_cmpgt_epi16(pb, pc)));
        const __m128i xa = _mm_and_si128(_mm_add_epi16(x, a), low);
        a = _mm_or_si128(_mm_andnot_si128(notA, xa), _mm_and_si128(notA, orC));
        StorePixel<Bpp>(out + i, a);
        c = b;
    }
}

template <int Bpp>
void AverageRow(const uint8_t* in, const uint8_t* prior, uint8_t* out, size_t length) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel<Bpp>(prior + i)), 1);
        a = _mm_and_si128(_mm_add_epi16(LoadPixel<Bpp>(in + i), mean), low);
        StorePixel<Bpp>(out + i, a);
    }
}

template <int Bpp>
bool Unfilter(uint8_t filter, const uint8_t* in, const uint8_t* prior, uint8_t* out, size_t length) {
    const size_t first = std::min<size_t>(Bpp, length);
    switch (filter) {
        case 0: std::memcpy(out, in, length); return true;
        case 1:
            std::memcpy(out, in, first);
            for (size_t i = Bpp; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - Bpp]);
            return true;
        case 2:
            if (prior)
                for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + prior[i]);
            else
                std::memcpy(out, in, length);
            return true;
        case 3:
            if (prior && Bpp >= 3) {
                AverageRow<Bpp>(in, prior, out, length);
            } else if (prior) {
                for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(in[i] + (prior[i] >> 1));
                for (size_t i = Bpp; i < length; ++i)
                    out[i] = static_cast<uint8_t>(in[i] + ((out[i - Bpp] + prior[i]) >> 1));
            } else {
                std::memcpy(out, in, first);
                for (size_t i = Bpp; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + (out[i - Bpp] >> 1));
            }
            return true;
        case 4:
            if (prior && Bpp >= 3) {
                PaethRow<Bpp>(in, prior, out, length);
            } else if (prior) {
                for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(in[i] + prior[i]);
                for (size_t i = Bpp; i < length; ++i)
                    out[i] = static_cast<uint8_t>(in[i] + PaethPredictor(out[i - Bpp], prior[i], prior[i - Bpp]));
            } else {
                // With no row above, the predictor is the left neighbour.
                std::memcpy(out, in, first);
                for (size_t i = Bpp; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - Bpp]);
            }
            return true;
        default: return false;
    }
}

// RGB(A) to the bitmap's BGR(A), a vector at a time. A store of three-sample
// pixels also writes the next pixel's first byte, rewritten next; the last
// pixels go byte by byte, as the row may end right at the next one.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_GREEN == 1 && FI_RGBA_BLUE == 0 && FI_RGBA_ALPHA == 3);

// Whether every alpha is opaque comes out on the way.
template <int Bpp>
bool SwapRedAndBlue(const uint8_t* in, uint8_t* out, uint32_t width) {
    uint32_t x = 0;
    uint8_t alpha = 0xFF;
    if constexpr (Bpp == 4) {
        const __m128i middle = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        __m128i all = _mm_set1_epi32(-1);
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            all = _mm_and_si128(all, v);
            const __m128i swapped = _mm_or_si128(
                _mm_and_si128(v, middle),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), swapped);
        }
        const __m128i alphas = _mm_or_si128(all, _mm_set1_epi32(0x00FFFFFF));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, _mm_set1_epi32(-1))) != 0xFFFF) alpha = 0;
    } else {
        // Five pixels per step: red and blue move two bytes each way.
        const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
        const __m128i blue = _mm_srli_si128(green, 1), red = _mm_slli_si128(green, 1);
        for (; x + 6 <= width; x += 5) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
            const __m128i swapped =
                _mm_or_si128(_mm_and_si128(v, green), _mm_or_si128(_mm_and_si128(_mm_srli_si128(v, 2), blue),
                                                                   _mm_and_si128(_mm_slli_si128(v, 2), red)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), swapped);
        }
    }
    for (; x < width; ++x) {
        out[Bpp * x] = in[Bpp * x + 2];
        out[Bpp * x + 1] = in[Bpp * x + 1];
        out[Bpp * x + 2] = in[Bpp * x];
        if constexpr (Bpp == 4) {
            out[Bpp * x + 3] = in[Bpp * x + 3];
            alpha &= in[Bpp * x + 3];
        }
    }
    return alpha == 0xFF;
}

}  // namespace

bool UnfilterRow(int pixelBytes, uint8_t filter, const uint8_t* in, const uint8_t* prior, uint8_t* out,
                 size_t length) {
    switch (pixelBytes) {
        case 1: return Unfilter<1>(filter, in, prior, out, length);
        case 2: return Unfilter<2>(filter, in, prior, out, length);
        case 3: return Unfilter<3>(filter, in, prior, out, length);
        case 4: return Unfilter<4>(filter, in, prior, out, length);
        case 6: return Unfilter<6>(filter, in, prior, out, length);
        case 8: return Unfilter<8>(filter, in, prior, out, length);
        default: return false;
    }
}

bool StoreRow(int channels, const uint8_t* row, uint8_t* out, uint32_t width) {
    switch (channels) {
        case 1: std::memcpy(out, row, width); return true;
        case 2: {
            uint8_t alpha = 0xFF;
            for (uint32_t x = 0; x < width; ++x, out += 4) {
                out[FI_RGBA_BLUE] = out[FI_RGBA_GREEN] = out[FI_RGBA_RED] = row[2 * x];
                out[FI_RGBA_ALPHA] = row[2 * x + 1];
                alpha &= row[2 * x + 1];
            }
            return alpha == 0xFF;
        }
        case 3: return SwapRedAndBlue<3>(row, out, width);
        case 4: return SwapRedAndBlue<4>(row, out, width);
        default: return true;
    }
}

void StoreRow16(int channels, const uint8_t* row, uint8_t* out, uint32_t width) {
    const auto sample = [row](size_t i) { return static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1]); };
    if (channels == 2) {  // grey and alpha become RGBA
        for (uint32_t x = 0; x < width; ++x, out += 8) {
            const uint16_t grey = sample(2 * size_t{x}), alpha = sample(2 * size_t{x} + 1);
            const uint16_t pixel[4] = {grey, grey, grey, alpha};
            std::memcpy(out, pixel, sizeof pixel);
        }
        return;
    }
    // Big-endian samples to the machine's order, eight at a time.
    const size_t samples = size_t{width} * channels;
    size_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
    for (; i < samples; ++i) {
        const uint16_t value = sample(i);
        std::memcpy(out + 2 * i, &value, 2);
    }
}

}  // namespace tolvane
