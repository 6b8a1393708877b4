/*
 * Describes the preferences window as data: PreferencePages returns PageSpec entries in display
 * order, each holding RowSpec rows and, for Output, Frame and Watermark, areas of further rows
 * tagged with shownWhen. Small helpers build the rows. Choice items come from kLabels,
 * compile-time arrays of the labelled entries of each value table, and slider bounds come from the
 * setting's own range. Each row names its setting through S(section, key). A check or choice row
 * can govern a count of the rows right after it, so the order of rows within a page matters.
 */
#include "ui/preferences/PreferencePages.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/FormatCatalogue.h"
#include "settings/SettingRanges.h"
#include "settings/SettingValues.h"

// GCC 12 counts members left to their defaults in designated initializers
// as missing; the tables rely on those defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolvane {

namespace {

using Keys = const std::string_view[];
// Shortens TOLVANE_SETTING for the tables below; each S(section, key) stands for one SettingField.
#define S TOLVANE_SETTING

// One-item unit lists for NumberRow: kPixels is its default, and kPoints is used for the font
// size.
constexpr Keys kPixels = {"Pixels"};
constexpr Keys kPoints = {"Points"};
// pcx is always written run-length encoded.
constexpr Keys kRle = {"RLE"};

// The catalogue keys of a setting's labelled codes, in code order.
template <const auto& Rows>
constexpr auto LabelArray() {
    // Counts the labelled rows at compile time to size the array, then copies the labels in table
    // order and skips rows whose label is empty; rows labelled A, empty, B give {A, B}.
    constexpr auto count = std::ranges::count_if(Rows, [](const ValueWord& row) { return !row.label.empty(); });
    std::array<std::string_view, static_cast<size_t>(count)> labels{};
    size_t next = 0;
    for (const ValueWord& row : Rows)
        if (!row.label.empty()) labels[next++] = row.label;
    return labels;
}
// A namespace-scope variable template, so each table's labels last for the whole program and the
// spans held in RowSpec.items stay valid.
template <const auto& Rows>
constexpr auto kLabels = LabelArray<Rows>();

// The row keeps only a span over items, so the array must outlive the row, as the static tables in
// this file do.
RowSpec ChoiceRow(std::string_view label, SettingField field, std::span<const std::string_view> items) {
    return {.label = label, .form = RowForm::Choice, .field = field, .items = items};
}

template <const auto& Rows>
RowSpec ChoiceRow(std::string_view label, SettingField field) {
    return ChoiceRow(label, field, kLabels<Rows>);
}

// governed defaults to 0. The page tables pass the number of following rows the box controls, such
// as 3 for the three rotation rows.
RowSpec CheckRow(std::string_view label, SettingField field, int governed = 0) {
    return {.label = label, .form = RowForm::Check, .field = field, .governed = governed};
}

// The range is the setting's own (settings/SettingRanges.h), which config.ini
// is also held to.
RowSpec SliderRow(std::string_view label, SettingField field) {
    // The field passed here is expected to have a range, since the result of RangeOf is used
    // directly.
    const ValueRange& range = *RangeOf(field);
    // A slider in hundredths runs over the whole numbers of hundredths.
    const double factor = range.scale == SliderScale::Hundredths ? 100 : 1;
    // For example, a hundredths range of 0.5 to 2.5 becomes a slider from 50 to 250; lround rounds
    // halves away from zero.
    return {.label = label,
            .form = RowForm::Slider,
            .field = field,
            .minimum = static_cast<int>(std::lround(range.minimum * factor)),
            .maximum = static_cast<int>(std::lround(range.maximum * factor)),
            .scale = range.scale};
}

// The unit list defaults to kPixels, so a number row shows pixels unless another list is given.
RowSpec NumberRow(std::string_view label, SettingField field, std::span<const std::string_view> unit = kPixels) {
    return {.label = label, .form = RowForm::Number, .field = field, .items = unit};
}

RowSpec ColourRow(std::string_view label, SettingField field) {
    return {.label = label, .form = RowForm::Colour, .field = field};
}

// The rows after "Bits Per Pixel" in an output format's panel.
std::vector<RowSpec> FormatOptionRows(std::string_view extension) {
    // Extensions not listed here, or spelled differently (jpeg rather than jpg), get no rows after
    // Bits Per Pixel.
    if (extension == "bmp")
        return {ChoiceRow<kRleCompressions>("Compression", S(output, bmpCompression)),
                ChoiceRow<kColourTables>("Color Table", S(output, bmpColorTable))};
    if (extension == "exr") return {ChoiceRow<kExrCompressions>("Compression", S(output, exrCompression))};
    if (extension == "jpg")
        return {SliderRow("Image Quality", S(output, jpgQuality)),
                ChoiceRow<kChromaSubsamplings>("Chroma Subsampling", S(output, jpgChroma)),
                ChoiceRow<kJpegSaveModes>("Save As", S(output, jpgSaveAs))};
    // pcx is always written run-length encoded; the row only says so.
    if (extension == "pcx") return {ChoiceRow("Compression", {}, kRle)};
    if (extension == "png")
        return {ChoiceRow<kPngCompressions>("Compression", S(output, pngCompression)),
                CheckRow("Interlaced", S(output, pngInterlaced))};
    if (extension == "tga") return {ChoiceRow<kRleCompressions>("Compression", S(output, tgaCompression))};
    if (extension == "tiff")
        return {ChoiceRow<kTiffCompressions>("Compression", S(output, tiffCompression)),
                ChoiceRow<kColourModes>("Color Mode", S(output, tiffColorMode))};
    if (extension == "webp")
        return {SliderRow("Image Quality", S(output, webpQuality)),
                SliderRow("Effort", S(output, webpEffort))};
    if (extension == "avif")
        return {SliderRow("Image Quality", S(output, avifQuality)),
                SliderRow("Speed", S(output, avifSpeed)),
                ChoiceRow<kAvifChromas>("Chroma Subsampling", S(output, avifChroma))};
    if (extension == "jxl")
        return {SliderRow("Image Quality", S(output, jxlQuality)),
                SliderRow("Effort", S(output, jxlEffort))};
    return {};
}

// Builds one panel per catalogue entry, in catalogue order, with shownWhen set to the entry's
// position (0, 1, 2 and so on). Each panel opens with a Bits Per Pixel choice filled for the
// format's extension, followed by its FormatOptionRows.
std::vector<AreaSpec> OutputFormatPanels() {
    std::vector<AreaSpec> panels;
    int index = 0;
    for (const OutputFormatInfo& format : OutputCatalogue()) {
        AreaSpec panel{.rows = {{.label = "Bits Per Pixel",
                                 .form = RowForm::Choice,
                                 .source = ChoiceItems::BitsPerPixel,
                                 .extension = format.extension}},
                       .shownWhen = index++};
        for (RowSpec& row : FormatOptionRows(format.extension)) panel.rows.push_back(row);
        panels.push_back(std::move(panel));
    }
    return panels;
}

// The Boundary to Scale rows of the text and the picture watermark.
void AppendPlacementRows(std::vector<RowSpec>& rows, SettingField boundary, SettingField position,
                         SettingField xOffset, SettingField yOffset, SettingField rotation, SettingField size,
                         SettingField scale) {
    // The rows are pushed in the order shown, after the caller's own rows. Size must stay directly
    // before Scale, because it governs one row.
    rows.push_back(ChoiceRow<kBoundaries>("Boundary", boundary));
    rows.push_back(ChoiceRow<kPositions>("Position", position));
    rows.push_back(NumberRow("X-Offset", xOffset));
    rows.push_back(NumberRow("Y-Offset", yOffset));
    rows.push_back(SliderRow("Rotation Angle", rotation));
    // Scale only applies to sizes other than Fixed, which is all the list offers.
    RowSpec sizeRow = ChoiceRow<kWatermarkSizes>("Size", size);
    // governed 1 covers the Scale row pushed next, and Governs::Show sets how; the other governed
    // rows in these tables leave governs unset.
    sizeRow.governed = 1;
    sizeRow.governs = Governs::Show;
    rows.push_back(sizeRow);
    rows.push_back(SliderRow("Scale", scale));
}

// Font and the two colour rows pair a value with a second list setting: fonts for the Font row,
// and fontColors and backColors for the palette rows.
std::vector<RowSpec> WatermarkTextRows() {
    std::vector<RowSpec> rows = {
        {.label = "Text", .form = RowForm::Text, .field = S(watermark, text), .cleaned = true},
        {.label = "Font", .form = RowForm::Font, .field = S(watermark, font), .second = S(watermark, fonts)},
        NumberRow("Font Size", S(watermark, fontSize), kPoints),
        NumberRow("Font Leading", S(watermark, fontLeading)),
        {.label = "Font Color", .form = RowForm::Palette, .field = S(watermark, fontColor), .second = S(watermark, fontColors)},
        ChoiceRow<kFontStyles>("Font Style", S(watermark, fontStyle)),
        ChoiceRow<kFontEffects>("Font Effect", S(watermark, fontEffect)),
        CheckRow("Antialiasing", S(watermark, textAntialiasing)),
        ChoiceRow<kTextAlignments>("Text Alignment", S(watermark, textAlignment)),
        NumberRow("Text Padding", S(watermark, textPadding)),
        SliderRow("Text Opacity", S(watermark, textOpacity)),
        {.label = "Background Color",
         .form = RowForm::Palette,
         .field = S(watermark, backColor),
         .second = S(watermark, backColors)},
        SliderRow("Background Opacity", S(watermark, backOpacity)),
    };
    // The placement rows follow Background Opacity, so the text panel ends with Boundary through
    // Scale.
    AppendPlacementRows(rows, S(watermark, textBoundary), S(watermark, textPosition), S(watermark, textXOffset),
                        S(watermark, textYOffset), S(watermark, textRotation), S(watermark, textSize),
                        S(watermark, textScale));
    return rows;
}

// The picture watermark reuses the placement rows with its own image fields, after its file,
// greyscale and opacity rows.
std::vector<RowSpec> WatermarkImageRows() {
    std::vector<RowSpec> rows = {
        {.label = "Image", .form = RowForm::File, .field = S(watermark, image), .cleaned = true},
        CheckRow("Image Greyscale", S(watermark, imageGreyscale)),
        SliderRow("Opacity", S(watermark, imageOpacity)),
    };
    AppendPlacementRows(rows, S(watermark, imageBoundary), S(watermark, imagePosition), S(watermark, imageXOffset),
                        S(watermark, imageYOffset), S(watermark, imageRotation), S(watermark, imageSize),
                        S(watermark, imageScale));
    return rows;
}

}  // namespace

// Pages are returned in the order they are pushed, General first and Advanced last.
std::vector<PageSpec> PreferencePages(bool updateCheck) {
    // Declared static so the span kept by the row stays valid after the function returns.
    static constexpr std::string_view kPackageManager[] = {"By the package manager"};
    // Without the update check, the row gets an empty field and the single package-manager item
    // instead of the update setting.
    const RowSpec updates = updateCheck ? ChoiceRow<kUpdateRanges>("Check for Updates", S(general, updateRange))
                                        : ChoiceRow("Check for Updates", {}, kPackageManager);
    std::vector<PageSpec> pages;
    pages.push_back({.key = "General",
                     .rows = {{.label = "Language",
                               .form = RowForm::Choice,
                               .field = S(general, language),
                               .source = ChoiceItems::Language},
                              updates,
                              CheckRow("Save window position", S(general, saveWindowPosition))}});
    pages.push_back({.key = "Interface",
                     .rows = {{.label = "UI Theme",
                               .form = RowForm::Choice,
                               .field = S(interface, uiTheme),
                               .source = ChoiceItems::Themes},
                              ChoiceRow<kIconSizes>("UI Size", S(interface, uiSize))}});
    pages.push_back({.key = "Input",
                     .rows = {{.label = "Input Format",
                               .form = RowForm::PictureChoice,
                               .field = S(input, format),
                               .source = ChoiceItems::InputFormats},
                              {.label = "Input Formats", .form = RowForm::Text, .field = S(input, formats)}}});
    pages.push_back({.key = "Output",
                     .rows = {{.label = "Output Format",
                               .form = RowForm::PictureChoice,
                               .field = S(output, format),
                               .source = ChoiceItems::OutputFormats}},
                     .areas = OutputFormatPanels()});
    // Image Rotation governs the three rows after it, and Image Resize the five after it, up to
    // Resize Algorithm. Inserting a row between them changes which rows each box controls.
    pages.push_back({.key = "Transform",
                     .rows = {CheckRow("Image Rotation", S(transform, doImageRotation), 3),
                              ChoiceRow<kRotationTypes>("Rotation Type", S(transform, imageRotationType)),
                              SliderRow("Rotation Angle", S(transform, imageRotation)),
                              ColourRow("Background Color", S(transform, imageRotationBackColor)),
                              CheckRow("Image Resize", S(transform, doImageResize), 5),
                              {.label = "Image Width",
                               .form = RowForm::Number,
                               .field = S(transform, imageWidth),
                               .items = kLabels<kSizeUnits>,
                               .second = S(transform, imageWidthUnit)},
                              {.label = "Image Height",
                               .form = RowForm::Number,
                               .field = S(transform, imageHeight),
                               .items = kLabels<kSizeUnits>,
                               .second = S(transform, imageHeightUnit)},
                              CheckRow("Keep Aspect Ratio", S(transform, keepAspectRatio)),
                              ChoiceRow<kResizeTypes>("Resize Type", S(transform, imageResizeType)),
                              ChoiceRow<kResizeFilters>("Resize Algorithm", S(transform, imageResizeAlgorithm)),
                              CheckRow("Image Flip Horizontal", S(transform, doImageFlipHorizontal)),
                              CheckRow("Image Flip Vertical", S(transform, doImageFlipVertical))},
                     .scrolling = true});
    // Threshold and Dither each govern only the one row after them: Threshold Level and Dither
    // Algorithm.
    pages.push_back({.key = "Adjustment",
                     .rows = {SliderRow("Image Brightness", S(adjustment, imageBrightness)),
                              SliderRow("Image Contrast", S(adjustment, imageContrast)),
                              SliderRow("Image Gamma", S(adjustment, imageGamma)),
                              CheckRow("Image Invert", S(adjustment, imageInvert)),
                              CheckRow("Image Greyscale", S(adjustment, doImageGreyscale)),
                              CheckRow("Image Threshold", S(adjustment, doImageThreshold), 1),
                              SliderRow("Threshold Level", S(adjustment, imageThreshold)),
                              CheckRow("Image Dither", S(adjustment, doImageDither), 1),
                              ChoiceRow<kDitherAlgorithms>("Dither Algorithm", S(adjustment, imageDitherAlgorithm))},
                     .scrolling = true});
    // The frame page has a single area with shownWhen 1, which holds the four solid widths, the
    // four colours and the opacity.
    pages.push_back({.key = "Frame",
                     .rows = {ChoiceRow<kFrameKinds>("Frame Type", S(frame, doFrame))},
                     .areas = {{.rows = {NumberRow("Left", S(frame, solidLeft)), NumberRow("Right", S(frame, solidRight)),
                                         NumberRow("Top", S(frame, solidTop)), NumberRow("Bottom", S(frame, solidBottom)),
                                         ColourRow("Left Color", S(frame, solidLeftColor)),
                                         ColourRow("Right Color", S(frame, solidRightColor)),
                                         ColourRow("Top Color", S(frame, solidTopColor)),
                                         ColourRow("Bottom Color", S(frame, solidBottomColor)),
                                         SliderRow("Opacity", S(frame, solidOpacity))},
                                .shownWhen = 1,
                                .scrolling = true}}});
    // Two areas sit under the Watermark Type choice: shownWhen 1 for the text watermark rows and 2
    // for the picture rows.
    pages.push_back({.key = "Watermark",
                     .rows = {ChoiceRow<kWatermarkKinds>("Watermark Type", S(watermark, doWatermark))},
                     .areas = {{.rows = WatermarkTextRows(), .shownWhen = 1, .scrolling = true},
                               {.rows = WatermarkImageRows(), .shownWhen = 2, .scrolling = true}}});
    // File Timestamp governs the next row, Custom Timestamp, with whenValue 2, so it must stay
    // directly before that row.
    RowSpec timestamp = ChoiceRow<kFileTimestamps>("File Timestamp", S(advanced, fileTimestamp));
    timestamp.governed = 1;
    timestamp.whenValue = 2;
    // Metadata and Convert To sRGB appear on this page but write output-section settings; a row's
    // page need not match its section.
    pages.push_back({.key = "Advanced",
                     .rows = {{.label = "Filename Mask",
                               .form = RowForm::Text,
                               .field = S(advanced, filenameMask),
                               .cleaned = true},
                              timestamp,
                              {.label = "Custom Timestamp", .form = RowForm::Date, .field = S(advanced, customTimestamp)},
                              ChoiceRow<kFolderHistories>("Out Folders History", S(advanced, outFoldersHistory)),
                              SliderRow("Out Folders Number", S(advanced, outFoldersNumber)),
                              CheckRow("Keep Subfolders", S(advanced, keepSubfolders)),
                              ChoiceRow<kSkipExistingModes>("Skip Existing", S(advanced, skipExisting)),
                              ChoiceRow<kMetadataModes>("Metadata", S(output, metadata)),
                              CheckRow("Convert To sRGB", S(output, convertToSrgb))}});
    return pages;
}

}  // namespace tolvane
