#include "engine/MemoryBudget.h"

#include <charconv>

#include "platform/FileSystem.h"
#include "platform/ProcessLimits.h"

namespace tolvane {

namespace {

// Bytes per pixel of FreeImage's bitmap for the PNG's colour type and depth.
double LoadedBytesPerPixel(const PngHeader& header) {
    const bool deep = header.bitDepth == 16;
    switch (header.colourType) {
        case 0: return deep ? 2 : header.bitDepth / 8.0;  // grey
        case 2: return deep ? 6 : 3;                       // colour
        case 3: return header.bitDepth / 8.0;              // palette
        case 4:                                            // grey with alpha
        case 6: return deep ? 8 : 4;                       // colour with alpha
        default: return 4;
    }
}

}  // namespace

uint64_t ConversionPeakBytes(const PngHeader& header) {
    const uint64_t pixels = uint64_t{header.width} * header.height;
    const auto loaded = static_cast<uint64_t>(static_cast<double>(pixels) * LoadedBytesPerPixel(header) + 0.5);
    // Every step after loading works on at most 32 bits per pixel.
    constexpr uint64_t kWorkingCopies = 2;
    return loaded + kWorkingCopies * 4 * pixels;
}

uint64_t InputPeakBytes(const std::string& path) {
    PngHeader header;
    return PrecheckPngFile(path, &header) == PngVerdict::Accepted ? ConversionPeakBytes(header) : 0;
}

uint64_t AdmittedBytes(const std::string& path, uint64_t budget) {
    // Deflate unpacks a byte to at most 1032, and a byte of 1-bit pixels,
    // the most pixels a byte holds, needs 65 bytes by ConversionPeakBytes.
    constexpr uint64_t kMostPerFileByte = 1032 * 65;
    constexpr uint64_t kSliver = 32;
    const PathStatus status = StatPath(path);
    if (status.kind == PathKind::File && status.size <= budget / kSliver / kMostPerFileByte)
        return status.size * kMostPerFileByte;
    return InputPeakBytes(path);
}

uint64_t DefaultMemoryBudget() { return ProcessMemoryDefault().value; }

std::optional<uint64_t> ParseMemorySize(std::string_view text) {
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || number == 0) return std::nullopt;
    const std::string_view unit = text.substr(static_cast<size_t>(end - text.data()));
    int shift = 0;
    if (unit.size() > 1) return std::nullopt;
    if (unit.size() == 1) {
        switch (unit[0]) {
            case 'K': case 'k': shift = 10; break;
            case 'M': case 'm': shift = 20; break;
            case 'G': case 'g': shift = 30; break;
            case 'T': case 't': shift = 40; break;
            default: return std::nullopt;
        }
    }
    if (number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

std::string MemoryText(uint64_t bytes) {
    return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

bool MemoryGate::Acquire(uint64_t bytes) {
    if (bytes > budget_) return false;
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return inUse_ + bytes <= budget_; });
    inUse_ += bytes;
    return true;
}

void MemoryGate::Release(uint64_t bytes) {
    {
        std::lock_guard guard(mutex_);
        inUse_ -= bytes;
    }
    released_.notify_all();
}

}  // namespace tolvane
