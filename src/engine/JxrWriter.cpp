/*
 * Encodes a FreeImage bitmap as a lossless JPEG XR file through the library's WMP encoder.
 * PreparePixels first turns the bitmap into a byte buffer, top row first, plus the library's pixel
 * format GUID. Grey palettes become grey or black and white, and other palettes become 24-bit
 * colour. WriteJxr then wraps the caller's stdio stream in a WMPStream whose callbacks read, write
 * and seek it. It drives the encoder through set-up, format, size and resolution before handing
 * over the pixels, and the caller keeps the stream open and owns it throughout.
 */
#include "engine/JxrWriter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "formats/Bitmap.h"
#include "engine/TrueColour.h"

// The library's header comes last: it defines min and max as macros. And
// FreeImage.h defines _WINDOWS_, which would give the library's GUID type a
// 64-bit first field here while the library was built with a 32-bit one.
#pragma push_macro("_WINDOWS_")
#undef _WINDOWS_
#include <JXRGlue.h>
#pragma pop_macro("_WINDOWS_")
#undef min
#undef max
static_assert(sizeof(GUID) == 16, "the JPEG XR library's GUID layout");

namespace tolvane {

namespace {

// A WMPStream over a stdio stream we own; the encoder must not close it.
ERR StreamClose(WMPStream** stream) {
    *stream = nullptr;
    // Only the WMPStream pointer is cleared, and the FILE stays open for the caller.
    return WMP_errSuccess;
}
Bool StreamEnd(WMPStream* stream) { return std::feof(stream->state.file.pFile) != 0; }
ERR StreamRead(WMPStream* stream, void* data, size_t size) {
    return std::fread(data, 1, size, stream->state.file.pFile) == size ? WMP_errSuccess : WMP_errFileIO;
}
ERR StreamWrite(WMPStream* stream, const void* data, size_t size) {
    if (size == 0) return WMP_errSuccess;
    return std::fwrite(data, 1, size, stream->state.file.pFile) == size ? WMP_errSuccess : WMP_errFileIO;
}
ERR StreamSetPos(WMPStream* stream, size_t position) {
    // fseeko and ftello take off_t, so positions past 2 GiB work where off_t is 64-bit.
    return fseeko(stream->state.file.pFile, static_cast<off_t>(position), SEEK_SET) == 0 ? WMP_errSuccess
                                                                                         : WMP_errFileIO;
}
ERR StreamGetPos(WMPStream* stream, size_t* position) {
    const off_t at = ftello(stream->state.file.pFile);
    if (at < 0) return WMP_errFileIO;
    *position = static_cast<size_t>(at);
    return WMP_errSuccess;
}

// Lets unique_ptr free the encoder through its own Release, which takes the pointer's address.
struct EncoderRelease {
    void operator()(PKImageEncode* encoder) const { encoder->Release(&encoder); }
};

// The pixels to encode, top row first.
struct Pixels {
    PKPixelFormatGUID format{};
    bool alpha = false;
    uint32_t stride = 0;
    std::vector<uint8_t> bytes;
};

// Copies the scan lines as they are, top row first.
void CopyRows(FIBITMAP* bitmap, Pixels& pixels) {
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned line = FreeImage_GetLine(bitmap);
    // The stride is FreeImage's padded line width, so each row keeps its padding bytes and the
    // encoder is told this stride rather than width times bytes per pixel.
    pixels.stride = line;
    pixels.bytes.resize(static_cast<size_t>(line) * height);
    for (unsigned y = 0; y < height; ++y) {
        std::memcpy(&pixels.bytes[static_cast<size_t>(y) * line], FreeImage_GetScanLine(bitmap, height - 1 - y),
                    line);
    }
}

// A greyscale palette image as 8-bit grey or 1-bit black (0) and white (1).
void GreyRows(FIBITMAP* bitmap, unsigned outBits, Pixels& pixels) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned inBits = FreeImage_GetBPP(bitmap);
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // Width 10 at 1 bit gives a stride of 2 bytes; the buffer starts zeroed, so white pixels only
    // need their bit ORed in.
    pixels.stride = outBits == 1 ? (width + 7) / 8 : width;
    pixels.bytes.assign(static_cast<size_t>(pixels.stride) * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(bitmap, height - 1 - y);
        uint8_t* out = &pixels.bytes[static_cast<size_t>(y) * pixels.stride];
        for (unsigned x = 0; x < width; ++x) {
            unsigned index = 0;
            // Packed pixels are read high bit first and high nibble first: at 1 bit, x = 10 reads
            // bit 5 of byte 1, and at 4 bits, x = 3 reads the low nibble of byte 1.
            if (inBits == 1) index = in[x / 8] >> (7 - x % 8) & 1;
            else if (inBits == 4) index = in[x / 2] >> (x % 2 ? 0 : 4) & 0x0F;
            else index = in[x];
            // The caller has checked the palette is grey, so its red entry serves as the grey
            // level; for 1-bit output, a grey of 128 or more sets the pixel's bit (white).
            const uint8_t grey = palette[index].rgbRed;
            if (outBits == 8) out[x] = grey;
            else if (grey >= 128) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
}

bool PreparePixels(FIBITMAP* bitmap, Pixels& pixels) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    // 16-bit-per-channel RGB and float RGB go to the encoder unchanged apart from the row order.
    if (type == FIT_RGB16) {
        pixels.format = GUID_PKPixelFormat48bppRGB;
        CopyRows(bitmap, pixels);
        return true;
    }
    if (type == FIT_RGBF) {
        pixels.format = GUID_PKPixelFormat96bppRGBFloat;
        CopyRows(bitmap, pixels);
        return true;
    }
    // Any other image type, such as 16-bit grey or RGBA16, is refused.
    if (type != FIT_BITMAP) return false;
    if (bpp <= 8) {
        if (IsGreyPalette(bitmap)) {
            // A 1-bit grey palette becomes black and white, while 4- and 8-bit grey palettes both
            // become 8-bit grey.
            const unsigned outBits = bpp == 1 ? 1 : 8;
            pixels.format = outBits == 1 ? GUID_PKPixelFormatBlackWhite : GUID_PKPixelFormat8bppGray;
            GreyRows(bitmap, outBits, pixels);
            return true;
        }
        // A colour palette is expanded to 24 bits and prepared again through the 24-bit branch;
        // the rows are copied out before the temporary bitmap is freed on return.
        Bitmap colour(FreeImage_ConvertTo24Bits(bitmap));
        return colour && PreparePixels(colour.get(), pixels);
    }
    if (bpp == 16) {
        // Only a green mask of 5-6-5 selects that format; any other 16-bit mask is written as
        // 5-5-5.
        const bool is565 = FreeImage_GetGreenMask(bitmap) == FI16_565_GREEN_MASK;
        pixels.format = is565 ? GUID_PKPixelFormat16bppRGB565 : GUID_PKPixelFormat16bppRGB555;
    } else if (bpp == 24) {
        pixels.format = GUID_PKPixelFormat24bppBGR;
    } else if (bpp == 32) {
        // 32-bit pixels are sent with alpha even when every pixel is opaque.
        pixels.format = GUID_PKPixelFormat32bppBGRA;
        pixels.alpha = true;
    } else {
        return false;
    }
    CopyRows(bitmap, pixels);
    return true;
}

}  // namespace

bool WriteJxr(FIBITMAP* bitmap, FILE* stream) {
    if (!bitmap || !stream) return false;
    Pixels pixels;
    if (!PreparePixels(bitmap, pixels)) return false;

    PKImageEncode* made = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&made)) || !made) return false;
    // From here on, every early return releases the encoder.
    std::unique_ptr<PKImageEncode, EncoderRelease> encoder(made);

    WMPStream output{};
    output.state.file.pFile = stream;
    output.Close = StreamClose;
    output.EOS = StreamEnd;
    output.Read = StreamRead;
    output.Write = StreamWrite;
    output.SetPos = StreamSetPos;
    output.GetPos = StreamGetPos;

    CWMIStrCodecParam params{};
    params.uiDefaultQPIndex = 1;  // lossless
    params.uiDefaultQPIndexAlpha = 1;
    params.cfColorFormat = YUV_444;
    params.bdBitDepth = BD_LONG;
    params.bfBitstreamFormat = FREQUENCY;
    params.bProgressiveMode = TRUE;
    params.olOverlap = OL_ONE;
    params.sbSubband = SB_ALL;
    params.uAlphaMode = pixels.alpha ? 2 : 0;

    const I32 width = static_cast<I32>(FreeImage_GetWidth(bitmap));
    const I32 height = static_cast<I32>(FreeImage_GetHeight(bitmap));
    // Each set-up step that fails returns false at once; WritePixels then hands over all rows in
    // one call with the buffer's stride.
    if (Failed(encoder->Initialize(encoder.get(), &output, &params, sizeof params))) return false;
    if (Failed(encoder->SetPixelFormat(encoder.get(), pixels.format))) return false;
    if (Failed(encoder->SetSize(encoder.get(), width, height))) return false;
    // The resolution is fixed at 96 dpi, whatever density the bitmap holds.
    if (Failed(encoder->SetResolution(encoder.get(), 96.0f, 96.0f))) return false;
    return !Failed(encoder->WritePixels(encoder.get(), static_cast<U32>(height), pixels.bytes.data(), pixels.stride));
}

}  // namespace tolvane
