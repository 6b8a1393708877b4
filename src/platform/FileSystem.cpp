/*
 * Wraps POSIX calls: opening checked regular files, looping reads, folding stat results into
 * PathStatus, listing folders, and splitting path text. StatPath and StatPathAt share StatusOf, so
 * both report kind, size, device and inode the same way. Both also flag a path the system refused
 * as too long.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace tolvane {

int OpenRegularFile(const std::string& path, uint64_t* size) {
    // O_NONBLOCK keeps open from waiting on a FIFO; F_SETFL clears it again once the descriptor is
    // known to be a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        // A folder or a device says why it cannot be read as a file.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? errno : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

size_t ReadFully(int fd, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, static_cast<char*>(data) + done, size - done);
        // An interrupted read is retried; an error or end of file stops the loop with the bytes
        // read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

namespace {
PathStatus StatusOf(int result, const struct stat& info) {
    PathStatus status;
    if (result != 0) {
        // Only ENAMETOOLONG is told apart; every other failure is plain Missing.
        status.tooLong = errno == ENAMETOOLONG;
        return status;
    }
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    if (S_ISDIR(info.st_mode)) {
        status.kind = PathKind::Folder;
    } else if (S_ISREG(info.st_mode)) {
        status.kind = PathKind::File;
        status.size = static_cast<uint64_t>(info.st_size);
    }
    return status;
}
}  // namespace

PathStatus StatPath(const std::string& path) {
    struct stat info {};
    // An embedded NUL would cut the C string short and stat a different path, so such a path
    // counts as Missing.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    const int result = stat(path.c_str(), &info);
    return StatusOf(result, info);
}

PathStatus StatPathAt(int folder, const std::string& name, const std::string& path) {
    // Falls back to the full path when no folder is open, when the name contains a slash, or when
    // the path is PATH_MAX bytes or longer, so that StatPath can report tooLong.
    if (folder < 0 || path.size() >= PATH_MAX || name.empty() || name.find('/') != std::string::npos)
        return StatPath(path);
    struct stat info {};
    if (name.find('\0') != std::string::npos) return {};
    const int result = fstatat(folder, name.c_str(), &info, 0);
    return StatusOf(result, info);
}

void VisitFolder(const std::string& folder, const std::function<bool(std::string name)>& visit) {
    // closedir runs on every return, including an early stop by visit.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && !visit(std::move(name))) return;
    }
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    VisitFolder(folder, [&](std::string name) {
        names.push_back(std::move(name));
        return true;
    });
    std::sort(names.begin(), names.end());
    return names;
}

std::string WithTrailingSlash(std::string path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a/b/c.jpg" gives "a/b/"; "c.jpg" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RealPath(const std::string& path) {
    if (path.empty()) return {};
    // realpath with a null buffer allocates its result, which free releases here.
    std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool IsNonEmptyFile(const std::string& path) {
    const PathStatus status = StatPath(path);
    return status.kind == PathKind::File && status.size > 0;
}

}  // namespace tolvane
