/*
 * Holds the constant table of command line and profile options and the operations on it. Each
 * entry is an OptionSpec built with constexpr helpers and chained calls. These name its kind, the
 * settings field it writes through SettingField, a switch field it also sets, its debug label and
 * the checks on its value. FindOption and FindProfileKey look entries up by upper-case name, and
 * ApplyOptionValue parses a value by the entry's kind and writes it into ConversionSettings. The
 * remaining helpers build the error text for a bad value and suggest the nearest known name for a
 * mistyped one.
 */
#include "cli/OptionTable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingValues.h"
#include "settings/NumberText.h"

namespace tolvane {

namespace {

// Entries for the run itself name a RunTarget instead of a settings field, leaving `field` at its
// default; names are upper case because the lookups compare exact text.
constexpr OptionSpec Run(std::string_view name, std::string_view shortName, OptionKind kind, RunTarget target) {
    OptionSpec o;
    o.name = name;
    o.shortName = shortName;
    o.kind = kind;
    o.run = target;
    return o;
}
// Shared start of every settings entry; `words` stays empty unless the kind is Keyword.
constexpr OptionSpec Valued(std::string_view name, OptionKind kind, SettingField field, ValueWords words = {}) {
    OptionSpec o;
    o.name = name;
    o.kind = kind;
    o.field = field;
    o.words = words;
    return o;
}
// Shorthands that fix the kind, so the table reads one option per entry.
constexpr OptionSpec Whole(std::string_view name, SettingField field) { return Valued(name, OptionKind::WholeNumber, field); }
constexpr OptionSpec Fraction(std::string_view name, SettingField field) { return Valued(name, OptionKind::Fraction, field); }
constexpr OptionSpec Word(std::string_view name, SettingField field, ValueWords words) { return Valued(name, OptionKind::Keyword, field, words); }
constexpr OptionSpec Text(std::string_view name, SettingField field) { return Valued(name, OptionKind::Text, field); }
constexpr OptionSpec Flag(std::string_view name, SettingField field) { return Valued(name, OptionKind::Flag, field); }

// Turns an enum code into the small integer that Also and ShownWhen take as the value to write or
// compare.
template <typename Code>
constexpr int8_t Coded(Code code) { return static_cast<int8_t>(code); }

// Compression entries try their own format's words first and fall back to kAnyFormatCompressions
// (see ApplyOptionValue), and are tied to `format` through For.
constexpr OptionSpec Compression(std::string_view name, SettingField field, ValueWords words, std::string_view format,
                                 std::string_view label) {
    return Word(name, field, words).AlsoReads(kAnyFormatCompressions).For(format).Label(label);
}

// Every bits-per-pixel entry is a whole number tied to its format and carries ValueCheck::Bpp with
// `message` as its error text.
constexpr OptionSpec Bpp(std::string_view name, SettingField field, std::string_view format, std::string_view label,
                         std::string_view message) {
    return Whole(name, field).For(format).Label(label).Checked(ValueCheck::Bpp, message);
}

// S is shorthand for TOLVANE_SETTING, naming one settings field by group and member; it is
// undefined after the table so the one-letter name stays local.
#define S TOLVANE_SETTING
// Switch fields that value options pass to Also, so giving the value also turns the step on, and
// that ShownWhen names for the labelled lines of that step.
constexpr SettingField kRotating = S(transform, doImageRotation);
constexpr SettingField kResizing = S(transform, doImageResize);
constexpr SettingField kCorrecting = S(adjustment, doImageColorCorrection);
constexpr SettingField kFraming = S(frame, doFrame);
constexpr SettingField kWatermarking = S(watermark, doWatermark);
// The watermark switch takes a kind code rather than plain on: --wm-text stores the text code into
// it and --wm-image the image code, and ShownWhen pairs the same codes with each kind's option
// lines.
constexpr int8_t kTextWatermark = Coded(WatermarkKind::Text);
constexpr int8_t kImageWatermark = Coded(WatermarkKind::Image);

// FindOption scans this table linearly and takes the first match, so each long and short name must
// be unique and upper case. Flag entries ignore any value they are given, and Keyword entries read
// only their own word list plus alsoReads. Two entries depart from the pattern: --NO-SUBFOLDERS
// writes 0 into keepSubfolders through Sets(0), and frame opacity answers in profiles to the key
// --WM-SOLID-OPACITY.
constexpr OptionSpec kOptions[] = {
    // The run and its paths.
    Run("--INPUT", "-I", OptionKind::Path, RunTarget::Input),
    Run("--OUTPUT", "-O", OptionKind::Path, RunTarget::Output),
    Run("--CONVERSION", "-C", OptionKind::Path, RunTarget::Conversion),
    Run("--DEBUG", "-D", OptionKind::RunSwitch, RunTarget::Debug),
    Run("--QUIET", "-Q", OptionKind::RunSwitch, RunTarget::Quiet),
    Run("--PAUSE", "-P", OptionKind::RunSwitch, RunTarget::Pause),
    Run("--DRY-RUN", "", OptionKind::RunSwitch, RunTarget::DryRun),
    Run("--PROFILE", "", OptionKind::Profile, RunTarget::None),
    // --threads=N: files converted at once; 1 converts one after the other,
    // 0 (or leaving it out) one per processor the process may use. The files are written
    // the same either way.
    Run("--THREADS", "", OptionKind::WholeNumber, RunTarget::Threads),
    // --shard=K/N or env/N: convert only this task's part of the set.
    Run("--SHARD", "", OptionKind::Text, RunTarget::Shard),
    // --memory-limit=SIZE: the bytes the files in progress may take together.
    Run("--MEMORY-LIMIT", "", OptionKind::Text, RunTarget::MemoryLimit),
    // --report=FILE: one JSON line per input as each is done.
    Run("--REPORT", "", OptionKind::Text, RunTarget::Report),

    // Input decoding.
    Word("--DDS-LOAD-AS", S(input, ddsLoadAs), kDdsLoadModes),
    Word("--GIF-FRAME-LOADING", S(input, gifFrameLoading), kFrameSelections),
    Word("--ICO-FRAME-LOADING", S(input, icoFrameLoading), kFrameSelections),
    Word("--PSD-COLOR-MODE", S(input, psdColorMode), kColourModes),
    Word("--RAW-LOAD-AS", S(input, rawLoadAs), kRawLoadModes),
    Whole("--RAW-HEADER-SIZE", S(input, rawHeaderSize)),
    Whole("--RAW-WIDTH", S(input, rawImageWidth)),
    Whole("--RAW-HEIGHT", S(input, rawImageHeight)),
    Word("--RAW-TONE-MAPPING", S(input, rawToneMapping), kToneMappings),
    Word("--TIFF-FRAME-LOADING", S(input, tiffFrameLoading), kFrameSelections),
    Text("--INPUT-FORMATS", S(input, formats)).Label("Input Formats"),

    // Output formats.
    Bpp("--BMP-BPP", S(output, bmpBpp), "bmp", "BMP BPP", "Invalid bmp-bpp value"),
    Compression("--BMP-COMPRESSION", S(output, bmpCompression), kRleCompressions, "bmp", "BMP Compression")
        .Checked(ValueCheck::DepthDemands, ""),
    Word("--BMP-COLOR-TABLE", S(output, bmpColorTable), kColourTables).For("bmp").Label("BMP Color Table"),
    Bpp("--DDS-BPP", S(output, ddsBpp), "dds", "DDS BPP", "Invalid dds-bpp value"),
    Bpp("--EXR-BPP", S(output, exrBpp), "exr", "EXR BPP", "Invalid exr-bpp value"),
    Compression("--EXR-COMPRESSION", S(output, exrCompression), kExrCompressions, "exr", "EXR Compression"),
    Bpp("--GIF-BPP", S(output, gifBpp), "gif", "GIF BPP", "Invalid gif-bpp value"),
    Bpp("--HDR-BPP", S(output, hdrBpp), "hdr", "HDR BPP", "Invalid hdr-bpp value"),
    Bpp("--ICO-BPP", S(output, icoBpp), "ico", "ICO BPP", "Invalid ico-bpp value"),
    Bpp("--J2K-BPP", S(output, j2kBpp), "j2k", "J2K BPP", "Invalid j2k-bpp value"),
    Bpp("--JNG-BPP", S(output, jngBpp), "jng", "JNG BPP", "Invalid jng-bpp value"),
    Bpp("--JP2-BPP", S(output, jp2Bpp), "jp2", "JP2 BPP", "Invalid jp2-bpp value"),
    Bpp("--JPG-BPP", S(output, jpgBpp), "jpg", "JPG BPP", "Invalid jpg-bpp value"),
    Whole("--JPG-QUALITY", S(output, jpgQuality)).For("jpg").Label("JPG Quality")
        .CheckedInRange("Invalid jpg-quality value"),
    Word("--JPG-CHROMA", S(output, jpgChroma), kChromaSubsamplings).For("jpg").Label("JPG Chroma Subsampling"),
    Word("--JPG-SAVE-AS", S(output, jpgSaveAs), kJpegSaveModes).For("jpg").Label("JPG Save As"),
    Bpp("--JXR-BPP", S(output, jxrBpp), "jxr", "JXR BPP", "Invalid jxr-bpp value"),
    Bpp("--PBM-BPP", S(output, pbmBpp), "pbm", "PBM BPP", "Invalid pbm-bpp value"),
    Bpp("--PCX-BPP", S(output, pcxBpp), "pcx", "PCX BPP", "Invalid pcx-bpp value"),
    Bpp("--PFM-BPP", S(output, pfmBpp), "pfm", "PFM BPP", "Invalid pfm-bpp value"),
    Bpp("--PGM-BPP", S(output, pgmBpp), "pgm", "PGM BPP", "Invalid pgm-bpp value"),
    Bpp("--PNG-BPP", S(output, pngBpp), "png", "PNG BPP", "Invalid png-bpp value"),
    Compression("--PNG-COMPRESSION", S(output, pngCompression), kPngCompressions, "png", "PNG Compression"),
    Flag("--PNG-INTERLACED", S(output, pngInterlaced)).For("png").Label("PNG Interlaced"),
    Bpp("--PPM-BPP", S(output, ppmBpp), "ppm", "PPM BPP", "Invalid ppm-bpp value"),
    Bpp("--PSD-BPP", S(output, psdBpp), "psd", "PSD BPP", "Invalid psd-bpp value"),
    Bpp("--TGA-BPP", S(output, tgaBpp), "tga", "TGA BPP", "Invalid tga-bpp value"),
    Compression("--TGA-COMPRESSION", S(output, tgaCompression), kRleCompressions, "tga", "TGA Compression"),
    Bpp("--TIFF-BPP", S(output, tiffBpp), "tiff", "TIFF BPP", "Invalid tiff-bpp value"),
    Compression("--TIFF-COMPRESSION", S(output, tiffCompression), kTiffCompressions, "tiff", "TIFF Compression")
        .Checked(ValueCheck::DepthDemands, ""),
    Word("--TIFF-COLOR-MODE", S(output, tiffColorMode), kColourModes).For("tiff").Label("TIFF Color Mode"),
    Bpp("--WBMP-BPP", S(output, wbmpBpp), "wbmp", "WBMP BPP", "Invalid wbmp-bpp value"),
    Bpp("--WEBP-BPP", S(output, webpBpp), "webp", "WEBP BPP", "Invalid webp-bpp value"),
    Whole("--WEBP-QUALITY", S(output, webpQuality)).For("webp").Label("WEBP Quality")
        .CheckedInRange("Invalid webp-quality value"),
    Whole("--WEBP-EFFORT", S(output, webpEffort)).For("webp").Label("WEBP Effort")
        .CheckedInRange("Invalid webp-effort value"),
    Bpp("--XPM-BPP", S(output, xpmBpp), "xpm", "XPM BPP", "Invalid xpm-bpp value"),
    Bpp("--AVIF-BPP", S(output, avifBpp), "avif", "AVIF BPP", "Invalid avif-bpp value"),
    Whole("--AVIF-QUALITY", S(output, avifQuality)).For("avif").Label("AVIF Quality")
        .CheckedInRange("Invalid avif-quality value"),
    Whole("--AVIF-SPEED", S(output, avifSpeed)).For("avif").Label("AVIF Speed")
        .CheckedInRange("Invalid avif-speed value"),
    Word("--AVIF-CHROMA", S(output, avifChroma), kAvifChromas).For("avif").Label("AVIF Chroma Subsampling"),
    Bpp("--JXL-BPP", S(output, jxlBpp), "jxl", "JXL BPP", "Invalid jxl-bpp value"),
    Whole("--JXL-QUALITY", S(output, jxlQuality)).For("jxl").Label("JXL Quality")
        .CheckedInRange("Invalid jxl-quality value"),
    Whole("--JXL-EFFORT", S(output, jxlEffort)).For("jxl").Label("JXL Effort")
        .CheckedInRange("Invalid jxl-effort value"),

    // Transform and adjustment. "Width" and "Height" are followed by the
    // word of their unit on the same debug line.
    Word("--ROTATION-TYPE", S(transform, imageRotationType), kRotationTypes)
        .Label("Image Rotation Type").ShownWhen(kRotating),
    Whole("--ROTATION", S(transform, imageRotation)).Also(kRotating).Label("Image Rotation").ShownWhen(kRotating),
    Text("--ROTATION-BACK-COLOR", S(transform, imageRotationBackColor))
        .Label("Image Rotation Back Color").ShownWhen(kRotating),
    Whole("--WIDTH", S(transform, imageWidth)).Also(kResizing).Label("Width").ShownWhen(kResizing)
        .Checked(ValueCheck::NotZero, "Invalid width value"),
    Word("--WIDTH-UNIT", S(transform, imageWidthUnit), kSizeUnits).SharesLineOf("--WIDTH"),
    Whole("--HEIGHT", S(transform, imageHeight)).Also(kResizing).Label("Height").ShownWhen(kResizing)
        .Checked(ValueCheck::NotZero, "Invalid height value"),
    Word("--HEIGHT-UNIT", S(transform, imageHeightUnit), kSizeUnits).SharesLineOf("--HEIGHT"),
    Flag("--KEEP-ASPECT-RATIO", S(transform, keepAspectRatio)).Label("Keep Aspect Ratio").ShownWhen(kResizing),
    Word("--RESIZE-TYPE", S(transform, imageResizeType), kResizeTypes).Label("Image Resize Type").ShownWhen(kResizing),
    Word("--RESIZE-ALGORITHM", S(transform, imageResizeAlgorithm), kResizeFilters)
        .Label("Image Resize Algorithm").ShownWhen(kResizing),
    Flag("--FLIP-HORIZONTAL", S(transform, doImageFlipHorizontal)).Label("Flip Horizontal"),
    Flag("--FLIP-VERTICAL", S(transform, doImageFlipVertical)).Label("Flip Vertical"),
    Whole("--BRIGHTNESS", S(adjustment, imageBrightness)).Also(kCorrecting).Label("Brightness").ShownWhen(kCorrecting)
        .CheckedInRange("Invalid brightness value"),
    Whole("--CONTRAST", S(adjustment, imageContrast)).Also(kCorrecting).Label("Contrast").ShownWhen(kCorrecting)
        .CheckedInRange("Invalid contrast value"),
    Fraction("--GAMMA", S(adjustment, imageGamma)).Also(kCorrecting).Label("Gamma").ShownWhen(kCorrecting)
        .CheckedInRange("Invalid gamma value"),
    Flag("--INVERT", S(adjustment, imageInvert)).Also(kCorrecting).Label("Invert").ShownWhen(kCorrecting),
    Flag("--GREYSCALE", S(adjustment, doImageGreyscale)).Label("Greyscale"),
    Whole("--THRESHOLD", S(adjustment, imageThreshold)).Also(S(adjustment, doImageThreshold))
        .Label("Image Threshold").ShownWhen(S(adjustment, doImageThreshold)),
    Word("--DITHER", S(adjustment, imageDitherAlgorithm), kDitherAlgorithms).Also(S(adjustment, doImageDither))
        .Label("Image Dithering Algorithm").ShownWhen(S(adjustment, doImageDither)),

    // Frame.
    Whole("--FR-SOLID-LEFT", S(frame, solidLeft)).Also(kFraming).Label("Frame left").ShownWhen(kFraming),
    Whole("--FR-SOLID-RIGHT", S(frame, solidRight)).Also(kFraming).Label("Frame right").ShownWhen(kFraming),
    Whole("--FR-SOLID-TOP", S(frame, solidTop)).Also(kFraming).Label("Frame top").ShownWhen(kFraming),
    Whole("--FR-SOLID-BOTTOM", S(frame, solidBottom)).Also(kFraming).Label("Frame bottom").ShownWhen(kFraming),
    Text("--FR-SOLID-LEFT-COLOR", S(frame, solidLeftColor)).Label("Frame left color").ShownWhen(kFraming),
    Text("--FR-SOLID-RIGHT-COLOR", S(frame, solidRightColor)).Label("Frame right color").ShownWhen(kFraming),
    Text("--FR-SOLID-TOP-COLOR", S(frame, solidTopColor)).Label("Frame top color").ShownWhen(kFraming),
    Text("--FR-SOLID-BOTTOM-COLOR", S(frame, solidBottomColor)).Label("Frame bottom color").ShownWhen(kFraming),
    Whole("--FR-SOLID-OPACITY", S(frame, solidOpacity)).InProfileAs("--WM-SOLID-OPACITY")
        .Label("Frame opacity").ShownWhen(kFraming),

    // Text watermark. The two offsets share one debug line: "x/y".
    Text("--WM-TEXT", S(watermark, text)).Also(kWatermarking, kTextWatermark)
        .Label("Watermark text").ShownWhen(kWatermarking, kTextWatermark)
        .Checked(ValueCheck::WatermarkFont, "Invalid watermark font"),
    Text("--WM-FONT", S(watermark, font)).Label("Watermark font").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-FONT-SIZE", S(watermark, fontSize)).Label("Watermark font size").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-FONT-LEADING", S(watermark, fontLeading))
        .Label("Watermark font leading").ShownWhen(kWatermarking, kTextWatermark),
    Text("--WM-FONT-COLOR", S(watermark, fontColor)).Label("Watermark font color").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-FONT-STYLE", S(watermark, fontStyle), kFontStyles)
        .Label("Watermark font style").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-FONT-EFFECT", S(watermark, fontEffect), kFontEffects)
        .Label("Watermark font effect").ShownWhen(kWatermarking, kTextWatermark),
    Flag("--WM-TEXT-ANTIALIASING", S(watermark, textAntialiasing))
        .Label("Watermark text antialiasing").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-TEXT-ALIGNMENT", S(watermark, textAlignment), kTextAlignments)
        .Label("Watermark text alignment").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-TEXT-PADDING", S(watermark, textPadding))
        .Label("Watermark text padding").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-TEXT-OPACITY", S(watermark, textOpacity))
        .Label("Watermark text opacity").ShownWhen(kWatermarking, kTextWatermark),
    Text("--WM-BACK-COLOR", S(watermark, backColor))
        .Label("Watermark background color").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-BACK-OPACITY", S(watermark, backOpacity))
        .Label("Watermark background opacity").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-TEXT-BOUNDARY", S(watermark, textBoundary), kBoundaries)
        .Label("Watermark boundary").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-TEXT-POSITION", S(watermark, textPosition), kPositions)
        .Label("Watermark position").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-TEXT-X-OFFSET", S(watermark, textXOffset))
        .Label("Watermark offset (x/y)").ShownWhen(kWatermarking, kTextWatermark),
    Whole("--WM-TEXT-Y-OFFSET", S(watermark, textYOffset)).SharesLineOf("--WM-TEXT-X-OFFSET"),
    Whole("--WM-TEXT-ROTATION", S(watermark, textRotation))
        .Label("Watermark rotation").ShownWhen(kWatermarking, kTextWatermark),
    Word("--WM-TEXT-SIZE", S(watermark, textSize), kWatermarkSizes)
        .Label("Watermark size/mode").ShownWhen(kWatermarking, kTextWatermark),

    // Picture watermark.
    Text("--WM-IMAGE", S(watermark, image)).Also(kWatermarking, kImageWatermark)
        .Label("Watermark image").ShownWhen(kWatermarking, kImageWatermark)
        .Checked(ValueCheck::WatermarkImage, "Invalid watermark image"),
    Flag("--WM-IMAGE-GREYSCALE", S(watermark, imageGreyscale))
        .Label("Watermark greyscale").ShownWhen(kWatermarking, kImageWatermark),
    Whole("--WM-IMAGE-OPACITY", S(watermark, imageOpacity))
        .Label("Watermark opacity").ShownWhen(kWatermarking, kImageWatermark),
    Word("--WM-IMAGE-BOUNDARY", S(watermark, imageBoundary), kBoundaries)
        .Label("Watermark boundary").ShownWhen(kWatermarking, kImageWatermark),
    Word("--WM-IMAGE-POSITION", S(watermark, imagePosition), kPositions)
        .Label("Watermark position").ShownWhen(kWatermarking, kImageWatermark),
    Whole("--WM-IMAGE-X-OFFSET", S(watermark, imageXOffset))
        .Label("Watermark offset (x/y)").ShownWhen(kWatermarking, kImageWatermark),
    Whole("--WM-IMAGE-Y-OFFSET", S(watermark, imageYOffset)).SharesLineOf("--WM-IMAGE-X-OFFSET"),
    Whole("--WM-IMAGE-ROTATION", S(watermark, imageRotation))
        .Label("Watermark rotation").ShownWhen(kWatermarking, kImageWatermark),
    Word("--WM-IMAGE-SIZE", S(watermark, imageSize), kWatermarkSizes)
        .Label("Watermark size/mode").ShownWhen(kWatermarking, kImageWatermark),

    // Output naming.
    Text("--FILENAME-MASK", S(advanced, filenameMask)).Dequoted().Label("Filename Mask"),
    Word("--FILE-TIMESTAMP", S(advanced, fileTimestamp), kFileTimestamps).Label("File Timestamp"),
    Whole("--FILE-TIMESTAMP-CUSTOM", S(advanced, customTimestamp))
        .Label("Custom Timestamp").ShownWhen(S(advanced, fileTimestamp), Coded(FileTimestamp::Custom)),
    Flag("--NO-SUBFOLDERS", S(advanced, keepSubfolders)).Sets(0).Label("Keep Subfolders"),
    Word("--SKIP-EXISTING", S(advanced, skipExisting), kSkipExistingModes),

    // Metadata and colour.
    Word("--METADATA", S(output, metadata), kMetadataModes),
    Flag("--TO-SRGB", S(output, convertToSrgb)),
};
#undef S

// Insertions, deletions, substitutions and swaps of neighbours.
size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] holds the distance between the first i characters of `a` and the first j of `b`.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Turning a prefix into the empty text takes one deletion per character, and the reverse takes
    // one insertion each.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            // Cheapest of deleting a[i-1], inserting b[j-1], or pairing them at cost 0 when equal
            // and 1 when not.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours count as one edit, not two: "widht" against "width" gives 1.
            // The swapped pair is taken from d[i-2][j-2] and is not edited again.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Strips spaces only, not tabs, from both ends; keyword values pass through it, so " fs " still
// reads as FS.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

// The same array the lookups scan, in table order.
std::span<const OptionSpec> OptionTable() { return kOptions; }

// Run-only options such as --DRY-RUN have an empty short name, so an empty name must be refused
// before the loop or it would match the first of them. The name must already be upper case, as in
// the table, and is compared against both the long and the short name.
const OptionSpec* FindOption(std::string_view upperName) {
    if (upperName.empty()) return nullptr;
    for (const OptionSpec& option : kOptions)
        if (option.name == upperName || option.shortName == upperName) return &option;
    return nullptr;
}

// Scans only the entries that say they are profile keys. ProfileKey can differ from the option
// name, as for frame opacity given InProfileAs. The key must already be upper case.
const OptionSpec* FindProfileKey(std::string_view upperKey) {
    for (const OptionSpec& option : kOptions)
        if (option.IsProfileKey() && option.ProfileKey() == upperKey) return &option;
    return nullptr;
}

// Parses `value` by the option's kind and writes it through the option's field. A value that does
// not parse answers false before anything is written, so neither the field nor the companion
// switch changes.
bool ApplyOptionValue(const OptionSpec& option, std::string_view value, ConversionSettings& settings) {
    switch (option.kind) {
    case OptionKind::WholeNumber: {
        // Only parsing happens here; no range is applied to the number.
        const std::optional<int32_t> number = ParseWholeNumber(value);
        if (!number) return false;
        option.field.SetNumber(settings, *number);
        break;
    }
    case OptionKind::Fraction: {
        const std::optional<float> fraction = ParseFraction(value);
        if (!fraction) return false;
        option.field.SetFraction(settings, *fraction);
        break;
    }
    case OptionKind::Keyword: {
        // The option's own words are tried first, then its alsoReads list; both see the value
        // trimmed of blanks. For example --PNG-COMPRESSION takes its own words and, failing those,
        // the words of kAnyFormatCompressions.
        std::optional<int32_t> code = CodeOfWord(option.words, TrimBlanks(value));
        if (!code) code = CodeOfWord(option.alsoReads, TrimBlanks(value));
        if (!code) return false;
        option.field.SetNumber(settings, *code);
        break;
    }
    // Text is stored whole and untrimmed.
    case OptionKind::Text: option.field.SetText(settings, std::string(value)); break;
    // A flag ignores any value and writes the entry's flagValue (Sets(0) on --NO-SUBFOLDERS).
    case OptionKind::Flag: option.field.SetNumber(settings, option.flagValue); break;
    // Path, run switch and profile options leave the settings alone, skip the companion switch
    // below, and still answer success.
    default: return true;
    }
    // The companion switch is written only after the value parsed. For example --rotation=90
    // stores 90 and then sets doImageRotation through alsoValue, while for --wm-image the value
    // written into doWatermark is the image kind code.
    if (option.alsoSets) option.alsoSets.SetNumber(settings, option.alsoValue);
    return true;
}

// Strips leading dashes and lowers the rest: "--JPG-QUALITY" gives "Invalid jpg-quality value",
// the same text the table passes to CheckedInRange.
std::string InvalidValueText(std::string_view name) {
    while (name.starts_with('-')) name.remove_prefix(1);
    return "Invalid " + LowerAscii(name) + " value";
}

// Only ASCII A to Z change; other bytes, such as those of UTF-8 letters, pass through unchanged.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Answers the name nearest to `typed`, or an empty view when none is close enough. Both sides are
// compared in lower case. On an equal distance the earlier name in `names` is kept, because only a
// strictly smaller distance replaces it.
std::string_view ClosestName(std::string_view typed, std::span<const std::string_view> names) {
    // Close enough to be a slip of the finger, not another word.
    const size_t allowed = std::clamp<size_t>(typed.size() / 4, 1, 3);
    std::string_view best;
    // Starting one above the limit means only names within `allowed` edits can win. The limit is a
    // quarter of the typed length clamped to 1..3: "--widht" (7 characters) allows 1, which the
    // swap reaches, and "--jpg-qualty" (12) allows 3.
    size_t bestDistance = allowed + 1;
    for (std::string_view name : names) {
        const size_t distance = EditDistance(LowerAscii(typed), LowerAscii(name));
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace tolvane
