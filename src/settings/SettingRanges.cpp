#include "settings/SettingRanges.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

void BringIntoRange(ConversionSettings& settings) {
    for (const auto& [field, range] : kRangedSettings) {
        const double value = field.NumberIn(settings);
        // A value that is no number at all (NaN) takes the bottom, as a spin box does.
        const double clamped = std::isnan(value) ? range.minimum : std::clamp(value, range.minimum, range.maximum);
        if (clamped == value) continue;
        if (std::holds_alternative<float*>(field.In(settings)))
            field.SetFraction(settings, static_cast<float>(clamped));
        else
            field.SetNumber(settings, static_cast<int32_t>(clamped));
    }
}

}  // namespace tolvane
