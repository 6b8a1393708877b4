/*
 * Converts text between UTF-8, UTF-16 and Latin-1, maps letter case and escapes control bytes.
 * DecodeUtf8 and AppendUtf8 are the shared codec: MapCase decodes, maps through a locale built
 * once for the process, and re-encodes, while invalid bytes pass through one at a time.
 */
#include "platform/Text.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace tolvane {

namespace {

// The process locale is left alone: the case tables come from a locale of
// our own, made once and used through the *_l functions, which are safe on
// any thread.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        // When C.UTF-8 is not available the plain C locale is used, under which non-ASCII code
        // points may map to themselves.
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

// Decodes one code point at `at`; answers its length in bytes, 0 when the
// bytes there are not valid UTF-8.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return codePoint = lead, 1;
    // Example: "é" is C3 A9; C3 gives length 2 and value 3, then (3 << 6) | 0x29 gives 0xE9.
    if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and surrogates are
    // rejected.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <typename Map>
std::string MapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    // at advances by the decoded length, or by one for a byte kept as it is.
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(text, at, c);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        const wint_t mapped = map(static_cast<wint_t>(c), CaseLocale());
        // A mapped result beyond U+10FFFF keeps the original code point.
        AppendUtf8(out, mapped <= 0x10FFFF ? static_cast<char32_t>(mapped) : c);
        at += length;
    }
    return out;
}

}  // namespace

std::string UpperCaseUtf8(std::string_view text) { return MapCase(text, towupper_l); }
std::string LowerCaseUtf8(std::string_view text) { return MapCase(text, towlower_l); }

std::string TrimSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // Example: "  ab " has first 2 and last 3, giving substr(2, 2) = "ab"; text of spaces only
    // answers empty.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0xFFFD;
        const size_t length = DecodeUtf8(text, at, c);
        // An invalid byte advances by one and becomes U+FFFD, so a bad sequence yields one
        // replacement per byte.
        at += length == 0 ? 1 : length;
        if (length == 0) c = 0xFFFD;
        if (c >= 0x10000) {
            // Above U+FFFF a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D then
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf8FromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Example: byte 0xE9 becomes U+00E9, written C3 A9.
    for (char byte : bytes) AppendUtf8(out, static_cast<uint8_t>(byte));
    return out;
}

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char byte) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls U+0080 to U+009F are encoded as C2 followed by 80 to 9F; both bytes are
        // escaped, e.g. C2 85 becomes \xc2\x85, while C2 A0 is kept.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (c1) {
            escape(byte);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tolvane
