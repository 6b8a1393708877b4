/*
 * Runs the pre-conversion checks the option table declares. CheckSettingValues walks the table,
 * keeps the rows that Concerns the run's format, and runs each row's check through CheckOption,
 * returning the first refusal; text lengths and the filename mask have functions of their own. A
 * Refusal carries a reason and one argument, which ConsoleRefusalText words for the console.
 * Watermark checks load their font or picture into a caller-held optional that the run keeps.
 */
#include "cli/RunCheck.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/OutputNaming.h"
#include "engine/SaveFlags.h"
#include "formats/FormatCatalogue.h"
#include "platform/FileSystem.h"
#include "settings/SettingValues.h"
#include "settings/SettingsFile.h"
#include "settings/TextLimits.h"

namespace tolvane {

namespace {

// Why the format's options cannot be written at the depth set, or with each
// other; empty when they can.
std::string DepthConflict(const std::string& format, const OutputSettings& output) {
    const std::vector<DepthDemand> demands = DepthDemands(format, output);
    const std::optional<std::vector<int>> depths = DemandedDepths(format, output);
    // No value from DemandedDepths means the format's options demand nothing.
    if (!depths) return {};
    // Spells a demand as the option a user would type, taking the code's word from the compression
    // table or the colour-mode table.
    const auto spell = [&format](const DepthDemand& demand) {
        const bool compression = demand.setting == DepthDemand::Setting::Compression;
        return "--" + format + (compression ? "-compression=" : "-color-mode=") +
               std::string(WordOfCode(compression ? CompressionValuesOf(format) : kColourModes, demand.code));
    };
    // An empty list means no depth satisfies all demands together, so the first and last demand
    // are named.
    if (depths->empty()) return spell(demands.front()) + " does not go with " + spell(demands.back());
    const int32_t* bpp = output.BppField(format);
    // A bpp of 0, or a format without a bpp field, leaves the depth open, so nothing is left to
    // conflict.
    if (!bpp || *bpp == 0) return {};
    for (const DepthDemand& demand : demands) {
        if (std::ranges::find(demand.depths, *bpp) != demand.depths.end()) continue;
        std::vector<int> allowed = demand.depths;
        std::ranges::sort(allowed);
        std::string list;
        // The allowed depths are sorted first: a demand of {8, 1} with bpp 24 gives "... needs
        // --<format>-bpp=1 or 8".
        for (const int depth : allowed) list += (list.empty() ? "" : " or ") + std::to_string(depth);
        return spell(demand) + " needs --" + format + "-bpp=" + list;
    }
    return {};
}

bool InRange(const OptionSpec& option, double value) {
    // Compared in the field's own precision, so that a gamma of 0.01 read
    // into a float passes; NaN never does.
    if (option.kind == OptionKind::Fraction) {
        const auto v = static_cast<float>(value);
        return v >= static_cast<float>(option.range.minimum) && v <= static_cast<float>(option.range.maximum);
    }
    return value >= option.range.minimum && value <= option.range.maximum;
}

// "--JPG-QUALITY" becomes "jpg-quality", the argument of an InvalidValue refusal.
std::string NameWithoutHyphens(std::string_view name) {
    while (name.starts_with('-')) name.remove_prefix(1);
    return LowerAscii(name);
}

}  // namespace

// Rows without a debug label are never checked; format rows count only for the run's format, rows
// with shownWhen only while that switch holds shownValue, and the rest always.
bool Concerns(const OptionSpec& option, const ConversionSettings& settings, std::string_view format) {
    if (option.debugLabel.empty()) return false;
    if (!option.format.empty() && option.format != format) return false;
    return !option.shownWhen || option.shownWhen.NumberIn(settings) == option.shownValue;
}

std::optional<Refusal> CheckOption(const OptionSpec& option, const ConversionSettings& settings,
                                   std::string_view format, std::optional<WatermarkResources>& watermark) {
    // A row without a field is checked with 0.
    const double value = option.field ? option.field.NumberIn(settings) : 0;
    const Refusal invalid{RefusalReason::InvalidValue, NameWithoutHyphens(option.name)};
    switch (option.check) {
    case ValueCheck::None: break;
    case ValueCheck::Bpp:
        if (!IsBppAllowed(option.format, static_cast<int>(value))) return invalid;
        break;
    case ValueCheck::NotZero:
        if (value == 0) return invalid;
        break;
    case ValueCheck::Range:
        if (!InRange(option, value)) return invalid;
        break;
    case ValueCheck::WatermarkFont:
        // emplace replaces anything an earlier watermark check loaded, so the run keeps what the
        // last one loaded.
        watermark.emplace();
        if (!LoadWatermarkResources(settings, *watermark))
            return Refusal{RefusalReason::WatermarkFont, settings.watermark.font};
        break;
    case ValueCheck::WatermarkImage:
        // The file is tested before loading, so a missing or empty file is reported as
        // WatermarkImage, and only a file the loader refuses is reported as WatermarkPicture.
        if (!IsNonEmptyFile(settings.watermark.image))
            return Refusal{RefusalReason::WatermarkImage, settings.watermark.image};
        watermark.emplace();
        if (!LoadWatermarkResources(settings, *watermark))
            return Refusal{RefusalReason::WatermarkPicture, watermark->pictureRefusal};
        break;
    case ValueCheck::DepthDemands:
        // The run's format, not the row's, decides which demands are checked.
        if (std::string why = DepthConflict(std::string(format), settings.output); !why.empty())
            return Refusal{RefusalReason::DepthConflict, std::move(why)};
        break;
    }
    return std::nullopt;
}

std::optional<Refusal> CheckTextLengths(const ConversionSettings& settings) {
    if (std::string key = FirstOverlongSetting(settings); !key.empty())
        return Refusal{RefusalReason::TextTooLong, std::move(key)};
    return std::nullopt;
}

std::optional<Refusal> CheckFilenameMask(const ConversionSettings& settings) {
    if (NameLeavesFolder(settings.advanced.filenameMask))
        return Refusal{RefusalReason::FilenameMask, settings.advanced.filenameMask};
    return std::nullopt;
}

std::optional<Refusal> CheckSettingValues(const ConversionSettings& settings, std::string_view format,
                                          std::optional<WatermarkResources>& watermark) {
    for (const OptionSpec& option : OptionTable()) {
        if (option.check == ValueCheck::None || !Concerns(option, settings, format)) continue;
        // The first refusal in table order ends the walk, so later rows, including watermark
        // loads, are not reached.
        if (std::optional<Refusal> refusal = CheckOption(option, settings, format, watermark)) return refusal;
    }
    return std::nullopt;
}

std::string ConsoleRefusalText(const Refusal& refusal) {
    switch (refusal.reason) {
    case RefusalReason::TextTooLong:
        return "Text too long: " + refusal.argument + " (at most " + std::to_string(kMaxSettingTextBytes) +
               " bytes and " + std::to_string(kMaxSettingTextLines) + " lines)";
    case RefusalReason::FilenameMask: return "Invalid filename mask, it leads out of the output folder";
    case RefusalReason::InvalidValue: return "Invalid " + refusal.argument + " value";
    case RefusalReason::WatermarkFont: return "Invalid watermark font";
    case RefusalReason::WatermarkImage: return "Invalid watermark image";
    case RefusalReason::WatermarkPicture: return "Invalid watermark image: the picture " + refusal.argument;
    case RefusalReason::DepthConflict: return refusal.argument;
    }
    // Reached only by a reason outside the enumerators.
    return {};
}

}  // namespace tolvane
