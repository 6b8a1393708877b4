/*
 * Maps each stored setting to an INI group and key through one constant table, kKeys, whose rows
 * pair the names with a SettingField into a ConversionSettings and a KeyRule for writing.
 * LoadSettingsFile resets to defaults, reads each row present in the parsed IniDocument with
 * ReadKey, then runs UpgradeOlderLayout by the stored CFG and finally BringIntoRange, in that
 * order. SettingsFileText walks the same table, formatting values with KeyText. SaveSettingsFile
 * resolves a symbolic link, refuses an unwritable target and commits the text through a
 * PendingFile.
 */
#include "settings/SettingsFile.h"

#include "settings/SettingRanges.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>
#include <variant>

#include "platform/FileSystem.h"
#include "platform/PendingFile.h"
#include "settings/IniFile.h"
#include "settings/LanguageFiles.h"
#include "settings/NumberText.h"
#include "settings/SettingField.h"
#include "settings/TextLimits.h"

namespace tolvane {

namespace {

// Governs writing only; reading treats every rule alike, so each row, ReadOnly ones included, is
// filled from the file whenever its key is present.
enum class KeyRule : uint8_t {
    Always,
    FileVersion,     // written as the current layout version, whatever was read
    WindowPosition,  // written only when the window position is remembered
    ReadOnly,        // read for older files, never written
};

// One row of kKeys: the group and key names as they appear in the file, the member the row reads
// and writes, and its write rule. Rows of one group must stay next to each other, because
// SettingsFileText opens a new group header whenever the group name differs from the previous
// row's.
struct SettingsKey {
    std::string_view group;
    std::string_view key;
    SettingField field;
    KeyRule rule = KeyRule::Always;
};

// Short alias for TOLVANE_SETTING, which builds each row's SettingField; it is undefined right
// after the table so it goes no further.
#define S TOLVANE_SETTING
// Short names for the non-default rules, keeping each table row on one line.
constexpr KeyRule kVersion = KeyRule::FileVersion;
constexpr KeyRule kWindow = KeyRule::WindowPosition;
constexpr KeyRule kReadOnly = KeyRule::ReadOnly;

// The order of this table is the order of the written file.
constexpr SettingsKey kKeys[] = {
    {"General", "CFG", S(general, cfg), kVersion},
    {"General", "Language", S(general, language)},
    {"General", "Update Range", S(general, updateRange)},
    {"General", "Update Date", S(general, updateDate)},
    {"General", "Save Window Position", S(general, saveWindowPosition)},

    {"Window", "IsMaximized", S(window, isMaximized), kWindow},
    {"Window", "Width", S(window, width), kWindow},
    {"Window", "Height", S(window, height), kWindow},
    {"Window", "X", S(window, x), kWindow},
    {"Window", "Y", S(window, y), kWindow},

    {"Interface", "UI Theme", S(interface, uiTheme)},
    {"Interface", "UI Size", S(interface, uiSize)},

    // Only png is read, and png has no decoding keys; the others are still
    // read so that a file from a build with more input formats keeps them.
    {"Input", "Format", S(input, format)},
    {"Input", "DDS Load As", S(input, ddsLoadAs), kReadOnly},
    {"Input", "GIF Frame Loading", S(input, gifFrameLoading), kReadOnly},
    {"Input", "ICO Frame Loading", S(input, icoFrameLoading), kReadOnly},
    {"Input", "PSD Color Mode", S(input, psdColorMode), kReadOnly},
    {"Input", "RAW Load As", S(input, rawLoadAs), kReadOnly},
    {"Input", "RAW Header Size", S(input, rawHeaderSize), kReadOnly},
    {"Input", "RAW Image Width", S(input, rawImageWidth), kReadOnly},
    {"Input", "RAW Image Height", S(input, rawImageHeight), kReadOnly},
    {"Input", "RAW Tone Mapping", S(input, rawToneMapping), kReadOnly},
    {"Input", "TIFF Frame Loading", S(input, tiffFrameLoading), kReadOnly},
    {"Input", "Input Formats", S(input, formats)},

    {"Output", "Format", S(output, format)},
    {"Output", "BMP BPP", S(output, bmpBpp)},
    {"Output", "BMP Compression", S(output, bmpCompression)},
    {"Output", "BMP Color Table", S(output, bmpColorTable)},
    {"Output", "DDS BPP", S(output, ddsBpp)},
    {"Output", "EXR BPP", S(output, exrBpp)},
    {"Output", "EXR Compression", S(output, exrCompression)},
    {"Output", "GIF BPP", S(output, gifBpp)},
    {"Output", "HDR BPP", S(output, hdrBpp)},
    {"Output", "ICO BPP", S(output, icoBpp)},
    {"Output", "J2K BPP", S(output, j2kBpp)},
    {"Output", "JNG BPP", S(output, jngBpp)},
    {"Output", "JP2 BPP", S(output, jp2Bpp)},
    {"Output", "JPG BPP", S(output, jpgBpp)},
    {"Output", "JPG Quality", S(output, jpgQuality)},
    {"Output", "JPG Chroma", S(output, jpgChroma)},
    {"Output", "JPG Save As", S(output, jpgSaveAs)},
    {"Output", "JXR BPP", S(output, jxrBpp)},
    {"Output", "PBM BPP", S(output, pbmBpp)},
    {"Output", "PCX BPP", S(output, pcxBpp)},
    {"Output", "PFM BPP", S(output, pfmBpp)},
    {"Output", "PGM BPP", S(output, pgmBpp)},
    {"Output", "PNG BPP", S(output, pngBpp)},
    {"Output", "PNG Compression", S(output, pngCompression)},
    {"Output", "PNG Interlaced", S(output, pngInterlaced)},
    {"Output", "PPM BPP", S(output, ppmBpp)},
    {"Output", "PSD BPP", S(output, psdBpp)},
    {"Output", "TGA BPP", S(output, tgaBpp)},
    {"Output", "TGA Compression", S(output, tgaCompression)},
    {"Output", "TIFF BPP", S(output, tiffBpp)},
    {"Output", "TIFF Compression", S(output, tiffCompression)},
    {"Output", "TIFF Color Mode", S(output, tiffColorMode)},
    {"Output", "WBMP BPP", S(output, wbmpBpp)},
    {"Output", "WEBP BPP", S(output, webpBpp)},
    {"Output", "WEBP Quality", S(output, webpQuality)},
    {"Output", "XPM BPP", S(output, xpmBpp)},
    {"Output", "Metadata", S(output, metadata)},
    {"Output", "Convert To sRGB", S(output, convertToSrgb)},
    {"Output", "WEBP Effort", S(output, webpEffort)},
    {"Output", "AVIF BPP", S(output, avifBpp)},
    {"Output", "AVIF Quality", S(output, avifQuality)},
    {"Output", "AVIF Speed", S(output, avifSpeed)},
    {"Output", "AVIF Chroma", S(output, avifChroma)},
    {"Output", "JXL BPP", S(output, jxlBpp)},
    {"Output", "JXL Quality", S(output, jxlQuality)},
    {"Output", "JXL Effort", S(output, jxlEffort)},

    {"Transform", "Do Image Rotation", S(transform, doImageRotation)},
    {"Transform", "Image Rotation Type", S(transform, imageRotationType)},
    {"Transform", "Image Rotation", S(transform, imageRotation)},
    {"Transform", "Image Rotation Back Color", S(transform, imageRotationBackColor)},
    {"Transform", "Do Image Resize", S(transform, doImageResize)},
    {"Transform", "Image Width", S(transform, imageWidth)},
    {"Transform", "Image Width Unit", S(transform, imageWidthUnit)},
    {"Transform", "Image Height", S(transform, imageHeight)},
    {"Transform", "Image Height Unit", S(transform, imageHeightUnit)},
    {"Transform", "Keep Aspect Ratio", S(transform, keepAspectRatio)},
    {"Transform", "Image Resize Type", S(transform, imageResizeType)},
    {"Transform", "Image Resize Algorithm", S(transform, imageResizeAlgorithm)},
    {"Transform", "Do Image Flip Horizontal", S(transform, doImageFlipHorizontal)},
    {"Transform", "Do Image Flip Vertical", S(transform, doImageFlipVertical)},

    {"Adjustment", "Do Image Color Correction", S(adjustment, doImageColorCorrection)},
    {"Adjustment", "Image Brightness", S(adjustment, imageBrightness)},
    {"Adjustment", "Image Contrast", S(adjustment, imageContrast)},
    {"Adjustment", "Image Gamma", S(adjustment, imageGamma)},
    {"Adjustment", "Image Invert", S(adjustment, imageInvert)},
    {"Adjustment", "Do Image Greyscale", S(adjustment, doImageGreyscale)},
    {"Adjustment", "Do Image Threshold", S(adjustment, doImageThreshold)},
    {"Adjustment", "Image Threshold", S(adjustment, imageThreshold)},
    {"Adjustment", "Do Image Dither", S(adjustment, doImageDither)},
    {"Adjustment", "Image Dither Algorithm", S(adjustment, imageDitherAlgorithm)},

    {"Frame", "Do Frame", S(frame, doFrame)},
    {"Frame", "Solid Left", S(frame, solidLeft)},
    {"Frame", "Solid Right", S(frame, solidRight)},
    {"Frame", "Solid Top", S(frame, solidTop)},
    {"Frame", "Solid Bottom", S(frame, solidBottom)},
    {"Frame", "Solid Left Color", S(frame, solidLeftColor)},
    {"Frame", "Solid Right Color", S(frame, solidRightColor)},
    {"Frame", "Solid Top Color", S(frame, solidTopColor)},
    {"Frame", "Solid Bottom Color", S(frame, solidBottomColor)},
    {"Frame", "Solid Opacity", S(frame, solidOpacity)},

    {"Watermark", "Do Watermark", S(watermark, doWatermark)},
    {"Watermark", "Text", S(watermark, text)},
    {"Watermark", "Fonts", S(watermark, fonts)},
    {"Watermark", "Font", S(watermark, font)},
    {"Watermark", "Font Size", S(watermark, fontSize)},
    {"Watermark", "Font Leading", S(watermark, fontLeading)},
    {"Watermark", "Font Colors", S(watermark, fontColors)},
    {"Watermark", "Font Color", S(watermark, fontColor)},
    {"Watermark", "Font Style", S(watermark, fontStyle)},
    {"Watermark", "Font Effect", S(watermark, fontEffect)},
    {"Watermark", "Text Antialiasing", S(watermark, textAntialiasing)},
    {"Watermark", "Text Alignment", S(watermark, textAlignment)},
    {"Watermark", "Text Padding", S(watermark, textPadding)},
    {"Watermark", "Text Opacity", S(watermark, textOpacity)},
    {"Watermark", "Back Colors", S(watermark, backColors)},
    {"Watermark", "Back Color", S(watermark, backColor)},
    {"Watermark", "Back Opacity", S(watermark, backOpacity)},
    {"Watermark", "Text Boundary", S(watermark, textBoundary)},
    {"Watermark", "Text Position", S(watermark, textPosition)},
    {"Watermark", "Text X Offset", S(watermark, textXOffset)},
    {"Watermark", "Text Y Offset", S(watermark, textYOffset)},
    {"Watermark", "Text Rotation", S(watermark, textRotation)},
    {"Watermark", "Text Size", S(watermark, textSize)},
    {"Watermark", "Text Scale", S(watermark, textScale)},
    {"Watermark", "Image", S(watermark, image)},
    {"Watermark", "Image Greyscale", S(watermark, imageGreyscale)},
    {"Watermark", "Image Opacity", S(watermark, imageOpacity)},
    {"Watermark", "Image Boundary", S(watermark, imageBoundary)},
    {"Watermark", "Image Position", S(watermark, imagePosition)},
    {"Watermark", "Image X Offset", S(watermark, imageXOffset)},
    {"Watermark", "Image Y Offset", S(watermark, imageYOffset)},
    {"Watermark", "Image Rotation", S(watermark, imageRotation)},
    {"Watermark", "Image Size", S(watermark, imageSize)},
    {"Watermark", "Image Scale", S(watermark, imageScale)},

    {"Advanced", "Filename Mask", S(advanced, filenameMask)},
    {"Advanced", "File Timestamp", S(advanced, fileTimestamp)},
    {"Advanced", "Custom Timestamp", S(advanced, customTimestamp)},
    {"Advanced", "Out Folders History", S(advanced, outFoldersHistory)},
    {"Advanced", "Out Folders Number", S(advanced, outFoldersNumber)},
    {"Advanced", "Keep Subfolders", S(advanced, keepSubfolders)},
    {"Advanced", "Skip Existing", S(advanced, skipExisting)},

    {"File", "Recent Out Folders", S(file, recentOutFolders)},
    {"File", "Recent Files", S(file, recentFiles)},

    {"Privacy", "Clean Recent Files", S(privacy, cleanRecentFiles)},
};
#undef S

// Stores one file value into the member the row points at. The visit dispatches on the pointer's
// type: strings are copied as they are, floats go through ReadFraction, and every other type is
// parsed by ReadDecimalNumber and cast to the member's type; values beyond a control's range are
// left for BringIntoRange, which LoadSettingsFile runs afterwards.
void ReadKey(const SettingsKey& row, const std::string& value, ConversionSettings& settings) {
    std::visit([&](auto* field) {
        using Field = std::remove_pointer_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::string>) *field = value;
        else if constexpr (std::is_same_v<Field, float>) *field = ReadFraction(value);
        else *field = static_cast<Field>(ReadDecimalNumber(value));
    }, row.field.In(settings));
}

// The text written for one row, the inverse of ReadKey: strings as held, floats through
// FractionText, every other type as a signed 32-bit decimal.
std::string KeyText(const SettingsKey& row, const ConversionSettings& settings) {
    // The CFG row always carries the current layout version, so a saved file never keeps an older
    // number that would make the next load run the upgrades again.
    if (row.rule == KeyRule::FileVersion) return std::to_string(kSettingsFileVersion);
    return std::visit([](const auto* field) -> std::string {
        using Field = std::remove_cv_t<std::remove_pointer_t<decltype(field)>>;
        if constexpr (std::is_same_v<Field, std::string>) return *field;
        else if constexpr (std::is_same_v<Field, float>) return FractionText(*field);
        else return std::to_string(static_cast<int32_t>(*field));
    }, row.field.In(settings));
}

// Reads a key that no table row covers, such as keys of older layouts; the fallback is used only
// when the key is absent, a present key is always parsed.
int32_t ReadNumberOr(const IniDocument& ini, std::string_view group, std::string_view key, int32_t fallback) {
    const std::string* value = ini.Find(group, key);
    return value ? ReadDecimalNumber(*value) : fallback;
}

// Rewrites values stored under older layouts into their current meaning, keyed by the CFG read
// from the file. It takes the raw IniDocument because some old keys have no table row.
void UpgradeOlderLayout(const IniDocument& ini, ConversionSettings& settings) {
    const int32_t layout = settings.general.cfg;
    // Steps run from the oldest layout up. Before 11, a mask without "%ext%" gets ".%ext%"
    // appended, so "photo" becomes "photo.%ext%". Before 14, a nonzero raw load code moves up by
    // 2, so 1 becomes 3, while INT32_MAX stays INT32_MAX because it is first capped at INT32_MAX -
    // 2.
    if (layout < 11 && settings.advanced.filenameMask.find("%ext%") == std::string::npos)
        settings.advanced.filenameMask += ".%ext%";
    // Saturating: a stored value of any size must not overflow.
    if (layout < 14 && settings.input.rawLoadAs != 0)
        settings.input.rawLoadAs = std::min(settings.input.rawLoadAs, INT32_MAX - 2) + 2;
    // A nonzero old "Color Model" value overrides whatever the new key gave; an absent or zero old
    // key leaves the value from the table read untouched.
    if (layout < 19) {
        // Layout 19 renamed the colour "model" keys to "mode".
        if (int32_t mode = ReadNumberOr(ini, "Input", "PSD Color Model", 0); mode != 0)
            settings.input.psdColorMode = mode;
        if (int32_t mode = ReadNumberOr(ini, "Output", "TIFF Color Model", 0); mode != 0)
            settings.output.tiffColorMode = mode;
    }
    // English was the only language before layout 20, so the "en" of an
    // older file was no choice: such a file follows the system's language.
    if (layout < 20 && settings.general.language == "en") settings.general.language = std::string(kSystemLanguage);
}

}  // namespace

// Order matters: defaults first so absent keys keep them, then the table read, then the upgrade on
// the raw values, then BringIntoRange so upgraded values are brought into range too. The answer is
// false only when the file does not load as INI.
bool LoadSettingsFile(const std::string& path, ConversionSettings& settings, int desktopWidth,
                      int desktopHeight) {
    IniDocument ini;
    if (!IniDocument::Load(path, ini)) {
        // Only this path passes the desktop size on to the defaults.
        settings.SetDefaults(DefaultsVariant::Desktop, desktopWidth, desktopHeight);
        return false;
    }
    // The reader's own defaults: no desktop size, so a missing X or Y is 100.
    settings.SetDefaults(DefaultsVariant::Desktop);
    // CFG is forced to 0 after the defaults, so a file lacking the CFG key counts as the oldest
    // layout and gets every upgrade step.
    settings.general.cfg = 0;
    // Rows whose key is absent are skipped and keep their default.
    for (const SettingsKey& row : kKeys)
        if (const std::string* value = ini.Find(row.group, row.key)) ReadKey(row, *value, settings);
    UpgradeOlderLayout(ini, settings);
    // A value edited by hand beyond a control's range reads as that control would show it.
    BringIntoRange(settings);
    return true;
}

// Builds the whole text in table order, opening a group header when the group name changes and
// separating groups with an empty comment.
std::string SettingsFileText(const ConversionSettings& settings) {
    IniWriter writer;
    // Window keys are written only when the flag is exactly 1; any other value omits them.
    const bool writeWindow = settings.general.saveWindowPosition == 1;
    std::string_view group;
    for (const SettingsKey& row : kKeys) {
        // The header is written before the rule check, so a group whose rows are all skipped, such
        // as Window when its position is not saved, still appears, empty.
        if (row.group != group) {
            if (!group.empty()) writer.Comment("");
            group = row.group;
            writer.Group(group);
        }
        // ReadOnly rows are skipped here, so the written file never contains their keys.
        if (row.rule == KeyRule::ReadOnly || (row.rule == KeyRule::WindowPosition && !writeWindow)) continue;
        writer.Key(row.key, KeyText(row, settings));
    }
    writer.Comment("");
    return writer.Bytes();
}

// Scans rows in table order and reports the first string setting that fails WithinTextLimits;
// numeric and float rows are never checked.
std::string FirstOverlongSetting(const ConversionSettings& settings) {
    for (const SettingsKey& row : kKeys) {
        const ConstFieldPointer field = row.field.In(settings);
        const auto* text = std::get_if<const std::string*>(&field);
        if (text && !WithinTextLimits(**text)) return std::string(row.group) + "/" + std::string(row.key);
    }
    return {};
}

// False for an empty path, for an existing target that is not a regular file or not writable, and
// whenever creating, writing or committing the pending file fails.
bool SaveSettingsFile(const std::string& path, const ConversionSettings& settings) {
    if (path.empty()) return false;
    // A link to the settings (kept elsewhere) stays a link: its target is replaced.
    struct stat info{};
    std::string target = path;
    // lstat examines the path itself rather than what it points at, so a symbolic link is noticed;
    // if RealPath gives nothing, the link's own path stays the target.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        const std::string resolved = RealPath(path);
        if (!resolved.empty()) target = resolved;
    }
    // A settings file the user made read-only is theirs to keep as it is.
    if (::stat(target.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return false;
    // The text goes to a pending file created beside the target with FileAndFolder durability
    // requested, and is committed over the target only after creation and the write succeeded; the
    // && chain stops at the first failure.
    PendingFile file;
    return file.CreateBeside(target, Durability::FileAndFolder) && file.Write(SettingsFileText(settings)) &&
           file.CommitTo(target);
}

}  // namespace tolvane
