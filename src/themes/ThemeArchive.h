#pragma once
// Reading theme archives (ZIP). Entries are read into memory only, never
// extracted to disk, and never beyond the size a caller allows.

#include <cstdint>
#include <map>
#include <string>

namespace tolvane {

// Pictures and theme.cfg are small: a larger picture is not read, and only this
// much of a larger theme.cfg.
inline constexpr size_t kMaxThemeEntryBytes = 8 * 1024 * 1024;

// A theme needs about a hundred entries. Every entry read scans the archive
// again, so one with many more would stall the desktop at each start.
inline constexpr size_t kMaxThemeArchiveEntries = 1024;

// Regular entries with their uncompressed sizes, by name as stored. False
// when the file does not open as an archive or holds more than
// kMaxThemeArchiveEntries entries of any kind.
bool ListArchiveEntries(const std::string& path, std::map<std::string, int64_t>& sizes);

// At most `maxBytes` of the named entry, the first regular one of that name.
// False, with `bytes` empty, when the archive does not open, holds no such
// entry or the entry is damaged (checked whenever it is read to its end).
bool ReadArchiveEntry(const std::string& path, const std::string& name, size_t maxBytes, std::string& bytes);

}  // namespace tolvane
