#pragma once
#include <cstdint>
#include <string>

namespace tolvane {

// hh:mm:ss, with "<days>d:" in front from one day on; under a second is 00:00:00.
std::string FormatDuration(int64_t milliseconds);

// What is left of a run at the rate files finished so far, which counts
// the workers running side by side; -1 until a file has finished.
int64_t RemainingMilliseconds(int64_t elapsed, int finished, int total);

// Keeps the first and last (m - 3) / 2 characters around "..." when the text
// has more than m characters. Counts UTF-8 characters, not bytes.
std::string ShortenMiddle(const std::string& text, int m);

}  // namespace tolvane
