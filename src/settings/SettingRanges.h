#pragma once
// Which setting each range of SettingValues.h bounds. The console's checks and
// the preference controls take their limits from here, and config.ini is
// brought within them on load, so a value edited by hand is read the way the
// control would show it.

#include "settings/SettingField.h"
#include "settings/SettingValues.h"

namespace tolvane {

struct RangedSetting {
    SettingField field;
    ValueRange range;
};

inline constexpr RangedSetting kRangedSettings[] = {
    {TOLVANE_SETTING(output, jpgQuality), kQualityRange},
    {TOLVANE_SETTING(output, webpQuality), kQualityRange},
    {TOLVANE_SETTING(output, webpEffort), kWebpEffortRange},
    {TOLVANE_SETTING(output, avifQuality), kQualityRange},
    {TOLVANE_SETTING(output, avifSpeed), kAvifSpeedRange},
    {TOLVANE_SETTING(output, jxlQuality), kQualityRange},
    {TOLVANE_SETTING(output, jxlEffort), kJxlEffortRange},
    {TOLVANE_SETTING(transform, imageRotation), kAngleRange},
    {TOLVANE_SETTING(adjustment, imageBrightness), kBrightnessRange},
    {TOLVANE_SETTING(adjustment, imageContrast), kContrastRange},
    {TOLVANE_SETTING(adjustment, imageGamma), kGammaRange},
    {TOLVANE_SETTING(adjustment, imageThreshold), kThresholdRange},
    {TOLVANE_SETTING(frame, solidOpacity), kOpacityRange},
    {TOLVANE_SETTING(watermark, textOpacity), kOpacityRange},
    {TOLVANE_SETTING(watermark, backOpacity), kOpacityRange},
    {TOLVANE_SETTING(watermark, textRotation), kAngleRange},
    {TOLVANE_SETTING(watermark, textScale), kWatermarkScaleRange},
    {TOLVANE_SETTING(watermark, imageOpacity), kOpacityRange},
    {TOLVANE_SETTING(watermark, imageRotation), kAngleRange},
    {TOLVANE_SETTING(watermark, imageScale), kWatermarkScaleRange},
    {TOLVANE_SETTING(advanced, outFoldersNumber), kFolderCountRange},
};

// The range of `field`; nothing for a setting without one.
constexpr const ValueRange* RangeOf(const SettingField& field) {
    for (const RangedSetting& row : kRangedSettings)
        if (row.field == field) return &row.range;
    return nullptr;
}

// Every ranged setting clamped to its range.
void BringIntoRange(ConversionSettings& settings);

}  // namespace tolvane
