#pragma once
// Small text helpers. Letter case works on UTF-8 by Unicode code point (not
// only ASCII); bytes that are not valid UTF-8 are kept as they are.

#include <string>
#include <string_view>

namespace tolvane {

std::string UpperCaseUtf8(std::string_view text);
std::string LowerCaseUtf8(std::string_view text);
// Without leading and trailing blanks (the space character only, not tabs).
std::string TrimSpaces(std::string_view text);
// For ordering by UTF-16 code units; invalid UTF-8 bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
// Control characters (C0, DEL, and C1 as UTF-8) written as \xHH for each
// byte, so text shown on a terminal cannot drive it; the rest is kept.
std::string EscapeControlCharacters(std::string_view text);
// Every byte is the Latin-1 character of that code.
std::string Utf8FromLatin1(std::string_view bytes);

}  // namespace tolvane
