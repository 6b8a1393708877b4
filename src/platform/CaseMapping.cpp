#include "platform/CaseMapping.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace tolvane {

namespace {

enum class Case { Upper, Lower };

// The UTF-8 locale is created once and never changed; every thread may read it.
locale_t Utf8Locale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

// Decodes one code point at `at`; answers the number of bytes used, or 0
// when the bytes there are not a well-formed sequence.
size_t Decode(std::string_view text, size_t at, char32_t& point) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

void Encode(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

char32_t MapPoint(char32_t point, Case to) {
    if (point < 0x80) {
        if (to == Case::Upper && point >= 'a' && point <= 'z') return point - 32;
        if (to == Case::Lower && point >= 'A' && point <= 'Z') return point + 32;
        return point;
    }
    const wint_t wide = static_cast<wint_t>(point);
    const wint_t mapped = to == Case::Upper ? towupper_l(wide, Utf8Locale()) : towlower_l(wide, Utf8Locale());
    return static_cast<char32_t>(mapped);
}

// Maps the characters from the `from`-th on to `rest`, the ones before to `first`.
std::string MapText(std::string_view text, Case first, Case rest, size_t firstCount) {
    std::string out;
    out.reserve(text.size());
    size_t index = 0;
    for (size_t at = 0; at < text.size(); ++index) {
        char32_t point = 0;
        const size_t used = Decode(text, at, point);
        if (used == 0) {
            out += text[at++];
            continue;
        }
        Encode(MapPoint(point, index < firstCount ? first : rest), out);
        at += used;
    }
    return out;
}

}  // namespace

std::string ToUpperText(std::string_view text) { return MapText(text, Case::Upper, Case::Upper, 0); }

std::string ToLowerText(std::string_view text) { return MapText(text, Case::Lower, Case::Lower, 0); }

std::string ToTitleText(std::string_view text) { return MapText(text, Case::Upper, Case::Lower, 1); }

}  // namespace tolvane
