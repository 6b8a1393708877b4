#pragma once
// ZIP archives written on the spot with libarchive, for the theme tests.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::test {

struct ZipEntry {
    std::string name;
    std::string bytes;
    // The bytes are written this many times, so that a huge entry needs no
    // more memory than one copy.
    int64_t repeat = 1;
    bool deflate = false;
    mode_t type = 0100000;  // regular file; 0120000 symbolic link, 040000 folder
    std::string symlink;    // what a link points at
    std::string hardlink;   // an earlier entry this one is a hard link to
};

// False when libarchive refuses the archive or any entry.
[[nodiscard]] bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace tolvane::test
