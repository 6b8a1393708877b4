#pragma once
#include <string>

namespace tolvane {

// Replaces %s1% to %s4% (any letter case) one after the other; an empty value
// leaves its placeholder in place.
std::string FillPlaceholders(std::string text, const std::string& s1, const std::string& s2 = {},
                             const std::string& s3 = {}, const std::string& s4 = {});

}  // namespace tolvane
