#include "engine/WebpWriter.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace tolvane {

namespace {

uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

std::string LittleBytes(uint32_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string Chunk(const char* tag, const std::string& payload) {
    std::string chunk = std::string(tag, 4) + LittleBytes(static_cast<uint32_t>(payload.size()), 4) + payload;
    if (payload.size() % 2) chunk += '\0';
    return chunk;
}

// An alpha chunk of any size whose every value is 255: a lossless image
// stream without transforms or colour cache, whose five prefix codes each
// hold a single symbol (green 255, alpha 255, the rest 0), so that no pixel
// takes a bit.
std::string OpaqueAlphaChunk() {
    std::string payload(1, '\x01');  // lossless compression, no filter
    uint64_t bits = 0;
    int used = 0;
    const auto put = [&](uint32_t value, int count) {
        bits |= static_cast<uint64_t>(value) << used;
        used += count;
    };
    put(0, 3);  // no transform, no colour cache, no meta prefix codes
    const auto single = [&](uint32_t symbol) {
        put(1, 1);  // a simple code
        put(0, 1);  // of one symbol
        if (symbol < 2) {
            put(0, 1);
            put(symbol, 1);
        } else {
            put(1, 1);
            put(symbol, 8);
        }
    };
    single(255);  // green: the alpha value
    single(0);    // red
    single(0);    // blue
    single(255);  // alpha
    single(0);    // distance
    for (int i = 0; i < used; i += 8) payload += static_cast<char>(bits >> i & 0xFF);
    return Chunk("ALPH", payload);
}

// Marks a WebP file as having an alpha channel that is opaque everywhere.
// False when the file is not laid out as expected.
bool AddOpaqueAlpha(std::string& webp) {
    if (webp.size() < 20 || webp.compare(0, 4, "RIFF") != 0 || webp.compare(8, 4, "WEBP") != 0) return false;
    size_t vp8x = std::string::npos;
    for (size_t at = 12; at + 8 <= webp.size();) {
        const std::string tag = webp.substr(at, 4);
        const uint32_t size = Little(webp, at + 4, 4);
        if (at + 8 + size > webp.size()) return false;
        if (tag == "VP8X") vp8x = at;
        if (tag == "VP8L") {
            if (size < 5) return false;
            webp[at + 8 + 4] = static_cast<char>(webp[at + 8 + 4] | 0x10);  // alpha_is_used
            if (vp8x != std::string::npos) webp[vp8x + 8] = static_cast<char>(webp[vp8x + 8] | 0x10);
            return true;
        }
        if (tag == "VP8 ") {
            if (size < 10) return false;
            if (vp8x == std::string::npos) {
                // The lossy frame's header holds the size, 14 bits a side.
                const uint32_t width = Little(webp, at + 8 + 6, 2) & 0x3FFF;
                const uint32_t height = Little(webp, at + 8 + 8, 2) & 0x3FFF;
                const std::string header = Chunk(
                    "VP8X", std::string(1, '\x10') + std::string(3, '\0') + LittleBytes(width - 1, 3) + LittleBytes(height - 1, 3));
                webp.insert(at, header);
                at += header.size();
            } else {
                webp[vp8x + 8] = static_cast<char>(webp[vp8x + 8] | 0x10);
            }
            webp.insert(at, OpaqueAlphaChunk());
            const std::string riffSize = LittleBytes(static_cast<uint32_t>(webp.size() - 8), 4);
            webp.replace(4, 4, riffSize);
            return true;
        }
        at += 8 + size + size % 2;
    }
    return false;
}

// Adds the chunks of the items to a complete file; the container then
// announces them.
bool AddItems(std::string& webp, const EmbeddedItems& items) {
    if (items.iccProfile.empty() && items.exif.empty() && items.xmp.empty()) return true;
    const WebPData image{reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
    std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxCreate(&image, 0), WebPMuxDelete);
    if (!mux) return false;
    const auto set = [&](const char* tag, const std::string& bytes) {
        const WebPData chunk{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        return bytes.empty() || WebPMuxSetChunk(mux.get(), tag, &chunk, 1) == WEBP_MUX_OK;
    };
    if (!set("ICCP", items.iccProfile) || !set("EXIF", items.exif) || !set("XMP ", items.xmp)) return false;
    WebPData assembled{};
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) return false;
    webp.assign(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    return true;
}

struct PictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};
struct WriterClear {
    void operator()(WebPMemoryWriter* writer) const { WebPMemoryWriterClear(writer); }
};

}  // namespace

bool WriteWebp(FIBITMAP* bitmap, const WebpEncoding& encoding, const EmbeddedItems& items, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    if ((bpp != 24 && bpp != 32) || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) return false;

    // The command-line encoder's defaults, alpha included, with the two
    // settings the user chooses.
    WebPConfig config;
    if (!WebPConfigInit(&config)) return false;
    config.lossless = encoding.quality >= 100 ? 1 : 0;
    if (!config.lossless) config.quality = static_cast<float>(std::clamp(encoding.quality, 1, 99));
    config.method = std::clamp(encoding.effort, 0, 6);
    // Alpha and analysis on a thread of their own; the file is the same.
    config.thread_level = encoding.threads != 1 ? 1 : 0;
    if (!WebPValidateConfig(&config)) return false;

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return false;
    std::unique_ptr<WebPPicture, PictureFree> owned(&picture);
    picture.width = width;
    picture.height = height;
    picture.use_argb = config.lossless;
    // The bitmap's rows run bottom up: start at the top one and step back.
    const uint8_t* top = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1));
    const int stride = -static_cast<int>(FreeImage_GetPitch(bitmap));
    const bool imported = bpp == 32 ? WebPPictureImportBGRA(&picture, top, stride)
                                    : WebPPictureImportBGR(&picture, top, stride);
    if (!imported) return false;

    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    std::unique_ptr<WebPMemoryWriter, WriterClear> clear(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    if (!WebPEncode(&config, &picture)) return false;
    owned.reset();

    std::string webp(reinterpret_cast<const char*>(memory.mem), memory.size);
    clear.reset();
    // The encoder leaves the alpha channel of an opaque picture out.
    if (encoding.alpha && bpp == 32 && !HasTransparency(bitmap) && !AddOpaqueAlpha(webp)) return false;
    if (!AddItems(webp, items)) return false;
    return std::fwrite(webp.data(), 1, webp.size(), stream) == webp.size();
}

}  // namespace tolvane
