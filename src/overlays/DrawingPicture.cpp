// Decoding of the pictures the drawing layer accepts: PNG (libpng), JPEG
// (libjpeg) and BMP (FreeImage), recognised by their first bytes. The bytes
// are in memory, read and checked by the caller (see engine/PictureGuard.h).

#include <FreeImage.h>
#include <cairo.h>
#include <png.h>
#include <stdio.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>

#include "overlays/Drawing.h"
#include "overlays/DrawingPixels.h"

namespace tolvane::drawing {

using detail::DecodedPicture;

namespace {

// Closes the stream that fmemopen opened over the PNG bytes; a null stream is skipped.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file) fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A view of the caller's bytes; it owns nothing.
struct Bytes {
    const uint8_t* data;
    size_t size;
};

// A picture file can declare any size; refuse what no watermark needs
// before allocating for it.
bool SizeAccepted(long long width, long long height) {
    // Caps the pixel count at 2^28 (268,435,456), so the RGBA buffer stays at most 1 GiB; the
    // product is taken in long long.
    constexpr long long kMaxPixels = 1LL << 28;
    return width > 0 && height > 0 && width <= detail::kMaxSide && height <= detail::kMaxSide &&
           width * height <= kMaxPixels;
}

bool DecodePng(FILE* file, DecodedPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngQuietError,
                                                detail::PngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Declared before setjmp so a jump back lands in the same frame, where the vector is destroyed
    // normally.
    std::vector<png_bytep> rows;
    // Any libpng error after this point, the size refusal included, returns here and frees both
    // structures.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // png_error goes through the error handler and jumps back above, so an oversized picture is
    // refused before anything is allocated for it.
    if (!SizeAccepted(width, height)) png_error(png, "picture too large");
    const int colourType = png_get_color_type(png, info);
    // Alpha is judged from the file's own colour type and transparency chunk, before the filler
    // below adds an alpha byte: a plain RGB PNG reports depth 24 although its buffer holds opaque
    // alpha.
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    // These transforms turn every PNG into 8-bit RGBA: 16-bit samples are reduced, packed pixels
    // unpacked, palette and low-bit grey expanded, transparency turned into alpha, grey copied to
    // RGB and 0xFF appended where no alpha exists.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // With interlace handling, png_read_image returns whole rows for interlaced files too.
    png_set_interlace_handling(png);
    // Applies the transforms, so each row read below has 4 bytes per pixel.
    png_read_update_info(png, info);

    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.depth = hasAlpha ? 32 : 24;
    // A 300 x 200 picture needs 240,000 bytes; each row pointer below addresses width x 4 bytes of
    // it.
    picture.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &picture.rgba[static_cast<size_t>(y) * width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The manager is the first member, so the err pointer libjpeg keeps can be cast back to this
// struct to reach `jump`.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg's error exit must not return; this one jumps to the setjmp in DecodeJpeg.
void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
// Silences libjpeg's messages.
void JpegQuiet(j_common_ptr) {}

bool DecodeJpeg(Bytes bytes, DecodedPicture& picture) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.output_message = JpegQuiet;
    std::vector<uint8_t> line;
    // A jump back lands here and destroys the decompressor before reporting failure.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data, static_cast<unsigned long>(bytes.size));
    jpeg_read_header(&info, TRUE);
    // Calling the error exit directly takes the same cleanup path before decompression allocates
    // anything.
    if (!SizeAccepted(info.image_width, info.image_height)) JpegFail(reinterpret_cast<j_common_ptr>(&info));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK are decoded as CMYK and mixed down below; every other colour space is asked
    // for as RGB.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    const int channels = info.output_components;
    picture.width = width;
    picture.height = height;
    picture.depth = 24;
    // Filled with 0xFF so every alpha byte is opaque; the loop only writes the colour bytes.
    picture.rgba.assign(static_cast<size_t>(width) * height * 4, 0xFF);
    line.resize(static_cast<size_t>(width) * channels);
    // One scanline per call goes into `line`, then into row y of the RGBA buffer.
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&info, &row, 1);
        uint8_t* out = &picture.rgba[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, out += 4) {
            const uint8_t* in = &line[static_cast<size_t>(x) * channels];
            if (cmyk) {
                // Adobe writes CMYK inverted, so each value is already 255 - ink.
                out[0] = static_cast<uint8_t>(in[0] * in[3] / 255);
                out[1] = static_cast<uint8_t>(in[1] * in[3] / 255);
                out[2] = static_cast<uint8_t>(in[2] * in[3] / 255);
            } else if (channels == 1) {
                // One component per pixel is copied to all three colour channels.
                out[0] = out[1] = out[2] = in[0];
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeBmp(Bytes bytes, DecodedPicture& picture) {
    // FreeImage takes the size as a 32-bit DWORD, so larger inputs are refused instead of
    // truncated.
    if (bytes.size > UINT32_MAX) return false;
    // The cast only fits FreeImage's signature; the stream is used for loading alone.
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(bytes.data), static_cast<DWORD>(bytes.size));
    if (!memory) return false;
    FIBITMAP* loaded = FreeImage_LoadFromMemory(FIF_BMP, memory, 0);
    // The loaded bitmap no longer needs the memory stream, so it is closed at once.
    FreeImage_CloseMemory(memory);
    if (!loaded) return false;
    const unsigned bpp = FreeImage_GetBPP(loaded);
    // The original bit depth is kept in `bpp` before conversion; a converted copy is a new bitmap,
    // so the original is released.
    FIBITMAP* converted = bpp == 32 ? loaded : FreeImage_ConvertTo32Bits(loaded);
    if (converted != loaded) FreeImage_Unload(loaded);
    if (!converted) return false;
    const int width = static_cast<int>(FreeImage_GetWidth(converted));
    const int height = static_cast<int>(FreeImage_GetHeight(converted));
    // Here the size can only be checked after FreeImage has decoded the whole picture.
    if (!SizeAccepted(width, height)) {
        FreeImage_Unload(converted);
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps rows bottom-up.
        const BYTE* in = FreeImage_GetScanLine(converted, height - 1 - y);
        uint8_t* out = &picture.rgba[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            // The FI_RGBA_ indexes give the byte order FreeImage uses on this platform.
            out[0] = in[FI_RGBA_RED];
            out[1] = in[FI_RGBA_GREEN];
            out[2] = in[FI_RGBA_BLUE];
            out[3] = in[FI_RGBA_ALPHA];
            anyAlpha = anyAlpha || in[FI_RGBA_ALPHA] != 0;
        }
    }
    FreeImage_Unload(converted);
    // Most 32-bit BMPs leave the fourth byte unused (all zero): those are opaque.
    const bool hasAlpha = bpp == 32 && anyAlpha;
    if (!hasAlpha)
        for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 0xFF;
    picture.depth = hasAlpha ? 32 : 24;
    return true;
}

enum class PictureKind { Unknown, Png, Jpeg, Bmp };

// Signatures are checked in order, and input too short for one is not that kind: two bytes "BM"
// already count as BMP.
PictureKind Sniff(Bytes bytes) {
    const unsigned char* head = bytes.data;
    const size_t got = bytes.size;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(head, kPng, 8) == 0) return PictureKind::Png;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::Jpeg;
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::Bmp;
    return PictureKind::Unknown;
}

}  // namespace

Image Image::DecodePicture(const uint8_t* data, size_t size) {
    const Bytes bytes{data, size};
    DecodedPicture picture;
    bool decoded = false;
    switch (Sniff(bytes)) {
        case PictureKind::Png: {
            // DecodePng reads through a FILE stream, so the PNG bytes are wrapped by fmemopen;
            // JPEG and BMP are read from memory directly.
            FilePtr file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
            decoded = file && DecodePng(file.get(), picture);
            break;
        }
        case PictureKind::Jpeg: decoded = DecodeJpeg(bytes, picture); break;
        case PictureKind::Bmp: decoded = DecodeBmp(bytes, picture); break;
        case PictureKind::Unknown: break;
    }
    // An unknown kind or a failed decode gives an empty image.
    if (!decoded) return {};

    Image image = Create(picture.width, picture.height);
    // Create can still fail, for example when cairo cannot allocate, and the empty image is
    // returned as it is.
    if (!image.valid()) return image;
    image.depth_ = picture.depth;
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        const uint8_t* in = &picture.rgba[static_cast<size_t>(y) * picture.width * 4];
        // The straight RGBA bytes are premultiplied into cairo's native 32-bit pixels.
        for (int x = 0; x < picture.width; ++x, in += 4) row[x] = detail::Premultiply({in[0], in[1], in[2], in[3]});
    }
    // Marks the surface dirty because its memory was filled outside cairo.
    cairo_surface_mark_dirty(surface);
    return image;
}

}  // namespace tolvane::drawing
