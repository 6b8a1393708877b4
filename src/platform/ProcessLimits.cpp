/*
 * Works out default worker counts and memory shares from the CPU affinity mask, physical memory
 * and cgroup v2 limits. The unified cgroup mount comes from /proc/self/mountinfo, and the
 * process's cgroup folder from its membership file. cpu.max and memory.max are read in that folder
 * and in each ancestor up to the mount, keeping the tightest value of each and the file it came
 * from. The process-wide values are computed once, on first use, through function-local statics,
 * so later limit changes go unseen. ReadCgroupLimits and the Default functions take their inputs
 * as arguments.
 */
#include "platform/ProcessLimits.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tolvane {

namespace {

std::string FirstLine(const std::string& path) {
    // A missing or unreadable file gives an empty line, which both readers treat as no limit.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The process's cgroup below the mount, from its "0::/path" line. A path
// that leaves the mount (a cgroup namespace shows the outside as "/..")
// counts as the mount itself.
std::string CgroupFolder(const CgroupSources& sources) {
    std::ifstream file(sources.membership);
    std::string line, path;
    while (std::getline(file, line)) {
        // When several "0::" lines appear, the last one wins.
        if (line.starts_with("0::")) path = line.substr(3);
    }
    if (path.empty() || path.front() != '/' || path.find("/..") != std::string::npos) return sources.mount;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "0::/" maps to the mount itself; "0::/user.slice/app" under /sys/fs/cgroup gives
    // /sys/fs/cgroup/user.slice/app.
    const std::string folder = sources.mount + (path == "/" ? "" : path);
    // Without a cgroup namespace a container still shows the host's path,
    // but has its own cgroup mounted as the root.
    return ::access(folder.c_str(), F_OK) == 0 ? folder : sources.mount;
}

// "200000 100000" -> 2; "max 100000", anything unreadable -> 0.
double ReadQuota(const std::string& path) {
    std::istringstream line(FirstLine(path));
    std::string quota;
    double period = 0;
    // A missing period, a zero period or "max" means no quota, returned as 0.
    if (!(line >> quota >> period) || quota == "max" || period <= 0) return 0;
    char* end = nullptr;
    const double value = std::strtod(quota.c_str(), &end);
    // The whole quota token must parse: "150000 100000" gives 1.5, while "15x 100000" gives 0.
    return end != quota.c_str() && *end == '\0' && value > 0 ? value / period : 0;
}

// "2147483648" -> the bytes; "max", anything unreadable -> 0.
uint64_t ReadBytes(const std::string& path) {
    const std::string line = FirstLine(path);
    // Digits only, so "max" or any trailing text counts as no limit.
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) return 0;
    errno = 0;
    const unsigned long long value = std::strtoull(line.c_str(), nullptr, 10);
    // An overflowing value sets ERANGE and is also treated as no limit.
    return errno == 0 ? value : 0;
}

int AffinityProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask wins over the online count: pinned to 2 of 8 CPUs gives 2; the sysconf
    // fallback is at least 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max<long>(::sysconf(_SC_NPROCESSORS_ONLN), 1));
}

uint64_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // When sysconf cannot tell, 8 GiB is assumed.
    if (pages <= 0 || pageSize <= 0) return uint64_t{8} << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

CgroupLimits ReadCgroupLimits(const CgroupSources& sources) {
    CgroupLimits limits;
    // A parent's limit binds its children too: the tightest one on the way
    // up to the mount counts.
    std::string folder = CgroupFolder(sources);
    for (;;) {
        const std::string cpuFile = folder + "/cpu.max";
        const double quota = ReadQuota(cpuFile);
        // A zero limit means none was found yet, so the first positive quota is taken and smaller
        // ones replace it. A parent at 1.5 under a child at 4 yields 1.5 and the parent's file.
        if (quota > 0 && (limits.cpuQuota == 0 || quota < limits.cpuQuota)) {
            limits.cpuQuota = quota;
            limits.cpuFile = cpuFile;
        }
        const std::string memoryFile = folder + "/memory.max";
        const uint64_t bytes = ReadBytes(memoryFile);
        if (bytes > 0 && (limits.memoryMax == 0 || bytes < limits.memoryMax)) {
            limits.memoryMax = bytes;
            limits.memoryFile = memoryFile;
        }
        if (folder.size() <= sources.mount.size()) break;
        // Drops the last component to climb: /sys/fs/cgroup/a/b, then /sys/fs/cgroup/a, then the
        // mount, where the size check ends the loop.
        folder.erase(folder.rfind('/'));
    }
    return limits;
}

LimitedDefault DefaultWorkerCount(int usableProcessors, const CgroupLimits& cgroup) {
    const auto processors = static_cast<uint64_t>(std::max(usableProcessors, 1));
    if (cgroup.cpuQuota > 0) {
        // Quotas round up, and the 1e-9 keeps float noise just above a whole number from adding a
        // worker: 1.5 gives 2, 0.2 gives 1. A quota of 8 on 4 usable CPUs stays with affinity.
        const auto quota = static_cast<uint64_t>(std::max(std::ceil(cgroup.cpuQuota - 1e-9), 1.0));
        if (quota < processors) return {quota, LimitSource::CpuQuota, cgroup.cpuQuota, cgroup.cpuFile};
    }
    return {processors, LimitSource::Affinity, static_cast<double>(processors), {}};
}

LimitedDefault DefaultMemoryShare(uint64_t physicalBytes, const CgroupLimits& cgroup) {
    // memory.max of 2 GiB on a 16 GiB machine gives a 1 GiB share; a cgroup limit at or above
    // physical memory is ignored.
    if (cgroup.memoryMax > 0 && cgroup.memoryMax < physicalBytes)
        return {cgroup.memoryMax / 2, LimitSource::CgroupMemory, static_cast<double>(cgroup.memoryMax),
                cgroup.memoryFile};
    return {physicalBytes / 2, LimitSource::PhysicalMemory, static_cast<double>(physicalBytes), {}};
}

namespace {
// Where the unified hierarchy is mounted: /sys/fs/cgroup on a system of
// cgroup v2 alone, /sys/fs/cgroup/unified on a hybrid one.
std::string UnifiedMount() {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        const size_t separator = line.find(" - ");
        // After " - " each mountinfo line gives the file system type; only cgroup2 entries count,
        // and the first one found is used.
        if (separator == std::string::npos || line.compare(separator + 3, 8, "cgroup2 ") != 0) continue;
        std::istringstream fields(line.substr(0, separator));
        std::string field, mountPoint;
        // The fifth field before the separator is the mount point.
        for (int i = 0; i < 5 && fields >> field; ++i) mountPoint = field;
        if (!mountPoint.empty()) return mountPoint;
    }
    // Without any cgroup2 mount, the default mount of CgroupSources is used.
    return CgroupSources{}.mount;
}

const CgroupLimits& ProcessCgroupLimits() {
    // Read once and shared by both process defaults.
    static const CgroupLimits limits = ReadCgroupLimits({UnifiedMount()});
    return limits;
}
}  // namespace

const LimitedDefault& ProcessWorkerDefault() {
    static const LimitedDefault workers = DefaultWorkerCount(AffinityProcessors(), ProcessCgroupLimits());
    return workers;
}

const LimitedDefault& ProcessMemoryDefault() {
    static const LimitedDefault memory = DefaultMemoryShare(PhysicalMemory(), ProcessCgroupLimits());
    return memory;
}

}  // namespace tolvane
