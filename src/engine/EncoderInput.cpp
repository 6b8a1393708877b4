/*
 * Turns FreeImage bitmaps into the packed, top-down, red-first rows that encoder libraries read,
 * and answers three questions for encoders: whether a bitmap has any pixel that is not opaque,
 * whether the machine reports enough available memory, and how many threads to use. TopDownRgb
 * picks the channel count and depth from the bitmap type, then hands the copy to CopyRows, which
 * reverses the row order because FreeImage keeps the bottom row first.
 */
#include "engine/EncoderInput.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/ProcessLimits.h"

namespace tolvane {

namespace {

template <typename Channel>
void CopyRows(FIBITMAP* bitmap, int inChannels, bool bgr, RgbRows& rows) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    // All bits set, so 255 for 8-bit and 65535 for 16-bit channels; this is the opaque alpha used
    // when the source has none.
    const auto max = static_cast<Channel>(~Channel{0});
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const Channel*>(FreeImage_GetScanLine(bitmap, height - 1 - y));
        auto* out = reinterpret_cast<Channel*>(rows.bytes.data() + y * rows.stride);
        for (unsigned x = 0; x < width; ++x, in += inChannels, out += rows.channels) {
            out[0] = in[bgr ? 2 : 0];
            out[1] = in[1];
            out[2] = in[bgr ? 0 : 2];
            // A 4-channel source copied into 3-channel rows loses its alpha here.
            if (rows.channels == 4) out[3] = inChannels == 4 ? in[3] : max;
        }
    }
}

}  // namespace

bool TopDownRgb(FIBITMAP* bitmap, bool alpha, RgbRows& rows) {
    if (!bitmap) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    int inChannels = 0;
    if (type == FIT_BITMAP && (bpp == 24 || bpp == 32)) inChannels = static_cast<int>(bpp / 8);
    else if (type == FIT_RGB16) inChannels = 3;
    else if (type == FIT_RGBA16) inChannels = 4;
    else return false;
    rows.channels = alpha ? 4 : 3;
    rows.bitsPerChannel = type == FIT_BITMAP ? 8 : 16;
    rows.stride = static_cast<size_t>(FreeImage_GetWidth(bitmap)) * rows.channels * (rows.bitsPerChannel / 8);
    try {
        // Zero-filled. A 20000×20000 RGBA16 picture asks for 20000·4·2·20000 = 3.2 GB, and failing
        // to get it returns false instead of throwing.
        rows.bytes.assign(rows.stride * FreeImage_GetHeight(bitmap), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // 8-bit bitmaps keep their channels in the machine's order (blue first
    // here); 16-bit ones always red first.
    if (type == FIT_BITMAP) CopyRows<uint8_t>(bitmap, inChannels, FI_RGBA_RED == 2, rows);
    else CopyRows<uint16_t>(bitmap, inChannels, false, rows);
    return true;
}

bool HasTransparency(FIBITMAP* bitmap) {
    if (!bitmap) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    // Only 32-bit bitmaps and RGBA16 carry alpha; every other type reports no transparency.
    if (type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) {
        for (unsigned y = 0; y < height; ++y) {
            const BYTE* line = FreeImage_GetScanLine(bitmap, y);
            for (unsigned x = 0; x < width; ++x)
                if (line[x * 4 + FI_RGBA_ALPHA] != 0xFF) return true;
        }
    } else if (type == FIT_RGBA16) {
        for (unsigned y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(bitmap, y));
            for (unsigned x = 0; x < width; ++x)
                if (line[x].alpha != 0xFFFF) return true;
        }
    }
    return false;
}

bool MemoryToSpare(uint64_t bytes) {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        // MemAvailable is in kB, so 3 GiB passes only when at least 3145728 kB is available; the
        // division rounds down.
        if (key == "MemAvailable:") return bytes / 1024 <= kilobytes;
    }
    // With no readable file or no MemAvailable line, memory is assumed to be there.
    return true;
}

int EncoderThreads(int requested) {
    if (requested > 0) return requested;
    // A request of 0 or less takes the process default, kept between 1 and 256.
    return static_cast<int>(std::clamp<uint64_t>(ProcessWorkerDefault().value, 1, 256));
}

}  // namespace tolvane
