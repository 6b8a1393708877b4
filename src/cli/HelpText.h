#pragma once
#include <string>
#include <vector>

namespace tolvane {

// The console help, one entry a line; `programName` fills %s1%.
std::vector<std::string> HelpLines(const std::string& programName);

}  // namespace tolvane
