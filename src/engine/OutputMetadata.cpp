/*
 * Puts a picture's metadata into an output file in two stages around the writer. AttachForWriter
 * runs first: it sets the density and, for jpg and tiff, the ICC profile on the bitmap, and for
 * jpg also the Exif, XMP and comment tags for the image library's writer to store.
 * CompleteWrittenFile runs after the writer: for tiff or jp2 it reads the whole stream back, edits
 * the bytes, writes them over the file and truncates it. ItemsToEmbed gathers the same profile,
 * Exif and XMP for writers that embed them through their own encoder.
 */
#include "engine/OutputMetadata.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "formats/ExifLibrary.h"
#include "engine/MetadataContainers.h"

namespace tolvane {

namespace {

constexpr unsigned kDefaultDotsPerMetre = 2835;  // 72 dpi, the library's own default
// A JPEG marker segment holds 65533 bytes after its length; Exif and XMP
// need their signatures in that room too.
constexpr size_t kJpegSegment = 65533;
// The signature ends in two zero bytes, so the length must be given; a plain literal would stop at
// the first zero.
const std::string kJpegExifSignature("Exif\0\0", 6);
constexpr size_t kJpegXmpSignature = 29;

// Compares the extension exactly, with letter case counting.
bool Either(std::string_view extension, std::initializer_list<std::string_view> formats) {
    for (std::string_view format : formats)
        if (extension == format) return true;
    return false;
}

// The length and count are both the byte length because each element is a single byte.
void SetTag(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key, const std::string& value, bool ascii) {
    FITAG* tag = FreeImage_CreateTag();
    if (!tag) return;
    // ASCII values are stored with their end mark.
    const auto length = static_cast<DWORD>(value.size() + (ascii ? 1 : 0));
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagCount(tag, length);
    FreeImage_SetTagType(tag, ascii ? FIDT_ASCII : FIDT_BYTE);
    FreeImage_SetTagValue(tag, value.c_str());
    FreeImage_SetMetadata(model, bitmap, key, tag);
    FreeImage_DeleteTag(tag);
}

// The JPEG comment: a lone Comment as it is, otherwise one line per text.
std::string JpegComment(const ImageMetadata& metadata) {
    // Example: one Comment "hi" gives "hi"; Title "A" and Comment "B" give "Title: A\nComment: B".
    if (metadata.texts.size() == 1 && metadata.texts[0].keyword == "Comment") return metadata.texts[0].text;
    std::string comment;
    for (const MetadataText& item : metadata.texts) {
        if (!comment.empty()) comment += '\n';
        comment += item.keyword + ": " + item.text;
    }
    return comment;
}

bool ReadStream(FILE* stream, std::string& bytes) {
    // Flushing first makes the writer's buffered bytes part of the file before its size is
    // measured.
    if (std::fflush(stream) != 0 || std::fseek(stream, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(stream);
    if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool ReplaceStream(FILE* stream, const std::string& bytes) {
    if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
    // The flush puts the bytes into the file before it is truncated.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) return false;
    // Truncating to the new size removes the old file's tail when the edited bytes are shorter.
    return ftruncate(fileno(stream), static_cast<off_t>(bytes.size())) == 0;
}

}  // namespace

void AttachForWriter(FIBITMAP* bitmap, const ImageMetadata& metadata, std::string_view extension) {
    if (!bitmap) return;
    // A density of 0 in the metadata falls back to the default.
    FreeImage_SetDotsPerMeterX(bitmap, metadata.dotsPerMetreX ? metadata.dotsPerMetreX : kDefaultDotsPerMetre);
    FreeImage_SetDotsPerMeterY(bitmap, metadata.dotsPerMetreY ? metadata.dotsPerMetreY : kDefaultDotsPerMetre);
    // Any profile already on the bitmap is dropped, so the output carries only one that fits.
    FreeImage_DestroyICCProfile(bitmap);
    if (Either(extension, {"jpg", "tiff"}) && ProfileFits(metadata, bitmap)) {
        // Copied because FreeImage_CreateICCProfile takes a non-const pointer.
        std::string profile = metadata.iccProfile;
        FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
    }
    const std::string exif = ExifForOutput(metadata);
    const std::string xmp = XmpForOutput(metadata);
    if (extension == "jpg") {
        // Too large to fit one segment with its signature, Exif is left out: 65528 bytes plus 6 is
        // 65534, which exceeds 65533.
        if (!exif.empty() && exif.size() + kJpegExifSignature.size() <= kJpegSegment)
            SetTag(bitmap, FIMD_EXIF_RAW, "ExifRaw", kJpegExifSignature + exif, false);
        if (!xmp.empty() && xmp.size() + kJpegXmpSignature <= kJpegSegment)
            SetTag(bitmap, FIMD_XMP, "XMLPacket", xmp, false);
        const std::string comment = JpegComment(metadata);
        // Strictly less than the segment, because the ASCII end mark adds one byte.
        if (!comment.empty() && comment.size() < kJpegSegment) SetTag(bitmap, FIMD_COMMENTS, "Comment", comment, true);
    }
}

EmbeddedItems ItemsToEmbed(FIBITMAP* bitmap, const ImageMetadata& metadata) {
    std::string exif = ExifForOutput(metadata);
    // The orientation is read from the same Exif bytes the encoder embeds.
    const int orientation = ExifOrientation(exif);
    return {ProfileFits(metadata, bitmap) ? metadata.iccProfile : std::string(), std::move(exif),
            XmpForOutput(metadata), orientation};
}

bool CompleteWrittenFile(FILE* stream, const ImageMetadata& metadata, std::string_view extension) {
    // TIFF needs this pass only for Exif, XMP or texts. For JP2 the X density alone decides, and
    // AddJp2Boxes writes a resolution only when both densities are nonzero.
    const bool tiff = extension == "tiff" && (!metadata.exif.empty() || !metadata.xmp.empty() || !metadata.texts.empty());
    const bool jp2 = extension == "jp2" && (!metadata.iccProfile.empty() || metadata.dotsPerMetreX);
    if (!tiff && !jp2) return true;
    std::string bytes;
    if (!ReadStream(stream, bytes)) return false;
    if (tiff) {
        // On failure the file stays as the writer made it.
        if (!AddMetadataToTiff(bytes, metadata)) return true;
    } else {
        // The writer may have stored a palette picture as grey; the file says.
        const int space = Jp2ColourSpace(bytes);
        // The profile is kept only when it matches the declared space: a colour profile on an sRGB
        // (16) file whose colours were not reduced, or a grey profile on a grey (17) file.
        // Otherwise the existing colr box stays.
        const bool fits = !metadata.iccProfile.empty() &&
                          ((space == 16 && !metadata.iccIsGrey && !metadata.coloursReduced) ||
                           (space == 17 && metadata.iccIsGrey));
        AddJp2Boxes(bytes, fits ? metadata.iccProfile : std::string(), metadata.dotsPerMetreX,
                    metadata.dotsPerMetreY);
    }
    // Rewritten even when AddJp2Boxes refused, since it leaves the bytes untouched then.
    return ReplaceStream(stream, bytes);
}

}  // namespace tolvane
