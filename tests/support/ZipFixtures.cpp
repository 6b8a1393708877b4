/*
 * Builds ZIP fixtures with libarchive. WriteZip opens the file in zip format at the fastest
 * deflate level and hands each entry in turn to WriteEntry. WriteEntry fills the header, chooses
 * store or deflate for that entry and streams the bytes repeat times. The first call libarchive
 * refuses ends the whole archive with false.
 */
#include "support/ZipFixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace tolvane::test {

namespace {

bool WriteEntry(archive* zip, const ZipEntry& item) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_filetype(entry.get(), item.type);
    archive_entry_set_perm(entry.get(), 0644);
    // A fixed modification time keeps each entry's header the same from one run to the next.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    if (!item.symlink.empty()) archive_entry_set_symlink(entry.get(), item.symlink.c_str());
    if (!item.hardlink.empty()) archive_entry_set_hardlink(entry.get(), item.hardlink.c_str());
    // Only a regular file carries data: bytes of length 4 with repeat 1000 declare 4000 bytes,
    // while links and folders declare 0, so the loop below writes nothing for them.
    const int64_t size = item.type == 0100000 ? static_cast<int64_t>(item.bytes.size()) * item.repeat : 0;
    archive_entry_set_size(entry.get(), size);
    // Compression is chosen per entry, before that entry's header is written, so one archive can
    // hold both stored and deflated entries.
    if (item.deflate ? archive_write_zip_set_compression_deflate(zip) : archive_write_zip_set_compression_store(zip))
        return false;
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK) return false;
    for (int64_t n = 0; size > 0 && n < item.repeat; ++n) {
        if (archive_write_data(zip, item.bytes.data(), item.bytes.size()) != static_cast<la_ssize_t>(item.bytes.size()))
            return false;
    }
    return archive_write_finish_entry(zip) == ARCHIVE_OK;
}

}  // namespace

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    // The parent folder is made first, so a fixture path may point into folders that do not exist
    // yet.
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    // The fastest deflate keeps huge fixtures quick to make.
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        archive_write_set_options(zip.get(), "zip:compression-level=1") != ARCHIVE_OK ||
        archive_write_open_filename(zip.get(), path.c_str()) != ARCHIVE_OK)
        return false;
    for (const ZipEntry& item : entries) {
        if (!WriteEntry(zip.get(), item)) return false;
    }
    return archive_write_close(zip.get()) == ARCHIVE_OK;
}

}  // namespace tolvane::test
