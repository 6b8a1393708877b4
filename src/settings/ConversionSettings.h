#pragma once
// The one record of every setting. Each group of the settings file is a
// sub-record; each field is named after its key. Field widths are part of the
// contract: B fields are int8_t (a wider value keeps its low 8 bits), I fields
// int32_t, F fields float, T fields std::string.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ProgramIdentity.h"

namespace tolvane {

enum class DefaultsVariant { Console, Desktop };

struct GeneralSettings {
    int32_t cfg = 20;
    std::string language = "system";  // "system", "en" or a language file's code
    int32_t updateRange = 2;
    int32_t updateDate = 0;
    int8_t saveWindowPosition = 1;
};

struct WindowSettings {
    int8_t isMaximized = 0;
    int32_t width = 510;
    int32_t height = 330;
    int32_t x = 100;
    int32_t y = 100;
};

struct InterfaceSettings {
    std::string uiTheme = "handdrawn";
    int32_t uiSize = 2;
};

struct InputSettings {
    std::string format = "png";
    int32_t ddsLoadAs = 0;
    int32_t gifFrameLoading = 0;
    int32_t icoFrameLoading = 0;
    int32_t tiffFrameLoading = 0;
    int32_t psdColorMode = 0;
    int32_t rawLoadAs = 0;
    int32_t rawHeaderSize = 0;
    int32_t rawImageWidth = 0;
    int32_t rawImageHeight = 0;
    int32_t rawToneMapping = 2;
    // The input extensions gathered, comma-separated, or "all"; see
    // ParseInputFormats. Other kinds are left out of folders and lists.
    std::string formats = "png";
};

struct OutputSettings {
    std::string format = "bmp";
    int32_t bmpBpp = 0;
    int32_t bmpCompression = 0;
    int32_t bmpColorTable = 0;
    int32_t ddsBpp = 0;
    int32_t exrBpp = 0;
    int32_t exrCompression = 0;
    int32_t gifBpp = 0;
    int32_t hdrBpp = 0;
    int32_t icoBpp = 0;
    int32_t j2kBpp = 0;
    int32_t jngBpp = 0;
    int32_t jp2Bpp = 0;
    int32_t jpgBpp = 0;
    int32_t jpgQuality = 95;
    int32_t jpgChroma = 0;
    int32_t jpgSaveAs = 0;
    int32_t jxrBpp = 0;
    int32_t pbmBpp = 0;
    int32_t pcxBpp = 0;
    int32_t pfmBpp = 0;
    int32_t pgmBpp = 0;
    int32_t pngBpp = 0;
    int32_t pngCompression = 0;
    int8_t pngInterlaced = 0;
    int32_t ppmBpp = 0;
    int32_t psdBpp = 0;
    int32_t tgaBpp = 0;
    int32_t tgaCompression = 0;
    int32_t tiffBpp = 0;
    int32_t tiffCompression = 0;
    int32_t tiffColorMode = 0;
    int32_t wbmpBpp = 0;
    int32_t webpBpp = 0;
    int32_t webpQuality = 100;
    int32_t xpmBpp = 0;
    int32_t metadata = 0;  // 0 all items, 1 the colour profile and density only, 2 none
    int8_t convertToSrgb = 0;
    int32_t webpEffort = 4;
    int32_t avifBpp = 0;
    int32_t avifQuality = 60;
    int32_t avifSpeed = 6;
    int32_t avifChroma = 2;  // 0 4:4:4, 1 4:2:2, 2 4:2:0
    int32_t jxlBpp = 0;
    int32_t jxlQuality = 90;
    int32_t jxlEffort = 7;

    // The bit-depth setting of an output extension; nullptr for an unknown one.
    int32_t* BppField(std::string_view extension);
    const int32_t* BppField(std::string_view extension) const;
};

struct TransformSettings {
    int8_t doImageRotation = 0;
    int8_t imageRotationType = 0;
    int32_t imageRotation = 0;
    std::string imageRotationBackColor = "000000";
    int8_t doImageResize = 0;
    int32_t imageWidth = 0;
    int8_t imageWidthUnit = 0;
    int32_t imageHeight = 0;
    int8_t imageHeightUnit = 0;
    int8_t keepAspectRatio = 1;
    int8_t imageResizeType = 0;
    int8_t imageResizeAlgorithm = 3;
    int8_t doImageFlipHorizontal = 0;
    int8_t doImageFlipVertical = 0;
};

struct AdjustmentSettings {
    int8_t doImageColorCorrection = 0;
    int32_t imageBrightness = 0;
    int32_t imageContrast = 0;
    float imageGamma = 1.0f;
    int8_t imageInvert = 0;
    int8_t doImageGreyscale = 0;
    int8_t doImageThreshold = 0;
    int32_t imageThreshold = 0;
    int8_t doImageDither = 0;
    int8_t imageDitherAlgorithm = 0;
};

struct FrameSettings {
    int8_t doFrame = 0;
    int32_t solidLeft = 0;
    int32_t solidRight = 0;
    int32_t solidTop = 0;
    int32_t solidBottom = 0;
    std::string solidLeftColor = "000000";
    std::string solidRightColor = "000000";
    std::string solidTopColor = "000000";
    std::string solidBottomColor = "000000";
    int32_t solidOpacity = 255;
};

inline constexpr const char* kDefaultColourList =
    "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";

struct WatermarkSettings {
    int8_t doWatermark = 0;
    std::string text = kCopyrightNotice;
    std::string fonts = "Arial,Tahoma,Verdana";
    std::string font = "Arial";
    int32_t fontSize = 14;
    int32_t fontLeading = 0;
    std::string fontColors = kDefaultColourList;
    std::string fontColor = "FFFFFF";
    int8_t fontStyle = 0;
    int8_t fontEffect = 0;
    int8_t textAntialiasing = 0;
    int8_t textAlignment = 0;
    int32_t textPadding = 0;
    int32_t textOpacity = 255;
    std::string backColors = kDefaultColourList;
    std::string backColor = "000000";
    int32_t backOpacity = 1;
    int8_t textBoundary = 0;
    int8_t textPosition = 8;
    int32_t textXOffset = 10;
    int32_t textYOffset = 10;
    int32_t textRotation = 0;
    int8_t textSize = 0;
    int32_t textScale = 10;
    std::string image;
    int8_t imageGreyscale = 0;
    int32_t imageOpacity = 255;
    int8_t imageBoundary = 0;
    int8_t imagePosition = 8;
    int32_t imageXOffset = 10;
    int32_t imageYOffset = 10;
    int32_t imageRotation = 0;
    int8_t imageSize = 0;
    int32_t imageScale = 10;
};

struct AdvancedSettings {
    std::string filenameMask = "%filename%.%ext%";
    int8_t fileTimestamp = 0;
    int32_t customTimestamp = 0;
    int8_t outFoldersHistory = 1;
    int8_t outFoldersNumber = 5;
    int8_t keepSubfolders = 1;
    // Files whose output already exists: 0 converted again, 1 left alone,
    // 2 left alone unless the input is newer than the output.
    int8_t skipExisting = 0;
};

struct FileSettings {
    std::string recentOutFolders;  // TAB-separated, newest first
    std::string recentFiles;
};

struct PrivacySettings {
    int8_t cleanRecentFiles = 0;
};

struct ConversionSettings {
    GeneralSettings general;
    WindowSettings window;
    InterfaceSettings interface;
    InputSettings input;
    OutputSettings output;
    TransformSettings transform;
    AdjustmentSettings adjustment;
    FrameSettings frame;
    WatermarkSettings watermark;
    AdvancedSettings advanced;
    FileSettings file;
    PrivacySettings privacy;

    // Resets every field. The desktop variant keeps the aspect ratio when
    // resizing; the window is centred on a desktop of the given size.
    void SetDefaults(DefaultsVariant variant, int desktopWidth = 0, int desktopHeight = 0);
};

// "Date values" are seconds since 1970 counted in local time.
int32_t LocalDateValueNow();

// Top-left corner that centres a window of `extent` on a desktop of `desktop`
// pixels; 100 when the desktop is not larger than the window.
int32_t CentredWindowPosition(int desktop, int extent);

}  // namespace tolvane
