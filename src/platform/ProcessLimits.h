#pragma once
// The processors and memory this process may use. A container, a systemd
// unit or `taskset` gives it less than the machine has: the affinity mask
// and the cgroup (v2) limits say how much, the machine-wide counts do not.

#include <cstdint>
#include <string>

namespace tolvane {

// Where the cgroup figures are read from; tests point these at a made-up
// folder.
struct CgroupSources {
    std::string mount = "/sys/fs/cgroup";
    std::string membership = "/proc/self/cgroup";
};

// The tightest limits of the process's cgroup and those above it.
struct CgroupLimits {
    double cpuQuota = 0;     // processors' worth of time (cpu.max quota / period); 0: none
    std::string cpuFile;     // the cpu.max that sets it
    uint64_t memoryMax = 0;  // bytes (memory.max); 0: none
    std::string memoryFile;  // the memory.max that sets it
};

CgroupLimits ReadCgroupLimits(const CgroupSources& sources);

enum class LimitSource {
    Affinity,         // the processors the process may run on
    CpuQuota,         // the cgroup's cpu.max, fewer than those processors
    PhysicalMemory,   // half of the machine's memory
    CgroupMemory,     // half of the cgroup's memory.max, below the machine's
};

// A default and what it was taken from: `limit` is the figure it came from
// (processors, bytes), `file` the cgroup file when it came from one.
struct LimitedDefault {
    uint64_t value = 0;
    LimitSource source = LimitSource::Affinity;
    double limit = 0;
    std::string file;
};

// Files converted at once: the processors to run on, capped by the quota
// rounded up (1.5 processors' worth keeps two busy), at least one.
LimitedDefault DefaultWorkerCount(int usableProcessors, const CgroupLimits& cgroup);

// Bytes the files in progress may take: half of the smaller of the physical
// memory and the cgroup's memory.max.
LimitedDefault DefaultMemoryShare(uint64_t physicalBytes, const CgroupLimits& cgroup);

// The same for this process, read once.
const LimitedDefault& ProcessWorkerDefault();
const LimitedDefault& ProcessMemoryDefault();

}  // namespace tolvane
