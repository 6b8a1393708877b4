/*
 * Writes a 32-bit FreeImage bitmap as an 8-bit RGBA PNG through libpng, with its density, any
 * embedded ICC profile, its comment tags and its XMP packet. WriteRgbaPng checks the bitmap, sets
 * up libpng, gathers the text chunks and hands everything to Encode. Encode holds the setjmp that
 * libpng's errors jump back to, so an error returns false from Encode. The caller then frees
 * libpng's structures either way.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/ImageWriters.h"
#include "engine/LibraryMessages.h"

namespace tolvane {

namespace {

void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PassOnWarning(png_structp, png_const_charp message) { ReportLibraryMessage("libpng", message); }

// The low four bits of the flags give the level, so flags carrying 9 give 9; zero there leaves
// libpng's default level.
int CompressionLevel(int flags) {
    if (flags & PNG_Z_NO_COMPRESSION) return 0;
    const int level = flags & 0x0F;
    return level ? level : PNG_Z_DEFAULT_COMPRESSION;
}

// The texts and the XMP packet the bitmap carries for its writer (see
// OutputMetadata.h), as international text chunks; they point into the
// bitmap's own tags.
std::vector<png_text> TextChunks(FIBITMAP* bitmap) {
    std::vector<png_text> texts;
    const auto add = [&](FITAG* tag, const char* key) {
        png_text text{};
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(key);
        text.text = static_cast<char*>(const_cast<void*>(FreeImage_GetTagValue(tag)));
        // The value is taken as a NUL-terminated string, and its whole length is used as the iTXt
        // text length.
        text.itxt_length = std::strlen(text.text);
        texts.push_back(text);
    };
    FITAG* tag = nullptr;
    if (FIMETADATA* found = FreeImage_FindFirstMetadata(FIMD_COMMENTS, bitmap, &tag)) {
        // Each comment tag becomes one chunk, keyed by the tag's own key, in the order FreeImage
        // lists them.
        do add(tag, FreeImage_GetTagKey(tag));
        while (FreeImage_FindNextMetadata(found, &tag));
        FreeImage_FindCloseMetadata(found);
    }
    if (FreeImage_GetMetadata(FIMD_XMP, bitmap, "XMLPacket", &tag)) add(tag, "XML:com.adobe.xmp");
    return texts;
}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool Encode(FIBITMAP* bitmap, int flags, FILE* stream, png_structp png, png_infop info, BYTE* row,
            png_text* texts, int textCount) {
    // After setjmp, a libpng error lands here with a nonzero value, and the caller still destroys
    // the structures.
    if (setjmp(png_jmpbuf(png))) return false;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    png_init_io(png, stream);
    png_set_compression_level(png, CompressionLevel(flags));
    const int interlace = (flags & PNG_INTERLACED) ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    // The PNG is always 8 bits per sample with alpha, whatever the bitmap's colour type; the
    // caller admits only 32-bit bitmaps.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, interlace, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_pHYs(png, info, FreeImage_GetDotsPerMeterX(bitmap), FreeImage_GetDotsPerMeterY(bitmap),
                 PNG_RESOLUTION_METER);
    if (const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap); profile && profile->data && profile->size)
        png_set_iCCP(png, info, "Embedded Profile", 0, static_cast<png_const_bytep>(profile->data), profile->size);
    if (textCount > 0) png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    // Every pass walks all rows. With Adam7, libpng takes from each row only that pass's pixels,
    // and without interlacing there is a single pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned y = 0; y < height; ++y) {  // FreeImage keeps the bottom row first
            const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - y));
            for (unsigned x = 0; x < width; ++x) {
                // FreeImage's in-memory channel order is given by the FI_RGBA_* offsets, and PNG
                // needs red, green, blue, alpha.
                row[4 * x + 0] = line[4 * x + FI_RGBA_RED];
                row[4 * x + 1] = line[4 * x + FI_RGBA_GREEN];
                row[4 * x + 2] = line[4 * x + FI_RGBA_BLUE];
                row[4 * x + 3] = line[4 * x + FI_RGBA_ALPHA];
            }
            png_write_row(png, row);
        }
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WriteRgbaPng(FIBITMAP* bitmap, int flags, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, PassOnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // The row buffer and texts live in this frame, so a longjmp out of Encode cannot skip their
    // destructors.
    std::vector<BYTE> row(4 * static_cast<size_t>(FreeImage_GetWidth(bitmap)));
    std::vector<png_text> texts = TextChunks(bitmap);
    const bool written = info && Encode(bitmap, flags, stream, png, info, row.data(), texts.data(),
                                        static_cast<int>(texts.size()));
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // A write error recorded on the stream also counts as failure, even when libpng finished.
    return written && !std::ferror(stream);
}

}  // namespace tolvane
