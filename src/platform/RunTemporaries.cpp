/*
 * Names this process's temporary files with its sanitised host name and pid, and sweeps a folder
 * for temporaries whose writer on this host no longer runs. TemporaryPrefix builds the prefix
 * once; RemoveStaleTemporaries reads the host back out of that same prefix and parses each entry
 * with WriterOn, so matching always uses the sanitised spelling.
 */
#include "platform/RunTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tolvane {

namespace {

constexpr std::string_view kStart = ".tolvane-";
constexpr std::string_view kEnd = ".part";

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

// The process that wrote `name`, when it was written on `host`; 0 otherwise.
long WriterOn(std::string_view name, std::string_view host) {
    // Example: with host "box", ".tolvane-box@1234-ab.png.part" gives 1234; a name with no digits,
    // more than ten digits, or no '-' after them gives 0.
    if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return 0;
    name.remove_prefix(kStart.size());
    const size_t at = name.find('@');
    if (at == std::string_view::npos || name.substr(0, at) != host) return 0;
    name.remove_prefix(at + 1);
    long pid = 0;
    size_t digits = 0;
    while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
        pid = pid * 10 + (name[digits++] - '0');
    return digits > 0 && digits < name.size() && name[digits] == '-' ? pid : 0;
}

}  // namespace

std::string TemporaryPrefixFor(std::string_view host, long pid) {
    std::string prefix(kStart);
    for (const char c : host) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        prefix += kept ? c : '_';
    }
    return prefix + "@" + std::to_string(pid) + "-";
}

const std::string& TemporaryPrefix() {
    static const std::string prefix = TemporaryPrefixFor(HostName(), static_cast<long>(::getpid()));
    return prefix;
}

int RemoveStaleTemporaries(int folder) {
    const std::string& own = TemporaryPrefix();
    // This host as the names spell it.
    const std::string_view host = std::string_view(own).substr(kStart.size(), own.find('@') - kStart.size());
    // A fresh descriptor of the same folder, because closedir closes the one fdopendir takes and
    // the caller keeps its own.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return 0;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        const long pid = WriterOn(name, host);
        // This process's own temporaries are still in use, so its pid is skipped.
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Only a process that is gone: one that lives, or that this user
        // may not signal, is left alone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat info{};
        // Checked without following links, so a link or folder with a matching name is left in
        // place.
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(entries);
    return removed;
}

}  // namespace tolvane
