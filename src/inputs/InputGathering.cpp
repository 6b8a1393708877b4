#include "inputs/InputGathering.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

#include "formats/FormatCatalogue.h"
#include "formats/InputReaders.h"
#include "platform/FileSystem.h"
#include "platform/ProcessLimits.h"
#include "platform/Text.h"

namespace tolvane {

namespace {

std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

// Why a named path that is no folder is not taken; None when it is.
Failure RefusalOf(const std::string& path, const PathStatus& status) {
    if (status.tooLong) return MakeFailure(FailureId::PathTooLong);
    if (status.kind == PathKind::Missing) return MakeFailure(FailureId::NotFound);
    if (status.kind != PathKind::File) return MakeFailure(FailureId::NotAPicture);
    if (status.size == 0) return MakeFailure(FailureId::EmptyFile);
    const std::string extension = ExtensionOf(path);
    if (IsAcceptedInputExtension(extension)) return {};
    if (const InputReader* reader = InputReaderOfExtension(LowerCaseUtf8(extension)))
        return MakeFailure(FailureId::FormatNotEnabled, std::string(reader->family));
    return MakeFailure(FailureId::NotAPicture);
}

// AddInputFile for a path already looked at. `where` is set for a path the
// user named: then every refusal is told, else only a path too long.
bool AddStatedFile(InputFileSet& files, const std::string& path, const PathStatus& status,
                   const std::string& inputRoot, const std::string* where = nullptr) {
    const Failure refusal = RefusalOf(path, status);
    if (refusal) {
        if (files.onRefused && (where || refusal.id == FailureId::PathTooLong))
            files.onRefused(path, refusal, where ? *where : std::string());
        return false;
    }
    if (!files.Insert(path, RelativeSubfolder(path, inputRoot))) return false;
    if (files.onFileAdded) files.onFileAdded(path);
    return true;
}

// Entries are looked at in blocks: all of a block first, then each in turn.
constexpr size_t kStatBlock = 4096;

// The statuses of the entries names[first, last) of `folder`, open as `fd`.
// A large folder's are looked at side by side on a few threads: each look is
// a call to the system, and the run waits for every one of them before its
// first file.
std::vector<PathStatus> StatEntries(int fd, const std::string& folder, const std::vector<std::string>& names,
                                    size_t first, size_t last) {
    std::vector<PathStatus> statuses(last - first);
    const auto look = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) statuses[i - first] = StatPathAt(fd, names[i], folder + names[i]);
    };
    constexpr size_t kEntriesPerThread = 256;
    const size_t threads = std::min<size_t>(std::max<uint64_t>(1, ProcessWorkerDefault().value),
                                            (last - first) / kEntriesPerThread);
    if (threads <= 1) {
        look(first, last);
        return statuses;
    }
    const size_t stripe = (last - first + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (size_t from = first + stripe; from < last; from += stripe) {
        const size_t to = std::min(last, from + stripe);
        try {
            helpers.emplace_back(look, from, to);
        } catch (const std::system_error&) {
            look(from, to);  // no thread to spare: this one looks
        }
    }
    look(first, std::min(last, first + stripe));
    for (std::thread& helper : helpers) helper.join();
    return statuses;
}

// A folder held open while its entries are looked at.
struct OpenFolder {
    int fd;
    explicit OpenFolder(const std::string& path) : fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (fd >= 0) ::close(fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
};

// One walk over folders. The set is keyed by path text, so a folder reached
// through a link is searched under that path as well as under its own; only
// a link back into the folders it lies in is not followed, which would never
// end. Folders are told apart by device and inode.
class FolderWalk {
public:
    FolderWalk(InputFileSet& files, const std::string& inputRoot) : files_(files), inputRoot_(inputRoot) {}

    // The folder the top-level entries lie in (the input root, whose top
    // level the worker walks itself).
    void EnterRoot(const std::string& folder) {
        const PathStatus status = StatPath(folder);
        if (status.kind == PathKind::Folder) ancestry_.emplace_back(status.device, status.inode);
    }

    int Scan(const std::string& folder) {
        const PathStatus status = StatPath(folder);
        if (status.kind != PathKind::Folder) return 0;
        const std::pair<uint64_t, uint64_t> id(status.device, status.inode);
        if (std::find(ancestry_.begin(), ancestry_.end(), id) != ancestry_.end()) return 0;
        ancestry_.push_back(id);
        int added = 0;
        const OpenFolder opened(folder);
        const std::vector<std::string> names = ListFolder(folder);
        for (size_t block = 0; block < names.size(); block += kStatBlock) {
            const size_t end = std::min(names.size(), block + kStatBlock);
            const std::vector<PathStatus> statuses = StatEntries(opened.fd, folder, names, block, end);
            for (size_t i = block; i < end; ++i) added += Take(folder + names[i], statuses[i - block]);
        }
        ancestry_.pop_back();
        return added;
    }

    // A file or a folder found at the top level or below it; `where` is
    // set for a path the user named.
    int Take(const std::string& path, const PathStatus& status, const std::string* where = nullptr) {
        if (status.kind == PathKind::Folder) return Scan(WithTrailingSlash(path));
        return AddStatedFile(files_, path, status, inputRoot_, where) ? 1 : 0;
    }

    // A path the user named, with where it was named.
    int TakeNamed(const std::string& path, const std::string& where) { return Take(path, StatPath(path), &where); }

private:
    InputFileSet& files_;
    const std::string& inputRoot_;
    std::vector<std::pair<uint64_t, uint64_t>> ancestry_;
};

// Reads lines ended by CR, LF or CR LF.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    bool Next(std::string& line) {
        line.clear();
        int c = in_.get();
        if (c == std::char_traits<char>::eof()) return false;
        while (c != std::char_traits<char>::eof() && c != '\r' && c != '\n') {
            line += static_cast<char>(c);
            c = in_.get();
        }
        if (c == '\r' && in_.peek() == '\n') in_.get();
        return true;
    }

private:
    std::istream& in_;
};

}  // namespace

bool IsListFile(const std::string& path) {
    const std::string extension = LowerCaseUtf8(ExtensionOf(path));
    return extension == "txt" || extension == "lst";
}

bool AddInputFile(InputFileSet& files, const std::string& path, const std::string& inputRoot) {
    static const std::string named;
    return AddStatedFile(files, path, StatPath(path), inputRoot, &named);
}

std::string RelativeSubfolder(const std::string& file, const std::string& root) {
    if (file.empty() || root.empty()) return {};
    const std::string folder = FolderPart(file);
    // Only a leading root is cut: the root text may occur again further down
    // ("/pics/2024/pics/"), and cutting that too would break the path apart.
    if (!folder.starts_with(root)) return {};
    return folder.substr(root.size());
}

int ScanFolder(InputFileSet& files, const std::string& folder, const std::string& inputRoot) {
    return FolderWalk(files, inputRoot).Scan(folder);
}

void ImportFolder(InputFileSet& files, const std::string& inputRoot, ProgressState& progress) {
    FolderWalk walk(files, inputRoot);
    walk.EnterRoot(inputRoot);
    int added = 0;
    const OpenFolder root(inputRoot);
    const std::vector<std::string> names = ListFolder(inputRoot);
    std::vector<PathStatus> statuses;
    for (size_t i = 0; i < names.size(); ++i) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        {
            std::lock_guard guard(progress.lock);
            ++progress.index;
        }
        if (i % kStatBlock == 0)
            statuses = StatEntries(root.fd, inputRoot, names, i, std::min(names.size(), i + kStatBlock));
        added += walk.Take(inputRoot + names[i], statuses[i % kStatBlock]);
    }
    progress.AddResults(added);
}

void ImportListFile(InputFileSet& files, const std::string& listPath, const std::string& inputRoot,
                    ProgressState& progress) {
    std::ifstream in(listPath, std::ios::binary);
    if (in && StatPath(listPath).kind == PathKind::File) ImportList(files, in, listPath, inputRoot, progress);
    else progress.AddResults(0);
}

void ImportList(InputFileSet& files, std::istream& in, const std::string& listName, const std::string& inputRoot,
                ProgressState& progress) {
    int added = 0;
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    // The mark is looked for in the first line, so that a pipe need not seek.
    LineReader lines(in);
    std::string line;
    for (size_t number = 1; progress.keepRunning && lines.Next(line); ++number) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        if (number == 1 && line.starts_with(kBom)) line.erase(0, 3);
        const std::string path = TrimSpaces(line);
        if (path.empty()) continue;
        {
            std::lock_guard guard(progress.lock);
            ++progress.index;
        }
        // Each line is a walk of its own: a folder named twice adds
        // nothing the second time anyway, its files being members.
        added += FolderWalk(files, inputRoot).TakeNamed(path, listName + ":" + std::to_string(number));
    }
    progress.AddResults(added);
}

}  // namespace tolvane
