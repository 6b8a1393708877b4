#pragma once
// One running copy per user: an exclusive flock on a file named after the
// product in the user's runtime folder, held until the lock (or the process)
// ends.

#include <string>

namespace tolvane {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // False when another holder has it or the lock file cannot be made.
    bool Acquire(const std::string& name);
    void Release();

private:
    int fd_ = -1;
};

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may
// enter (with a warning when it is not private), else the private folder
// tolvane-<uid> in $TMPDIR or /tmp; when another user holds that name, a
// fresh private folder beside it, with a warning on standard error. Ends
// with '/'; empty on failure.
std::string RuntimeFolder();

}  // namespace tolvane
