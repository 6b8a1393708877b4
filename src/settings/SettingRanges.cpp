#include "settings/SettingRanges.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

#define S TOLVANE_SETTING
const RangedSetting kRangedSettings[] = {
    {S(output, jpgQuality), kQualityRange},
    {S(output, webpQuality), kQualityRange},
    {S(output, webpEffort), kWebpEffortRange},
    {S(output, avifQuality), kQualityRange},
    {S(output, avifSpeed), kAvifSpeedRange},
    {S(output, jxlQuality), kQualityRange},
    {S(output, jxlEffort), kJxlEffortRange},
    {S(transform, imageRotation), kAngleRange},
    {S(adjustment, imageBrightness), kBrightnessRange},
    {S(adjustment, imageContrast), kContrastRange},
    {S(adjustment, imageGamma), kGammaRange},
    {S(adjustment, imageThreshold), kThresholdRange},
    {S(frame, solidOpacity), kOpacityRange},
    {S(watermark, textOpacity), kOpacityRange},
    {S(watermark, backOpacity), kOpacityRange},
    {S(watermark, textRotation), kAngleRange},
    {S(watermark, textScale), kWatermarkScaleRange},
    {S(watermark, imageOpacity), kOpacityRange},
    {S(watermark, imageRotation), kAngleRange},
    {S(watermark, imageScale), kWatermarkScaleRange},
    {S(advanced, outFoldersNumber), kFolderCountRange},
};
#undef S

// Two references name one field when they reach the same member.
bool SameField(const SettingField& a, const SettingField& b) {
    static ConversionSettings probe;
    return a && b && a.In(probe) == b.In(probe);
}

}  // namespace

std::span<const RangedSetting> RangedSettings() { return kRangedSettings; }

const ValueRange* RangeOf(const SettingField& field) {
    for (const RangedSetting& row : kRangedSettings)
        if (SameField(row.field, field)) return &row.range;
    return nullptr;
}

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
