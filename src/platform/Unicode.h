#pragma once
// Text is UTF-8 throughout the program. These helpers do the few things that
// need code points: case mapping under a UTF-8 locale, UTF-16 ordering and
// reading Latin-1 files.

#include <string>
#include <string_view>

namespace tolvane {

// Locale-aware case mapping of every code point; ASCII takes a fast path.
// Bytes that are not valid UTF-8 are kept as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Every byte is the Latin-1 character of that code.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace tolvane
