/*
 * Translates between setting codes and their words through constant tables, one per KeywordTable
 * value, with kTables indexed by that value. Reading matches a word case-insensitively against a
 * table and answers its code. Printing scans a table for the first entry with the code.
 * Compression is the one table whose printing depends on the output format: reading accepts any
 * format's word from one merged table, while printing picks the words of the named extension.
 */
#include "cli/KeywordTables.h"

#include <span>

namespace tolvane {

namespace {

struct Keyword {
    std::string_view word;
    int code;
};

constexpr Keyword kDds[] = {{"AUTO", 0}, {"BGRA", 1}, {"RGBA", 2}};
constexpr Keyword kRaw[] = {{"AUTO", 0}, {"8", 1}, {"16", 2}, {"24", 3}, {"48HS", 4}, {"48", 5}};
constexpr Keyword kFrames[] = {{"ALL", 0}, {"FIRST", 1}, {"MIDDLE", 2}, {"LAST", 3}, {"RANDOM", 4}};
constexpr Keyword kTone[] = {{"NONE", 0}, {"LINEAR", 1}, {"AL", 2}, {"DRR", 3}, {"GD", 4}};
// The words of every format merged, so several words read as one code: RLE, ZIP, ZLIB1 and
// CCITTFAX3 all give 1. Printing never uses this table; ValueToWord swaps in the per-format table.
constexpr Keyword kCompressionWords[] = {
    {"NONE", 0}, {"RLE", 1}, {"ZIP", 1}, {"PIZ", 2}, {"PXR24", 3}, {"B44", 4},
    {"ZLIB1", 1}, {"ZLIB6", 2}, {"ZLIB9", 3}, {"CCITTFAX3", 1}, {"CCITTFAX4", 2},
    {"PACKBITS", 3}, {"DEFLATE", 4}, {"ADOBEDEFLATE", 5}, {"LZW", 6}, {"JPEG", 7}, {"LOGLUV", 8}};
constexpr Keyword kTable[] = {{"AUTO", 0}, {"EXACT", 1}};
constexpr Keyword kMode[] = {{"RGB", 0}, {"CMYK", 1}, {"LAB", 2}};
constexpr Keyword kChroma[] = {{"NONE", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}};
constexpr Keyword kJpegSave[] = {{"STANDARD", 0}, {"SIMPLE", 1}, {"OPTIMIZED", 2}, {"PROGRESSIVE", 3}};
constexpr Keyword kRotation[] = {{"SIMPLE", 0}, {"ADVANCED", 1}};
constexpr Keyword kUnit[] = {{"PIXELS", 0}, {"PERCENT", 1}};
constexpr Keyword kResize[] = {{"ALLIMAGES", 0}, {"LARGEIMAGES", 1}};
constexpr Keyword kFilter[] = {{"BOX", 0}, {"BILINEAR", 1}, {"BSPLINE", 2},
                               {"BICUBIC", 3}, {"CATMULLROM", 4}, {"LANCZOS", 5}};
constexpr Keyword kDither[] = {{"FS", 0}, {"BAYER4", 1}, {"BAYER8", 2}, {"BAYER16", 3},
                               {"CLUSTER6", 4}, {"CLUSTER8", 5}, {"CLUSTER16", 6}};
constexpr Keyword kFrameTypeWords[] = {{"NONE", 0}, {"SOLID", 1}};
constexpr Keyword kWatermarkTypeWords[] = {{"NONE", 0}, {"TEXT", 1}, {"IMAGE", 2}};
constexpr Keyword kStyle[] = {{"REGULAR", 0}, {"BOLD", 1}, {"ITALIC", 2}, {"BOLDITALIC", 3}};
constexpr Keyword kEffect[] = {{"NONE", 0}, {"UNDERLINE", 1}, {"STRIKETHROUGHT", 2}};
constexpr Keyword kAlign[] = {{"LEFT", 0}, {"CENTER", 1}, {"RIGHT", 2}};
constexpr Keyword kBoundaryWords[] = {{"IMAGE", 0}, {"FRAME", 1}};
constexpr Keyword kPositionWords[] = {
    {"TOPLEFT", 0}, {"TOPCENTER", 1}, {"TOPRIGHT", 2}, {"MIDDLELEFT", 3}, {"MIDDLECENTER", 4},
    {"MIDDLERIGHT", 5}, {"BOTTOMLEFT", 6}, {"BOTTOMCENTER", 7}, {"BOTTOMRIGHT", 8}};
constexpr Keyword kSize[] = {{"FIXED", 0}};
constexpr Keyword kTimestamp[] = {{"CURRENT", 0}, {"ORIGINAL", 1}, {"CUSTOM", 2}};
constexpr Keyword kSkipping[] = {{"NO", 0}, {"YES", 1}, {"OLDER", 2}};
constexpr Keyword kMetadata[] = {{"ALL", 0}, {"ICC", 1}, {"NONE", 2}};

// Position is the KeywordTable value: kTables[4] must be the compression words because
// kCompression is 4. Inserting or reordering a table here shifts every lookup after it.
constexpr std::span<const Keyword> kTables[] = {
    kDds, kRaw, kFrames, kTone, kCompressionWords, kTable, kMode, kChroma, kJpegSave,
    kRotation, kUnit, kResize, kFilter, kDither, kFrameTypeWords, kWatermarkTypeWords, kStyle,
    kEffect, kAlign, kBoundaryWords, kPositionWords, kSize, kTimestamp, kSkipping, kMetadata};

// One compression code stands for different words per format.
constexpr Keyword kBmpTgaCompression[] = {{"NONE", 0}, {"RLE", 1}};
constexpr Keyword kExrCompression[] = {{"NONE", 0}, {"ZIP", 1}, {"PIZ", 2}, {"PXR24", 3}, {"B44", 4}};
constexpr Keyword kPngCompression[] = {{"NONE", 0}, {"ZLIB1", 1}, {"ZLIB6", 2}, {"ZLIB9", 3}};
constexpr Keyword kTiffCompression[] = {
    {"NONE", 0}, {"CCITTFAX3", 1}, {"CCITTFAX4", 2}, {"PACKBITS", 3}, {"DEFLATE", 4},
    {"ADOBEDEFLATE", 5}, {"LZW", 6}, {"JPEG", 7}, {"LOGLUV", 8}};

// Any other extension answers an empty span, so ValueToWord prints that format's compression codes
// as empty text.
std::span<const Keyword> CompressionWordsOf(std::string_view extension) {
    if (extension == "bmp" || extension == "tga") return kBmpTgaCompression;
    if (extension == "exr") return kExrCompression;
    if (extension == "png") return kPngCompression;
    if (extension == "tiff") return kTiffCompression;
    return {};
}

bool IsTable(int table) { return table >= 0 && table < static_cast<int>(std::size(kTables)); }

// Folds only the typed word's ASCII letters to upper case, so table entries must be written in
// upper case; digits and other characters must match exactly, e.g. "zlib6" equals "ZLIB6".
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

// Frame type and watermark type words are for printing only, so reading them answers nothing even
// though their tables exist. On duplicates the first matching entry wins.
std::optional<int> FindWord(int table, std::string_view word) {
    if (!IsTable(table) || table == kFrameType || table == kWatermarkType) return std::nullopt;
    for (const Keyword& entry : kTables[table])
        if (EqualsUpper(word, entry.word)) return entry.code;
    return std::nullopt;
}

// An unknown word gives 0, which every table also uses for a real word, e.g. "bogus" in the frame
// selection table reads as ALL; callers that must tell the two apart use FindWord.
int WordToValue(int table, std::string_view word) { return FindWord(table, word).value_or(0); }

// Only the compression table consults `extension`: with "png" code 2 prints ZLIB6, with "tiff"
// CCITTFAX4, and with no extension or an unknown one it prints nothing. A table out of range or a
// code without an entry gives the empty text.
std::string ValueToWord(int table, int code, std::string_view extension) {
    if (!IsTable(table)) return {};
    std::span<const Keyword> words = table == kCompression ? CompressionWordsOf(extension) : kTables[table];
    for (const Keyword& entry : words)
        if (entry.code == code) return std::string(entry.word);
    return {};
}

}  // namespace tolvane
