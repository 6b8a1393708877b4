#pragma once
// Bytes at an offset of either a memory block or an open file, without
// holding more than a caller's small buffer at once.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolvane {

class ByteSource {
public:
    ByteSource(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
    ByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}

    uint64_t size() const { return size_; }

    bool Read(uint64_t offset, void* out, size_t count) const {
        if (offset > size_ || count > size_ - offset) return false;
        if (data_) {
            if (count) std::memcpy(out, data_ + offset, count);
            return true;
        }
        auto* bytes = static_cast<uint8_t*>(out);
        while (count > 0) {
            const ssize_t got = pread(fd_, bytes, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            bytes += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    // The bytes in place when they are in memory, else read into `scratch`
    // (room for `count`); null when they cannot be read.
    const uint8_t* View(uint64_t offset, size_t count, uint8_t* scratch) const {
        if (data_) return offset <= size_ && count <= size_ - offset ? data_ + offset : nullptr;
        return Read(offset, scratch, count) ? scratch : nullptr;
    }

private:
    const uint8_t* data_ = nullptr;
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace tolvane
