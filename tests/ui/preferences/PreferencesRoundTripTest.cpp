// Every setting goes into its control when the window opens and comes back
// unchanged through OK.

#include <QTest>

#include <functional>
#include <string>
#include <variant>

#include "settings/SettingField.h"
#include "ui/preferences/PreferencesFixture.h"

namespace tolvane::test {
namespace {

using Value = std::variant<int32_t, float, std::string>;

// field.In yields a pointer to the field inside this record; the visit copies the value it points
// at into whichever Value alternative matches its type.
Value Read(const ConversionSettings& settings, const SettingField& field) {
    return std::visit([](auto* value) -> Value { return Value(*value); }, field.In(settings));
}

// Builds text for failure messages. Strings are quoted, and numbers go through std::to_string, so
// a gamma of 1.75f prints as 1.750000.
std::string Show(const Value& value) {
    return std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return '"' + v + '"';
            else return std::to_string(v);
        },
        value);
}

void Write(ConversionSettings& settings, const SettingField& field, const Value& value) {
    // Picks the setter from the alternative the variant holds, so a case's literal type must match
    // the field: 7 sets a number, 1.75f a fraction, std::string text.
    if (const auto* number = std::get_if<int32_t>(&value)) field.SetNumber(settings, *number);
    else if (const auto* fraction = std::get_if<float>(&value)) field.SetFraction(settings, *fraction);
    else field.SetText(settings, std::get<std::string>(value));
}

// One row of the round trip: the field to set, the value written before the window opens, and the
// value expected back after OK.
struct FieldCase {
    const char* name;
    SettingField field;
    Value given;
    // Needed where the window changes the value it shows. For example, Input Format is given "PNG"
    // and comes back as "png".
    std::optional<Value> afterOk = std::nullopt;  // when the window normalises the value
};

// A short name for the field macro inside the table only; it is undefined right after the table.
#define S TOLVANE_SETTING
// A value other than the default in every field of the record.
const FieldCase kFields[] = {
    {"CFG", S(general, cfg), 7},
    {"Language", S(general, language), std::string("de")},
    {"Update Range", S(general, updateRange), 4},
    {"Update Date", S(general, updateDate), 12345},
    {"Save Window Position", S(general, saveWindowPosition), 0},
    {"IsMaximized", S(window, isMaximized), 1},
    {"Width", S(window, width), 800},
    {"Height", S(window, height), 600},
    {"X", S(window, x), 33},
    {"Y", S(window, y), 44},
    {"UI Theme", S(interface, uiTheme), std::string("plain")},
    {"UI Size", S(interface, uiSize), 4},
    {"Input Format", S(input, format), std::string("PNG"), std::string("png")},
    {"DDS Load As", S(input, ddsLoadAs), 1},
    {"GIF Frame Loading", S(input, gifFrameLoading), 2},
    {"ICO Frame Loading", S(input, icoFrameLoading), 3},
    {"TIFF Frame Loading", S(input, tiffFrameLoading), 4},
    {"PSD Color Mode", S(input, psdColorMode), 2},
    {"RAW Load As", S(input, rawLoadAs), 5},
    {"RAW Header Size", S(input, rawHeaderSize), 16},
    {"RAW Image Width", S(input, rawImageWidth), 640},
    {"RAW Image Height", S(input, rawImageHeight), 480},
    {"RAW Tone Mapping", S(input, rawToneMapping), 4},
    {"Output Format", S(output, format), std::string("jpg")},
    {"BMP BPP", S(output, bmpBpp), 16},
    {"BMP Compression", S(output, bmpCompression), 1},
    {"BMP Color Table", S(output, bmpColorTable), 1},
    {"DDS BPP", S(output, ddsBpp), 32},
    {"EXR BPP", S(output, exrBpp), 96},
    {"EXR Compression", S(output, exrCompression), 4},
    {"GIF BPP", S(output, gifBpp), 8},
    {"HDR BPP", S(output, hdrBpp), 96},
    {"ICO BPP", S(output, icoBpp), 4},
    {"J2K BPP", S(output, j2kBpp), 48},
    {"JNG BPP", S(output, jngBpp), 32},
    {"JP2 BPP", S(output, jp2Bpp), 8},
    {"JPG BPP", S(output, jpgBpp), 8},
    {"JPG Quality", S(output, jpgQuality), 42},
    {"JPG Chroma", S(output, jpgChroma), 3},
    {"JPG Save As", S(output, jpgSaveAs), 3},
    {"JXR BPP", S(output, jxrBpp), 96},
    {"PBM BPP", S(output, pbmBpp), 1},
    {"PCX BPP", S(output, pcxBpp), 24},
    {"PFM BPP", S(output, pfmBpp), 96},
    {"PGM BPP", S(output, pgmBpp), 8},
    {"PNG BPP", S(output, pngBpp), 48},
    {"PNG Compression", S(output, pngCompression), 2},
    {"PNG Interlaced", S(output, pngInterlaced), 1},
    {"PPM BPP", S(output, ppmBpp), 48},
    {"PSD BPP", S(output, psdBpp), 32},
    {"TGA BPP", S(output, tgaBpp), 16},
    {"TGA Compression", S(output, tgaCompression), 1},
    {"TIFF BPP", S(output, tiffBpp), 96},
    {"TIFF Compression", S(output, tiffCompression), 8},
    {"TIFF Color Mode", S(output, tiffColorMode), 1},
    {"WBMP BPP", S(output, wbmpBpp), 1},
    {"WEBP BPP", S(output, webpBpp), 24},
    {"WEBP Quality", S(output, webpQuality), 7},
    {"XPM BPP", S(output, xpmBpp), 24},
    {"Do Image Rotation", S(transform, doImageRotation), 1},
    {"Image Rotation Type", S(transform, imageRotationType), 1},
    {"Image Rotation", S(transform, imageRotation), 90},
    {"Image Rotation Back Color", S(transform, imageRotationBackColor), std::string("1A2B3C")},
    {"Do Image Resize", S(transform, doImageResize), 1},
    {"Image Width", S(transform, imageWidth), 640},
    {"Image Width Unit", S(transform, imageWidthUnit), 1},
    {"Image Height", S(transform, imageHeight), 480},
    {"Image Height Unit", S(transform, imageHeightUnit), 1},
    {"Keep Aspect Ratio", S(transform, keepAspectRatio), 0},
    {"Image Resize Type", S(transform, imageResizeType), 1},
    {"Image Resize Algorithm", S(transform, imageResizeAlgorithm), 5},
    {"Do Image Flip Horizontal", S(transform, doImageFlipHorizontal), 1},
    {"Do Image Flip Vertical", S(transform, doImageFlipVertical), 1},
    {"Do Image Color Correction", S(adjustment, doImageColorCorrection), 1},
    {"Image Brightness", S(adjustment, imageBrightness), -40},
    {"Image Contrast", S(adjustment, imageContrast), 25},
    {"Image Gamma", S(adjustment, imageGamma), 1.75f},
    {"Image Invert", S(adjustment, imageInvert), 1},
    {"Do Image Greyscale", S(adjustment, doImageGreyscale), 1},
    {"Do Image Threshold", S(adjustment, doImageThreshold), 1},
    {"Image Threshold", S(adjustment, imageThreshold), 128},
    {"Do Image Dither", S(adjustment, doImageDither), 1},
    {"Image Dither Algorithm", S(adjustment, imageDitherAlgorithm), 6},
    {"Do Frame", S(frame, doFrame), 1},
    {"Solid Left", S(frame, solidLeft), 1},
    {"Solid Right", S(frame, solidRight), 2},
    {"Solid Top", S(frame, solidTop), 3},
    {"Solid Bottom", S(frame, solidBottom), 4},
    {"Solid Left Color", S(frame, solidLeftColor), std::string("FF0000")},
    {"Solid Right Color", S(frame, solidRightColor), std::string("00FF00")},
    {"Solid Top Color", S(frame, solidTopColor), std::string("0000FF")},
    {"Solid Bottom Color", S(frame, solidBottomColor), std::string("C0C0C0")},
    {"Solid Opacity", S(frame, solidOpacity), 200},
    {"Do Watermark", S(watermark, doWatermark), 2},
    {"Text", S(watermark, text), std::string("Taken by me")},
    {"Fonts", S(watermark, fonts), std::string("DejaVu Sans, Liberation Sans")},
    {"Font", S(watermark, font), std::string("Liberation Sans")},
    {"Font Size", S(watermark, fontSize), 20},
    {"Font Leading", S(watermark, fontLeading), 3},
    {"Font Colors", S(watermark, fontColors), std::string("000000,123456")},
    {"Font Color", S(watermark, fontColor), std::string("123456")},
    {"Font Style", S(watermark, fontStyle), 3},
    {"Font Effect", S(watermark, fontEffect), 2},
    {"Text Antialiasing", S(watermark, textAntialiasing), 1},
    {"Text Alignment", S(watermark, textAlignment), 2},
    {"Text Padding", S(watermark, textPadding), 5},
    {"Text Opacity", S(watermark, textOpacity), 100},
    {"Back Colors", S(watermark, backColors), std::string("FFFFFF,654321")},
    {"Back Color", S(watermark, backColor), std::string("654321")},
    {"Back Opacity", S(watermark, backOpacity), 50},
    {"Text Boundary", S(watermark, textBoundary), 1},
    {"Text Position", S(watermark, textPosition), 4},
    {"Text X Offset", S(watermark, textXOffset), 7},
    {"Text Y Offset", S(watermark, textYOffset), 8},
    {"Text Rotation", S(watermark, textRotation), 45},
    {"Text Size", S(watermark, textSize), 1},
    {"Text Scale", S(watermark, textScale), 150},
    {"Image", S(watermark, image), std::string("/tmp/mark.png")},
    {"Image Greyscale", S(watermark, imageGreyscale), 1},
    {"Image Opacity", S(watermark, imageOpacity), 128},
    {"Image Boundary", S(watermark, imageBoundary), 1},
    {"Image Position", S(watermark, imagePosition), 2},
    {"Image X Offset", S(watermark, imageXOffset), 11},
    {"Image Y Offset", S(watermark, imageYOffset), 12},
    {"Image Rotation (watermark)", S(watermark, imageRotation), 270},
    {"Image Size", S(watermark, imageSize), 1},
    {"Image Scale", S(watermark, imageScale), 20},
    {"Filename Mask", S(advanced, filenameMask), std::string("%n%-%filename%.%ext%")},
    {"File Timestamp", S(advanced, fileTimestamp), 2},
    {"Custom Timestamp", S(advanced, customTimestamp), 1700000000},
    {"Out Folders History", S(advanced, outFoldersHistory), 0},
    {"Out Folders Number", S(advanced, outFoldersNumber), 20},
    {"Keep Subfolders", S(advanced, keepSubfolders), 0},
    {"Skip Existing", S(advanced, skipExisting), 2},
    {"Metadata", S(output, metadata), 1},
    {"Convert To sRGB", S(output, convertToSrgb), 1},
    {"Recent Out Folders", S(file, recentOutFolders), std::string("/a/\t/b/")},
    {"Recent Files", S(file, recentFiles), std::string("x")},
    {"Clean Recent Files", S(privacy, cleanRecentFiles), 1},
};
#undef S

// Writes a non-default value into every field, opens the window, presses OK and checks that each
// field reads back as given.
TEST_F(PreferencesTest, EverySettingComesBackUnchangedThroughOk) {
    ConversionSettings defaults;
    defaults.SetDefaults(DefaultsVariant::Desktop, 1024, 768);
    for (const FieldCase& c : kFields) {
        Write(settings, c.field, c.given);
        // A value equal to its default would let a control that ignores the record still pass, so
        // each case must first differ from a freshly defaulted record.
        EXPECT_NE(Read(settings, c.field), Read(defaults, c.field)) << c.name << " must differ from its default";
    }
    // The theme "plain" written above is one of the two themes that Open offers by default.
    Open();
    dialog->okButton()->click();

    for (const FieldCase& c : kFields) {
        // Uses afterOk only for the cases that set it. Input Format expects "png", and every other
        // field expects its given value.
        const Value expected = c.afterOk.value_or(c.given);
        EXPECT_EQ(Read(settings, c.field), expected)
            << c.name << ": " << Show(Read(settings, c.field)) << " instead of " << Show(expected);
    }
    // One OK should save once and refresh the interface once.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Pressing OK on untouched defaults must leave every field as it was.
TEST_F(PreferencesTest, DefaultSettingsComeBackUnchangedThroughOk) {
    const ConversionSettings before = settings;
    Open();
    dialog->okButton()->click();
    for (const FieldCase& c : kFields) {
        EXPECT_EQ(Read(settings, c.field), Read(before, c.field)) << c.name;
    }
    // No changes should produce no interface change in the run state.
    EXPECT_EQ(run.interfaceChanged, InterfaceChange::None);
}

TEST_F(PreferencesTest, CancelEscapeAndCloseStoreNothing) {
    // Covers three ways out of the window: the Cancel button, the Escape key, and close().
    const std::function<void(PreferencesDialog&)> closers[] = {
        [](PreferencesDialog& d) { d.cancelButton()->click(); },
        [](PreferencesDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](PreferencesDialog& d) { d.close(); },
    };
    for (const auto& close : closers) {
        // Each closer gets a freshly built dialog, so edits from one pass cannot carry into the
        // next.
        Open();
        // The window is shown so that isVisible going false after closing means something.
        dialog->show();
        // Edits two controls, so a close that wrongly applied them would change doImageResize or
        // output.format.
        Control<QCheckBox>("Transform", "Image Resize")->setChecked(true);
        // Index 9 is only required to differ from the current format; the test asserts that format
        // is still "bmp" afterwards.
        Control<QComboBox>("Output", "Output Format")->setCurrentIndex(9);
        close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        // Escape and the window close must both end as Rejected, like Cancel.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    // Checked once after all three passes, so every kind of close has to leave the record
    // untouched.
    EXPECT_EQ(settings.transform.doImageResize, 0);
    EXPECT_EQ(settings.output.format, "bmp");
    // No close may save settings or refresh the interface.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace tolvane::test
