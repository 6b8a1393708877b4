/*
 * Writes a whole file through a hidden temporary file beside it. A link is resolved first and the
 * existing file is checked. The temporary is then created under a random name, filled, flushed,
 * given the old mode and synced before being committed over the target. The folder is synced last.
 * PendingFile holds the temporary between Create and CommitTo.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "platform/FileSystem.h"
#include "platform/PendingFile.h"

namespace tolvane {

namespace {

std::string ResolveLink(const std::string& path) {
    struct stat info{};
    // Only a symbolic link is resolved, so a plain path keeps its form; a link that cannot be
    // resolved falls back to the path itself.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const std::string resolved = RealPath(path);
    return resolved.empty() ? path : resolved;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    const std::string target = ResolveLink(path);

    struct stat existing{};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || access(target.c_str(), W_OK) != 0)) return false;

    const std::string folder = FolderPart(target);
    // For "/a/b.png" the folder is "/a/" and the name prefix is "/a/.b.png.", which keeps the
    // temporary in the target's own folder.
    const std::string hidden = folder + "." + target.substr(folder.size()) + ".";
    std::random_device random;
    PendingFile file;
    // The lambda draws a new random suffix each time it is called.
    if (!file.Create([&] { return hidden + std::to_string(random()); }) || !file.Write(bytes)) return false;
    const int fd = fileno(file.stream());
    // The stdio buffer must reach the descriptor before fsync; the old mode, masked to permission
    // and special bits, carries over to the replacement.
    if (std::fflush(file.stream()) != 0 || (exists && fchmod(fd, existing.st_mode & 07777) != 0) || fsync(fd) != 0)
        return false;
    if (!file.CommitTo(target)) return false;

    // Makes the rename itself durable; the file is complete either way.
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

}  // namespace tolvane
