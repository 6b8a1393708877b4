#include "engine/steps/Resampler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/steps/ResampleWeights.h"

namespace tolvane {

namespace {

// How the source's samples are read: plain 8 or 16-bit samples, or 8-bit
// indices looked up in the palette (with the transparency table for alpha).
struct SourceForm {
    enum class Kind { Bytes, Words, Palette } kind;
    unsigned channels;  // of the result: 1, 3 or 4
    unsigned bpp;       // of the result's bitmap
};

std::optional<SourceForm> FormOf(FIBITMAP* bitmap) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_UINT16: return SourceForm{SourceForm::Kind::Words, 1, 16};
    case FIT_RGB16: return SourceForm{SourceForm::Kind::Words, 3, 48};
    case FIT_RGBA16: return SourceForm{SourceForm::Kind::Words, 4, 64};
    case FIT_BITMAP: break;
    default: return std::nullopt;
    }
    if (bpp == 24) return SourceForm{SourceForm::Kind::Bytes, 3, 24};
    if (bpp == 32) return SourceForm{SourceForm::Kind::Bytes, 4, 32};
    if (bpp != 8 || FreeImage_GetColorsUsed(bitmap) != 256) return std::nullopt;
    // FreeImage resamples a transparent palette picture to 32 bits, a
    // coloured one to 24 and a grey one to 8; only the plain grey ramp is
    // taken here, the rarer grey palettes stay with FreeImage.
    if (FreeImage_IsTransparent(bitmap)) return SourceForm{SourceForm::Kind::Palette, 4, 32};
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    bool ramp = true;
    bool grey = true;
    for (unsigned i = 0; i < 256; ++i) {
        const RGBQUAD& entry = palette[i];
        if (entry.rgbRed != entry.rgbGreen || entry.rgbRed != entry.rgbBlue) grey = false;
        if (entry.rgbBlue != i) ramp = false;
    }
    if (!grey) return SourceForm{SourceForm::Kind::Palette, 3, 24};
    if (ramp) return SourceForm{SourceForm::Kind::Bytes, 1, 8};
    return std::nullopt;
}

// Reads scanlines of the source as doubles, one sample per channel.
class SourceRows {
public:
    SourceRows(FIBITMAP* bitmap, const SourceForm& form) : bitmap_(bitmap), form_(form) {
        width_ = FreeImage_GetWidth(bitmap);
        if (form.kind == SourceForm::Kind::Palette) {
            const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
            const unsigned transparent = std::min(256u, FreeImage_GetTransparencyCount(bitmap));
            const BYTE* table = FreeImage_GetTransparencyTable(bitmap);
            for (unsigned i = 0; i < 256; ++i) {
                const BYTE* entry = reinterpret_cast<const BYTE*>(&palette[i]);
                lookup_[i * 4 + 0] = entry[0];
                lookup_[i * 4 + 1] = entry[1];
                lookup_[i * 4 + 2] = entry[2];
                lookup_[i * 4 + 3] = i < transparent ? table[i] : 255;
                for (unsigned c = 0; c < 4; ++c) bytes_[i * 4 + c] = static_cast<BYTE>(lookup_[i * 4 + c]);
            }
        }
    }

    // Row y's samples to out[stride * i + lane].
    void Read(unsigned y, double* out, unsigned stride = 1, unsigned lane = 0) const {
        const BYTE* line = FreeImage_GetScanLine(bitmap_, static_cast<int>(y));
        const size_t samples = static_cast<size_t>(width_) * form_.channels;
        out += lane;
        switch (form_.kind) {
        case SourceForm::Kind::Bytes:
            for (size_t i = 0; i < samples; ++i) out[i * stride] = line[i];
            break;
        case SourceForm::Kind::Words: {
            const auto* words = reinterpret_cast<const uint16_t*>(line);
            for (size_t i = 0; i < samples; ++i) out[i * stride] = words[i];
            break;
        }
        case SourceForm::Kind::Palette:
            for (unsigned x = 0; x < width_; ++x)
                for (unsigned c = 0; c < form_.channels; ++c)
                    out[(static_cast<size_t>(x) * form_.channels + c) * stride] = lookup_[line[x] * 4u + c];
            break;
        }
    }

    // The samples of rows y .. y + count - 1, 8 or 16-bit as the picture's
    // (palette entries looked up); the last row stands in for those past the
    // picture.
    void Lines(unsigned y, unsigned count, const void* (&lines)[kRowsAtOnce]) {
        const unsigned channels = form_.channels;
        const size_t samples = static_cast<size_t>(width_) * channels;
        // Each entry is copied as four bytes; with three channels the fourth
        // lands on the next pixel, which is written after it, or on the spare
        // byte at the end.
        if (form_.kind == SourceForm::Kind::Palette) expanded_.resize(samples * kRowsAtOnce + 1);
        for (unsigned r = 0; r < kRowsAtOnce; ++r) {
            const BYTE* line = FreeImage_GetScanLine(bitmap_, static_cast<int>(y + std::min(r, count - 1)));
            lines[r] = line;
            if (form_.kind != SourceForm::Kind::Palette) continue;
            BYTE* to = expanded_.data() + samples * r;
            for (unsigned x = 0; x < width_; ++x) std::memcpy(to + x * channels, &bytes_[line[x] * 4u], 4);
            lines[r] = to;
        }
    }

private:
    std::vector<BYTE> expanded_;  // palette rows looked up
    std::array<BYTE, 256 * 4> bytes_{};
    FIBITMAP* bitmap_;
    SourceForm form_;
    unsigned width_ = 0;
    std::array<double, 256 * 4> lookup_{};
};

// Writes in[stride * i + lane] as row y of the target.
void WriteRow(const double* in, unsigned stride, unsigned lane, FIBITMAP* target, unsigned y, size_t samples,
              bool words) {
    BYTE* line = FreeImage_GetScanLine(target, static_cast<int>(y));
    in += lane;
    if (words) {
        auto* out = reinterpret_cast<uint16_t*>(line);
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint16_t>(in[i * stride]);
    } else {
        for (size_t i = 0; i < samples; ++i) line[i] = static_cast<BYTE>(in[i * stride]);
    }
}

// The rows a vertical pass reads, made on demand, `batch` at a time, and kept
// while a later output still needs them. An output's rows start no lower than
// the previous output's and span at most the weights' window.
class RowWindow {
public:
    using Make = std::function<void(unsigned first, unsigned count, double* const* rows)>;

    RowWindow(unsigned window, unsigned batch, unsigned total, size_t length, Make make)
        : capacity_(window + batch), batch_(batch), total_(total), length_(length), make_(std::move(make)),
          storage_(static_cast<size_t>(capacity_) * length) {}

    // Pointers to rows first .. first + count - 1.
    const double* const* Rows(unsigned first, unsigned count) {
        while (next_ < first + count) {
            const unsigned made = std::min(batch_, total_ - next_);
            double* slots[kRowsAtOnce];
            for (unsigned r = 0; r < made; ++r) slots[r] = Slot(next_ + r);
            make_(next_, made, slots);
            next_ += made;
        }
        pointers_.resize(count);
        for (unsigned k = 0; k < count; ++k) pointers_[k] = Slot(first + k);
        return pointers_.data();
    }

private:
    double* Slot(unsigned row) { return storage_.data() + static_cast<size_t>(row % capacity_) * length_; }

    unsigned capacity_;
    unsigned batch_;
    unsigned total_;
    size_t length_;
    Make make_;
    std::vector<double> storage_;
    std::vector<const double*> pointers_;
    unsigned next_ = 0;
};

// Resamples four rows at a time across, a stretch of outputs at a time, so
// that the interleaved rows stay in the nearest cache.
class Across {
public:
    Across(const ResampleWeights& weights, const ResampleRowKernels& kernels, unsigned channels, double top)
        : weights_(weights), kernels_(kernels), channels_(channels), top_(top) {}

    // rows: four rows of 8-bit, 16-bit or double samples (kind), to four rows
    // of doubles in out.
    enum class Kind { Bytes, Words, Doubles };
    void Run(const void* const (&rows)[kRowsAtOnce], Kind kind, double* const (&out)[kRowsAtOnce]) {
        constexpr unsigned kStretch = 64;
        const unsigned size = weights_.Size();
        for (unsigned first = 0; first < size; first += kStretch) {
            const unsigned last = std::min(size, first + kStretch);
            const unsigned origin = weights_.Left(first);
            unsigned end = origin;
            for (unsigned x = first; x < last; ++x) end = std::max(end, weights_.Left(x) + weights_.Count(x));
            const size_t samples = static_cast<size_t>(end - origin) * channels_;
            in_.resize(std::max<size_t>(in_.size(), samples * kRowsAtOnce));
            out_.resize(static_cast<size_t>(kStretch) * channels_ * kRowsAtOnce);
            const size_t offset = static_cast<size_t>(origin) * channels_;
            switch (kind) {
            case Kind::Bytes: {
                const unsigned char* from[kRowsAtOnce];
                for (unsigned r = 0; r < kRowsAtOnce; ++r) from[r] = static_cast<const unsigned char*>(rows[r]) + offset;
                kernels_.interleaveBytes(from, samples, in_.data());
                break;
            }
            case Kind::Words: {
                const unsigned short* from[kRowsAtOnce];
                for (unsigned r = 0; r < kRowsAtOnce; ++r) from[r] = static_cast<const unsigned short*>(rows[r]) + offset;
                kernels_.interleaveWords(from, samples, in_.data());
                break;
            }
            case Kind::Doubles: {
                const double* from[kRowsAtOnce];
                for (unsigned r = 0; r < kRowsAtOnce; ++r) from[r] = static_cast<const double*>(rows[r]) + offset;
                kernels_.interleaveDoubles(from, samples, in_.data());
                break;
            }
            }
            kernels_.horizontal(in_.data(), out_.data(), weights_, first, last, origin, channels_, top_);
            double* to[kRowsAtOnce];
            for (unsigned r = 0; r < kRowsAtOnce; ++r) to[r] = out[r] + static_cast<size_t>(first) * channels_;
            kernels_.deinterleave(out_.data(), static_cast<size_t>(last - first) * channels_, to);
        }
    }

private:
    const ResampleWeights& weights_;
    const ResampleRowKernels& kernels_;
    unsigned channels_;
    double top_;
    std::vector<double> in_;
    std::vector<double> out_;
};

FIBITMAP* Resample(FIBITMAP* source, const SourceForm& form, unsigned width, unsigned height, FREE_IMAGE_FILTER filter,
                   const ResampleRowKernels& kernels) {
    const unsigned sourceWidth = FreeImage_GetWidth(source);
    const unsigned sourceHeight = FreeImage_GetHeight(source);
    const unsigned channels = form.channels;
    const bool words = form.kind == SourceForm::Kind::Words;
    const double top = words ? 65535.0 : 255.0;
    FIBITMAP* target = FreeImage_AllocateT(FreeImage_GetImageType(source), static_cast<int>(width),
                                           static_cast<int>(height), static_cast<int>(form.bpp));
    if (!target) return nullptr;
    SourceRows rows(source, form);
    const size_t sourceSamples = static_cast<size_t>(sourceWidth) * channels;
    const size_t targetSamples = static_cast<size_t>(width) * channels;
    constexpr unsigned kQuad = kRowsAtOnce;
    const Across::Kind sourceKind = words ? Across::Kind::Words : Across::Kind::Bytes;

    const bool across = width != sourceWidth;
    const bool down = height != sourceHeight;
    std::optional<ResampleWeights> horizontal;
    std::optional<ResampleWeights> vertical;
    std::optional<Across> across4;
    if (across) {
        horizontal.emplace(filter, sourceWidth, width);
        across4.emplace(*horizontal, kernels, channels, top);
    }
    if (down) vertical.emplace(filter, sourceHeight, height);
    // Four target rows, for the passes that end across.
    std::vector<double> quad(targetSamples * kQuad);
    double* const quadRows[kQuad] = {quad.data(), quad.data() + targetSamples, quad.data() + 2 * targetSamples,
                                     quad.data() + 3 * targetSamples};

    if (!down) {
        for (unsigned y = 0; y < height; y += kQuad) {
            const unsigned count = std::min(kQuad, height - y);
            const void* lines[kQuad];
            rows.Lines(y, count, lines);
            across4->Run(lines, sourceKind, quadRows);
            for (unsigned r = 0; r < count; ++r) WriteRow(quadRows[r], 1, 0, target, y + r, targetSamples, words);
        }
    } else if (width <= sourceWidth) {
        // Rows first, as FreeImage does when the width shrinks or stays: the
        // vertical pass reads the narrowed rows, rounded as FreeImage's
        // intermediate picture holds them.
        RowWindow window(vertical->Window(), across ? kQuad : 1, sourceHeight, targetSamples,
                         [&](unsigned first, unsigned count, double* const* made) {
                             if (!across) return rows.Read(first, made[0]);
                             const void* lines[kQuad];
                             rows.Lines(first, count, lines);
                             double* const into[kQuad] = {made[0], count > 1 ? made[1] : quadRows[1],
                                                          count > 2 ? made[2] : quadRows[2],
                                                          count > 3 ? made[3] : quadRows[3]};
                             across4->Run(lines, sourceKind, into);
                         });
        for (unsigned y = 0; y < height; ++y) {
            const double* const* taps = window.Rows(vertical->Left(y), vertical->Count(y));
            kernels.vertical(taps, vertical->Weights(y), vertical->Count(y), quadRows[0], targetSamples, top);
            WriteRow(quadRows[0], 1, 0, target, y, targetSamples, words);
        }
    } else {
        // Columns first when the width grows.
        RowWindow window(vertical->Window(), 1, sourceHeight, sourceSamples,
                         [&](unsigned first, unsigned, double* const* made) { rows.Read(first, made[0]); });
        std::vector<double> between(sourceSamples * kQuad);
        for (unsigned y = 0; y < height; y += kQuad) {
            const unsigned count = std::min(kQuad, height - y);
            const void* lines[kQuad];
            for (unsigned r = 0; r < kQuad; ++r) {
                const unsigned row = y + std::min(r, count - 1);
                double* into = between.data() + sourceSamples * r;
                lines[r] = into;
                if (r >= count) continue;
                const double* const* taps = window.Rows(vertical->Left(row), vertical->Count(row));
                kernels.vertical(taps, vertical->Weights(row), vertical->Count(row), into, sourceSamples, top);
            }
            for (unsigned r = count; r < kQuad; ++r) lines[r] = lines[count - 1];
            across4->Run(lines, Across::Kind::Doubles, quadRows);
            for (unsigned r = 0; r < count; ++r) WriteRow(quadRows[r], 1, 0, target, y + r, targetSamples, words);
        }
    }
    return target;
}

}  // namespace

FIBITMAP* Rescale(FIBITMAP* bitmap, int width, int height, FREE_IMAGE_FILTER filter, SimdLevel level) {
    if (!bitmap || !FreeImage_HasPixels(bitmap) || width <= 0 || height <= 0) return nullptr;
    const std::optional<SourceForm> form = FormOf(bitmap);
    const bool sameSize = static_cast<unsigned>(width) == FreeImage_GetWidth(bitmap) &&
                          static_cast<unsigned>(height) == FreeImage_GetHeight(bitmap);
    if (!form || sameSize) return FreeImage_Rescale(bitmap, width, height, filter);
    FIBITMAP* result = nullptr;
    try {
        result = Resample(bitmap, *form, static_cast<unsigned>(width), static_cast<unsigned>(height), filter,
                          RowKernelsFor(level));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (result) FreeImage_CloneMetadata(result, bitmap);
    return result;
}

}  // namespace tolvane
