/*
 * Reads ZIP theme archives with libarchive, opening a fresh read handle per call that the
 * unique_ptr deleter frees on every return path. Listing and reading each scan the archive's
 * headers from its start.
 */
#include "themes/ThemeArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace tolvane {

namespace {

struct ArchiveCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

ArchiveHandle OpenZip(const std::string& path) {
    ArchiveHandle handle(archive_read_new());
    if (!handle) return nullptr;
    archive_read_support_format_zip(handle.get());
    // Only the ZIP format is enabled; anything else fails to open and yields null.
    if (archive_read_open_filename(handle.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) return nullptr;
    return handle;
}

bool IsRegular(archive_entry* entry) { return archive_entry_filetype(entry) == AE_IFREG; }

}  // namespace

bool ListArchiveEntries(const std::string& path, std::map<std::string, int64_t>& sizes) {
    ArchiveHandle handle = OpenZip(path);
    if (!handle) return false;
    archive_entry* entry = nullptr;
    int status;
    size_t count = 0;
    while ((status = archive_read_next_header(handle.get(), &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
        // Every header counts toward the limit, directories and links included.
        if (++count > kMaxThemeArchiveEntries) return false;
        if (IsRegular(entry) && archive_entry_pathname(entry))
            sizes[archive_entry_pathname(entry)] = archive_entry_size(entry);
        archive_read_data_skip(handle.get());
    }
    // A read error after some regular entries were listed still answers true with what was found.
    return status == ARCHIVE_EOF || !sizes.empty();
}

bool ReadArchiveEntry(const std::string& path, const std::string& name, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    ArchiveHandle handle = OpenZip(path);
    if (!handle) return false;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(handle.get(), &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
        const char* entryName = archive_entry_pathname(entry);
        if (!IsRegular(entry) || !entryName || name != entryName) {
            archive_read_data_skip(handle.get());
            continue;
        }
        // Reading on past `maxBytes` until the entry ends is what makes libarchive
        // check its size and CRC, so a damaged entry is not taken for a good one.
        // A caller that wants only the head of a longer entry gets it unchecked.
        char buffer[16 * 1024];
        for (;;) {
            // Each read asks at most for the room left, so bytes never grows past maxBytes; with
            // no room left, one more full buffer is read and dropped before returning true.
            const size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
            const la_ssize_t got = archive_read_data(handle.get(), buffer, want ? want : sizeof buffer);
            // A failed read discards any partial data.
            if (got < 0) {
                bytes.clear();
                return false;
            }
            if (got == 0 || bytes.size() >= maxBytes) return true;
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    return false;
}

}  // namespace tolvane
