#pragma once
// File modification times and "date values" (whole seconds since 1970
// counted in local time, the form dates are stored in the settings).

#include <cstdint>
#include <ctime>
#include <string>

namespace tolvane {

// The moment a local date value names, by the local time-zone rules.
std::time_t DateValueToTime(int64_t dateValue);
// Modification time of a file, to the nanosecond; false when it cannot be read.
bool ReadModificationTime(const std::string& path, timespec& time);
// Sets the modification time only (access time untouched), to the
// nanosecond, so that a copied time compares equal to its source.
bool SetModificationTime(const std::string& path, timespec time);
// The same for `path` below the folder `folder` (a descriptor, or AT_FDCWD).
bool SetModificationTimeAt(int folder, const std::string& path, timespec time);

}  // namespace tolvane
