#pragma once
// Which setting each range of SettingValues.h bounds. The preference controls
// take their limits from here, and config.ini is brought within them on load,
// so a value edited by hand is read the way the control would show it.

#include <span>

#include "settings/SettingField.h"
#include "settings/SettingValues.h"

namespace tolvane {

struct RangedSetting {
    SettingField field;
    ValueRange range;
};

std::span<const RangedSetting> RangedSettings();

// The range of `field`; nothing for a setting without one.
const ValueRange* RangeOf(const SettingField& field);

// Every ranged setting clamped to its range.
void BringIntoRange(ConversionSettings& settings);

}  // namespace tolvane
