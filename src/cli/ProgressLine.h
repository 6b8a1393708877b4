#pragma once
// The progress line a console run keeps up to date on a terminal while it
// gathers and converts: how far it is, how fast it goes, how long it will
// take. It goes to standard error and only to a terminal (platform/Console.h).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "inputs/ProgressState.h"
#include "settings/MessageCatalogue.h"

namespace tolvane {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // Redraws the line with `text` (given the time since the start) a few
    // times a second until the object ends; the line is then erased.
    explicit ProgressLine(std::function<std::string(Clock::duration)> text);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    std::function<std::string(Clock::duration)> text_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread drawer_;
};

// In the catalogue's language: "Importing... 1200 items looked at".
std::string GatheringText(const MessageCatalogue& catalogue, const ProgressSnapshot& progress);
// "120/500 files, 2 failed, 4.1 files/s, 0:29 elapsed, 1:32 left".
std::string ConversionText(const MessageCatalogue& catalogue, const ProgressSnapshot& progress, int total,
                           ProgressLine::Clock::duration elapsed);

}  // namespace tolvane
