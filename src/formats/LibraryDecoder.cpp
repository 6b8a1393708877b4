#include "formats/LibraryDecoder.h"

#include <cstring>
#include <string>
#include <string_view>

#include "formats/ByteOrder.h"
#include "formats/ExifLibrary.h"
#include "formats/SrgbConversion.h"
#include "formats/png/PngMetadataReader.h"

namespace tolvane {

namespace {

std::string_view MetadataValue(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag) return {};
    return {static_cast<const char*>(FreeImage_GetTagValue(tag)), FreeImage_GetTagLength(tag)};
}

// What the decoder kept besides the pixels, taken into the record; then the
// decoder's copies go, as the record is the one source for the writers.
void TakeDecoderMetadata(FIBITMAP* bitmap, ImageMetadata* metadata) {
    if (metadata) {
        if (FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap); icc && icc->data && icc->size)
            AddIccProfile(*metadata, std::string(static_cast<const char*>(icc->data), icc->size));
        AddExif(*metadata, MetadataValue(bitmap, FIMD_EXIF_RAW, "ExifRaw"));
        std::string_view xmp = MetadataValue(bitmap, FIMD_XMP, "XMLPacket");
        while (!xmp.empty() && xmp.back() == '\0') xmp.remove_suffix(1);
        metadata->xmp = std::string(xmp);
    }
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(static_cast<FREE_IMAGE_MDMODEL>(model), bitmap, nullptr, nullptr);
    FreeImage_DestroyICCProfile(bitmap);
}

// The payload of a WebP file's EXIF chunk, which the image library does not
// hand on; the guard has checked every chunk lies within the file.
std::string_view WebpExif(const std::vector<uint8_t>& bytes) {
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint32_t length = Little32(bytes.data() + pos + 4);
        if (length > bytes.size() - pos - 8) break;
        if (std::memcmp(bytes.data() + pos, "EXIF", 4) == 0)
            return {reinterpret_cast<const char*>(bytes.data() + pos + 8), length};
        pos += 8 + size_t{length} + (length & 1);
    }
    return {};
}

// The orientation the file asks for: a TIFF file's own first directory, the
// Exif block of the others.
int OrientationOf(LibraryQuirk quirk, const std::vector<uint8_t>& bytes, FIBITMAP* bitmap) {
    if (quirk == LibraryQuirk::Tiff)
        return ExifOrientation({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    std::string_view exif =
        quirk == LibraryQuirk::Webp ? WebpExif(bytes) : MetadataValue(bitmap, FIMD_EXIF_RAW, "ExifRaw");
    if (exif.substr(0, 6) == std::string_view("Exif\0\0", 6)) exif.remove_prefix(6);
    return ExifOrientation(exif);
}

Bitmap LoadFromBytes(FREE_IMAGE_FORMAT format, std::vector<uint8_t>& bytes, int flags) {
    MemoryStream memory(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
    if (!memory) return Bitmap();
    return Bitmap(FreeImage_LoadFromMemory(format, memory.get(), flags));
}

// The decoder turns CMYK into RGB by a plain formula whatever profile the
// file has. With a CMYK profile the inks are read again (as the amounts of
// ink, an inverted JPEG's turned round) and converted through it instead.
// The decoder drops a TIFF file's profile when it makes RGB; it is taken
// from the file's own first directory.
void ApplyCmykProfile(FREE_IMAGE_FORMAT format, LibraryQuirk quirk, std::vector<uint8_t>& bytes, FIBITMAP* bitmap, ImageMetadata* metadata) {
    constexpr uint16_t kIccTag = 34675;
    std::string_view profile;
    if (quirk == LibraryQuirk::Tiff) {
        profile = TiffTagValue({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, kIccTag);
    } else if (quirk == LibraryQuirk::Jpeg) {
        if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap); icc && icc->data)
            profile = {static_cast<const char*>(icc->data), icc->size};
    }
    if (IccColourSpace(profile) != "CMYK") return;
    const Bitmap inks = LoadFromBytes(format, bytes, quirk == LibraryQuirk::Jpeg ? JPEG_CMYK : TIFF_CMYK);
    if (inks && (FreeImage_GetICCProfile(inks.get())->flags & FIICC_COLOR_IS_CMYK))
        ConvertInksToSrgb(inks.get(), std::string(profile), bitmap, metadata);
}

}  // namespace

Bitmap DecodeWithImageLibrary(FREE_IMAGE_FORMAT format, LibraryQuirk quirk, std::vector<uint8_t>& bytes,
                              ImageMetadata* metadata) {
    Bitmap bitmap = LoadFromBytes(format, bytes, 0);
    if (!bitmap) return bitmap;
    ApplyCmykProfile(format, quirk, bytes, bitmap.get(), metadata);
    const int orientation = OrientationOf(quirk, bytes, bitmap.get());
    TakeDecoderMetadata(bitmap.get(), metadata);
    if (metadata && quirk == LibraryQuirk::Webp) AddExif(*metadata, WebpExif(bytes));
    if (metadata && quirk == LibraryQuirk::Tiff)
        AddExif(*metadata, ExifOfTiffFile({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    if (orientation != 1) {
        bitmap = ApplyOrientation(std::move(bitmap), orientation);
        if (metadata) metadata->orientationReset = true;
    }
    return bitmap;
}


Bitmap ApplyOrientation(Bitmap bitmap, int orientation) {
    // The library turns counter-clockwise for a positive angle.
    const auto turn = [](Bitmap in, double angle) {
        return Replace(std::move(in), [angle](FIBITMAP* b) { return FreeImage_Rotate(b, angle); });
    };
    const auto flip = [](Bitmap in, bool horizontal) {
        if (in && !(horizontal ? FreeImage_FlipHorizontal(in.get()) : FreeImage_FlipVertical(in.get())))
            return Bitmap();
        return in;
    };
    switch (orientation) {
        case 2: return flip(std::move(bitmap), true);
        case 3: return turn(std::move(bitmap), 180);
        case 4: return flip(std::move(bitmap), false);
        case 5: return flip(turn(std::move(bitmap), -90), true);
        case 6: return turn(std::move(bitmap), -90);
        case 7: return flip(turn(std::move(bitmap), -90), false);
        case 8: return turn(std::move(bitmap), 90);
        default: return bitmap;
    }
}

}  // namespace tolvane
