#include "formats/png/PngLoader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/png/PlainPngReader.h"
#include "formats/png/PngMetadataReader.h"
#include "formats/png/PngPrecheck.h"
#include "formats/StdioHandle.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// Files up to this size are read whole, checked and decoded from memory: a
// run of thousands of small files spends more on system calls than on pixels.
constexpr off_t kReadWhole = 1 << 20;
// Length, type and CRC around a chunk's data.
constexpr uint64_t kChunkFrame = 12;

bool ReadAt(int fd, uint64_t offset, void* out, size_t count) {
    return lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
           ReadFully(fd, out, count) == count;
}

// The decoder's own copies would reach the writers past the choices the
// metadata record makes; the record is the one source.
void ForgetDecoderMetadata(FIBITMAP* bitmap) {
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(static_cast<FREE_IMAGE_MDMODEL>(model), bitmap, nullptr, nullptr);
    FreeImage_DestroyICCProfile(bitmap);
}

Bitmap DecodeBytes(std::vector<uint8_t>& bytes) {
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory) return Bitmap();
    Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, PNG_DEFAULT));
    FreeImage_CloseMemory(memory);
    return bitmap;
}

std::string_view TypeOf(const PngChunkSpan& chunk) { return {chunk.type.data(), chunk.type.size()}; }

// Why a file the checks refused cannot be converted.
Failure RefusalReason(PngVerdict verdict) {
    switch (verdict) {
        case PngVerdict::Accepted: return {};
        case PngVerdict::Unreadable: return MakeFailure(FailureId::CannotRead, {}, EIO);
        case PngVerdict::NotPng: return MakeFailure(FailureId::WrongKind);
        case PngVerdict::Truncated: return MakeFailure(FailureId::Damaged, "the data ends too early");
        case PngVerdict::BadHeader: return MakeFailure(FailureId::Damaged, "the image header is invalid");
        case PngVerdict::NoImageData: return MakeFailure(FailureId::Damaged, "no image data");
        case PngVerdict::TooManyPixels: return MakeFailure(FailureId::TooLarge, "more pixels than the limit");
        case PngVerdict::MetadataTooLarge: return MakeFailure(FailureId::TooLarge, "metadata too large");
        case PngVerdict::TooManyChunks: return MakeFailure(FailureId::TooLarge, "too many metadata chunks");
    }
    return MakeFailure(FailureId::Damaged, "the image header is invalid");
}

Failure Undecodable() { return MakeFailure(FailureId::Damaged, "the picture cannot be decoded"); }

Bitmap DecodeFromMemory(std::vector<uint8_t>& bytes, ImageMetadata* metadata, Failure& failure) {
    PngChunkMap chunks;
    PngHeader header;
    if (const PngVerdict verdict = PrecheckPngBytes(bytes.data(), bytes.size(), &header, {}, &chunks);
        verdict != PngVerdict::Accepted) {
        failure = RefusalReason(verdict);
        return Bitmap();
    }
    if (metadata) {
        for (const PngChunkSpan& chunk : chunks.metadata)
            AddPngChunk(*metadata, TypeOf(chunk),
                        std::string_view(reinterpret_cast<const char*>(bytes.data() + chunk.offset), chunk.length));
    }
    const std::vector<PngChunkSpan> hidden = PngChunksHiddenFromDecoder(chunks);
    if (Bitmap plain = ReadPlainPng(bytes.data(), bytes.size(), header, chunks, hidden)) return plain;
    RemovePngChunks(bytes, hidden);
    return DecodeBytes(bytes);
}

// The large file stays on disk: checked through the descriptor, then decoded
// through a stream on the same one. One with chunks hidden from the decoder
// is read into memory without them.
Bitmap DecodeFromFile(int& fd, off_t size, ImageMetadata* metadata, Failure& failure) {
    PngChunkMap chunks;
    PngHeader header;
    if (const PngVerdict verdict = PrecheckPngDescriptor(fd, static_cast<uint64_t>(size), &header, {}, &chunks);
        verdict != PngVerdict::Accepted) {
        failure = RefusalReason(verdict);
        return Bitmap();
    }
    if (metadata) {
        std::string data;
        for (const PngChunkSpan& chunk : chunks.metadata) {
            data.resize(chunk.length);
            if (ReadAt(fd, chunk.offset, data.data(), data.size())) AddPngChunk(*metadata, TypeOf(chunk), data);
        }
    }
    // Our own reader reads through the descriptor a piece at a time.
    const auto hidden = PngChunksHiddenFromDecoder(chunks);
    if (Bitmap plain = ReadPlainPng(ByteSource(fd, static_cast<uint64_t>(size)), header, chunks, hidden)) return plain;
    if (!hidden.empty()) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!ReadAt(fd, 0, bytes.data(), bytes.size())) return Bitmap();
        RemovePngChunks(bytes, hidden);
        return DecodeBytes(bytes);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) return Bitmap();
    FILE* stream = fdopen(fd, "rb");
    if (!stream) return Bitmap();
    fd = -1;  // the stream owns it now
    FreeImageIO io = StdioHandleIO();
    Bitmap bitmap(FreeImage_LoadFromHandle(FIF_PNG, &io, stream, PNG_DEFAULT));
    std::fclose(stream);
    return bitmap;
}

}  // namespace

// The profile describes the stored values,
// and the decoder would otherwise bend them to its display gamma first.
std::vector<PngChunkSpan> PngChunksHiddenFromDecoder(const PngChunkMap& chunks) {
    std::vector<PngChunkSpan> hidden = chunks.dropped;
    const auto has = [&](std::string_view type) {
        for (const PngChunkSpan& chunk : chunks.metadata)
            if (TypeOf(chunk) == type) return true;
        return false;
    };
    if (has("iCCP")) {
        for (const PngChunkSpan& chunk : chunks.metadata)
            if (TypeOf(chunk) == "gAMA") hidden.push_back(chunk);
    }
    std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    return hidden;
}

// Cuts the dropped chunks out, last first so that earlier offsets hold.
void RemovePngChunks(std::vector<uint8_t>& bytes, const std::vector<PngChunkSpan>& dropped) {
    for (auto chunk = dropped.rbegin(); chunk != dropped.rend(); ++chunk) {
        const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(chunk->offset - 8);
        bytes.erase(start, start + static_cast<std::ptrdiff_t>(chunk->length + kChunkFrame));
    }
}

Bitmap LoadCheckedPng(const std::string& path, ImageMetadata* metadata, Failure* failure) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) {
        NoteFailure(failure, OpenFailure(errno));
        return Bitmap();
    }
    return LoadCheckedPng(fd, size, metadata, failure);
}

Bitmap DecodeCheckedPngBytes(std::vector<uint8_t>& bytes, ImageMetadata* metadata, Failure* failure) {
    Failure reason;
    Bitmap bitmap = DecodeFromMemory(bytes, metadata, reason);
    if (bitmap) ForgetDecoderMetadata(bitmap.get());
    else NoteFailure(failure, reason ? reason : Undecodable());
    return bitmap;
}

Bitmap LoadCheckedPng(int fd, uint64_t size, ImageMetadata* metadata, Failure* failure) {
    Failure reason;
    Bitmap bitmap;
    if (size <= static_cast<uint64_t>(kReadWhole)) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        errno = 0;
        if (ReadFully(fd, bytes.data(), bytes.size()) == bytes.size())
            bitmap = DecodeFromMemory(bytes, metadata, reason);
        else
            reason = errno ? MakeFailure(FailureId::CannotRead, {}, errno) : MakeFailure(FailureId::Damaged, "the data ends too early");
    } else {
        bitmap = DecodeFromFile(fd, static_cast<off_t>(size), metadata, reason);
    }
    if (fd >= 0) close(fd);
    if (bitmap) ForgetDecoderMetadata(bitmap.get());
    else NoteFailure(failure, reason ? reason : Undecodable());
    return bitmap;
}

}  // namespace tolvane
