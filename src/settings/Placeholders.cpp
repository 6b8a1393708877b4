/*
 * Fills and counts the placeholders %s1% to %s4%, matched in any letter case. FillPlaceholders
 * substitutes each non-empty value in turn, and PlaceholderCounts tallies how often each
 * placeholder occurs so that two texts can be compared.
 */
#include "settings/Placeholders.h"

#include <strings.h>

namespace tolvane {

std::string FillPlaceholders(std::string text, const std::string& s1, const std::string& s2,
                             const std::string& s3, const std::string& s4) {
    if (text.empty()) return text;
    const std::string* values[] = {&s1, &s2, &s3, &s4};
    for (int i = 0; i < 4; ++i) {
        if (values[i]->empty()) continue;
        const std::string placeholder = "%s" + std::to_string(i + 1) + "%";
        size_t at = 0;
        while (at + placeholder.size() <= text.size()) {
            if (strncasecmp(text.c_str() + at, placeholder.c_str(), placeholder.size()) == 0) {
                text.replace(at, placeholder.size(), *values[i]);
                // Moves past the inserted value so that this placeholder is not searched for again
                // inside it (s1 = "%s1%" does not loop), though a later placeholder inside it is
                // still filled.
                at += values[i]->size();
            } else {
                ++at;
            }
        }
    }
    return text;
}

std::array<int, 4> PlaceholderCounts(std::string_view text) {
    std::array<int, 4> counts{};
    for (size_t at = 0; at + 4 <= text.size(); ++at) {
        if (text[at] != '%' || (text[at + 1] != 's' && text[at + 1] != 'S') || text[at + 3] != '%') continue;
        if (text[at + 2] >= '1' && text[at + 2] <= '4') ++counts[text[at + 2] - '1'];
    }
    return counts;
}

}  // namespace tolvane
