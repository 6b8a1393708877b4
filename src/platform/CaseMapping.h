#pragma once
// Letter case of UTF-8 texts by the rules of a UTF-8 locale, whatever locale
// the process runs in. Bytes that are not valid UTF-8 are kept as they are.

#include <string>
#include <string_view>

namespace tolvane {

std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);
// First character upper case, every following one lower case.
std::string ToTitleText(std::string_view text);

}  // namespace tolvane
