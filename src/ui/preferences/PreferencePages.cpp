#include "ui/preferences/PreferencePages.h"

#include "formats/FormatCatalogue.h"

// GCC 12 counts members left to their defaults in designated initializers
// as missing; the tables rely on those defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolvane {

namespace {

using Keys = const std::string_view[];
#define S TOLVANE_SETTING

constexpr Keys kUpdateRanges = {"Every day", "Every week", "Every month", "Every 3 months", "Every 6 months", "Never"};
constexpr Keys kIconSizes = {"Small", "Medium", "Large", "Extra Large", "Huge"};
constexpr Keys kRotationTypes = {"Simple Rotation", "Advanced Rotation"};
constexpr Keys kSizeUnits = {"Pixels", "Percent"};
constexpr Keys kPixels = {"Pixels"};
constexpr Keys kPoints = {"Points"};
constexpr Keys kResizeTypes = {"All Images", "Large Images"};
constexpr Keys kResizeAlgorithms = {"Box", "Bilinear", "Bspline", "Bicubic", "Catmullrom", "Lanczos"};
constexpr Keys kDitherAlgorithms = {"FS", "Bayer4", "Bayer8", "Bayer16", "Cluster6", "Cluster8", "Cluster16"};
constexpr Keys kFrameTypes = {"None", "Frame Solid"};
constexpr Keys kWatermarkTypes = {"None", "Watermark Text", "Watermark Image"};
constexpr Keys kFontStyles = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr Keys kFontEffects = {"None", "Underline", "Strikeout"};
constexpr Keys kAlignments = {"Align Left", "Align Center", "Align Right"};
constexpr Keys kBoundaries = {"Bound Image", "Bound Frame"};
constexpr Keys kPositions = {"Top-Left",    "Top-Center",    "Top-Right",   "Middle-Left", "Middle-Center",
                             "Middle-Right", "Bottom-Left", "Bottom-Center", "Bottom-Right"};
constexpr Keys kSizes = {"Fixed"};
constexpr Keys kTimestamps = {"Current", "Original", "Custom"};
constexpr Keys kFolderHistory = {"Clean On Exit", "Keep Folders"};
constexpr Keys kSkipping = {"Skip Never", "Skip Always", "Skip Older"};
constexpr Keys kMetadataChoices = {"Metadata All", "Metadata Icc", "Metadata None"};
constexpr Keys kNoneRle = {"None", "RLE"};
constexpr Keys kRle = {"RLE"};
constexpr Keys kColourTables = {"Auto", "Exact"};
constexpr Keys kExrCompressions = {"None", "ZIP", "PIZ", "PXR24", "B44"};
constexpr Keys kChromas = {"None", "Low", "Medium", "High"};
constexpr Keys kJpgSaveAs = {"Baseline Standard", "Baseline Simple", "Baseline Optimized", "Progressive"};
constexpr Keys kPngCompressions = {"None", "ZLIB1", "ZLIB6", "ZLIB9"};
constexpr Keys kTiffCompressions = {"None",    "CCITTFAX3", "CCITTFAX4", "PACKBITS", "DEFLATE",
                                    "ADOBEDEFLATE", "LZW",    "JPEG",      "LOGLUV"};
constexpr Keys kColourModes = {"RGB", "CMYK"};

RowSpec ChoiceRow(std::string_view label, SettingField field, std::span<const std::string_view> items) {
    return {.label = label, .form = RowForm::Choice, .field = field, .items = items};
}

RowSpec CheckRow(std::string_view label, SettingField field, int governed = 0) {
    return {.label = label, .form = RowForm::Check, .field = field, .governed = governed};
}

RowSpec SliderRow(std::string_view label, SettingField field, int minimum, int maximum,
               SliderScale scale = SliderScale::Plain) {
    return {.label = label, .form = RowForm::Slider, .field = field, .minimum = minimum, .maximum = maximum,
            .scale = scale};
}

RowSpec NumberRow(std::string_view label, SettingField field, std::span<const std::string_view> unit = kPixels) {
    return {.label = label, .form = RowForm::Number, .field = field, .items = unit};
}

RowSpec ColourRow(std::string_view label, SettingField field) {
    return {.label = label, .form = RowForm::Colour, .field = field};
}

// The rows after "Bits Per Pixel" in an output format's panel.
std::vector<RowSpec> FormatOptionRows(std::string_view extension) {
    if (extension == "bmp")
        return {ChoiceRow("Compression", S(output, bmpCompression), kNoneRle),
                ChoiceRow("Color Table", S(output, bmpColorTable), kColourTables)};
    if (extension == "exr") return {ChoiceRow("Compression", S(output, exrCompression), kExrCompressions)};
    if (extension == "jpg")
        return {SliderRow("Image Quality", S(output, jpgQuality), 1, 100),
                ChoiceRow("Chroma Subsampling", S(output, jpgChroma), kChromas),
                ChoiceRow("Save As", S(output, jpgSaveAs), kJpgSaveAs)};
    // pcx is always written run-length encoded; the row only says so.
    if (extension == "pcx") return {ChoiceRow("Compression", {}, kRle)};
    if (extension == "png")
        return {ChoiceRow("Compression", S(output, pngCompression), kPngCompressions),
                CheckRow("Interlaced", S(output, pngInterlaced))};
    if (extension == "tga") return {ChoiceRow("Compression", S(output, tgaCompression), kNoneRle)};
    if (extension == "tiff")
        return {ChoiceRow("Compression", S(output, tiffCompression), kTiffCompressions),
                ChoiceRow("Color Mode", S(output, tiffColorMode), kColourModes)};
    if (extension == "webp") return {SliderRow("Image Quality", S(output, webpQuality), 1, 100)};
    return {};
}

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
    rows.push_back(ChoiceRow("Boundary", boundary, kBoundaries));
    rows.push_back(ChoiceRow("Position", position, kPositions));
    rows.push_back(NumberRow("X-Offset", xOffset));
    rows.push_back(NumberRow("Y-Offset", yOffset));
    rows.push_back(SliderRow("Rotation Angle", rotation, 0, 360));
    // Scale only applies to sizes other than Fixed, which is all the list offers.
    RowSpec sizeRow = ChoiceRow("Size", size, kSizes);
    sizeRow.governed = 1;
    sizeRow.governs = Governs::Show;
    rows.push_back(sizeRow);
    rows.push_back(SliderRow("Scale", scale, 1, 200));
}

std::vector<RowSpec> WatermarkTextRows() {
    std::vector<RowSpec> rows = {
        {.label = "Text", .form = RowForm::Text, .field = S(watermark, text), .cleaned = true},
        {.label = "Font", .form = RowForm::Font, .field = S(watermark, font), .second = S(watermark, fonts)},
        NumberRow("Font Size", S(watermark, fontSize), kPoints),
        NumberRow("Font Leading", S(watermark, fontLeading)),
        {.label = "Font Color", .form = RowForm::Palette, .field = S(watermark, fontColor), .second = S(watermark, fontColors)},
        ChoiceRow("Font Style", S(watermark, fontStyle), kFontStyles),
        ChoiceRow("Font Effect", S(watermark, fontEffect), kFontEffects),
        CheckRow("Antialiasing", S(watermark, textAntialiasing)),
        ChoiceRow("Text Alignment", S(watermark, textAlignment), kAlignments),
        NumberRow("Text Padding", S(watermark, textPadding)),
        SliderRow("Text Opacity", S(watermark, textOpacity), 1, 255),
        {.label = "Background Color",
         .form = RowForm::Palette,
         .field = S(watermark, backColor),
         .second = S(watermark, backColors)},
        SliderRow("Background Opacity", S(watermark, backOpacity), 1, 255),
    };
    AppendPlacementRows(rows, S(watermark, textBoundary), S(watermark, textPosition), S(watermark, textXOffset),
                        S(watermark, textYOffset), S(watermark, textRotation), S(watermark, textSize),
                        S(watermark, textScale));
    return rows;
}

std::vector<RowSpec> WatermarkImageRows() {
    std::vector<RowSpec> rows = {
        {.label = "Image", .form = RowForm::File, .field = S(watermark, image), .cleaned = true},
        CheckRow("Image Greyscale", S(watermark, imageGreyscale)),
        SliderRow("Opacity", S(watermark, imageOpacity), 1, 255),
    };
    AppendPlacementRows(rows, S(watermark, imageBoundary), S(watermark, imagePosition), S(watermark, imageXOffset),
                        S(watermark, imageYOffset), S(watermark, imageRotation), S(watermark, imageSize),
                        S(watermark, imageScale));
    return rows;
}

}  // namespace

std::vector<PageSpec> PreferencePages() {
    std::vector<PageSpec> pages;
    pages.push_back({.key = "General",
                     .rows = {{.label = "Language",
                               .form = RowForm::Choice,
                               .field = S(general, language),
                               .source = ChoiceItems::Language},
                              ChoiceRow("Check for Updates", S(general, updateRange), kUpdateRanges),
                              CheckRow("Save window position", S(general, saveWindowPosition))}});
    pages.push_back({.key = "Interface",
                     .rows = {{.label = "UI Theme",
                               .form = RowForm::Choice,
                               .field = S(interface, uiTheme),
                               .source = ChoiceItems::Themes},
                              ChoiceRow("UI Size", S(interface, uiSize), kIconSizes)}});
    pages.push_back({.key = "Input",
                     .rows = {{.label = "Input Format",
                               .form = RowForm::PictureChoice,
                               .field = S(input, format),
                               .source = ChoiceItems::InputFormats}}});
    pages.push_back({.key = "Output",
                     .rows = {{.label = "Output Format",
                               .form = RowForm::PictureChoice,
                               .field = S(output, format),
                               .source = ChoiceItems::OutputFormats}},
                     .areas = OutputFormatPanels()});
    pages.push_back({.key = "Transform",
                     .rows = {CheckRow("Image Rotation", S(transform, doImageRotation), 3),
                              ChoiceRow("Rotation Type", S(transform, imageRotationType), kRotationTypes),
                              SliderRow("Rotation Angle", S(transform, imageRotation), 0, 360),
                              ColourRow("Background Color", S(transform, imageRotationBackColor)),
                              CheckRow("Image Resize", S(transform, doImageResize), 5),
                              {.label = "Image Width",
                               .form = RowForm::Number,
                               .field = S(transform, imageWidth),
                               .items = kSizeUnits,
                               .second = S(transform, imageWidthUnit)},
                              {.label = "Image Height",
                               .form = RowForm::Number,
                               .field = S(transform, imageHeight),
                               .items = kSizeUnits,
                               .second = S(transform, imageHeightUnit)},
                              CheckRow("Keep Aspect Ratio", S(transform, keepAspectRatio)),
                              ChoiceRow("Resize Type", S(transform, imageResizeType), kResizeTypes),
                              ChoiceRow("Resize Algorithm", S(transform, imageResizeAlgorithm), kResizeAlgorithms),
                              CheckRow("Image Flip Horizontal", S(transform, doImageFlipHorizontal)),
                              CheckRow("Image Flip Vertical", S(transform, doImageFlipVertical))},
                     .innerHeight = 375});
    pages.push_back({.key = "Adjustment",
                     .rows = {SliderRow("Image Brightness", S(adjustment, imageBrightness), -100, 100,
                                     SliderScale::Centred),
                              SliderRow("Image Contrast", S(adjustment, imageContrast), -100, 100, SliderScale::Centred),
                              SliderRow("Image Gamma", S(adjustment, imageGamma), 1, 999, SliderScale::Hundredths),
                              CheckRow("Image Invert", S(adjustment, imageInvert)),
                              CheckRow("Image Greyscale", S(adjustment, doImageGreyscale)),
                              CheckRow("Image Threshold", S(adjustment, doImageThreshold), 1),
                              SliderRow("Threshold Level", S(adjustment, imageThreshold), 0, 255),
                              CheckRow("Image Dither", S(adjustment, doImageDither), 1),
                              ChoiceRow("Dither Algorithm", S(adjustment, imageDitherAlgorithm), kDitherAlgorithms)},
                     .innerHeight = 285});
    pages.push_back({.key = "Frame",
                     .rows = {ChoiceRow("Frame Type", S(frame, doFrame), kFrameTypes)},
                     .areas = {{.rows = {NumberRow("Left", S(frame, solidLeft)), NumberRow("Right", S(frame, solidRight)),
                                         NumberRow("Top", S(frame, solidTop)), NumberRow("Bottom", S(frame, solidBottom)),
                                         ColourRow("Left Color", S(frame, solidLeftColor)),
                                         ColourRow("Right Color", S(frame, solidRightColor)),
                                         ColourRow("Top Color", S(frame, solidTopColor)),
                                         ColourRow("Bottom Color", S(frame, solidBottomColor)),
                                         SliderRow("Opacity", S(frame, solidOpacity), 1, 255)},
                                .shownWhen = 1,
                                .innerHeight = 310}}});
    pages.push_back({.key = "Watermark",
                     .rows = {ChoiceRow("Watermark Type", S(watermark, doWatermark), kWatermarkTypes)},
                     .areas = {{.rows = WatermarkTextRows(), .shownWhen = 1, .innerHeight = 610},
                               {.rows = WatermarkImageRows(), .shownWhen = 2, .innerHeight = 310}}});
    RowSpec timestamp = ChoiceRow("File Timestamp", S(advanced, fileTimestamp), kTimestamps);
    timestamp.governed = 1;
    timestamp.whenValue = 2;
    pages.push_back({.key = "Advanced",
                     .rows = {{.label = "Filename Mask",
                               .form = RowForm::Text,
                               .field = S(advanced, filenameMask),
                               .cleaned = true},
                              timestamp,
                              {.label = "Custom Timestamp", .form = RowForm::Date, .field = S(advanced, customTimestamp)},
                              ChoiceRow("Out Folders History", S(advanced, outFoldersHistory), kFolderHistory),
                              SliderRow("Out Folders Number", S(advanced, outFoldersNumber), 1, 50),
                              CheckRow("Keep Subfolders", S(advanced, keepSubfolders)),
                              ChoiceRow("Skip Existing", S(advanced, skipExisting), kSkipping),
                              ChoiceRow("Metadata", S(output, metadata), kMetadataChoices),
                              CheckRow("Convert To sRGB", S(output, convertToSrgb))}});
    return pages;
}

}  // namespace tolvane
