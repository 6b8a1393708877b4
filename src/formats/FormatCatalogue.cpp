/*
 * Holds the constant tables of output formats and of input extensions the program only names,
 * answers lookups on them, and keeps the run's set of accepted input extensions. Output queries
 * scan kOutputs linearly and parse a row's comma-separated depth list on each call. Input
 * descriptions ask the reader registry first and fall back to kInputs. A selection flows from
 * ParseInputFormats (families, each once) through ExtensionsOf (every extension of those families'
 * reader rows) into selectedExtensions, which IsAcceptedInputExtension reads under a shared lock.
 * Until SelectInputFormats succeeds, the accepted set is just "png".
 */
#include "formats/FormatCatalogue.h"

#include <FreeImage.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <charconv>

#include "formats/InputReaders.h"

namespace tolvane {

namespace {

// Row order is the order OutputCatalogue hands out. FindOutputFormat returns the first row whose
// extension matches, so each extension must appear once. Each bppList must stay ascending, because
// NearestAllowedBpp returns the first depth not below the request.
constexpr OutputFormatInfo kOutputs[] = {
    {"bmp", FIF_BMP, "Windows or OS/2 Bitmap", "1,4,8,16,24,32"},
    {"dds", kDdsFormatCode, "DirectDraw Surface", "32"},
    {"exr", FIF_EXR, "ILM OpenEXR", "96"},
    {"gif", FIF_GIF, "Graphics Interchange Format", "8"},
    {"hdr", FIF_HDR, "High Dynamic Range Image", "96"},
    {"ico", FIF_ICO, "Windows Icon", "1,4,8,16,24,32"},
    {"j2k", FIF_J2K, "JPEG-2000 Codestream", "8,24,32,48"},
    {"jng", FIF_JNG, "JPEG Network Graphics", "24,32"},
    {"jp2", FIF_JP2, "JPEG-2000 File Format", "8,24,32,48"},
    {"jpg", FIF_JPEG, "JPEG File Format", "8,24"},
    {"jxr", FIF_JXR, "JPEG XR Image Format", "1,8,16,24,32,48,96"},
    {"pbm", FIF_PBM, "Portable Bitmap", "1"},
    {"pcx", kPcxFormatCode, "ZSoft Paintbrush", "24"},
    {"pfm", FIF_PFM, "Portable Floatmap", "96"},
    {"pgm", FIF_PGM, "Portable Greymap", "8"},
    {"png", FIF_PNG, "Portable Network Graphics", "1,4,8,24,32,48"},
    {"ppm", FIF_PPM, "Portable Pixelmap", "24,48"},
    {"psd", kPsdFormatCode, "Adobe Photoshop", "32"},
    {"tga", FIF_TARGA, "Truevision Targa", "8,16,24,32"},
    {"tiff", FIF_TIFF, "Tagged Image File Format", "1,4,8,24,32,48,96"},
    {"wbmp", FIF_WBMP, "Wireless Bitmap", "1"},
    {"webp", FIF_WEBP, "Google WebP Image Format", "24,32"},
    {"xpm", FIF_XPM, "X11 Pixmap Format", "24"},
    {"avif", kAvifFormatCode, "AV1 Image File Format", "24,32"},
    {"jxl", kJxlFormatCode, "JPEG XL Image Format", "24,32,48,64"},
};

// FAMILY rows are their own family, MEMBER rows name another extension as their family, and RAW
// rows all belong to the "raw" family. All three macros are undefined after the table so they
// cannot leak into later code.
#define FAMILY(ext, desc) {ext, ext, desc}
#define MEMBER(ext, family, desc) {ext, family, desc}
#define RAW(ext, desc) {ext, "raw", desc}

// Input formats the program names but does not read; those it reads are the
// rows of the reader registry (InputReaders.h).
constexpr InputFormatInfo kInputs[] = {
    FAMILY("dds", "DirectDraw Surface File"),
    FAMILY("emf", "Enhanced Metafile Format"),
    MEMBER("emz", "emf", "Enhanced Metafile Format"),
    FAMILY("hdr", "High Dynamic Range File"),
    MEMBER("hdri", "hdr", "High Dynamic Range File"),
    FAMILY("ico", "Windows Icon"),
    FAMILY("pcd", "Kodak PhotoCD File"),
    MEMBER("pcd1", "pcd", "Kodak PhotoCD File"),
    MEMBER("pcds", "pcd", "Kodak PhotoCD File"),
    MEMBER("ppcd", "pcd", "Kodak PhotoCD File"),
    FAMILY("pcx", "ZSoft Paintbrush File"),
    FAMILY("pic", "Macintosh PICT"),
    MEMBER("pict", "pic", "Macintosh PICT"),
    MEMBER("pct", "pic", "Macintosh PICT"),
    FAMILY("psd", "Adobe Photoshop File"),
    FAMILY("tga", "Truevision Targa"),
    MEMBER("targa", "tga", "Truevision Targa"),
    FAMILY("wmf", "Windows Metafile Format"),
    MEMBER("wmz", "wmf", "Windows Metafile Format"),
    MEMBER("apm", "wmf", "Aldus Placeable Metafile"),
    FAMILY("raw", "Camera RAW Image"),
    RAW("raw1", "Camera RAW Image"),
    RAW("raw2", "Camera RAW Image"),
    RAW("3fr", "Hasselblad Camera RAW Image"),
    RAW("arw", "Sony Camera RAW Image"), RAW("sr2", "Sony Camera RAW Image"), RAW("srf", "Sony Camera RAW Image"),
    RAW("bay", "Casio Camera RAW Image"),
    RAW("bmq", "NuCore RAW Image"),
    RAW("cap", "Phase One Camera RAW Image"), RAW("iiq", "Phase One Camera RAW Image"),
    RAW("eip", "Phase One Camera RAW Image"),
    RAW("cine", "Phantom RAW Image"),
    RAW("cr2", "Canon Camera RAW Image"), RAW("crw", "Canon Camera RAW Image"),
    RAW("cs1", "Capture Shop RAW Image"),
    RAW("dc2", "Kodak Camera RAW Image"), RAW("dcr", "Kodak Camera RAW Image"),
    RAW("drf", "Kodak Camera RAW Image"), RAW("dsc", "Kodak Camera RAW Image"),
    RAW("k25", "Kodak Camera RAW Image"), RAW("kc2", "Kodak Camera RAW Image"),
    RAW("kdc", "Kodak Camera RAW Image"), RAW("dcs", "Kodak Camera RAW Image"),
    RAW("dng", "Adobe Digital Negative Image"),
    RAW("erf", "Epson Camera RAW Image"),
    RAW("fff", "Imacon Camera RAW Image"),
    RAW("ia", "Sinar RAW Image"), RAW("sti", "Sinar RAW Image"),
    RAW("mdc", "Minolta Camera RAW Image"), RAW("mrw", "Minolta Camera RAW Image"),
    RAW("mef", "Mamiya Camera RAW Image"), RAW("mos", "Mamiya Camera RAW Image"),
    RAW("nef", "Nikon Camera RAW Image"), RAW("nrw", "Nikon Camera RAW Image"),
    RAW("orf", "Olympus Camera RAW Image"),
    RAW("pef", "Pentax Camera RAW Image"), RAW("ptx", "Pentax Camera RAW Image"),
    RAW("pxn", "Logitech Camera RAW Image"),
    RAW("qtk", "Apple Quicktake Camera RAW Image"),
    RAW("raf", "Fuji Camera RAW Image"),
    RAW("rdc", "Digital Foto Maker RAW Image"),
    RAW("rw2", "Panasonic Camera RAW Image"),
    RAW("rwz", "Rawzor Camera RAW Image"),
    RAW("x3f", "Sigma Camera RAW Image"),
    RAW("ari", "ARRI RAW Image"),
    RAW("r3d", "RED RAW Image"),
    RAW("rwl", "Leica Camera RAW Image"),
};

#undef FAMILY
#undef MEMBER
#undef RAW

// BuildAcceptedInputExtensions expands these families through the reader registry.
// selectedExtensions below starts from the same single name.
constexpr std::string_view kInputFormats[] = {"png"};

// The accepted extensions of the run: set once the settings are known, read
// by every gathering thread.
std::shared_mutex selectionLock;
// Replaced whole, by a move under the unique lock, so a reader under the shared lock sees either
// the old list or the new one, never a mix.
std::vector<std::string> selectedExtensions = {"png"};

// Lowers only the ASCII letters 'A' to 'Z'. Every other byte, including those of UTF-8 sequences,
// passes unchanged, so the result never depends on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Both spans view static arrays, so they stay valid for the whole run.
std::span<const OutputFormatInfo> OutputCatalogue() { return kOutputs; }
std::span<const std::string_view> InputFormatList() { return kInputFormats; }

// Every extension of the reader rows of these families, in their order.
std::vector<std::string> ExtensionsOf(std::span<const std::string> families) {
    std::vector<std::string> extensions;
    for (const std::string& family : families) {
        // A family with no reader row is skipped, so an unknown name adds nothing rather than
        // failing the call.
        const InputReader* reader = InputReaderOfExtension(family);
        if (!reader) continue;
        std::string_view list = reader->extensions;
        // Splits the row's list at commas: "jpg,jpeg" gives "jpg" and then "jpeg". A trailing
        // comma empties the list and ends the loop without an empty entry, but two commas in a row
        // would add an empty string. Extensions shared by two families are not deduplicated.
        while (!list.empty()) {
            const size_t comma = list.find(',');
            extensions.emplace_back(list.substr(0, comma));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return extensions;
}

std::vector<std::string> BuildAcceptedInputExtensions() {
    // The string_view names are copied into strings only because ExtensionsOf takes a span of
    // std::string.
    return ExtensionsOf(std::vector<std::string>(std::begin(kInputFormats), std::end(kInputFormats)));
}

// Linear, exact and case-sensitive, so callers must pass the lower-case extension.
const OutputFormatInfo* FindOutputFormat(std::string_view extension) {
    for (const OutputFormatInfo& row : kOutputs)
        if (row.extension == extension) return &row;
    return nullptr;
}

const InputFormatInfo* FindInputFormat(std::string_view extension) {
    for (const InputFormatInfo& row : kInputs)
        if (row.extension == extension) return &row;
    return nullptr;
}

bool IsOutputFormat(std::string_view extension) { return FindOutputFormat(extension) != nullptr; }

// "1,4,8" yields {1, 4, 8}. An unknown extension yields an empty vector. An item that from_chars
// cannot parse stays 0 in the result.
std::vector<int> AllowedBpps(std::string_view extension) {
    std::vector<int> depths;
    const OutputFormatInfo* row = FindOutputFormat(extension);
    if (!row) return depths;
    std::string_view list = row->bppList;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        int value = 0;
        std::from_chars(item.data(), item.data() + item.size(), value);
        depths.push_back(value);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return depths;
}

bool IsBppAllowed(std::string_view extension, int bpp) {
    if (!FindOutputFormat(extension)) return false;
    // 0 returns before the list is parsed. Any other value, negative ones included, must equal a
    // listed depth exactly.
    if (bpp == 0) return true;
    std::vector<int> depths = AllowedBpps(extension);
    return std::find(depths.begin(), depths.end(), bpp) != depths.end();
}

// For png (1,4,8,24,32,48), a request of 16 gives 24 and 64 gives the largest, 48. A request of 0
// or less gives the first depth, 1. An unknown format has no depths and gives 0.
int NearestAllowedBpp(std::string_view extension, int bpp) {
    std::vector<int> depths = AllowedBpps(extension);
    for (int depth : depths)
        if (depth >= bpp) return depth;
    return depths.empty() ? 0 : depths.back();
}

int32_t OutputFormatCode(std::string_view extension) {
    const OutputFormatInfo* row = FindOutputFormat(extension);
    // 0 when the extension is not a row of kOutputs.
    return row ? row->formatCode : 0;
}

std::string OutputDescription(std::string_view extension) {
    const OutputFormatInfo* row = FindOutputFormat(extension);
    return row ? std::string(row->description) : std::string();
}

std::string InputDescription(std::string_view extension) {
    // An extension with a reader row is described by that row, so kInputs answers only for
    // extensions the program names but cannot read.
    if (const InputReader* reader = InputReaderOfExtension(extension)) return std::string(reader->description);
    const InputFormatInfo* row = FindInputFormat(extension);
    return row ? std::string(row->description) : std::string();
}

bool IsAcceptedInputExtension(std::string_view extension) {
    // Lowers the candidate before the lock is taken, which keeps the shared section to the search.
    // The stored list is compared as it stands.
    const std::string lower = Lower(extension);
    std::shared_lock lock(selectionLock);
    return std::find(selectedExtensions.begin(), selectedExtensions.end(), lower) != selectedExtensions.end();
}

std::span<const std::string_view> ReadableInputFormats() {
    // Built once, on the first call, in the registry's order, with thread-safe static
    // initialisation. The returned span views this static vector and stays valid for the rest of
    // the run.
    static const std::vector<std::string_view> families = [] {
        std::vector<std::string_view> list;
        for (const InputReader* reader : InputReaders()) list.push_back(reader->family);
        return list;
    }();
    return families;
}

bool ParseInputFormats(std::string_view text, std::vector<std::string>& families) {
    // The output is cleared first, and on a false return it keeps the families added before the
    // failing word.
    families.clear();
    // Keeps first-seen order and drops repeats, so "png,PNG,.png" gives one family.
    const auto add = [&](std::string_view family) {
        if (std::find(families.begin(), families.end(), family) == families.end()) families.emplace_back(family);
    };
    while (true) {
        const size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty() && item.front() == '.') item.remove_prefix(1);
        const std::string word = Lower(item);
        // "all" adds every registry family, so a list such as "all,jpg" adds nothing more for jpg.
        if (word == "all") {
            for (const InputReader* reader : InputReaders()) add(reader->family);
        } else {
            const InputReader* reader = InputReaderOfExtension(word);
            // One word with no reader row refuses the whole list.
            if (!reader) return false;
            add(reader->family);
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Reached only when every item was either "all" or had a reader row.
    return !families.empty();
}

bool SelectInputFormats(std::string_view text) {
    std::vector<std::string> families;
    // Parsing and expansion both finish before the lock is taken. A refused list therefore leaves
    // the selection as it was, and readers wait only for the move.
    if (!ParseInputFormats(text, families)) return false;
    std::vector<std::string> extensions = ExtensionsOf(families);
    std::unique_lock lock(selectionLock);
    selectedExtensions = std::move(extensions);
    return true;
}

std::vector<std::string> SelectedInputExtensions() {
    std::shared_lock lock(selectionLock);
    // Returns a copy taken under the shared lock, so the caller may keep using it while another
    // thread changes the selection.
    return selectedExtensions;
}

}  // namespace tolvane
