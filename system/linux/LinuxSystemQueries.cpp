#include "system/linux/LinuxSystemQueries.h"

#include "system/core/BufferRule.h"
#include "system/linux/LinuxParsers.h"
#include "text/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace velmora {

SystemQueries& sys() {
    static linux_backend::LinuxSystemQueries native;
    return installedOr(native);
}

namespace linux_backend {

namespace {

// The effective memory limit of the process's control groups and that group's use without
// its file cache, active or inactive, which the kernel reclaims before it fails an allocation
// in the group: outside a group MemAvailable counts that cache as available, so inside one it
// counts too.
struct GroupMemory {
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t used = 0;
};

// The files of one hierarchy's memory controller.
struct MemoryFiles {
    const char* limit;
    const char* usage;
    const char* fileCache; // the key in memory.stat, for the group and all below it
};
constexpr MemoryFiles V2Files{"memory.max", "memory.current", "file"};
constexpr MemoryFiles V1Files{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_cache"};

// Walks from the process's group up to the root of one hierarchy and keeps the tightest
// limit; a group's limit binds every group below it.
void tightenByHierarchy(LinuxSources& sources, const std::string& mount, std::string group,
                        const MemoryFiles& files, GroupMemory& memory) {
    const std::size_t longestName =
        std::max({std::strlen(files.limit), std::strlen(files.usage), std::strlen("memory.stat")});
    for (;;) {
        // No file lies deeper than the longest path the system opens; a group path beyond it
        // is skipped without building its file names, so the walk stays linear in its length.
        if (mount.size() + group.size() + 1 + longestName < PATH_MAX) {
            const std::string folder = mount + (group == "/" ? std::string() : group);
            if (const auto text = sources.readHeldTextFile(folder + "/" + files.limit)) {
                if (const auto limit = parseCgroupValue(*text); limit && *limit < memory.limit) {
                    const auto usage = sources.readHeldTextFile(folder + "/" + files.usage);
                    const auto stat = sources.readHeldTextFile(folder + "/memory.stat");
                    const std::uint64_t used = usage ? parseCgroupValue(*usage).value_or(0) : 0;
                    const std::uint64_t cache =
                        stat ? parseMemoryStat(*stat, files.fileCache).value_or(0) : 0;
                    memory.limit = *limit;
                    memory.used = used - std::min(used, cache);
                }
            }
        }
        if (group.empty() || group == "/")
            return;
        const std::size_t slash = group.rfind('/');
        if (slash == 0 || slash == std::string::npos)
            group = "/";
        else
            group.resize(slash);
    }
}

GroupMemory groupMemory(LinuxSources& sources) {
    GroupMemory memory;
    const auto text = sources.readHeldTextFile("/proc/self/cgroup");
    if (!text)
        return memory;
    const CgroupMembership membership = parseCgroupMembership(*text);
    if (membership.unified)
        tightenByHierarchy(sources, "/sys/fs/cgroup", *membership.unified, V2Files, memory);
    if (membership.memoryV1)
        tightenByHierarchy(sources, "/sys/fs/cgroup/memory", *membership.memoryV1, V1Files, memory);
    return memory;
}

} // namespace

BOOL LinuxSystemQueries::GetUserNameA(char* buffer, std::int32_t* size) {
    if (size == nullptr)
        return 0;
    const uid_t uid = sources_.effectiveUserId();
    // A user with no entry in the user database is named by the decimal user id.
    const std::string name = sources_.loginName(uid).value_or(std::to_string(uid));
    const bool fits = writeTextWithNul(name, buffer, *size);
    *size = static_cast<std::int32_t>(name.size() + 1);
    return fits ? 1 : 0;
}

std::uint64_t LinuxSystemQueries::userAddressSpace() {
#if defined(__x86_64__) && !defined(__ILP32__)
    return 0x7FFFFFFFF000ull; // 47 bits less the guard page
#elif defined(__aarch64__)
    return 1ull << 48;
#elif defined(__i386__) || defined(__arm__) || (defined(__x86_64__) && defined(__ILP32__))
    return 0xC0000000ull;              // 3 GiB
#else
    return sizeof(void*) == 8 ? 1ull << 47 : 0xC0000000ull;
#endif
}

void LinuxSystemQueries::GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (status == nullptr)
        return;
    if (const auto text = sources_.readHeldTextFile("/proc/meminfo")) {
        const MemInfo info = parseMemInfo(*text);
        std::uint64_t total = info.total.value_or(0);
        // Kernels before 3.14 and some containers give no MemAvailable: the kernel's own
        // estimate of it, from its zones' low watermarks where they can be read.
        std::optional<std::uint64_t> estimate = info.available;
        if (!estimate) {
            std::optional<std::uint64_t> low;
            if (const auto zones = sources_.readTextFile("/proc/zoneinfo"))
                if (const auto pages = parseLowWatermarks(*zones);
                    pages && *pages <= std::numeric_limits<std::uint64_t>::max() / 65536)
                    low = *pages * sources_.pageSize();
            estimate = estimateAvailable(info, low);
        }
        std::uint64_t available = std::min(estimate.value_or(0), total);
        const GroupMemory group = groupMemory(sources_);
        if (group.limit < total) {
            total = group.limit;
            const std::uint64_t room = group.limit > group.used ? group.limit - group.used : 0;
            available = std::min(available, room);
        }
        status->dwTotalPhys = total;
        status->dwAvailPhys = available;
        status->dwMemoryLoad =
            total == 0 ? 0 : static_cast<std::uint32_t>((total - available) * 100 / total);
    }

    std::uint64_t space = userAddressSpace();
    if (const auto limit = sources_.addressSpaceLimit())
        space = std::min(space, *limit);
    status->dwTotalVirtual = space;
    std::uint64_t used = 0;
    if (const auto text = sources_.readHeldTextFile("/proc/self/status"))
        used = parseVmSize(*text).value_or(0);
    status->dwAvailVirtual = space > used ? space - used : 0;
}

BOOL LinuxSystemQueries::GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                                           std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                                           std::int32_t* totalClusters) {
    if (rootPath == nullptr)
        return 0;
    const auto stats = statsOf(rootPath);
    if (!stats)
        return 0;
    const ClusterCounters counters =
        clusterCounters(stats->fragmentSize, stats->blocks, stats->blocksAvailable);
    if (sectorsPerCluster)
        *sectorsPerCluster = counters.sectorsPerCluster;
    if (bytesPerSector)
        *bytesPerSector = counters.bytesPerSector;
    if (freeClusters)
        *freeClusters = counters.freeClusters;
    if (totalClusters)
        *totalClusters = counters.totalClusters;
    return 1;
}

BOOL LinuxSystemQueries::GetDiskFreeSpaceExA(const char* rootPath,
                                             std::uint64_t* freeBytesAvailableToCaller,
                                             std::uint64_t* totalBytes,
                                             std::uint64_t* totalFreeBytes) {
    if (rootPath == nullptr)
        return 0;
    const auto stats = statsOf(rootPath);
    if (!stats)
        return 0;
    std::uint64_t available = 0, total = 0, free = 0;
    // Bytes past 64 bits fail the query, as no drive has them; the cluster query tells then.
    if (__builtin_mul_overflow(stats->blocksAvailable, stats->fragmentSize, &available) ||
        __builtin_mul_overflow(stats->blocks, stats->fragmentSize, &total) ||
        __builtin_mul_overflow(stats->blocksFree, stats->fragmentSize, &free))
        return 0;
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = available;
    if (totalBytes)
        *totalBytes = total;
    if (totalFreeBytes)
        *totalFreeBytes = free;
    return 1;
}

std::int32_t LinuxSystemQueries::GetDeviceCaps(HDC hdc, std::int32_t index) {
    if (index != NUMCOLORS)
        return 0;
    // 2^31 colours and more would not fit the figure; no screen has that many colour bits.
    const auto bits = sources_.screenColourBits(hdc);
    if (!bits || *bits <= 0 || *bits > 30)
        return 0;
    return std::int32_t{1} << *bits;
}

BOOL LinuxSystemQueries::GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return 0;
    const std::string release = sources_.kernelRelease().value_or(std::string());
    const KernelVersion version = parseKernelRelease(release);
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.patch;
    info->dwPlatformId = VER_PLATFORM_LINUX;

    // os-release lives in /etc; /usr/lib holds the vendor's copy when /etc has none.
    std::optional<std::string> name;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto text = sources_.readTextFile(path)) {
            name = parsePrettyName(*text);
            break;
        }
    }
    // os-release is UTF-8 whatever the locale (os-release(5)); the record holds the code page.
    const QByteArray text = CodePage::encode(QString::fromStdString(name.value_or(release)),
                                             sizeof info->szCSDVersion - 1);
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::memcpy(info->szCSDVersion, text.data(), text.size());
    return 1;
}

void LinuxSystemQueries::GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr)
        return;
    *info = SYSTEM_INFO{};
    const std::uint32_t page = sources_.pageSize();
    const std::uint32_t processors = sources_.processorCount();
    info->dwPageSize = page;
    info->dwAllocationGranularity = page;
    info->dwNumberOfProcessors = processors;
    info->dwActiveProcessorMask = processors >= 8 * sizeof(std::uintptr_t)
                                      ? ~std::uintptr_t{0}
                                      : (std::uintptr_t{1} << processors) - 1;
    info->lpMinimumApplicationAddress = reinterpret_cast<void*>(std::uintptr_t{page});
    info->lpMaximumApplicationAddress =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(userAddressSpace() - 1));
#if defined(__x86_64__)
    info->wProcessorArchitecture = 9; // PROCESSOR_ARCHITECTURE_AMD64
    info->dwProcessorType = 8664;     // PROCESSOR_AMD_X8664
#elif defined(__i386__)
    info->wProcessorArchitecture = 0; // PROCESSOR_ARCHITECTURE_INTEL
    const auto text = sources_.readTextFile("/proc/cpuinfo");
    const int family = text ? parseCpuFamily(*text).value_or(5) : 5;
    info->dwProcessorType = family <= 3 ? 386 : family == 4 ? 486 : 586;
    info->wProcessorLevel = static_cast<std::uint16_t>(family);
#elif defined(__aarch64__)
    info->wProcessorArchitecture = 12; // PROCESSOR_ARCHITECTURE_ARM64
#elif defined(__arm__)
    info->wProcessorArchitecture = 5; // PROCESSOR_ARCHITECTURE_ARM
#else
    info->wProcessorArchitecture = 0xFFFF; // PROCESSOR_ARCHITECTURE_UNKNOWN
#endif
}

BOOL LinuxSystemQueries::GetComputerNameA(char* buffer, std::int32_t* size) {
    if (size == nullptr)
        return 0;
    std::string name = sources_.hostName().value_or(std::string());
    if (name.empty())
        return 0;
    // The first label of the host name, in the code page and no longer than the longest name
    // Windows gives, 15 bytes, cut between characters. Names beyond ASCII are set as UTF-8.
    name =
        CodePage::encode(QString::fromStdString(name.substr(0, name.find('.'))), 15).toStdString();
    if (name.empty())
        return 0;
    if (!writeTextWithNul(name, buffer, *size)) {
        *size = static_cast<std::int32_t>(name.size() + 1);
        return 0;
    }
    *size = static_cast<std::int32_t>(name.size());
    return 1;
}

std::uint32_t LinuxSystemQueries::GetSystemDirectoryA(char* buffer, std::uint32_t size) {
    const auto file = sources_.systemLibraryFile();
    if (!file)
        return 0;
    const std::size_t slash = file->rfind('/');
    if (slash == std::string::npos)
        return 0;
    const std::string folder = slash == 0 ? std::string("/") : file->substr(0, slash);
    if (!writeTextWithNul(folder, buffer, size))
        return static_cast<std::uint32_t>(folder.size() + 1);
    return static_cast<std::uint32_t>(folder.size());
}

std::int32_t LinuxSystemQueries::GetKeyboardType(std::int32_t typeFlag) {
    // The program asks for the function keys only; other types answer 0, as for a flag that
    // Windows does not know.
    if (typeFlag != 2)
        return 0;
    // The list is read again only when a device came or went: a host of thousands of devices
    // would read and search megabytes at each press.
    const bool changed = sources_.inputDevicesChanged(); // asked every time: it clears the mark
    if (functionKeys_ && !changed)
        return *functionKeys_;
    // Without a readable keyboard, the standard PC keyboard.
    const auto text = sources_.readHeldTextFile("/proc/bus/input/devices");
    functionKeys_ = (text ? maxFunctionKeys(*text) : std::nullopt).value_or(12);
    return *functionKeys_;
}

std::uint32_t LinuxSystemQueries::GetSysColor(std::int32_t index) {
    const auto rgb = sources_.sysColour(index);
    if (!rgb)
        return 0;
    const std::uint32_t red = (*rgb >> 16) & 0xFF;
    const std::uint32_t green = (*rgb >> 8) & 0xFF;
    const std::uint32_t blue = *rgb & 0xFF;
    return red | green << 8 | blue << 16;
}

Drive LinuxSystemQueries::DriveOf(const std::string&) {
    // The program file's filesystem stays; only a change of the mount table can move its
    // mount point, so the table is read again only then.
    const bool changed = sources_.mountTableChanged(); // asked every time: it marks the state read
    if (drive_ && !changed)
        return *drive_;
    std::optional<std::string> mount;
    const auto file = sources_.programFile();
    if (file)
        if (const auto text = sources_.readHeldTextFile("/proc/self/mountinfo"))
            mount = mountPointOf(*text, MountOfFile{file->mountId, file->major, file->minor});
    // A filesystem detached since (umount -l) is in no table, yet the program file still lies
    // on it and tells its sizes: the drive stays at the mount point last known.
    if (!mount && file && driveOfProgramFile_)
        return *drive_;
    driveOfProgramFile_ = mount.has_value();
    const std::string shown = mount.value_or("/");
    drive_ = Drive{shown.back() == '/' ? shown : shown + "/", shown};
    return *drive_;
}

std::optional<FileSystemStats> LinuxSystemQueries::statsOf(const char* rootPath) {
    // The program's drive is read through the open program file: no path names it better.
    if (driveOfProgramFile_ && drive_ && drive_->root == rootPath)
        return sources_.programFileSystemStats();
    return sources_.fileSystemStats(rootPath);
}

} // namespace linux_backend
} // namespace velmora
