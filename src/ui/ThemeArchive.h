#pragma once
// Reading theme archives (ZIP). Entries are read into memory only, never
// extracted to disk, and never beyond the size a caller allows.

#include <cstdint>
#include <map>
#include <string>

namespace tolvane {

// Pictures and theme.cfg are small; anything larger is not read.
inline constexpr size_t kMaxThemeEntryBytes = 8 * 1024 * 1024;

// Regular entries with their uncompressed sizes, by name as stored. False
// when the file does not open as an archive.
bool ListArchiveEntries(const std::string& path, std::map<std::string, int64_t>& sizes);

// At most `maxBytes` of the named entry. False when the archive does not open
// or holds no such entry.
bool ReadArchiveEntry(const std::string& path, const std::string& name, size_t maxBytes, std::string& bytes);

}  // namespace tolvane
