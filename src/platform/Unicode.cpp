/*
 * Provides case mapping, UTF-8 to UTF-16 and Latin-1 to UTF-8 through its own UTF-8 decoder and
 * encoder. MapCase maps ASCII bytes with the given char function and other valid sequences through
 * the wide function under a C.UTF-8 locale made once; invalid bytes are copied one by one.
 */
#include "platform/Unicode.h"

#include <locale.h>
#include <wctype.h>

namespace tolvane {

namespace {

// Decodes one UTF-8 sequence at `at`; answers its length, or 0 when the bytes
// there are not a valid sequence.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t value = 0;
    // ASCII is one byte; otherwise the lead byte's high bits give the length: 110xxxxx two,
    // 1110xxxx three, 11110xxx four; continuation and stray bytes such as 0x80 or 0xF8 answer 0.
    if (lead < 0x80) { codePoint = lead; return 1; }
    if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
    else return 0;
    // A sequence cut off at the end of the text counts as invalid rather than being read past the
    // end.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length and rejects overlong forms, e.g. E0 80 80 decodes to 0, below
    // 0x800.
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
        // Four bytes cover U+10000 to U+10FFFF: 0x1F600 gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

locale_t Utf8Locale() {
    // If C.UTF-8 cannot be made this stays null, and MapCase then copies non-ASCII code points
    // unchanged.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename AsciiMap, typename WideMap>
std::string MapCase(std::string_view text, AsciiMap ascii, WideMap wide) {
    std::string out;
    out.reserve(text.size());
    const locale_t locale = Utf8Locale();
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            // ASCII never goes through the locale, so mapping A to Z does not depend on it.
            out += ascii(static_cast<char>(lead));
            ++at;
            continue;
        }
        char32_t c = 0;
        const size_t length = DecodeUtf8(text, at, c);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        const char32_t mapped = locale ? static_cast<char32_t>(wide(static_cast<wint_t>(c), locale)) : c;
        AppendUtf8(out, mapped);
        at += length;
    }
    return out;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    return MapCase(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; },
                   [](wint_t c, locale_t l) { return towupper_l(c, l); });
}

std::string LowerCase(std::string_view text) {
    return MapCase(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; },
                   [](wint_t c, locale_t l) { return towlower_l(c, l); });
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        size_t length = DecodeUtf8(text, at, c);
        // An invalid byte is replaced and skipped alone, so two bad bytes give two U+FFFD.
        if (length == 0) {
            c = 0xFFFD;
            length = 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        at += length;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The byte goes through unsigned char first, so 0xE9 becomes U+00E9 (C3 A9) rather than a
    // negative value.
    for (char byte : bytes) AppendUtf8(out, static_cast<unsigned char>(byte));
    return out;
}

}  // namespace tolvane
