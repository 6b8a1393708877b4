/*
 * Keeps a status line redrawn from a background thread and builds the texts it shows. The drawer
 * thread calls the text function every 250 ms with the mutex held until the destructor sets
 * ending_. GatheringText and ConversionText fill catalogue templates with counts, rate and times.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include "platform/Console.h"
#include "settings/Placeholders.h"

namespace tolvane {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// 0:07, 12:34, 1:02:03.
std::string ClockText(int64_t seconds) {
    // 3723 seconds give "1:02:03" and 754 give "12:34"; the leading field is not padded.
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}
}  // namespace

ProgressLine::ProgressLine(std::function<std::string(Clock::duration)> text) : text_(std::move(text)) {
    const Clock::time_point start = Clock::now();
    drawer_ = std::thread([this, start] {
        std::unique_lock lock(mutex_);
        // A timeout without ending_ returns false and draws, so the first draw comes 250 ms after
        // the start.
        while (!wake_.wait_for(lock, kRedrawEvery, [this] { return ending_; }))
            ConsoleShowStatus(text_(Clock::now() - start));
    });
}

// Setting ending_ under the lock keeps the drawer from missing it; joining before the clear means
// no redraw follows the erase.
ProgressLine::~ProgressLine() {
    {
        std::lock_guard guard(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    drawer_.join();
    ConsoleClearStatus();
}

std::string GatheringText(const MessageCatalogue& catalogue, const ProgressSnapshot& progress) {
    return FillPlaceholders(catalogue.CatalogueText("Msg", "Progress gathering"), std::to_string(progress.index));
}

std::string ConversionText(const MessageCatalogue& catalogue, const ProgressSnapshot& progress, int total,
                           ProgressLine::Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double rate = seconds > 0 ? progress.finished / seconds : 0;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", rate);
    std::string speed = number;
    // "%.1f" prints a point, replaced by the language's separator: 4.1 becomes "4,1" where that
    // separator is a comma.
    speed.replace(speed.find('.'), 1, catalogue.CatalogueText("Language", "Decimal separator"));
    const std::string time = ClockText(static_cast<int64_t>(seconds));
    // 380 files left at 4.1 per second give 92 s, "1:32"; with a rate of 0 the template without
    // time left is used.
    const std::string rateText =
        rate > 0 ? FillPlaceholders(catalogue.CatalogueText("Msg", "Progress rate left"), speed, time,
                                    ClockText(static_cast<int64_t>((total - progress.finished) / rate)))
                 : FillPlaceholders(catalogue.CatalogueText("Msg", "Progress rate"), speed, time);
    return FillPlaceholders(catalogue.CatalogueText("Msg", "Progress line"), std::to_string(progress.finished),
                            std::to_string(total), std::to_string(progress.failed), rateText);
}

}  // namespace tolvane
