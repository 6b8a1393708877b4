/*
 * Checks a setting text against the byte and line limits, counting lines while scanning so it
 * stops at the first excess.
 */
#include "settings/TextLimits.h"

namespace tolvane {

bool WithinTextLimits(std::string_view text) {
    if (text.size() > kMaxSettingTextBytes) return false;
    size_t lines = 1;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n') {
            ++lines;
        } else if (text[at] == '%' && at + 5 <= text.size()) {
            const std::string_view word = text.substr(at + 1, 3);
            const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
            if (lower(word[0]) == 'e' && lower(word[1]) == 'o' && lower(word[2]) == 'l' && text[at + 4] == '%') {
                ++lines;
                at += 4;
            }
        }
        if (lines > kMaxSettingTextLines) return false;
    }
    return true;
}

}  // namespace tolvane
