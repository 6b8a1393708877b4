#pragma once
// How much memory a run's pictures may take at once. Each input is admitted
// by the bytes its conversion needs at its peak, against one budget for the
// whole run: a batch of giant pictures runs fewer at a time instead of
// exhausting memory, and a picture that alone needs more than the budget
// fails without being decoded.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>


namespace tolvane {

// The most memory converting an input file takes, by its row of the reader
// registry from its header; 0 for a file the loader refuses without decoding
// (unreadable, of no readable kind, over the pixel budget).
uint64_t InputPeakBytes(const std::string& path);

// What an input is admitted by: InputPeakBytes, or for a file so small that
// even the most it could unpack to is a sliver of the budget, that bound.
// Such a file is then read once, by the loader, and not twice.
uint64_t AdmittedBytes(const std::string& path, uint64_t budget);

// Half of the physical memory, or of the cgroup's limit when that is lower.
uint64_t DefaultMemoryBudget();

// "4G", "512M", "640K" (units of 1024) or a number of bytes; 0 is no number.
std::optional<uint64_t> ParseMemorySize(std::string_view text);

// "512 MiB", for messages.
std::string MemoryText(uint64_t bytes);

class MemoryGate {
public:
    explicit MemoryGate(uint64_t budget) : budget_(budget) {}

    // Waits until `bytes` fit beside what the others hold. False at once
    // when they never can.
    bool Acquire(uint64_t bytes);
    void Release(uint64_t bytes);
    uint64_t budget() const { return budget_; }

private:
    const uint64_t budget_;
    std::mutex mutex_;
    std::condition_variable released_;
    uint64_t inUse_ = 0;
};

}  // namespace tolvane
