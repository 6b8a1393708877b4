/*
 * Turns times and long texts into short display text. FormatDuration splits milliseconds into
 * days, hours, minutes and seconds, ShortenMiddle cuts text at UTF-8 character boundaries, and
 * RemainingMilliseconds extrapolates the time left from the pace so far.
 */
#include "ui/TimeText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tolvane {

std::string FormatDuration(int64_t milliseconds) {
    int64_t days = 0, hours = 0, minutes = 0, seconds = 0;
    // Under one second every field stays zero.
    if (milliseconds >= 1000) {
        const int64_t s = milliseconds / 1000;
        if (s < 60) {
            seconds = s;
        } else {
            minutes = s / 60;
            seconds = s % 60;
            if (minutes >= 60) {
                // Hours and days are taken from the total seconds. For 90061 s: minutes 1501, then
                // hours 25 and minutes 1, then days 1 and hours 1, which gives "1d:01:01:01".
                hours = s / 3600;
                minutes %= 60;
                if (hours >= 24) {
                    days = s / 86400;
                    hours %= 24;
                }
            }
        }
    }
    char text[64];
    if (days > 0)
        std::snprintf(text, sizeof text, "%lldd:%02lld:%02lld:%02lld", static_cast<long long>(days),
                      static_cast<long long>(hours), static_cast<long long>(minutes), static_cast<long long>(seconds));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(seconds));
    return text;
}

std::string ShortenMiddle(const std::string& text, int m) {
    // Byte offsets where each UTF-8 character starts.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    const int count = static_cast<int>(starts.size());
    if (text.empty() || count <= m) return text;
    // For m = 10, k = 3: "abc...xyz". When m is below 5, k is 0 and only "..." remains.
    const int k = std::max(0, (m - 3) / 2);
    const size_t headEnd = k < count ? starts[k] : text.size();
    const size_t tailStart = k == 0 ? text.size() : starts[count - k];
    return text.substr(0, headEnd) + "..." + text.substr(tailStart);
}

int64_t RemainingMilliseconds(int64_t elapsed, int finished, int total) {
    if (finished <= 0 || elapsed < 0) return -1;
    if (finished >= total) return 0;
    // Elapsed time per finished file, times the files left: 30000 ms for 3 of 12 gives 90000.
    return elapsed * (total - finished) / finished;
}

}  // namespace tolvane
