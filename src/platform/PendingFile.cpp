#include "platform/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <unordered_set>
#include <utility>

namespace tolvane {

namespace {
constexpr int kCreateAttempts = 100;

// Every temporary file of the process that is neither committed nor
// discarded, so that a stop can remove them all at once.
struct LiveFiles {
    std::mutex lock;
    std::unordered_set<std::string> paths;
    // After RemovePendingFiles: no new file is made. Set under the lock, read
    // without it by files without a name, which leave nothing to remove.
    std::atomic<bool> closed = false;
};

LiveFiles& Live() {
    static LiveFiles live;
    return live;
}

// Puts the folder's entries on the disk; the file is complete either way.
void SyncFolderOf(const OpenedFolder& folder, const std::string& path) {
    const std::string name = folder.Below(path);
    const std::string parent = FolderPart(name);
    const int fd = ::openat(folder.fd, parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file without a name is linked through its entry in /proc: linkat by the
// descriptor alone needs a privilege.
bool CanLinkUnnamed() {
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

bool LinkUnnamed(FILE* stream, const OpenedFolder& folder, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(stream));
    return ::linkat(AT_FDCWD, self.c_str(), folder.fd, folder.Below(path).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void Forget(std::string& path) {
    if (path.empty()) return;
    {
        std::lock_guard guard(Live().lock);
        Live().paths.erase(path);
    }
    path.clear();
}
}  // namespace

void RemovePendingFiles() {
    LiveFiles& live = Live();
    std::lock_guard guard(live.lock);
    live.closed = true;
    for (const std::string& path : live.paths) ::unlink(path.c_str());
    live.paths.clear();
}

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      held_(std::exchange(other.held_, nullptr)),
      unnamed_(std::exchange(other.unnamed_, false)),
      folder_(std::exchange(other.folder_, {})),
      path_(std::exchange(other.path_, {})),
      spareName_(std::exchange(other.spareName_, {})),
      failed_(std::exchange(other.failed_, false)),
      synced_(std::exchange(other.synced_, false)),
      durability_(other.durability_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        stream_ = std::exchange(other.stream_, nullptr);
        held_ = std::exchange(other.held_, nullptr);
        unnamed_ = std::exchange(other.unnamed_, false);
        folder_ = std::exchange(other.folder_, {});
        path_ = std::exchange(other.path_, {});
        spareName_ = std::exchange(other.spareName_, {});
        failed_ = std::exchange(other.failed_, false);
        synced_ = std::exchange(other.synced_, false);
        durability_ = other.durability_;
    }
    return *this;
}

bool PendingFile::Create(const std::function<std::string()>& makePath, const OpenedFolder& folder,
                         Durability durability) {
    Discard();
    folder_ = folder;
    durability_ = durability;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = makePath();
        // Created and recorded in one step: a stop that removes the files
        // must see every file made, and only those.
        std::unique_lock guard(Live().lock);
        if (Live().closed) return false;
        const int fd = ::openat(folder_.fd, folder_.Below(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        Live().paths.insert(path);
        guard.unlock();
        stream_ = ::fdopen(fd, "w+b");
        path_ = std::move(path);
        if (!stream_) {
            ::close(fd);
            Discard();
            return false;
        }
        failed_ = false;
        return true;
    }
    return false;
}

bool PendingFile::CreateUnnamed(const std::string& spareName, const OpenedFolder& folder) {
    Discard();
    if (spareName.empty() || !CanLinkUnnamed() || Live().closed) return false;
    const std::string parent = FolderPart(folder.Below(spareName));
    // Refused where the file system has no such files (EOPNOTSUPP, or EISDIR
    // from kernels that do not know the flag).
    const int fd = ::openat(folder.fd, parent.empty() ? "." : parent.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    stream_ = ::fdopen(fd, "w+b");
    if (!stream_) {
        ::close(fd);
        return false;
    }
    folder_ = folder;
    durability_ = Durability::BeforeReplacing;
    spareName_ = spareName;
    unnamed_ = true;
    return true;
}

bool PendingFile::TakeSpareName() {
    std::lock_guard guard(Live().lock);
    if (Live().closed) return false;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = attempt == 0 ? spareName_ : spareName_ + "-" + std::to_string(attempt);
        if (LinkUnnamed(held_, folder_, path)) {
            Live().paths.insert(path);
            path_ = std::move(path);
            std::fclose(std::exchange(held_, nullptr));
            unnamed_ = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool PendingFile::CreateBeside(const std::string& target, Durability durability) {
    if (target.empty() || target.back() == '/') return false;
    const std::string folder = FolderPart(target);
    const std::string hidden = folder + "." + target.substr(folder.size()) + ".";
    std::random_device seed;
    std::mt19937 random(seed());
    return Create([&] { return hidden + std::to_string(random() % 1000000) + ".part"; }, {}, durability);
}

bool PendingFile::Write(std::string_view bytes) {
    if (!stream_) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) failed_ = true;
    return !failed_;
}

bool PendingFile::Close() {
    if (!stream_) return !failed_ && (!path_.empty() || held_);
    if (std::ferror(stream_) || std::fflush(stream_) != 0) failed_ = true;
    if (unnamed_) {
        held_ = std::exchange(stream_, nullptr);
        return !failed_;
    }
    if (std::fclose(stream_) != 0) failed_ = true;
    stream_ = nullptr;
    return !failed_;
}

bool PendingFile::CommitTo(const std::string& target) {
    if (!Close()) {
        Discard();
        return false;
    }
    const bool durable = durability_ == Durability::FileAndFolder;
    if (durable && !Sync()) {
        Discard();
        return false;
    }
    // Most targets are new, and then one call does it; whatever else this
    // answers, the careful way below decides.
    if (CommitToNew(target)) return true;
    if (unnamed_) {
        // It could not even take a name to wait under.
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    // A file that is replaced keeps its permissions (a private file stays private).
    struct stat existing{};
    const std::string from = folder_.Below(path_), to = folder_.Below(target);
    if ((::fstatat(folder_.fd, to.c_str(), &existing, 0) == 0 && S_ISREG(existing.st_mode) &&
         ::fchmodat(folder_.fd, from.c_str(), existing.st_mode & 07777, 0) != 0) ||
        !Sync() || ::renameat(folder_.fd, from.c_str(), folder_.fd, to.c_str()) != 0) {
        Discard();
        return false;
    }
    if (durable) SyncFolderOf(folder_, target);
    Forget(path_);
    return true;
}

bool PendingFile::CommitToNew(const std::string& target) {
    const bool durable = durability_ == Durability::FileAndFolder;
    if (!Close() || (durable && !Sync())) return false;
    if (unnamed_) {
        if (!LinkUnnamed(held_, folder_, target)) {
            const int error = errno;
            TakeSpareName();
            errno = error;
            return false;
        }
        std::fclose(std::exchange(held_, nullptr));
        unnamed_ = false;
        if (durable) SyncFolderOf(folder_, target);
        return true;
    }
    if (::renameat2(folder_.fd, folder_.Below(path_).c_str(), folder_.fd, folder_.Below(target).c_str(),
                    RENAME_NOREPLACE) != 0)
        return false;
    if (durable) SyncFolderOf(folder_, target);
    Forget(path_);
    return true;
}

bool PendingFile::Sync() {
    if (synced_) return true;
    if (unnamed_) {
        FILE* stream = stream_ ? stream_ : held_;
        synced_ = std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
        return synced_;
    }
    if (path_.empty() || (stream_ && std::fflush(stream_) != 0)) return false;
    const int fd = stream_ ? ::fileno(stream_)
                           : ::openat(folder_.fd, folder_.Below(path_).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    synced_ = ::fsync(fd) == 0;
    if (!stream_) ::close(fd);
    return synced_;
}

void PendingFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    // A file without a name goes with its descriptor.
    if (held_) std::fclose(std::exchange(held_, nullptr));
    unnamed_ = false;
    spareName_.clear();
    if (!path_.empty()) {
        ::unlinkat(folder_.fd, folder_.Below(path_).c_str(), 0);
        Forget(path_);
    }
    failed_ = false;
    synced_ = false;
}

}  // namespace tolvane
