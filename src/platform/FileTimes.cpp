/*
 * Converts local date values to time_t and reads or sets a file's modification time to the
 * nanosecond.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvane {

std::time_t DateValueToTime(int64_t dateValue) {
    const std::time_t asUtc = static_cast<std::time_t>(dateValue);
    std::tm broken{};
    // Splitting the value as UTC and rebuilding it with mktime reads the same calendar fields as
    // local time; tm_isdst -1 lets mktime decide on daylight saving.
    gmtime_r(&asUtc, &broken);
    broken.tm_isdst = -1;
    return mktime(&broken);
}

bool ReadModificationTime(const std::string& path, timespec& time) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return false;
    time = info.st_mtim;
    return true;
}

bool SetModificationTime(const std::string& path, timespec time) { return SetModificationTimeAt(AT_FDCWD, path, time); }

bool SetModificationTimeAt(int folder, const std::string& path, timespec time) {
    // The first entry is the access time, left as it is by UTIME_OMIT; flags 0 follow a symbolic
    // link.
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(folder, path.c_str(), times, 0) == 0;
}

}  // namespace tolvane
