#pragma once
// The checks a run passes before it converts anything, shared by the console
// and the desktop so that settings from a hand-edited config.ini are held to
// the same rules as typed options. The checks are declared on the option
// rows; a failure is a typed refusal that each front end words its own way:
// the console as its "Error: ..." line, the desktop as a catalogue message.

#include <optional>
#include <string>
#include <string_view>

#include "cli/OptionTable.h"
#include "engine/Watermark.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

enum class RefusalReason {
    TextTooLong,       // argument: the settings key
    FilenameMask,      // argument: the mask, which leads out of the output folder
    InvalidValue,      // argument: the option's name without hyphens, "jpg-quality"
    WatermarkFont,     // argument: the font
    WatermarkImage,    // argument: the file, missing or empty
    WatermarkPicture,  // argument: why the file's picture was refused
    DepthConflict,     // argument: the options that conflict, in console words
};

struct Refusal {
    RefusalReason reason;
    std::string argument;

    bool operator==(const Refusal&) const = default;
};

// Whether the option's check and debug line apply to a run writing `format`:
// its format is that one, or the switch it depends on holds its value.
bool Concerns(const OptionSpec& option, const ConversionSettings& settings, std::string_view format);

// The option's own check. A watermark check loads the font or the picture
// into `watermark` (made when empty), which the run then keeps.
std::optional<Refusal> CheckOption(const OptionSpec& option, const ConversionSettings& settings,
                                   std::string_view format, std::optional<WatermarkResources>& watermark);

std::optional<Refusal> CheckTextLengths(const ConversionSettings& settings);
std::optional<Refusal> CheckFilenameMask(const ConversionSettings& settings);

// Every check of the options that concern the run, in table order.
std::optional<Refusal> CheckSettingValues(const ConversionSettings& settings, std::string_view format,
                                          std::optional<WatermarkResources>& watermark);

// The console's line for a refusal, after "Error: ".
std::string ConsoleRefusalText(const Refusal& refusal);

}  // namespace tolvane
