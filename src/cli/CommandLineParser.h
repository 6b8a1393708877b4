#pragma once
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "settings/ConversionSettings.h"
#include "settings/RunState.h"

namespace tolvane {

inline constexpr const char* kIncorrectParameters = "Incorrect number of parameters";
inline constexpr const char* kInvalidProfile = "Invalid profile file";

struct ParseResult {
    std::string error;  // empty when every parameter was understood
    bool quiet = false;
    bool pause = false;
    // Profile keys that were skipped, one text each, in the order met.
    std::vector<std::string> warnings;
};

// Applies every parameter, in order, to the settings and the run state; a
// profile applies its options where it stands. The first error ends the
// loop: an unknown option or stray word, a missing value, a value its option
// cannot take, an unreadable profile. Help and version are passed over:
// they are answered before parsing.
ParseResult ParseCommandLine(ConversionSettings& settings, RunState& run, const Parameters& params);

}  // namespace tolvane
