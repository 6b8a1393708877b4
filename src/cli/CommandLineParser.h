#pragma once
#include <string>

#include "cli/CommandLine.h"

namespace tolvane {

struct AppContext;

struct ParseResult {
    std::string error;  // empty when every parameter was understood
    bool quiet = false;
    bool pause = false;
};

// Applies every parameter, in order, to the settings and the run state.
ParseResult ParseCommandLine(AppContext& context, const Parameters& params);

}  // namespace tolvane
