#pragma once

#include "system/core/ClusterCounters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Parsers of the Linux sources the backend reads. Each takes the text of one file (or one
// call's answer) and never reads anything itself.
namespace velmora::linux_backend {

// MemTotal and MemAvailable of /proc/meminfo, in bytes, and what the kernel estimates
// MemAvailable from, for kernels that do not give it (before 3.14, and some containers).
struct MemInfo {
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> free;
    std::optional<std::uint64_t> buffers;
    std::optional<std::uint64_t> cached;
    std::optional<std::uint64_t> shmem;
    std::optional<std::uint64_t> activeFile;
    std::optional<std::uint64_t> inactiveFile;
    std::optional<std::uint64_t> slabReclaimable;
};
MemInfo parseMemInfo(std::string_view text);

// The sum of the low watermarks of the zones of /proc/zoneinfo, in pages; nullopt when it
// names none.
std::optional<std::uint64_t> parseLowWatermarks(std::string_view zoneinfo);

// Memory available without swapping, as the kernel estimates it for MemAvailable: MemFree less
// the low watermarks, plus the page cache and the reclaimable slab, each less what the kernel
// keeps of it (half, at most the watermarks); never less than MemFree. The page cache
// is the file pages, else Buffers and Cached less Shmem. `lowWatermarks` in bytes; unknown,
// it is taken as the kernel sets it for MemTotal (min_free_kbytes and a quarter more).
// nullopt without MemFree.
std::optional<std::uint64_t> estimateAvailable(const MemInfo& info,
                                               std::optional<std::uint64_t> lowWatermarks);

// VmSize of /proc/<pid>/status, in bytes.
std::optional<std::uint64_t> parseVmSize(std::string_view text);

// PRETTY_NAME of an os-release file (the last one), its quotes and escapes removed as the
// shell does: in double quotes a backslash escapes only $ " \ and `, and is kept before any
// other character; single quotes hold everything literally; outside quotes a backslash escapes
// the next character and blanks at either end are dropped.
std::optional<std::string> parsePrettyName(std::string_view text);

// Version numbers at the start of a kernel release: "6.1.0-18-amd64" gives 6, 1 and 0.
// Missing numbers are 0.
struct KernelVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};
KernelVersion parseKernelRelease(std::string_view release);

// The most function keys among F1 to F12 that one keyboard of /proc/bus/input/devices has,
// read from its KEY= bitmap; nullopt when no device is a keyboard. F13 to F24 do not count:
// USB keyboards declare them whether or not the board has them. `bitsPerWord` is the width of
// the kernel's long, in which the bitmap words are printed (32 or 64). Each device is read as
// the kernel writes it: its "I:" line first, its handlers line before its bitmaps; in time
// linear in the text.
std::optional<int> maxFunctionKeys(std::string_view devices,
                                   int bitsPerWord = 8 * static_cast<int>(sizeof(long)));

// A mount of /proc/self/mountinfo as an open file names it: by the mount's id where the kernel
// gives it (statx), and by the device of the filesystem (the major:minor field).
struct MountOfFile {
    std::optional<std::uint64_t> mountId;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};
// The mount point of that mount: the line of its mount id, else the first line of its device;
// nullopt when no line has either.
std::optional<std::string> mountPointOf(std::string_view mountinfo, const MountOfFile& file);

// The process's control groups from /proc/self/cgroup: the unified (version 2) group and the
// group of the version-1 memory controller, as paths inside their hierarchies.
struct CgroupMembership {
    std::optional<std::string> unified;
    std::optional<std::string> memoryV1;
};
CgroupMembership parseCgroupMembership(std::string_view text);

// A memory limit file of a control group (memory.max, memory.limit_in_bytes) or a usage file
// (memory.current, memory.usage_in_bytes); nullopt for "max" and for text that is no number.
std::optional<std::uint64_t> parseCgroupValue(std::string_view text);

// One figure of a control group's memory.stat ("inactive_file", "total_inactive_file").
std::optional<std::uint64_t> parseMemoryStat(std::string_view text, std::string_view key);

// "cpu family" of the first processor in /proc/cpuinfo.
std::optional<int> parseCpuFamily(std::string_view text);

// The disk query's counters for a filesystem's block counts: 512-byte sectors, sectors per
// cluster from the fragment size, the counts fitted into the signed 32-bit range.
ClusterCounters clusterCounters(std::uint64_t fragmentSize, std::uint64_t blocks,
                                std::uint64_t blocksAvailable);

} // namespace velmora::linux_backend
