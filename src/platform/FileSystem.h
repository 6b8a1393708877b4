#pragma once
// File-system questions the gatherers and the console run ask. Paths are
// UTF-8 bytes, passed to the system as they are.

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

enum class PathKind { Missing, Folder, File };

struct PathStatus {
    PathKind kind = PathKind::Missing;
    uint64_t size = 0;  // bytes, for a file
    uint64_t device = 0;
    uint64_t inode = 0;
    bool tooLong = false;  // Missing because the system refused a path this long
};

// Follows symbolic links: a link to a folder is a folder. Anything that is
// neither a folder nor a regular file (a socket, a dangling link) is Missing.
PathStatus StatPath(const std::string& path);
// StatPath for the entry `name` of the folder open as `folder`, which spares
// the walk along the folder's path: for the entries of a folder being listed.
// `path` is the whole path; one too long for the system is looked at as such.
PathStatus StatPathAt(int folder, const std::string& name, const std::string& path);
// A regular file with at least one byte.
bool IsNonEmptyFile(const std::string& path);

// Opens a regular file for reading; -1 for anything else. The type is
// checked on the opened descriptor, and the open itself cannot wait: a path
// swapped for a FIFO or a device after it was gathered is refused, not read
// for ever. `size` gets the file's size.
int OpenRegularFile(const std::string& path, uint64_t* size = nullptr);

// Reads up to `size` bytes, fewer only at the end of the file or on an
// error; the count read.
size_t ReadFully(int fd, void* data, size_t size);

// A folder opened once, with the path text it was opened by. Paths that
// begin with that text are reached through the descriptor, so the folder
// swapped for a link afterwards is not followed. The default reaches every
// path as it is.
struct OpenedFolder {
    int fd = AT_FDCWD;
    std::string path;  // ends with '/'

    // What to pass with `fd` to the *at calls for `full`.
    std::string Below(const std::string& full) const {
        return fd != AT_FDCWD && full.starts_with(path) && full.size() > path.size() ? full.substr(path.size()) : full;
    }
};

// Names of the entries of a folder, without "." and "..", in byte order so
// that gathering is the same on every run. Empty when it cannot be listed.
std::vector<std::string> ListFolder(const std::string& folder);
// Calls `visit` with the name of each entry of a folder, without "." and "..",
// in the order the system keeps them, until it answers false: for a look that
// may stop early. Nothing when the folder cannot be listed.
void VisitFolder(const std::string& folder, const std::function<bool(std::string name)>& visit);

// The path with a '/' appended when it does not already end with one.
std::string WithTrailingSlash(std::string path);

// The folder part of a path: everything up to and including its last '/';
// empty when it has none.
std::string FolderPart(const std::string& path);

// The absolute, symlink-free path of an existing file or folder; empty when
// it cannot be resolved.
std::string RealPath(const std::string& path);

}  // namespace tolvane
