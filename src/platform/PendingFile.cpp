#include "platform/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool closed = false;  // after RemovePendingFiles: no new file is made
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
      folder_(std::exchange(other.folder_, {})),
      path_(std::exchange(other.path_, {})),
      failed_(std::exchange(other.failed_, false)),
      synced_(std::exchange(other.synced_, false)),
      durability_(other.durability_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        stream_ = std::exchange(other.stream_, nullptr);
        folder_ = std::exchange(other.folder_, {});
        path_ = std::exchange(other.path_, {});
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
    if (!stream_) return !failed_ && !path_.empty();
    if (std::ferror(stream_) || std::fflush(stream_) != 0) failed_ = true;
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
    if (!Close() || (durable && !Sync()) ||
        ::renameat2(folder_.fd, folder_.Below(path_).c_str(), folder_.fd, folder_.Below(target).c_str(),
                    RENAME_NOREPLACE) != 0)
        return false;
    if (durable) SyncFolderOf(folder_, target);
    Forget(path_);
    return true;
}

bool PendingFile::Sync() {
    if (synced_) return true;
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
    if (!path_.empty()) {
        ::unlinkat(folder_.fd, folder_.Below(path_).c_str(), 0);
        Forget(path_);
    }
    failed_ = false;
    synced_ = false;
}

}  // namespace tolvane
