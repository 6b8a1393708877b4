#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/Console.h"

namespace tolvane {

namespace {

bool IsPrivate(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

bool IsPrivateFolder(const std::string& folder) {
    struct stat info{};
    return lstat(folder.c_str(), &info) == 0 && IsPrivate(info);
}

std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = base && *base == '/' ? base : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// A shared temporary folder: only a real folder that we own and nobody else
// can write will do. One that another user made first (a folder or a link)
// would otherwise stop every start, so it is named, and a fresh private
// folder of ours takes its place for this process.
std::string SharedTemporaryFolder() {
    static const std::string chosen = [] {
        const std::string base = TemporaryBase();
        std::string folder = base + "tolvane-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        if (IsPrivateFolder(folder)) return folder + "/";
        ConsoleWriteError("Warning: " + folder +
                          " is not a private folder of this user; another user may have made it. Using a new "
                          "private folder instead, so this copy cannot tell whether another one runs.");
        std::string pattern = folder + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ConsoleWriteError("Error: no private folder could be made in " + base);
            return std::string();
        }
        return pattern + "/";
    }();
    return chosen;
}

}  // namespace

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string folder = runtime;
        if (folder.back() != '/') folder += '/';
        // The lock and the socket that takes paths live here: a folder that
        // others may enter or write (a runtime folder set wrongly) would let
        // them hold the lock, or listen in the window's place.
        struct stat info{};
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (IsPrivate(info)) return folder;
            static bool warned = false;
            if (!std::exchange(warned, true))
                ConsoleWriteError("Warning: the runtime folder " + folder +
                                  " is open to other users; using a private folder instead.");
        }
    }
    return SharedTemporaryFolder();
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& name) {
    Release();
    std::string folder = RuntimeFolder();
    if (folder.empty()) return false;
    std::string path = folder + name + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        Release();
        return false;
    }
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace tolvane
