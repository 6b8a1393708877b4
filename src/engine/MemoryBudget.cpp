/*
 * Estimates the memory that decoding an input needs and shares that memory out between concurrent
 * conversions. AdmittedBytes gives a cheap worst-case figure for small files and otherwise asks
 * InputPeakBytes. InputPeakBytes maps the file, runs the picture checks on it and asks the
 * matching reader for its peak. MemoryGate blocks Acquire until the bytes fit under the budget and
 * wakes the waiters on Release.
 */
#include "engine/MemoryBudget.h"

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>

#include "formats/InputReaders.h"
#include "platform/FileSystem.h"
#include "platform/ProcessLimits.h"

namespace tolvane {

uint64_t InputPeakBytes(const std::string& path) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    // Zero means no estimate: the file cannot be opened, is empty, is over the file-size limit,
    // cannot be mapped, or is refused by the checks.
    if (fd < 0) return 0;
    const PictureLimits limits = InputPictureLimits();
    uint64_t peak = 0;
    // Mapped rather than read: the checks look at the headers only.
    void* mapped = size && size <= limits.maxFileBytes
                       ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                       : MAP_FAILED;
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) return 0;
    PictureFacts facts;
    if (CheckPictureBytes(static_cast<const uint8_t*>(mapped), static_cast<size_t>(size), &facts, limits) ==
        PictureVerdict::Accepted)
        peak = facts.reader->peakBytes(facts);
    munmap(mapped, static_cast<size_t>(size));
    return peak;
}

uint64_t AdmittedBytes(const std::string& path, uint64_t budget) {
    // Deflate unpacks a byte to at most 1032, and a byte of 1-bit pixels,
    // the most pixels a byte holds, needs 65 bytes by the PNG row's peak.
    constexpr uint64_t kMostPerFileByte = 1032 * 65;
    constexpr uint64_t kSliver = 32;
    const PathStatus status = StatPath(path);
    // The rough bound of 1032 × 65 = 67080 bytes per file byte is used only while it stays within
    // 1/32 of the budget. With 8 GiB, budget / 32 / 67080 is 4001, so files of up to 4001 bytes
    // are admitted at size × 67080.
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
    // At most one unit letter, in binary multiples: "512M" gives 512 << 20, while "0", "12KB" or
    // text that does not start with a digit give nothing.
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
    // Rejects numbers whose shifted value would not fit in 64 bits.
    if (number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

std::string MemoryText(uint64_t bytes) {
    // Rounds up to whole MiB: 1 byte gives "1 MiB".
    return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

bool MemoryGate::Acquire(uint64_t bytes) {
    // A request larger than the whole budget could never fit and would wait forever, so it fails
    // at once.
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
    // All waiters are woken, as the freed bytes may let several through; Release must be given the
    // same count that Acquire took.
    released_.notify_all();
}

}  // namespace tolvane
