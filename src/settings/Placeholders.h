#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tolvane {

// Replaces %s1% to %s4% (any letter case) one after the other; an empty value
// leaves its placeholder in place.
std::string FillPlaceholders(std::string text, const std::string& s1, const std::string& s2 = {},
                             const std::string& s3 = {}, const std::string& s4 = {});

// How often each of %s1% to %s4% (any letter case) occurs in `text`: a
// translation must have the same placeholders as the text it stands for.
std::array<int, 4> PlaceholderCounts(std::string_view text);

}  // namespace tolvane
