#pragma once
// Title case of UTF-8 texts; upper and lower case are in platform/Text.h.

#include <string>
#include <string_view>

namespace tolvane {

// First character upper case, every following one lower case.
std::string TitleCaseUtf8(std::string_view text);

}  // namespace tolvane
