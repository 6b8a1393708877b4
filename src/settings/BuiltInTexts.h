#pragma once
// The English texts the program ships with, as the message catalogue reads
// them.

#include <span>
#include <string_view>

namespace tolvane {

struct TextPair {
    std::string_view first;   // a key, or a "_GROUP_" / "_END_" marker
    std::string_view second;  // its text, or the group's name
};

std::span<const TextPair> BuiltInTexts();

}  // namespace tolvane
