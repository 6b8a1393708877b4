#include <cstring>
#include <memory>
#include <string>

#include "engine/ImageWriters.h"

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

}  // namespace

bool WriteRgbaWebp(FIBITMAP* bitmap, int flags, FILE* stream) {
    if (!bitmap || !stream) return false;
    MemoryStream memory(FreeImage_OpenMemory(nullptr, 0));
    if (!memory || !FreeImage_SaveToMemory(FIF_WEBP, bitmap, memory.get(), flags)) return false;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size) || !data) return false;
    std::string webp(reinterpret_cast<const char*>(data), size);
    if (!AddOpaqueAlpha(webp)) return false;
    return std::fwrite(webp.data(), 1, webp.size(), stream) == webp.size();
}

}  // namespace tolvane
