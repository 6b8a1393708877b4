#include "engine/ImageWriters.h"
#include "engine/OutputMetadata.h"

#include <algorithm>
#include <utility>

#include "engine/AvifWriter.h"
#include "engine/JxlWriter.h"
#include "engine/SaveFlags.h"
#include "engine/TrueColour.h"
#include "engine/WebpWriter.h"
#include "settings/SettingValues.h"


namespace tolvane {

namespace {

// FreeImage's icon writer takes only square icons of 16 to 256 pixels, and
// its 16-bit icons announce colour masks they do not hold.
bool FreeImageWritesIcon(FIBITMAP* bitmap) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    return width == FreeImage_GetHeight(bitmap) && width >= 16 && width <= 256 && FreeImage_GetBPP(bitmap) != 16;
}

// A palette image in the form a grey-or-colour format can hold: FreeImage's
// JPEG 2000 writers refuse palettes, and its greymap writer would store the
// palette indices as grey levels.
Bitmap WithoutPalette(FIBITMAP* bitmap, bool greyOnly) {
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) > 8 ||
        FreeImage_GetColorType(bitmap) == FIC_MINISBLACK)
        return Bitmap();
    if (greyOnly || IsGreyPalette(bitmap)) return Bitmap(FreeImage_ConvertToGreyscale(bitmap));
    return Bitmap(FreeImage_ConvertTo24Bits(bitmap));
}

// FreeImage's bitmap writer stores palette index 1 as a black pixel whatever
// colour the palette gives it; hand it images whose index 1 is the dark one.
Bitmap WithBlackAsOne(FIBITMAP* bitmap) {
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 1) return Bitmap();
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const auto brightness = [](const RGBQUAD& c) { return c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114; };
    if (!palette || brightness(palette[1]) <= brightness(palette[0])) return Bitmap();
    Bitmap swapped(FreeImage_Clone(bitmap));
    if (!swapped || !FreeImage_Invert(swapped.get())) return Bitmap();
    RGBQUAD* entries = FreeImage_GetPalette(swapped.get());
    std::swap(entries[0], entries[1]);
    return swapped;
}

// The chroma subsampling of an AVIF Chroma code.
int ChromaOf(int32_t code) {
    switch (CodeIn<AvifChroma>(kAvifChromas, code).value_or(AvifChroma::Yuv420)) {
        case AvifChroma::Yuv444: return 444;
        case AvifChroma::Yuv422: return 422;
        case AvifChroma::Yuv420: break;
    }
    return 420;
}

// The writers through an encoder library of their own, which embed the
// metadata items themselves. An explicit 32 bits promises an alpha channel;
// an automatic choice leaves an opaque picture without one.
bool WriteWithEncoder(FIBITMAP* bitmap, const RunChoices& choices, const OutputSettings& output,
                      const ImageMetadata& metadata, FILE* stream) {
    const std::string& extension = choices.conversion;
    const EmbeddedItems items = ItemsToEmbed(bitmap, metadata);
    const bool alpha = !choices.automaticDepth;
    if (extension == "webp") {
        const WebpEncoding encoding{output.webpQuality, output.webpEffort, alpha, choices.encoderThreads};
        return WriteWebp(bitmap, encoding, items, stream);
    }
    if (extension == "avif") {
        const AvifEncoding encoding{output.avifQuality, output.avifSpeed, ChromaOf(output.avifChroma), alpha,
                                    choices.encoderThreads};
        return WriteAvif(bitmap, encoding, items, stream);
    }
    const JxlEncoding encoding{output.jxlQuality, output.jxlEffort, alpha, choices.encoderThreads};
    return WriteJxl(bitmap, encoding, items, stream);
}

// The writer of the output format, without the metadata it leaves out.
bool WriteWithFormatWriter(FIBITMAP* bitmap, const RunChoices& choices, const OutputSettings& output,
                           const ImageMetadata& metadata, PendingFile& pending) {
    FILE* stream = pending.stream();
    if (!bitmap || !stream) return false;
    const std::string& extension = choices.conversion;
    // An option that exists only at some depths is never dropped in silence.
    if (const auto demanded = DemandedDepths(extension, output);
        demanded && std::ranges::find(*demanded, static_cast<int>(FreeImage_GetBPP(bitmap))) == demanded->end())
        return false;
    if (WritesPackedFormat(extension)) return WritePackedFormat(bitmap, extension, metadata, stream);
    if (extension == "bmp" && FreeImage_GetBPP(bitmap) == 8 && Is(output.bmpColorTable, ColourTable::Exact))
        return WriteBmpWithColourTable(bitmap, choices.saveFlags, stream);
    if (extension == "bmp" && (choices.saveFlags & BMP_SAVE_RLE)) return WriteRunLengthBmp(bitmap, stream);
    if (extension == "jxr") return WriteJxr(bitmap, stream);
    if (extension == "webp" || extension == "avif" || extension == "jxl")
        return WriteWithEncoder(bitmap, choices, output, metadata, stream);
    if (extension == "tiff" && !Is(output.tiffColorMode, ColourMode::Rgb))
        return WriteTiffInColourMode(bitmap, output.tiffColorMode, output.tiffCompression, stream);
    // An explicit 32 bits promises an alpha channel; an automatic choice
    // leaves an opaque picture without one.
    if (extension == "png") return WritePngOutput(bitmap, choices.saveFlags, !choices.automaticDepth, metadata, stream);
    if (extension == "ico" && !FreeImageWritesIcon(bitmap)) return WriteIcon(bitmap, stream);
    if (extension == "pbm") {
        Bitmap swapped = WithBlackAsOne(bitmap);
        if (swapped) return WriteWithFreeImage(swapped.get(), choices.formatCode, choices.saveFlags, stream);
    }
    if (extension == "pfm") {
        // FreeImage writes the top row first; the format stores the bottom
        // row first, and readers that follow it would see the picture
        // upside down.
        Bitmap flipped(FreeImage_Clone(bitmap));
        return flipped && FreeImage_FlipVertical(flipped.get()) &&
               WriteWithFreeImage(flipped.get(), choices.formatCode, choices.saveFlags, stream);
    }
    if (extension == "pgm" || extension == "j2k" || extension == "jp2") {
        Bitmap converted = WithoutPalette(bitmap, extension == "pgm");
        if (converted) return WriteWithFreeImage(converted.get(), choices.formatCode, choices.saveFlags, stream);
    }
    return WriteWithFreeImage(bitmap, choices.formatCode, choices.saveFlags, stream);
}

}  // namespace

bool WriteOutputImage(FIBITMAP* bitmap, const RunChoices& choices, const OutputSettings& output,
                      const ImageMetadata& metadata, PendingFile& pending) {
    if (!bitmap || !pending.stream()) return false;
    AttachForWriter(bitmap, metadata, choices.conversion);
    return WriteWithFormatWriter(bitmap, choices, output, metadata, pending) &&
           CompleteWrittenFile(pending.stream(), metadata, choices.conversion);
}

}  // namespace tolvane
