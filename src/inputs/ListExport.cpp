#include "inputs/ListExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/FileSystem.h"

namespace tolvane {

namespace {

// An exclusive new file in the folder of `target`, with the permissions of
// the file it will replace, or else the usual ones (the umask applies).
int CreateSibling(const std::string& target, std::string& name) {
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string folder = FolderPart(target);
    const std::string base = target.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "." + base + "." + std::to_string(random() % 1000000) + ".part";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 && replacing) (void)fchmod(fd, old.st_mode & 07777);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void ExportListFile(const std::vector<std::string>& rows, const std::string& listPath, ProgressState& progress) {
    std::string partName;
    const int fd = listPath.empty() || listPath.back() == '/' ? -1 : CreateSibling(listPath, partName);
    if (fd < 0) {
        progress.AddResults(0);
        return;
    }

    bool ok = WriteAll(fd, "\xEF\xBB\xBF");
    int32_t written = 0;
    for (size_t i = 0; ok && progress.keepRunning && i < rows.size(); ++i) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        {
            std::lock_guard guard(progress.lock);
            progress.index = static_cast<int32_t>(i + 1);
        }
        if (rows[i].find_first_of("\r\n") != std::string::npos) continue;
        ok = WriteAll(fd, rows[i] + "\r\n");
        if (ok) ++written;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(partName.c_str(), listPath.c_str()) == 0;
    if (!ok) {
        unlink(partName.c_str());
        written = 0;
    }
    progress.AddResults(written);
}

}  // namespace tolvane
