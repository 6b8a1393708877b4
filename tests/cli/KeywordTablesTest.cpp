/*
 * Checks the two lookups between option words and numeric codes: WordToValue matches words in any
 * case and gives 0 for unknown or empty words, printing-only tables and table numbers outside 0 to
 * 22. ValueToWord looks at the output extension for compression codes and gives an empty string
 * where a code has no word for that format.
 */
#include <gtest/gtest.h>

#include "cli/KeywordTables.h"

using namespace tolvane;

// "STRIKETHROUGH" reads as 0 while "strikethrought" reads as 2, so only the spelling with the
// final t is known.
TEST(KeywordTables, WordToValue) {
    struct Case { int table; const char* word; int code; };
    const Case cases[] = {
        {kJpegSaveMode, "progressive", 3}, {kJpegSaveMode, "Progressive", 3}, {kJpegSaveMode, "PROGRESSIVE", 3},
        {kJpegSaveMode, "PROGRESIVE", 0},  {kFontEffect, "STRIKETHROUGH", 0}, {kFontEffect, "strikethrought", 2},
        {kColourMode, "LAB", 2},           {kWatermarkSize, "FIXED", 0},      {kWatermarkSize, "ANY", 0},
        {kRawLoadMode, "48HS", 4},         {kRawLoadMode, "48", 5},           {kResizeAlgorithm, "catmullrom", 4},
        {kCompression, "RLE", 1},          {kCompression, "LOGLUV", 8},       {kDitherAlgorithm, "cluster16", 6},
        {kPosition, "bottomright", 8},     {kFileTimestamp, "custom", 2},
        // Printing-only tables and numbers that are not tables read as 0.
        {kFrameType, "SOLID", 0},          {kWatermarkType, "IMAGE", 0},      {-1, "AUTO", 0}, {23, "AUTO", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WordToValue(c.table, c.word), c.code) << c.table << " " << c.word;
    // Every table number from 0 to 22 is accepted here, and the empty word reads as 0 in each; 23,
    // in the cases above, is past the end.
    for (int table = 0; table <= 22; ++table) EXPECT_EQ(WordToValue(table, ""), 0) << table;
}

TEST(KeywordTables, ValueToWord) {
    struct Case { int table; int code; const char* ext; const char* word; };
    const Case cases[] = {
        {kCompression, 2, "exr", "PIZ"},  {kCompression, 2, "png", "ZLIB6"}, {kCompression, 2, "tiff", "CCITTFAX4"},
        {kCompression, 1, "bmp", "RLE"},  {kCompression, 1, "tga", "RLE"},   {kCompression, 2, "bmp", ""},
        {kCompression, 1, "jpg", ""},     {kDdsLoadMode, 6, "", ""},         {kWatermarkSize, 1, "", ""},
        {kFrameType, 1, "", "SOLID"},     {kWatermarkType, 2, "", "IMAGE"},  {kFontEffect, 2, "", "STRIKETHROUGHT"},
        {kChromaSubsampling, 0, "", "NONE"}, {99, 0, "", ""},
    };
    // Compression code 2 gives a different word for each extension, PIZ for exr, ZLIB6 for png,
    // CCITTFAX4 for tiff, and none for bmp.
    for (const Case& c : cases) EXPECT_EQ(ValueToWord(c.table, c.code, c.ext), c.word) << c.table << " " << c.code;
}
