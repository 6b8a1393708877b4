#pragma once
#include <cstdint>
#include <string>

namespace tolvane {

// hh:mm:ss, with "<days>d:" in front from one day on; under a second is 00:00:00.
std::string FormatDuration(int64_t milliseconds);

// Keeps the first and last (m - 3) / 2 characters around "..." when the text
// has more than m characters. Counts UTF-8 characters, not bytes.
std::string ShortenMiddle(const std::string& text, int m);

}  // namespace tolvane
