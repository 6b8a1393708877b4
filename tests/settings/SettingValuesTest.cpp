/*
 * Tests the tables that link a stored setting code to the word written in files and to the label
 * shown in desktop lists. CodeOfWord turns a word, in any letter case, into its code. WordOfCode
 * gives back the word, or an empty string when the code has none. CodeIn checks that a code is in
 * a table before turning it into an enum value.
 */
#include <gtest/gtest.h>

#include "settings/SettingValues.h"

using namespace tolvane;

TEST(SettingValues, WordsReadAsTheirCodesInAnyCase) {
    struct Case { ValueWords values; const char* word; int code; };
    const Case cases[] = {
        {kJpegSaveModes, "progressive", 3}, {kJpegSaveModes, "Progressive", 3}, {kJpegSaveModes, "PROGRESSIVE", 3},
        {kJpegSaveModes, "PROGRESIVE", 0},  {kFontEffects, "STRIKETHROUGH", 0}, {kFontEffects, "strikethrought", 2},
        {kColourModes, "LAB", 2},           {kWatermarkSizes, "FIXED", 0},      {kWatermarkSizes, "ANY", 0},
        {kRawLoadModes, "48HS", 4},         {kRawLoadModes, "48", 5},           {kResizeFilters, "catmullrom", 4},
        {kAnyFormatCompressions, "RLE", 1}, {kAnyFormatCompressions, "LOGLUV", 8}, {kDitherAlgorithms, "cluster16", 6},
        {kPositions, "bottomright", 8},     {kFileTimestamps, "custom", 2},
        // Desktop-only settings have no words, not even the empty one.
        {kUpdateRanges, "", 0},             {kIconSizes, "Small", 0},
    };
    // value_or(0) maps an unknown word to 0. That is why a misspelling such as "PROGRESIVE"
    // expects 0, and why "STRIKETHROUGH" expects 0 while the table's own spelling "strikethrought"
    // gives 2.
    for (const Case& c : cases) EXPECT_EQ(CodeOfWord(c.values, c.word).value_or(0), c.code) << c.word;
    // These tables have rows without a word, yet an empty word must still not match any of them.
    for (ValueWords values : {ValueWords(kDdsLoadModes), ValueWords(kPositions), ValueWords(kSkipExistingModes),
                              ValueWords(kFolderHistories)})
        EXPECT_FALSE(CodeOfWord(values, "")) << values.front().word;
}

TEST(SettingValues, CodesPrintAsTheirWords) {
    struct Case { ValueWords values; int code; const char* word; };
    const Case cases[] = {
        {CompressionValuesOf("exr"), 2, "PIZ"},  {CompressionValuesOf("png"), 2, "ZLIB6"},
        {CompressionValuesOf("tiff"), 2, "CCITTFAX4"}, {CompressionValuesOf("bmp"), 1, "RLE"},
        {CompressionValuesOf("tga"), 1, "RLE"},  {CompressionValuesOf("bmp"), 2, ""},
        {CompressionValuesOf("jpg"), 1, ""},     {kDdsLoadModes, 6, ""},         {kWatermarkSizes, 1, ""},
        {kFrameKinds, 1, "SOLID"},               {kWatermarkKinds, 2, "IMAGE"},  {kFontEffects, 2, "STRIKETHROUGHT"},
        {kChromaSubsamplings, 0, "NONE"},
    };
    // A code whose row has no word prints as an empty string, for example BMP compression 2 or JPG
    // compression 1.
    for (const Case& c : cases) EXPECT_EQ(WordOfCode(c.values, c.code), c.word) << c.code;
}

// The desktop's lists store the index of the chosen item, so the labelled
// rows must be the codes 0, 1, ... in order; a typed code must be its row's.
TEST(SettingValues, DesktopListsHoldTheLabelledCodesInOrder) {
    const ValueWords all[] = {
        kDdsLoadModes, kRawLoadModes, kFrameSelections, kToneMappings, kColourModes, kRleCompressions,
        kExrCompressions, kPngCompressions, kTiffCompressions, kColourTables, kChromaSubsamplings, kJpegSaveModes,
        kMetadataModes, kRotationTypes, kSizeUnits, kResizeTypes, kResizeFilters, kDitherAlgorithms, kFrameKinds,
        kWatermarkKinds, kFontStyles, kFontEffects, kTextAlignments, kBoundaries, kPositions, kWatermarkSizes,
        kFileTimestamps, kSkipExistingModes, kUpdateRanges, kIconSizes, kFolderHistories};
    // For each table, this checks that the codes run 0, 1, 2 … in row order, that no labelled row
    // follows an unlabelled one, and that each row's word reads back as that row's code.
    for (ValueWords values : all) {
        int32_t next = 0;
        bool labelled = true;
        for (const ValueWord& row : values) {
            EXPECT_EQ(row.code, next++) << row.word << row.label;
            if (!row.label.empty()) EXPECT_TRUE(labelled) << row.word << ": a labelled row after an unlabelled one";
            labelled = !row.label.empty();
            EXPECT_TRUE(row.word.empty() || CodeOfWord(values, row.word) == row.code) << row.word;
        }
    }
    // CodeIn accepts 6, the last dither code, but refuses 7 (past the end) and -1 (below the
    // start).
    EXPECT_EQ(CodeIn<DitherAlgorithm>(kDitherAlgorithms, 6), DitherAlgorithm::Cluster16);
    EXPECT_FALSE(CodeIn<DitherAlgorithm>(kDitherAlgorithms, 7));
    EXPECT_FALSE(CodeIn<WatermarkKind>(kWatermarkKinds, -1));
}
