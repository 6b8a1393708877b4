#include "engine/InputLoader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/CodecModule.h"
#include "engine/ExifLibrary.h"
#include "engine/LibraryReaders.h"
#include "engine/PngLoader.h"
#include "engine/PngMetadataReader.h"
#include "engine/SrgbConversion.h"
#include "formats/FormatCatalogue.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// Leaves the file's offset where it was.
bool StartsAsPng(int fd) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {};
    ssize_t got = 0;
    do got = pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kPng, 8) == 0;
}

Failure RefusalReason(PictureVerdict verdict) {
    switch (verdict) {
        case PictureVerdict::Accepted: return {};
        case PictureVerdict::Unreadable: return MakeFailure(FailureId::CannotRead, {}, EIO);
        case PictureVerdict::NotAPicture: return MakeFailure(FailureId::NotAPicture);
        case PictureVerdict::Damaged: return MakeFailure(FailureId::Damaged, "the image header is invalid");
        case PictureVerdict::TooLarge: return MakeFailure(FailureId::TooLarge, "more pixels than the limit");
        case PictureVerdict::Implausible:
            return MakeFailure(FailureId::Damaged, "the data is too short for the declared size");
        case PictureVerdict::FileTooLarge: return MakeFailure(FailureId::TooLarge, "the file is beyond the size limit");
    }
    return MakeFailure(FailureId::Damaged, "the image header is invalid");
}

// The kind a file's extension promises; Unknown for one no input format has.
PictureKind KindOfName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return PictureKind::Unknown;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const InputFormatInfo* row = FindInputFormat(extension);
    if (!row) return PictureKind::Unknown;
    static const std::pair<std::string_view, PictureKind> kFamilies[] = {
        {"png", PictureKind::Png},   {"jpg", PictureKind::Jpeg}, {"tiff", PictureKind::Tiff},
        {"webp", PictureKind::Webp}, {"bmp", PictureKind::Bmp},  {"gif", PictureKind::Gif},
        {"avif", PictureKind::Avif}, {"jxl", PictureKind::Jxl}};
    for (const auto& [family, kind] : kFamilies)
        if (row->family == family) return kind;
    return PictureKind::Unknown;
}

FREE_IMAGE_FORMAT LibraryFormat(PictureKind kind) {
    switch (kind) {
        case PictureKind::Jpeg: return FIF_JPEG;
        case PictureKind::Bmp: return FIF_BMP;
        case PictureKind::Tiff: return FIF_TIFF;
        case PictureKind::Gif: return FIF_GIF;
        case PictureKind::Webp: return FIF_WEBP;
        default: return FIF_UNKNOWN;
    }
}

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
    const auto little32 = [&](size_t at) {
        return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
               uint32_t{bytes[at + 3]} << 24;
    };
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint32_t length = little32(pos + 4);
        if (length > bytes.size() - pos - 8) break;
        if (std::memcmp(bytes.data() + pos, "EXIF", 4) == 0)
            return {reinterpret_cast<const char*>(bytes.data() + pos + 8), length};
        pos += 8 + size_t{length} + (length & 1);
    }
    return {};
}

// The orientation the file asks for: a TIFF file's own first directory, the
// Exif block of the others.
int OrientationOf(PictureKind kind, const std::vector<uint8_t>& bytes, FIBITMAP* bitmap) {
    if (kind == PictureKind::Tiff)
        return ExifOrientation({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    std::string_view exif =
        kind == PictureKind::Webp ? WebpExif(bytes) : MetadataValue(bitmap, FIMD_EXIF_RAW, "ExifRaw");
    if (exif.substr(0, 6) == std::string_view("Exif\0\0", 6)) exif.remove_prefix(6);
    return ExifOrientation(exif);
}

// The JPEG decoder fills a picture whose data ends early with grey and says
// nothing; a file without its end marker after the scan data is cut off.
// The scan is found by walking the segments, as an Exif thumbnail holds a
// scan and an end marker of its own.
bool JpegEnds(const std::vector<uint8_t>& bytes) {
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF && bytes[pos + 1] != 0xDA) {
        if (bytes[pos + 1] == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        pos += 2 + (size_t{bytes[pos + 2]} << 8 | bytes[pos + 3]);
    }
    if (pos >= bytes.size()) return false;
    static const uint8_t kEnd[2] = {0xFF, 0xD9};
    return std::search(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), kEnd, kEnd + 2) != bytes.end();
}

Bitmap LoadFromBytes(PictureKind kind, std::vector<uint8_t>& bytes, int flags) {
    MemoryStream memory(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
    if (!memory) return Bitmap();
    return Bitmap(FreeImage_LoadFromMemory(LibraryFormat(kind), memory.get(), flags));
}

// The decoder turns CMYK into RGB by a plain formula whatever profile the
// file has. With a CMYK profile the inks are read again (as the amounts of
// ink, an inverted JPEG's turned round) and converted through it instead.
// The decoder drops a TIFF file's profile when it makes RGB; it is taken
// from the file's own first directory.
void ApplyCmykProfile(PictureKind kind, std::vector<uint8_t>& bytes, FIBITMAP* bitmap, ImageMetadata* metadata) {
    constexpr uint16_t kIccTag = 34675;
    std::string_view profile;
    if (kind == PictureKind::Tiff) {
        profile = TiffTagValue({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, kIccTag);
    } else if (kind == PictureKind::Jpeg) {
        if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap); icc && icc->data)
            profile = {static_cast<const char*>(icc->data), icc->size};
    }
    if (IccColourSpace(profile) != "CMYK") return;
    const Bitmap inks = LoadFromBytes(kind, bytes, kind == PictureKind::Jpeg ? JPEG_CMYK : TIFF_CMYK);
    if (inks && (FreeImage_GetICCProfile(inks.get())->flags & FIICC_COLOR_IS_CMYK))
        ConvertInksToSrgb(inks.get(), std::string(profile), bitmap, metadata);
}

// A check or decoder that refused the file: `otherwise`, unless the code
// that reads the kind lives in a module that could not be loaded.
Failure DecodeFailure(PictureKind kind, Failure otherwise) {
    if ((kind == PictureKind::Avif || kind == PictureKind::Jxl) && !CodecModule())
        return MakeFailure(FailureId::ModuleMissing, "codec");
    return otherwise;
}

Bitmap DecodeWithLibrary(PictureKind kind, std::vector<uint8_t>& bytes, ImageMetadata* metadata) {
    Bitmap bitmap = LoadFromBytes(kind, bytes, 0);
    if (!bitmap) return bitmap;
    ApplyCmykProfile(kind, bytes, bitmap.get(), metadata);
    const int orientation = OrientationOf(kind, bytes, bitmap.get());
    TakeDecoderMetadata(bitmap.get(), metadata);
    if (metadata && kind == PictureKind::Webp) AddExif(*metadata, WebpExif(bytes));
    if (metadata && kind == PictureKind::Tiff)
        AddExif(*metadata, ExifOfTiffFile({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    if (orientation != 1) {
        bitmap = ApplyOrientation(std::move(bitmap), orientation);
        if (metadata) metadata->orientationReset = true;
    }
    return bitmap;
}

}  // namespace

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

Bitmap DecodeCheckedPicture(std::vector<uint8_t>& bytes, const PictureLimits& limits, ImageMetadata* metadata,
                            Failure* failure, const std::string& path) {
    PictureFacts facts;
    const PictureVerdict verdict = CheckPictureBytes(bytes.data(), bytes.size(), &facts, limits);
    if (verdict != PictureVerdict::Accepted) {
        NoteFailure(failure, DecodeFailure(facts.kind, RefusalReason(verdict)));
        return Bitmap();
    }
    if (const PictureKind named = KindOfName(path); named != PictureKind::Unknown && named != facts.kind) {
        NoteFailure(failure, MakeFailure(FailureId::WrongKind));
        return Bitmap();
    }
    if (facts.kind == PictureKind::Jpeg && !JpegEnds(bytes)) {
        NoteFailure(failure, MakeFailure(FailureId::Damaged, "the data ends too early"));
        return Bitmap();
    }
    Bitmap bitmap;
    switch (facts.kind) {
        case PictureKind::Avif: bitmap = DecodeAvif(bytes, metadata); break;
        case PictureKind::Jxl: bitmap = DecodeJxl(bytes, metadata); break;
        default: bitmap = DecodeWithLibrary(facts.kind, bytes, metadata); break;
    }
    if (!bitmap)
        NoteFailure(failure, DecodeFailure(facts.kind, MakeFailure(FailureId::Damaged, "the picture cannot be decoded")));
    return bitmap;
}

Bitmap LoadCheckedInput(const std::string& path, ImageMetadata* metadata, Failure* failure) {
    const PictureKind named = KindOfName(path);
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) {
        NoteFailure(failure, OpenFailure(errno));
        return Bitmap();
    }
    if (StartsAsPng(fd)) {
        if (named != PictureKind::Png && named != PictureKind::Unknown) {
            close(fd);
            NoteFailure(failure, MakeFailure(FailureId::WrongKind));
            return Bitmap();
        }
        return LoadCheckedPng(fd, size, metadata, failure);
    }
    if (named == PictureKind::Png) return LoadCheckedPng(fd, size, metadata, failure);
    const PictureLimits limits = InputPictureLimits();
    std::vector<uint8_t> bytes;
    bool read = false;
    if (size <= limits.maxFileBytes) {
        bytes.resize(static_cast<size_t>(size));
        // A file that shrank while it was read is checked as it is now.
        bytes.resize(ReadFully(fd, bytes.data(), bytes.size()));
        read = true;
    }
    close(fd);
    if (!read) {
        NoteFailure(failure, RefusalReason(PictureVerdict::FileTooLarge));
        return Bitmap();
    }
    return DecodeCheckedPicture(bytes, limits, metadata, failure, path);
}

}  // namespace tolvane
