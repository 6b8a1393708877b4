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
            }
        }
    }

    void Read(unsigned y, double* out) const {
        const BYTE* line = FreeImage_GetScanLine(bitmap_, static_cast<int>(y));
        const size_t samples = static_cast<size_t>(width_) * form_.channels;
        switch (form_.kind) {
        case SourceForm::Kind::Bytes:
            for (size_t i = 0; i < samples; ++i) out[i] = line[i];
            break;
        case SourceForm::Kind::Words: {
            const auto* words = reinterpret_cast<const uint16_t*>(line);
            for (size_t i = 0; i < samples; ++i) out[i] = words[i];
            break;
        }
        case SourceForm::Kind::Palette:
            for (unsigned x = 0; x < width_; ++x)
                for (unsigned c = 0; c < form_.channels; ++c)
                    out[static_cast<size_t>(x) * form_.channels + c] = lookup_[line[x] * 4u + c];
            break;
        }
    }

private:
    FIBITMAP* bitmap_;
    SourceForm form_;
    unsigned width_ = 0;
    std::array<double, 256 * 4> lookup_{};
};

void WriteRow(const double* in, FIBITMAP* target, unsigned y, size_t samples, bool words) {
    BYTE* line = FreeImage_GetScanLine(target, static_cast<int>(y));
    if (words) {
        auto* out = reinterpret_cast<uint16_t*>(line);
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint16_t>(in[i]);
    } else {
        for (size_t i = 0; i < samples; ++i) line[i] = static_cast<BYTE>(in[i]);
    }
}

// The rows a vertical pass reads, made on demand and kept while a later
// output still needs them. An output's rows start no lower than the previous
// output's, and span at most the weights' window.
class RowWindow {
public:
    RowWindow(unsigned capacity, size_t length, std::function<void(unsigned, double*)> make)
        : capacity_(capacity), length_(length), make_(std::move(make)),
          storage_(static_cast<size_t>(capacity) * (length + 1)) {}

    // Pointers to rows first .. first + count - 1.
    const double* const* Rows(unsigned first, unsigned count) {
        pointers_.resize(count);
        while (next_ < first + count) {
            make_(next_, Slot(next_));
            ++next_;
        }
        for (unsigned k = 0; k < count; ++k) pointers_[k] = Slot(first + k);
        return pointers_.data();
    }

private:
    double* Slot(unsigned row) { return storage_.data() + static_cast<size_t>(row % capacity_) * (length_ + 1); }

    unsigned capacity_;
    size_t length_;
    std::function<void(unsigned, double*)> make_;
    std::vector<double> storage_;
    std::vector<const double*> pointers_;
    unsigned next_ = 0;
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
    const SourceRows rows(source, form);
    // One spare sample after each row: a three-channel pixel is read four
    // samples at a time.
    std::vector<double> sourceRow(static_cast<size_t>(sourceWidth) * channels + 1);
    std::vector<double> between(static_cast<size_t>(std::max(sourceWidth, width)) * channels + 1);
    std::vector<double> outRow(static_cast<size_t>(width) * channels + 1);
    const size_t targetSamples = static_cast<size_t>(width) * channels;

    const bool across = width != sourceWidth;
    const bool down = height != sourceHeight;
    std::optional<ResampleWeights> horizontal;
    std::optional<ResampleWeights> vertical;
    if (across) horizontal.emplace(filter, sourceWidth, width);
    if (down) vertical.emplace(filter, sourceHeight, height);

    if (!down) {
        for (unsigned y = 0; y < height; ++y) {
            rows.Read(y, sourceRow.data());
            kernels.horizontal(sourceRow.data(), outRow.data(), *horizontal, channels, top);
            WriteRow(outRow.data(), target, y, targetSamples, words);
        }
    } else if (width <= sourceWidth) {
        // Rows first, as FreeImage does when the width shrinks or stays: the
        // vertical pass reads the narrowed rows, rounded as FreeImage's
        // intermediate picture holds them.
        RowWindow window(vertical->Window(), targetSamples, [&](unsigned y, double* out) {
            if (!across) return rows.Read(y, out);
            rows.Read(y, sourceRow.data());
            kernels.horizontal(sourceRow.data(), out, *horizontal, channels, top);
        });
        for (unsigned y = 0; y < height; ++y) {
            const double* const* taps = window.Rows(vertical->Left(y), vertical->Count(y));
            kernels.vertical(taps, vertical->Weights(y), vertical->Count(y), outRow.data(), targetSamples, top);
            WriteRow(outRow.data(), target, y, targetSamples, words);
        }
    } else {
        // Columns first when the width grows.
        const size_t sourceSamples = static_cast<size_t>(sourceWidth) * channels;
        RowWindow window(vertical->Window(), sourceSamples, [&](unsigned y, double* out) { rows.Read(y, out); });
        for (unsigned y = 0; y < height; ++y) {
            const double* const* taps = window.Rows(vertical->Left(y), vertical->Count(y));
            kernels.vertical(taps, vertical->Weights(y), vertical->Count(y), between.data(), sourceSamples, top);
            kernels.horizontal(between.data(), outRow.data(), *horizontal, channels, top);
            WriteRow(outRow.data(), target, y, targetSamples, words);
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
