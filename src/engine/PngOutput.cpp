#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <map>
#include <vector>

#include "formats/ExifLibrary.h"
#include "engine/ImageMetadata.h"
#include "engine/ImageWriters.h"
#include "engine/LibraryMessages.h"
#include "formats/PngWriter.h"

namespace tolvane {

namespace {

void Append32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

struct ProfileCheck {
    std::jmp_buf jump;
    std::string refusal;
};

void StopOnError(png_structp png, png_const_charp message) {
    auto* check = static_cast<ProfileCheck*>(png_get_error_ptr(png));
    check->refusal = message ? message : "error";
    std::longjmp(check->jump, 1);
}
void KeepWarning(png_structp png, png_const_charp message) {
    auto* check = static_cast<ProfileCheck*>(png_get_error_ptr(png));
    if (check->refusal.empty() && message) check->refusal = message;
}

// Readers built on libpng drop a profile its checks refuse, and its writer
// fails the whole file on one: judged here as it judges, before writing.
// Empty when libpng takes the profile, else its reason.
std::string RefusalOfProfile(const std::string& profile, PngColourType type) {
    ProfileCheck check;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &check, StopOnError, KeepWarning);
    if (!png) return "no memory to check the profile";
    png_infop info = png_create_info_struct(png);
    volatile bool taken = false;
    if (info && setjmp(check.jump) == 0) {
        png_set_IHDR(png, info, 1, 1, 8, static_cast<int>(type), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_set_iCCP(png, info, "Embedded Profile", 0, reinterpret_cast<png_const_bytep>(profile.data()),
                     static_cast<png_uint_32>(profile.size()));
        taken = png_get_valid(png, info, PNG_INFO_iCCP) != 0;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (taken) return {};
    return check.refusal.empty() ? "profile refused" : check.refusal;
}

// The profile deflated as libpng deflates chunk texts (zlib's level 6, the
// window no larger than the data needs), so that the chunk keeps its bytes.
bool DeflateLikeLibpng(const std::string& data, std::string& out) {
    int windowBits = 15;
    if (data.size() <= 16384) {
        unsigned half = 1u << (windowBits - 1);
        while (data.size() + 262 <= half) {
            half >>= 1;
            --windowBits;
        }
    }
    if (windowBits == 8) windowBits = 9;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::string buffer(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    buffer.resize(stream.total_out);
    deflateEnd(&stream);
    if (done) out += buffer;
    return done;
}

// An international text chunk, uncompressed, without language.
PngChunk TextChunk(const std::string& keyword, const std::string& text) {
    std::string data = keyword;
    data.append(std::string_view("\0\0\0\0\0", 5));
    data += text;
    return {"iTXt", data};
}

struct Layout {
    PngColourType type = PngColourType::Rgb;
    uint8_t depth = 8;
    bool invert = false;  // palette indices of a white-first grey
};

// The form FreeImage's PNG writer gave each kind of bitmap: grey palettes as
// grey (a white-first one inverted) unless transparent, other palettes as
// palettes, 32-bit with an alpha channel only when it is used or asked for.
bool LayoutOf(FIBITMAP* bitmap, bool alphaAsked, Layout& layout) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_UINT16) {
        layout = {PngColourType::Grey, 16, false};
        return true;
    }
    if (type == FIT_RGB16 || type == FIT_RGBA16) {
        layout = {type == FIT_RGB16 ? PngColourType::Rgb : PngColourType::Rgba, 16, false};
        return true;
    }
    if (type != FIT_BITMAP) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(bitmap);
    if (bpp <= 8) {
        if (bpp != 1 && bpp != 4 && bpp != 8) return false;
        const bool grey = (colour == FIC_MINISBLACK || colour == FIC_MINISWHITE) && !FreeImage_IsTransparent(bitmap);
        layout = {grey ? PngColourType::Grey : PngColourType::Palette, static_cast<uint8_t>(bpp),
                  grey && colour == FIC_MINISWHITE};
        return true;
    }
    if (bpp == 24) {
        layout = {PngColourType::Rgb, 8, false};
        return true;
    }
    if (bpp != 32 || colour == FIC_CMYK) return false;
    layout = {alphaAsked || colour == FIC_RGBALPHA ? PngColourType::Rgba : PngColourType::Rgb, 8, false};
    return true;
}

// The rows of the bitmap (bottom row first, blue first, 16-bit samples
// little-endian) in the order and form PNG stores them.
std::function<void(uint32_t, uint8_t*)> RowsOf(FIBITMAP* bitmap, const Layout& layout, size_t rowBytes) {
    const uint32_t width = FreeImage_GetWidth(bitmap);
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const bool sixteen = layout.depth == 16;
    return [=](uint32_t y, uint8_t* row) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - static_cast<int>(y));
        if (sixteen) {
            for (size_t i = 0; i + 1 < rowBytes; i += 2) {
                row[i] = line[i + 1];
                row[i + 1] = line[i];
            }
        } else if (bpp <= 8) {
            for (size_t i = 0; i < rowBytes; ++i) row[i] = layout.invert ? static_cast<uint8_t>(~line[i]) : line[i];
        } else {
            const unsigned step = bpp / 8;
            const bool alpha = layout.type == PngColourType::Rgba;
            for (uint32_t x = 0; x < width; ++x, line += step) {
                *row++ = line[FI_RGBA_RED];
                *row++ = line[FI_RGBA_GREEN];
                *row++ = line[FI_RGBA_BLUE];
                if (alpha) *row++ = line[FI_RGBA_ALPHA];
            }
        }
    };
}

// The chunks FreeImage's writer put before the image data, in libpng's
// order, and the Exif block after them.
std::vector<PngChunk> ChunksOf(FIBITMAP* bitmap, const Layout& layout, const ImageMetadata& metadata,
                               bool forcedAlpha) {
    std::vector<PngChunk> chunks;
    if (ProfileFits(metadata, bitmap)) {
        const std::string refusal = RefusalOfProfile(metadata.iccProfile, layout.type);
        std::string data("Embedded Profile\0\0", 18);
        if (!refusal.empty())
            ReportLibraryMessage("libpng", "the ICC profile is left out: " + refusal);
        else if (DeflateLikeLibpng(metadata.iccProfile, data))
            chunks.push_back({"iCCP", data});
    }
    if (layout.type == PngColourType::Palette) {
        const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        std::string entries;
        for (unsigned i = 0; palette && i < (1u << layout.depth); ++i) {
            entries += static_cast<char>(palette[i].rgbRed);
            entries += static_cast<char>(palette[i].rgbGreen);
            entries += static_cast<char>(palette[i].rgbBlue);
        }
        chunks.push_back({"PLTE", entries});
        const int count = FreeImage_GetTransparencyCount(bitmap);
        if (FreeImage_IsTransparent(bitmap) && count > 0) {
            const BYTE* table = FreeImage_GetTransparencyTable(bitmap);
            chunks.push_back({"tRNS", std::string(reinterpret_cast<const char*>(table),
                                                  static_cast<size_t>(std::min(count, 1 << layout.depth)))});
        }
    }
    // The background colour the image library read from the input.
    if (RGBQUAD background; !forcedAlpha && FreeImage_GetBackgroundColor(bitmap, &background)) {
        std::string colour;
        if (layout.type == PngColourType::Palette) {
            if (background.rgbReserved < (1u << layout.depth)) colour += static_cast<char>(background.rgbReserved);
        } else if (layout.type == PngColourType::Grey || layout.type == PngColourType::GreyAlpha) {
            colour.assign(2, '\0');  // the library's writer left the grey level at 0
        } else {
            for (const BYTE value : {background.rgbRed, background.rgbGreen, background.rgbBlue}) {
                colour += '\0';
                colour += static_cast<char>(value);
            }
        }
        if (!colour.empty()) chunks.push_back({"bKGD", colour});
    }
    std::string density;
    Append32(density, FreeImage_GetDotsPerMeterX(bitmap));
    Append32(density, FreeImage_GetDotsPerMeterY(bitmap));
    density += '\1';  // metres
    chunks.push_back({"pHYs", density});
    // One text per keyword, in the keywords' order; the last of a keyword
    // given twice wins.
    std::map<std::string, std::string> texts;
    for (const MetadataText& item : metadata.texts) texts[item.keyword] = item.text;
    for (const auto& [keyword, text] : texts) chunks.push_back(TextChunk(keyword, text));
    if (const std::string xmp = XmpForOutput(metadata); !xmp.empty())
        chunks.push_back(TextChunk("XML:com.adobe.xmp", xmp));
    if (!metadata.exif.empty()) chunks.push_back({"eXIf", ExifForOutput(metadata)});
    return chunks;
}

int DeflateLevelOf(int flags) {
    if (flags & PNG_Z_NO_COMPRESSION) return 0;
    const int level = flags & 0x0F;
    return DeflateLevelForZlib(level ? level : 6);  // zlib's default
}

}  // namespace

bool WritePngOutput(FIBITMAP* bitmap, int flags, bool alphaAsked, const ImageMetadata& metadata, FILE* stream) {
    Layout layout;
    if (!bitmap || !stream || !LayoutOf(bitmap, alphaAsked, layout)) return false;
    PngPicture picture;
    picture.width = FreeImage_GetWidth(bitmap);
    picture.height = FreeImage_GetHeight(bitmap);
    picture.bitDepth = layout.depth;
    picture.colourType = layout.type;
    picture.interlaced = (flags & PNG_INTERLACED) != 0;
    // The image library's writer limited colour pictures to these filters;
    // its 32-bit pictures made opaque went through libpng's defaults.
    const bool forcedAlpha = alphaAsked && FreeImage_GetImageType(bitmap) == FIT_BITMAP &&
                             FreeImage_GetBPP(bitmap) == 32 && FreeImage_GetColorType(bitmap) != FIC_RGBALPHA;
    if ((layout.type == PngColourType::Rgb || layout.type == PngColourType::Rgba) && !forcedAlpha)
        picture.filters = kNoneSubPaethFilters;
    picture.fillRow = RowsOf(bitmap, layout, PngRowBytes(picture.width, layout.depth, layout.type));
    const std::vector<PngChunk> chunks = ChunksOf(bitmap, layout, metadata, forcedAlpha);
    return WritePng(picture, chunks, DeflateLevelOf(flags), stream);
}

}  // namespace tolvane
