/*
 * Tests how cgroup v2 limits are read from a mount folder and a membership file, built here as
 * fake ones, and how the default worker count and memory share are derived from those limits. Each
 * limit reports its source and, where it comes from a cgroup, the file it was read from. One test
 * starts the real program under taskset to check the worker count it reports.
 */
#include "platform/ProcessLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// 2^30 bytes, 1073741824.
constexpr uint64_t kGiB = uint64_t{1} << 30;

// A made-up cgroup mount: the process sits in /job/task, and each folder
// on the way may hold a cpu.max and a memory.max.
struct FakeCgroups {
    // Declared before sources because members are built in declaration order, and sources uses
    // dir's paths.
    TempDir dir;
    // The mount folder and the membership file that ReadCgroupLimits reads from.
    CgroupSources sources{(dir / "mount").string(), (dir / "cgroup").string()};

    // The default membership line names hierarchy 0 with no controllers and the path /job/task,
    // the v2 form. The matching folders are made under the mount.
    explicit FakeCgroups(const std::string& membership = "0::/job/task\n") {
        fs::create_directories(dir / "mount" / "job" / "task");
        WriteFile(dir / "cgroup", membership);
    }
    // An empty folder writes into the mount itself. The value gets a trailing newline, as real
    // cgroup files have.
    void Set(const std::string& folder, const std::string& file, const std::string& value) const {
        WriteFile(fs::path(sources.mount) / folder / file, value + "\n");
    }
};

}  // namespace

// CPU: the mount allows 50000 of each 100000 (0.5), job allows 3.0 and task allows any ("max"), so
// 0.5 from the mount's file wins. Memory: job allows 4 GiB and task allows 2 GiB, so task's 2 GiB
// wins.
TEST(ProcessLimits, TheTightestCgroupLimitOnTheWayUpCounts) {
    FakeCgroups cg;
    cg.Set("", "cpu.max", "50000 100000");  // a container's own cgroup is its mount
    cg.Set("job", "cpu.max", "300000 100000");
    cg.Set("job", "memory.max", "4294967296");
    cg.Set("job/task", "cpu.max", "max 100000");
    cg.Set("job/task", "memory.max", "2147483648");
    const CgroupLimits limits = ReadCgroupLimits(cg.sources);
    EXPECT_DOUBLE_EQ(limits.cpuQuota, 0.5);
    EXPECT_EQ(limits.cpuFile, cg.sources.mount + "/cpu.max");
    EXPECT_EQ(limits.memoryMax, 2 * kGiB);
    EXPECT_EQ(limits.memoryFile, cg.sources.mount + "/job/task/memory.max");
}

// "max", unparsable text and a negative number all count as no limit, and 0 means none was found.
TEST(ProcessLimits, UnlimitedUnreadableAndForeignCgroupsSetNothing) {
    {
        FakeCgroups cg;
        cg.Set("job/task", "cpu.max", "max 100000");
        cg.Set("job/task", "memory.max", "max");
        cg.Set("job", "cpu.max", "garbage");
        cg.Set("job", "memory.max", "-5");
        const CgroupLimits limits = ReadCgroupLimits(cg.sources);
        EXPECT_EQ(limits.cpuQuota, 0);
        EXPECT_EQ(limits.memoryMax, 0u);
    }
    // A path outside the namespace, or one the mount does not show (a
    // container without its own cgroup namespace): the mount's own files.
    for (const char* membership : {"0::/../../elsewhere\n", "0::/kubepods/pod1/c1\n", "12:memory:/x\n", ""}) {
        // For each of these memberships the mount's own 1 GiB applies, and job/task's 1024 is
        // ignored.
        FakeCgroups cg(membership);
        cg.Set("", "memory.max", "1073741824");
        cg.Set("job/task", "memory.max", "1024");
        EXPECT_EQ(ReadCgroupLimits(cg.sources).memoryMax, kGiB) << membership;
    }
    // With neither the mount nor the membership file present, no memory limit is found.
    CgroupSources missing{"/nonexistent/mount", "/nonexistent/cgroup"};
    EXPECT_EQ(ReadCgroupLimits(missing).memoryMax, 0u);
}

// The worker count is the processor count, capped by the CPU quota rounded up, and never below 1.
// 1.5 gives 2 and 0.1 gives 1. A quota equal to or above the processor count (4 with 4, or 4 with
// 2) leaves the source Affinity. 0 processors still give one worker.
TEST(ProcessLimits, WorkersAreTheProcessorsToRunOnCappedByTheQuotaRoundedUp) {
    struct Case {
        int processors;
        double quota;
        uint64_t workers;
        LimitSource source;
    };
    for (const Case& c : {Case{8, 0, 8, LimitSource::Affinity}, Case{8, 2, 2, LimitSource::CpuQuota},
                          Case{8, 1.5, 2, LimitSource::CpuQuota}, Case{8, 0.1, 1, LimitSource::CpuQuota},
                          Case{2, 4, 2, LimitSource::Affinity}, Case{4, 4, 4, LimitSource::Affinity},
                          Case{0, 0, 1, LimitSource::Affinity}}) {
        CgroupLimits cgroup;
        cgroup.cpuQuota = c.quota;
        cgroup.cpuFile = "/cg/cpu.max";
        const LimitedDefault workers = DefaultWorkerCount(c.processors, cgroup);
        EXPECT_EQ(workers.value, c.workers) << c.processors << " " << c.quota;
        EXPECT_EQ(workers.source, c.source) << c.processors << " " << c.quota;
        // Only a count that the quota decided names the cpu.max file.
        EXPECT_EQ(workers.file, c.source == LimitSource::CpuQuota ? "/cg/cpu.max" : "");
    }
}

// Half of the smaller of the machine's memory and the cgroup limit. 24 GiB with no cgroup limit
// gives 12 GiB. A 2 GiB cgroup limit gives 1 GiB, reported with its file.
TEST(ProcessLimits, MemoryIsHalfOfTheSmallerOfMachineAndCgroup) {
    CgroupLimits cgroup;
    EXPECT_EQ(DefaultMemoryShare(24 * kGiB, cgroup).value, 12 * kGiB);
    EXPECT_EQ(DefaultMemoryShare(24 * kGiB, cgroup).source, LimitSource::PhysicalMemory);
    cgroup.memoryMax = 2 * kGiB;
    cgroup.memoryFile = "/cg/memory.max";
    const LimitedDefault limited = DefaultMemoryShare(24 * kGiB, cgroup);
    EXPECT_EQ(limited.value, kGiB);
    EXPECT_EQ(limited.source, LimitSource::CgroupMemory);
    EXPECT_EQ(limited.file, "/cg/memory.max");
    // A cgroup limit above the machine's memory binds nothing.
    cgroup.memoryMax = 64 * kGiB;
    EXPECT_EQ(DefaultMemoryShare(24 * kGiB, cgroup).value, 12 * kGiB);
}

// The affinity the run is started with is what it uses, and -d says so.
TEST(ProcessLimits, TasksetLimitsTheWorkersOfARun) {
    // FindProgram returns an empty string when taskset cannot be found.
    const std::string taskset = FindProgram("taskset");
    ASSERT_FALSE(taskset.empty()) << "taskset (util-linux) is needed";
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (const char* name : {"a.png", "b.png", "c.png"}) WriteImage(dir / "in" / name);
    RunOptions options;
    options.binary = taskset;
    // taskset -c 0 pins the program to processor 0, so with -d it must report one thread and a
    // memory limit. The three inputs must still convert, checked by c.bmp being written.
    const RunResult r =
        RunTolvane({"-c", "0", TOLVANE_BINARY, "-d", "-q", "-i", (dir / "in").string(), "-o", (dir / "out").string(),
                    "-c", "bmp"},
                   options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nThreads: 1 (the processors this process may run on)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nMemory limit: "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "c.bmp"));
}
