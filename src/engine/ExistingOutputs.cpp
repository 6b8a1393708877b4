/*
 * Decides from file status whether an input is skipped because its output already exists as a
 * regular file.
 */
#include "engine/ExistingOutputs.h"

#include <sys/stat.h>

namespace tolvane {

namespace {
bool Newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}
}  // namespace

bool LeavesExistingOutput(SkipExisting mode, const std::string& input, const std::string& output) {
    if (mode == SkipExisting::Never) return false;
    struct stat out{};
    if (::stat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
    if (mode == SkipExisting::Always) return true;
    struct stat in{};
    // An input whose status cannot be read is converted again; equal timestamps count as not
    // changed, so that file is left alone.
    return ::stat(input.c_str(), &in) == 0 && !Newer(in.st_mtim, out.st_mtim);
}

}  // namespace tolvane
