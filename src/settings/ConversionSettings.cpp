/*
 * Resets the settings record to defaults stamped with the current local date value and a centred
 * window, and maps an output extension to its bit-depth field.
 */
#include "settings/ConversionSettings.h"

#include <ctime>

#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {
// One template serves both BppField overloads: for a const record decltype(&s.bmpBpp) is const
// int32_t*, so the table holds const pointers. Extensions must match exactly, e.g. "jpeg" or "PNG"
// answer nullptr.
template <typename Self>
auto BppFieldOf(Self& s, std::string_view ext) -> decltype(&s.bmpBpp) {
    struct Row { std::string_view ext; decltype(&s.bmpBpp) field; };
    const Row rows[] = {
        {"bmp", &s.bmpBpp}, {"dds", &s.ddsBpp}, {"exr", &s.exrBpp}, {"gif", &s.gifBpp},
        {"hdr", &s.hdrBpp}, {"ico", &s.icoBpp}, {"j2k", &s.j2kBpp}, {"jng", &s.jngBpp},
        {"jp2", &s.jp2Bpp}, {"jpg", &s.jpgBpp}, {"jxr", &s.jxrBpp}, {"pbm", &s.pbmBpp},
        {"pcx", &s.pcxBpp}, {"pfm", &s.pfmBpp}, {"pgm", &s.pgmBpp}, {"png", &s.pngBpp},
        {"ppm", &s.ppmBpp}, {"psd", &s.psdBpp}, {"tga", &s.tgaBpp}, {"tiff", &s.tiffBpp},
        {"wbmp", &s.wbmpBpp}, {"webp", &s.webpBpp}, {"xpm", &s.xpmBpp},
        {"avif", &s.avifBpp}, {"jxl", &s.jxlBpp},
    };
    for (const Row& row : rows)
        if (row.ext == ext) return row.field;
    return nullptr;
}
}  // namespace

int32_t* OutputSettings::BppField(std::string_view extension) { return BppFieldOf(*this, extension); }
const int32_t* OutputSettings::BppField(std::string_view extension) const { return BppFieldOf(*this, extension); }

int32_t LocalDateValueNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm reads the local broken-down time as if it were UTC, so at UTC+2 the value is 7200
    // more than time().
    return static_cast<int32_t>(timegm(&local));
}

int32_t CentredWindowPosition(int desktop, int extent) {
    // Example: a desktop of 1920 and a window of 510 give 705.
    return desktop > extent ? (desktop - extent) / 2 : 100;
}

void ConversionSettings::SetDefaults(DefaultsVariant variant, int desktopWidth, int desktopHeight) {
    *this = ConversionSettings{};
    const int32_t now = LocalDateValueNow();
    general.updateDate = now;
    advanced.customTimestamp = now;
    watermark.text = kCopyrightNotice;
    window.x = CentredWindowPosition(desktopWidth, window.width);
    window.y = CentredWindowPosition(desktopHeight, window.height);
    // Console runs overwrite the default of 1 with 0.
    transform.keepAspectRatio = variant == DefaultsVariant::Desktop ? 1 : 0;
}

}  // namespace tolvane
