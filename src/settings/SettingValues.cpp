/*
 * Looks up rows in the value tables: it finds a code from a word in any letter case, a word from a
 * code, and an output format's compression rows from its extension.
 */
#include "settings/SettingValues.h"

namespace tolvane {

namespace {

// Only ASCII a to z in `word` are raised to upper case, so "zip" matches "ZIP".
bool EqualsUpper(std::string_view word, std::string_view upperWord) {
    if (word.size() != upperWord.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upperWord[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<int32_t> CodeOfWord(ValueWords values, std::string_view word) {
    // Rows with an empty word, such as the update ranges, can never be matched by an empty input.
    if (word.empty()) return std::nullopt;
    for (const ValueWord& row : values)
        if (EqualsUpper(word, row.word)) return row.code;
    return std::nullopt;
}

std::string_view WordOfCode(ValueWords values, int32_t code) {
    for (const ValueWord& row : values)
        if (row.code == code) return row.word;
    return {};
}

ValueWords CompressionValuesOf(std::string_view extension) {
    if (extension == "bmp" || extension == "tga") return kRleCompressions;
    if (extension == "exr") return kExrCompressions;
    if (extension == "png") return kPngCompressions;
    if (extension == "tiff") return kTiffCompressions;
    return {};
}

}  // namespace tolvane
