#include "formats/ExifLibrary.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace tolvane {

namespace {

void QuietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

const Exiv2::byte* BytesOf(std::string_view data) { return reinterpret_cast<const Exiv2::byte*>(data.data()); }

// Tags that describe the layout of the picture, or the resolution that the
// density item sets: the written file's own values stand.
bool BelongsToPicture(const Exiv2::Exifdatum& tag) {
    if (tag.groupName() != "Image") return tag.groupName() == "Thumbnail";
    switch (tag.tag()) {
    case 0x00FE: case 0x0100: case 0x0101: case 0x0102: case 0x0103: case 0x0106: case 0x0111:
    case 0x0115: case 0x0116: case 0x0117: case 0x011A: case 0x011B: case 0x011C: case 0x0128:
    case 0x013D: case 0x0140: case 0x0142: case 0x0143: case 0x0144: case 0x0145: case 0x0152:
    case 0x0153: case 0x02BC: case 0x8773: case 0x014A:
        return true;
    default:
        return false;
    }
}

// What an Exif block taken from a TIFF file leaves out besides the layout:
// the other pictures' directories, and the blocks of other kinds (IPTC,
// image resources, layers) that only ride in the file's directory.
bool StaysWithTheFile(const Exiv2::Exifdatum& tag) {
    const std::string group = tag.groupName();
    if (group.rfind("Sub", 0) == 0 || (group.rfind("Image", 0) == 0 && group != "Image")) return true;
    if (group != "Image") return false;
    return tag.tag() == 0x83BB || tag.tag() == 0x8649 || tag.tag() == 0x935C;
}

}  // namespace

std::string ExifOfTiffFile(std::string_view tiff) {
    constexpr uint16_t kExifDirectory = 0x8769, kGpsDirectory = 0x8825;
    if (TiffTagValue(tiff, kExifDirectory).empty() && TiffTagValue(tiff, kGpsDirectory).empty()) return {};
    QuietLibrary();
    try {
        Exiv2::ExifData data;
        Exiv2::IptcData iptc;
        Exiv2::XmpData xmp;
        const Exiv2::ByteOrder order =
            Exiv2::TiffParser::decode(data, iptc, xmp, BytesOf(tiff), static_cast<uint32_t>(tiff.size()));
        if (order == Exiv2::invalidByteOrder) return {};
        Exiv2::ExifData kept;
        for (const Exiv2::Exifdatum& tag : data)
            if (!BelongsToPicture(tag) && !StaysWithTheFile(tag)) kept.add(tag);
        if (kept.empty()) return {};
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, kept);
        return std::string(blob.begin(), blob.end());
    } catch (...) {
        return {};
    }
}

size_t ExifEntryCount(std::string_view exif) {
    QuietLibrary();
    try {
        Exiv2::ExifData data;
        if (Exiv2::ExifParser::decode(data, BytesOf(exif), static_cast<uint32_t>(exif.size())) ==
            Exiv2::invalidByteOrder)
            return 0;
        return data.count();
    } catch (...) {
        return 0;
    }
}

bool AddMetadataToTiff(std::string& tiff, const ImageMetadata& metadata) {
    QuietLibrary();
    try {
        Exiv2::ExifData data;
        const std::string exif = ExifForOutput(metadata);
        if (!exif.empty()) Exiv2::ExifParser::decode(data, BytesOf(exif), static_cast<uint32_t>(exif.size()));
        std::string description = TextOf(metadata, "Description");
        if (description.empty()) description = TextOf(metadata, "Title");
        const std::pair<const char*, std::string> texts[] = {
            {"Exif.Image.ImageDescription", description},
            {"Exif.Image.Artist", TextOf(metadata, "Author")},
            {"Exif.Image.Copyright", TextOf(metadata, "Copyright")},
        };
        for (const auto& [key, text] : texts)
            if (!text.empty()) data[key] = text;
        const std::string xmp = XmpForOutput(metadata);
        if (data.empty() && xmp.empty()) return true;

        auto image = Exiv2::ImageFactory::open(BytesOf(tiff), static_cast<long>(tiff.size()));
        if (!image.get() || image->imageType() != Exiv2::ImageType::tiff) return false;
        // The library reads these bytes in place until it writes; `tiff`
        // takes the result back in its own storage, so a large picture is
        // held twice at most.
        // Reading first keeps what the file holds already (its profile).
        image->readMetadata();
        Exiv2::ExifData& written = image->exifData();
        for (const Exiv2::Exifdatum& tag : data)
            if (!BelongsToPicture(tag)) written[tag.key()] = tag.value();
        if (!xmp.empty()) {
            // Stored as given: the packet is never parsed.
            image->setXmpPacket(xmp);
            image->writeXmpFromPacket(true);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return false;
        tiff.resize(static_cast<size_t>(io.size()));
        const long got = io.read(reinterpret_cast<Exiv2::byte*>(tiff.data()), static_cast<long>(tiff.size()));
        io.close();
        return got == static_cast<long>(tiff.size());
    } catch (...) {
        return false;
    }
}

}  // namespace tolvane
