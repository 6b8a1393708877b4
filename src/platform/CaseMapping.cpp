/*
 * Upper-cases the first UTF-8 character of a text and lower-cases the rest.
 */
#include "platform/CaseMapping.h"

#include "platform/Text.h"

namespace tolvane {

std::string TitleCaseUtf8(std::string_view text) {
    size_t first = text.empty() ? 0 : 1;
    while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) ++first;
    return UpperCaseUtf8(text.substr(0, first)) + LowerCaseUtf8(text.substr(first));
}

}  // namespace tolvane
