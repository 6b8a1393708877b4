#pragma once
// The words that stand for setting codes on the command line, in profiles and
// in the console's debug lines. Unknown words read as 0; codes without a word
// print as the empty text.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum KeywordTable : int {
    kDdsLoadMode = 0,
    kRawLoadMode = 1,
    kFrameSelection = 2,
    kToneMapping = 3,
    kCompression = 4,
    kColourTable = 5,
    kColourMode = 6,
    kChromaSubsampling = 7,
    kJpegSaveMode = 8,
    kRotationType = 9,
    kSizeUnit = 10,
    kResizeType = 11,
    kResizeAlgorithm = 12,
    kDitherAlgorithm = 13,
    kFrameType = 14,      // printing only
    kWatermarkType = 15,  // printing only
    kFontStyle = 16,
    kFontEffect = 17,
    kTextAlignment = 18,
    kBoundary = 19,
    kPosition = 20,
    kWatermarkSize = 21,
    kFileTimestamp = 22,
    kSkipExisting = 23,
    kMetadataMode = 24,
};

int WordToValue(int table, std::string_view word);
// The code of a word of the table; nothing when the table has no such word.
std::optional<int> FindWord(int table, std::string_view word);
// `extension` picks the compression words of one output format (table 4 only).
std::string ValueToWord(int table, int code, std::string_view extension = {});

}  // namespace tolvane
