#pragma once
// The vocabulary of every enumerated or ranged setting, declared once. An
// enumerated setting has a typed code and one row per code: the number
// stored in config.ini and the settings record, the word the console reads
// and prints, and the catalogue key (group Preferences) the desktop lists.
// A ranged field has one row with its bounds and the scale of its slider.
// The option table, the preference pages, the engine, the pre-run check and
// the generated manual and completions all read these rows, so a new code is
// one row here.
//
// The stored numbers and the words are fixed: saved settings and scripts
// rely on them. A row without a word is not a console word; a row without a
// label is not offered by the desktop, whose lists hold the labelled rows in
// code order from 0.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvane {

struct ValueWord {
    int32_t code;
    std::string_view word;   // upper case
    std::string_view label;  // catalogue key
};
using ValueWords = std::span<const ValueWord>;

template <typename Code>
constexpr ValueWord Value(Code code, std::string_view word, std::string_view label = {}) {
    return {static_cast<int32_t>(code), word, label};
}

// The code of a word, in any letter case; nothing when the rows have none.
std::optional<int32_t> CodeOfWord(ValueWords values, std::string_view word);
// The word of a code; empty when the rows have none.
std::string_view WordOfCode(ValueWords values, int32_t code);
// A stored number as its typed code; nothing when no row has it.
template <typename Code>
std::optional<Code> CodeIn(ValueWords values, int32_t stored) {
    for (const ValueWord& row : values)
        if (row.code == stored) return static_cast<Code>(stored);
    return std::nullopt;
}

// Whether a stored number is the given code: `Is(watermark.doWatermark, WatermarkKind::Text)`.
template <typename Code>
constexpr bool Is(int32_t stored, Code code) {
    return stored == static_cast<int32_t>(code);
}

// ---- Input decoding --------------------------------------------------------

enum class DdsLoadMode : int32_t { Auto, Bgra, Rgba };
inline constexpr ValueWord kDdsLoadModes[] = {
    Value(DdsLoadMode::Auto, "AUTO"), Value(DdsLoadMode::Bgra, "BGRA"), Value(DdsLoadMode::Rgba, "RGBA")};

enum class RawLoadMode : int32_t { Auto, Bits8, Bits16, Bits24, Bits48HalfSize, Bits48 };
inline constexpr ValueWord kRawLoadModes[] = {
    Value(RawLoadMode::Auto, "AUTO"),   Value(RawLoadMode::Bits8, "8"),
    Value(RawLoadMode::Bits16, "16"),   Value(RawLoadMode::Bits24, "24"),
    Value(RawLoadMode::Bits48HalfSize, "48HS"), Value(RawLoadMode::Bits48, "48")};

enum class FrameSelection : int32_t { All, First, Middle, Last, Random };
inline constexpr ValueWord kFrameSelections[] = {
    Value(FrameSelection::All, "ALL"),   Value(FrameSelection::First, "FIRST"), Value(FrameSelection::Middle, "MIDDLE"),
    Value(FrameSelection::Last, "LAST"), Value(FrameSelection::Random, "RANDOM")};

enum class ToneMapping : int32_t { None, Linear, Al, Drr, Gd };
inline constexpr ValueWord kToneMappings[] = {
    Value(ToneMapping::None, "NONE"), Value(ToneMapping::Linear, "LINEAR"), Value(ToneMapping::Al, "AL"),
    Value(ToneMapping::Drr, "DRR"),   Value(ToneMapping::Gd, "GD")};

// Read by psd inputs and written by tiff outputs; the desktop offers no LAB.
enum class ColourMode : int32_t { Rgb, Cmyk, Lab };
inline constexpr ValueWord kColourModes[] = {
    Value(ColourMode::Rgb, "RGB", "RGB"), Value(ColourMode::Cmyk, "CMYK", "CMYK"), Value(ColourMode::Lab, "LAB")};

// ---- Output formats --------------------------------------------------------

enum class RleCompression : int32_t { None, Rle };  // bmp and tga
inline constexpr ValueWord kRleCompressions[] = {
    Value(RleCompression::None, "NONE", "None"), Value(RleCompression::Rle, "RLE", "RLE")};

enum class ExrCompression : int32_t { None, Zip, Piz, Pxr24, B44 };
inline constexpr ValueWord kExrCompressions[] = {
    Value(ExrCompression::None, "NONE", "None"), Value(ExrCompression::Zip, "ZIP", "ZIP"),
    Value(ExrCompression::Piz, "PIZ", "PIZ"),    Value(ExrCompression::Pxr24, "PXR24", "PXR24"),
    Value(ExrCompression::B44, "B44", "B44")};

enum class PngCompression : int32_t { None, Zlib1, Zlib6, Zlib9 };
inline constexpr ValueWord kPngCompressions[] = {
    Value(PngCompression::None, "NONE", "None"),   Value(PngCompression::Zlib1, "ZLIB1", "ZLIB1"),
    Value(PngCompression::Zlib6, "ZLIB6", "ZLIB6"), Value(PngCompression::Zlib9, "ZLIB9", "ZLIB9")};

enum class TiffCompression : int32_t { None, CcittFax3, CcittFax4, PackBits, Deflate, AdobeDeflate, Lzw, Jpeg, LogLuv };
inline constexpr ValueWord kTiffCompressions[] = {
    Value(TiffCompression::None, "NONE", "None"),
    Value(TiffCompression::CcittFax3, "CCITTFAX3", "CCITTFAX3"),
    Value(TiffCompression::CcittFax4, "CCITTFAX4", "CCITTFAX4"),
    Value(TiffCompression::PackBits, "PACKBITS", "PACKBITS"),
    Value(TiffCompression::Deflate, "DEFLATE", "DEFLATE"),
    Value(TiffCompression::AdobeDeflate, "ADOBEDEFLATE", "ADOBEDEFLATE"),
    Value(TiffCompression::Lzw, "LZW", "LZW"),
    Value(TiffCompression::Jpeg, "JPEG", "JPEG"),
    Value(TiffCompression::LogLuv, "LOGLUV", "LOGLUV")};

template <const auto&... Tables>
constexpr auto JoinedValues() {
    std::array<ValueWord, (std::size(Tables) + ...)> all{};
    size_t next = 0;
    ((std::ranges::copy(Tables, all.begin() + next), next += std::size(Tables)), ...);
    return all;
}

// The console has always read any format's compression word (a word shared
// by formats has the same code in each); it prints the format's own.
inline constexpr auto kAnyFormatCompressions =
    JoinedValues<kRleCompressions, kExrCompressions, kPngCompressions, kTiffCompressions>();

// The compression rows of an output format; none for a format without the
// setting.
ValueWords CompressionValuesOf(std::string_view extension);

enum class ColourTable : int32_t { Auto, Exact };
inline constexpr ValueWord kColourTables[] = {
    Value(ColourTable::Auto, "AUTO", "Auto"), Value(ColourTable::Exact, "EXACT", "Exact")};

enum class ChromaSubsampling : int32_t { None, Low, Medium, High };
inline constexpr ValueWord kChromaSubsamplings[] = {
    Value(ChromaSubsampling::None, "NONE", "None"),       Value(ChromaSubsampling::Low, "LOW", "Low"),
    Value(ChromaSubsampling::Medium, "MEDIUM", "Medium"), Value(ChromaSubsampling::High, "HIGH", "High")};

enum class JpegSaveMode : int32_t { Standard, Simple, Optimized, Progressive };
inline constexpr ValueWord kJpegSaveModes[] = {
    Value(JpegSaveMode::Standard, "STANDARD", "Baseline Standard"),
    Value(JpegSaveMode::Simple, "SIMPLE", "Baseline Simple"),
    Value(JpegSaveMode::Optimized, "OPTIMIZED", "Baseline Optimized"),
    Value(JpegSaveMode::Progressive, "PROGRESSIVE", "Progressive")};

// The chroma subsampling of lossy AVIF output, named as its encoder's users
// know it.
enum class AvifChroma : int32_t { Yuv444, Yuv422, Yuv420 };
inline constexpr ValueWord kAvifChromas[] = {
    Value(AvifChroma::Yuv444, "444", "YUV 4:4:4"), Value(AvifChroma::Yuv422, "422", "YUV 4:2:2"),
    Value(AvifChroma::Yuv420, "420", "YUV 4:2:0")};

// Which of the input's metadata an output keeps.
enum class MetadataMode : int32_t { All, ProfileAndDensity, None };
inline constexpr ValueWord kMetadataModes[] = {
    Value(MetadataMode::All, "ALL", "Metadata All"), Value(MetadataMode::ProfileAndDensity, "ICC", "Metadata Icc"),
    Value(MetadataMode::None, "NONE", "Metadata None")};

// ---- Transform and adjustment ----------------------------------------------

enum class RotationType : int32_t { Simple, Advanced };
inline constexpr ValueWord kRotationTypes[] = {
    Value(RotationType::Simple, "SIMPLE", "Simple Rotation"), Value(RotationType::Advanced, "ADVANCED", "Advanced Rotation")};

enum class SizeUnit : int32_t { Pixels, Percent };
inline constexpr ValueWord kSizeUnits[] = {
    Value(SizeUnit::Pixels, "PIXELS", "Pixels"), Value(SizeUnit::Percent, "PERCENT", "Percent")};

enum class ResizeType : int32_t { AllImages, LargeImages };
inline constexpr ValueWord kResizeTypes[] = {
    Value(ResizeType::AllImages, "ALLIMAGES", "All Images"), Value(ResizeType::LargeImages, "LARGEIMAGES", "Large Images")};

enum class ResizeFilter : int32_t { Box, Bilinear, Bspline, Bicubic, CatmullRom, Lanczos };
inline constexpr ValueWord kResizeFilters[] = {
    Value(ResizeFilter::Box, "BOX", "Box"),           Value(ResizeFilter::Bilinear, "BILINEAR", "Bilinear"),
    Value(ResizeFilter::Bspline, "BSPLINE", "Bspline"), Value(ResizeFilter::Bicubic, "BICUBIC", "Bicubic"),
    Value(ResizeFilter::CatmullRom, "CATMULLROM", "Catmullrom"), Value(ResizeFilter::Lanczos, "LANCZOS", "Lanczos")};

enum class DitherAlgorithm : int32_t { FloydSteinberg, Bayer4, Bayer8, Bayer16, Cluster6, Cluster8, Cluster16 };
inline constexpr ValueWord kDitherAlgorithms[] = {
    Value(DitherAlgorithm::FloydSteinberg, "FS", "FS"),
    Value(DitherAlgorithm::Bayer4, "BAYER4", "Bayer4"),
    Value(DitherAlgorithm::Bayer8, "BAYER8", "Bayer8"),
    Value(DitherAlgorithm::Bayer16, "BAYER16", "Bayer16"),
    Value(DitherAlgorithm::Cluster6, "CLUSTER6", "Cluster6"),
    Value(DitherAlgorithm::Cluster8, "CLUSTER8", "Cluster8"),
    Value(DitherAlgorithm::Cluster16, "CLUSTER16", "Cluster16")};

// ---- Frame and watermark ---------------------------------------------------

// The console prints these words but takes no option for them: the frame
// and watermark options switch the kind on themselves.
enum class FrameKind : int32_t { None, Solid };
inline constexpr ValueWord kFrameKinds[] = {
    Value(FrameKind::None, "NONE", "None"), Value(FrameKind::Solid, "SOLID", "Frame Solid")};

enum class WatermarkKind : int32_t { None, Text, Image };
inline constexpr ValueWord kWatermarkKinds[] = {
    Value(WatermarkKind::None, "NONE", "None"), Value(WatermarkKind::Text, "TEXT", "Watermark Text"),
    Value(WatermarkKind::Image, "IMAGE", "Watermark Image")};

enum class FontStyle : int32_t { Regular, Bold, Italic, BoldItalic };
inline constexpr ValueWord kFontStyles[] = {
    Value(FontStyle::Regular, "REGULAR", "Regular"), Value(FontStyle::Bold, "BOLD", "Bold"),
    Value(FontStyle::Italic, "ITALIC", "Italic"),    Value(FontStyle::BoldItalic, "BOLDITALIC", "Bold Italic")};

// The console word keeps its historical spelling.
enum class FontEffect : int32_t { None, Underline, StrikeOut };
inline constexpr ValueWord kFontEffects[] = {
    Value(FontEffect::None, "NONE", "None"), Value(FontEffect::Underline, "UNDERLINE", "Underline"),
    Value(FontEffect::StrikeOut, "STRIKETHROUGHT", "Strikeout")};

enum class TextAlignment : int32_t { Left, Centre, Right };
inline constexpr ValueWord kTextAlignments[] = {
    Value(TextAlignment::Left, "LEFT", "Align Left"), Value(TextAlignment::Centre, "CENTER", "Align Center"),
    Value(TextAlignment::Right, "RIGHT", "Align Right")};

// What a watermark is placed within: the picture, or the picture with its frame.
enum class Boundary : int32_t { Image, Frame };
inline constexpr ValueWord kBoundaries[] = {
    Value(Boundary::Image, "IMAGE", "Bound Image"), Value(Boundary::Frame, "FRAME", "Bound Frame")};

enum class Position : int32_t {
    TopLeft, TopCentre, TopRight, MiddleLeft, MiddleCentre, MiddleRight, BottomLeft, BottomCentre, BottomRight };
inline constexpr ValueWord kPositions[] = {
    Value(Position::TopLeft, "TOPLEFT", "Top-Left"),
    Value(Position::TopCentre, "TOPCENTER", "Top-Center"),
    Value(Position::TopRight, "TOPRIGHT", "Top-Right"),
    Value(Position::MiddleLeft, "MIDDLELEFT", "Middle-Left"),
    Value(Position::MiddleCentre, "MIDDLECENTER", "Middle-Center"),
    Value(Position::MiddleRight, "MIDDLERIGHT", "Middle-Right"),
    Value(Position::BottomLeft, "BOTTOMLEFT", "Bottom-Left"),
    Value(Position::BottomCentre, "BOTTOMCENTER", "Bottom-Center"),
    Value(Position::BottomRight, "BOTTOMRIGHT", "Bottom-Right")};

enum class WatermarkSize : int32_t { Fixed };
inline constexpr ValueWord kWatermarkSizes[] = {Value(WatermarkSize::Fixed, "FIXED", "Fixed")};

// ---- Output naming and the desktop ----------------------------------------

enum class FileTimestamp : int32_t { Current, Original, Custom };
inline constexpr ValueWord kFileTimestamps[] = {
    Value(FileTimestamp::Current, "CURRENT", "Current"), Value(FileTimestamp::Original, "ORIGINAL", "Original"),
    Value(FileTimestamp::Custom, "CUSTOM", "Custom")};

enum class SkipExisting : int32_t { Never, Always, UnlessNewer };
inline constexpr ValueWord kSkipExistingModes[] = {
    Value(SkipExisting::Never, "NO", "Skip Never"), Value(SkipExisting::Always, "YES", "Skip Always"),
    Value(SkipExisting::UnlessNewer, "OLDER", "Skip Older")};

enum class UpdateRange : int32_t { Day, Week, Month, ThreeMonths, SixMonths, Never };
inline constexpr ValueWord kUpdateRanges[] = {
    Value(UpdateRange::Day, "", "Every day"),          Value(UpdateRange::Week, "", "Every week"),
    Value(UpdateRange::Month, "", "Every month"),      Value(UpdateRange::ThreeMonths, "", "Every 3 months"),
    Value(UpdateRange::SixMonths, "", "Every 6 months"), Value(UpdateRange::Never, "", "Never")};

enum class IconSize : int32_t { Small, Medium, Large, ExtraLarge, Huge };
inline constexpr ValueWord kIconSizes[] = {
    Value(IconSize::Small, "", "Small"), Value(IconSize::Medium, "", "Medium"), Value(IconSize::Large, "", "Large"),
    Value(IconSize::ExtraLarge, "", "Extra Large"), Value(IconSize::Huge, "", "Huge")};

enum class FolderHistory : int32_t { CleanOnExit, Keep };
inline constexpr ValueWord kFolderHistories[] = {
    Value(FolderHistory::CleanOnExit, "", "Clean On Exit"), Value(FolderHistory::Keep, "", "Keep Folders")};

// ---- Ranges ----------------------------------------------------------------

enum class SliderScale : uint8_t {
    Plain,
    Centred,     // the track runs from 0, the value from -100: track = value + 100
    Hundredths,  // the slider moves in hundredths; the spin box shows two decimals (gamma)
};

struct ValueRange {
    double minimum;
    double maximum;
    SliderScale scale = SliderScale::Plain;
};

inline constexpr ValueRange kQualityRange{1, 100};
inline constexpr ValueRange kWebpEffortRange{0, 6};
inline constexpr ValueRange kAvifSpeedRange{0, 10};
inline constexpr ValueRange kJxlEffortRange{1, 9};
inline constexpr ValueRange kBrightnessRange{-100, 100, SliderScale::Centred};
inline constexpr ValueRange kContrastRange{-100, 100, SliderScale::Centred};
inline constexpr ValueRange kGammaRange{0.01, 9.99, SliderScale::Hundredths};
inline constexpr ValueRange kAngleRange{0, 360};
inline constexpr ValueRange kThresholdRange{0, 255};
inline constexpr ValueRange kOpacityRange{1, 255};
inline constexpr ValueRange kWatermarkScaleRange{1, 200};
inline constexpr ValueRange kFolderCountRange{1, 50};

}  // namespace tolvane
