#include "system/linux/LinuxSources.h"

#include "system/core/DisplayFacts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <new>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace velmora::linux_backend {

namespace {} // namespace

uid_t LinuxSources::effectiveUserId() {
    return ::geteuid();
}

std::optional<std::string> LinuxSources::loginName(uid_t uid) {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int rc = ::getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &found);
        if (rc == ERANGE && scratch.size() < (1u << 20)) {
            scratch.resize(scratch.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr || found->pw_name == nullptr)
            return std::nullopt;
        return std::string(found->pw_name);
    }
}

std::optional<std::string> LinuxSources::readTextFile(const std::string& path) {
    return readRegularFile(path, textFileCap(path));
}

std::size_t LinuxSources::textFileCap(const std::string& path) {
    constexpr std::size_t MiB = 1u << 20;
    if (path == "/proc/self/mountinfo" || path == "/proc/cpuinfo")
        return 16 * MiB;
    return 4 * MiB;
}

namespace {

// Reads the open file from its start into `room` (of `size` bytes, made `first` bytes when
// empty, then at least 64 KiB, doubled with realloc as it fills: the allocator moves large
// ones without copying);
// the bytes read, nullopt on a failed read or past `cap` bytes. /proc files report no size,
// so they are read to the end.
std::optional<std::size_t> readFromStart(int fd, std::size_t cap, char*& room, std::size_t& size,
                                         std::size_t first) {
    std::size_t filled = 0;
    for (;;) {
        if (filled == size) {
            if (size > cap)
                return std::nullopt;
            const std::size_t grown =
                size == 0 ? std::min(cap, first) + 1
                          : std::min(cap, std::max<std::size_t>(2 * size, 65536)) + 1;
            char* moved = static_cast<char*>(std::realloc(room, grown));
            if (moved == nullptr)
                throw std::bad_alloc();
            room = moved;
            size = grown;
        }
        const ssize_t n = ::pread(fd, room + filled, size - filled, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > cap)
        return std::nullopt;
    return filled;
}

// Opens a source without waiting (a FIFO would wait for a writer); -1 unless it is a regular
// file, as /proc and /sys files are.
int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a source opened as `fd` may stay open between presses: only in the lower half of
// the process's descriptors, so that under a tight limit the window system keeps the ones it
// needs (a window's shared-memory picture takes one, and xcb waits for ever without it).
bool worthKeeping(int fd) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    return limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(fd) < limit.rlim_cur / 2;
}

// The program file: /proc/self/exe opens the file the program runs from, whatever is mounted
// over its folder since. Opened once and kept where descriptors allow, else for each use.
class ProgramFileDescriptor {
public:
    ProgramFileDescriptor() {
        static int kept = -1;
        if (kept >= 0) {
            fd = kept;
            return;
        }
        fd = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
        if (fd >= 0 && worthKeeping(fd))
            kept = fd;
        else
            owned_ = true;
    }
    ProgramFileDescriptor(const ProgramFileDescriptor&) = delete;
    ProgramFileDescriptor& operator=(const ProgramFileDescriptor&) = delete;
    ~ProgramFileDescriptor() {
        if (owned_ && fd >= 0)
            ::close(fd);
    }

    int fd = -1;

private:
    bool owned_ = false;
};

} // namespace

std::optional<std::string> LinuxSources::readRegularFile(const std::string& path, std::size_t cap) {
    const int fd = openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    char* room = nullptr;
    std::size_t size = 0;
    const struct Closer {
        int fd;
        char*& room;
        ~Closer() {
            ::close(fd);
            std::free(room);
        }
    } closer{fd, room};
    const auto filled = readFromStart(fd, cap, room, size, 65536);
    if (!filled)
        return std::nullopt;
    return std::string(room, *filled);
}

std::optional<std::string_view> LinuxSources::readHeldTextFile(const std::string& path) {
    auto text = readTextFile(path);
    if (!text)
        return std::nullopt;
    std::string& held = held_[path];
    held = std::move(*text);
    return std::string_view(held);
}

bool LinuxSources::mountTableChanged() {
    return true;
}

bool LinuxSources::inputDevicesChanged() {
    return true;
}

std::optional<ProgramFile> LinuxSources::programFile() {
    const ProgramFileDescriptor program;
    const int fd = program.fd;
    if (fd < 0)
        return std::nullopt;
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &status) == 0) {
        ProgramFile file{status.stx_dev_major, status.stx_dev_minor, std::nullopt};
        if (status.stx_mask & STATX_MNT_ID)
            file.mountId = status.stx_mnt_id;
        return file;
    }
    struct stat plain {};
    if (::fstat(fd, &plain) != 0)
        return std::nullopt;
    return ProgramFile{major(plain.st_dev), minor(plain.st_dev), std::nullopt};
}

std::optional<FileSystemStats> LinuxSources::programFileSystemStats() {
    const ProgramFileDescriptor program;
    const int fd = program.fd;
    struct statvfs stats {};
    if (fd < 0 || ::fstatvfs(fd, &stats) != 0)
        return std::nullopt;
    return FileSystemStats{stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize, stats.f_blocks,
                           stats.f_bavail, stats.f_bfree};
}

std::optional<FileSystemStats> LinuxSources::fileSystemStats(const std::string& path) {
    struct statvfs stats {};
    if (::statvfs(path.c_str(), &stats) != 0)
        return std::nullopt;
    return FileSystemStats{stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize, stats.f_blocks,
                           stats.f_bavail, stats.f_bfree};
}

std::optional<std::string> LinuxSources::kernelRelease() {
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    return std::string(names.release);
}

std::optional<std::string> LinuxSources::hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return std::string(name);
}

std::optional<std::uint64_t> LinuxSources::addressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::string> LinuxSources::systemLibraryFile() {
    // Any function of the C library tells which file it was loaded from: the loaded object
    // one of whose segments holds it. (dladdr would also look through the library's symbols
    // for the nearest one, which the name does not need.)
    struct Search {
        std::uintptr_t address;
        std::optional<std::string> file;
    } search{reinterpret_cast<std::uintptr_t>(&::gethostname), std::nullopt};
    ::dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto& found = *static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && found.address >= start &&
                    found.address - start < segment.p_memsz) {
                    if (object->dlpi_name != nullptr && object->dlpi_name[0] != '\0')
                        found.file = std::string(object->dlpi_name);
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.file;
}

std::uint32_t LinuxSources::pageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint32_t>(size) : 4096u;
}

std::uint32_t LinuxSources::processorCount() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::uint32_t>(count) : 1u;
}

std::optional<int> LinuxSources::screenColourBits(std::uintptr_t windowId) {
    DisplayFacts* const facts = displayFacts();
    return facts != nullptr ? facts->screenColourBits(windowId) : std::nullopt;
}

std::optional<std::uint32_t> LinuxSources::sysColour(std::int32_t index) {
    DisplayFacts* const facts = displayFacts();
    return facts != nullptr ? facts->sysColour(index) : std::nullopt;
}

SystemSources::~SystemSources() {
    for (Kept& file : kept_) {
        if (file.fd >= 0)
            ::close(file.fd);
        std::free(file.room);
    }
    if (mountTable_ >= 0)
        ::close(mountTable_);
    if (inputDevices_ >= 0)
        ::close(inputDevices_);
}

std::optional<std::string_view> SystemSources::readHeldTextFile(const std::string& path) {
    // The files a press reads: opened once, read again from their start at each press.
    static constexpr std::string_view KeptOpen[] = {"/proc/meminfo", "/proc/self/status",
                                                    "/proc/self/cgroup", "/proc/self/mountinfo",
                                                    "/proc/bus/input/devices"};
    // And the control groups' files, which the kernel also writes afresh at each read; a
    // process moved to other groups opens theirs, up to a bound.
    const bool keptOpen =
        std::find(std::begin(KeptOpen), std::end(KeptOpen), path) != std::end(KeptOpen) ||
        (path.rfind("/sys/fs/cgroup/", 0) == 0 && kept_.size() < 64);
    if (!keptOpen)
        return LinuxSources::readHeldTextFile(path);
    return readKeptFile(path, path);
}

std::optional<std::string_view> SystemSources::readKeptFile(const std::string& path,
                                                            const std::string& name) {
    auto file = std::find_if(kept_.begin(), kept_.end(),
                             [&](const Kept& candidate) { return candidate.path == path; });
    if (file == kept_.end() || file->fd < 0) {
        const int fd = openRegularFile(name);
        if (fd < 0)
            return std::nullopt;
        if (file == kept_.end())
            file = kept_.insert(kept_.end(), Kept{path, fd});
        else
            file->fd = fd;
    }
    // Kept rooms start small: most of these files hold a few hundred bytes, and a large one
    // grows its room once, on the first press.
    const auto filled = readFromStart(file->fd, textFileCap(path), file->room, file->size, 4096);
    if (!filled) {
        // Opened afresh next time: the file may have gone (a group removed) and come back.
        ::close(file->fd);
        std::free(file->room);
        kept_.erase(file);
        return std::nullopt;
    }
    if (!worthKeeping(file->fd)) {
        ::close(file->fd);
        file->fd = -1;
    }
    return std::string_view(file->room, *filled);
}

bool SystemSources::mountTableChanged() {
    if (mountTable_ < 0) {
        mountTable_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (mountTable_ >= 0 && !worthKeeping(mountTable_)) {
            ::close(mountTable_);
            mountTable_ = -1;
        }
        return true; // never read yet, or not to be watched
    }
    pollfd watch{mountTable_, POLLPRI, 0};
    if (::poll(&watch, 1, 0) < 0)
        return true;
    return (watch.revents & (POLLPRI | POLLERR)) != 0;
}

bool SystemSources::inputDevicesChanged() {
    // Polled only, never read: the read file's position plays no part in the mark.
    if (inputDevices_ < 0) {
        inputDevices_ = ::open("/proc/bus/input/devices", O_RDONLY | O_CLOEXEC);
        if (inputDevices_ >= 0 && !worthKeeping(inputDevices_)) {
            ::close(inputDevices_);
            inputDevices_ = -1;
        }
        if (inputDevices_ < 0)
            return true;
    }
    pollfd watch{inputDevices_, POLLIN, 0};
    if (::poll(&watch, 1, 0) < 0)
        return true;
    return (watch.revents & (POLLIN | POLLERR | POLLNVAL)) != 0;
}

LinuxSources& realSources() {
    static SystemSources sources;
    return sources;
}

} // namespace velmora::linux_backend
