/*
 * Captures the source reads behind a press and repeats them with the backend's own work left out,
 * to give a lower figure for comparison. While queries run over a RecordingSources, each override
 * appends an entry to calls and then lets the real source answer. serialise turns that list into
 * text for another process, where deserialise restores it and makeRawCalls issues the matching
 * system and Qt calls in the same order. The kind numbers are the text format, so both processes
 * must agree on the enum.
 */
#include "benchmarks/RawCalls.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

using velmora::linux_backend::FileSystemStats;
using velmora::linux_backend::LinuxSources;

// The entry is added before the read, here and in the other overrides, so a read that fails is
// recorded too and the list keeps the order of the requests.
std::optional<std::string> RecordingSources::loginName(uid_t uid) {
    calls.push_back({RawCall::User, {}});
    return LinuxSources::loginName(uid);
}
std::optional<std::string> RecordingSources::readTextFile(const std::string& path) {
    calls.push_back({RawCall::File, path});
    return LinuxSources::readTextFile(path);
}
std::optional<FileSystemStats> RecordingSources::fileSystemStats(const std::string& path) {
    calls.push_back({RawCall::Statvfs, path});
    return LinuxSources::fileSystemStats(path);
}
std::optional<std::string> RecordingSources::kernelRelease() {
    calls.push_back({RawCall::Uname, {}});
    return LinuxSources::kernelRelease();
}
std::optional<std::string> RecordingSources::hostName() {
    calls.push_back({RawCall::HostName, {}});
    return LinuxSources::hostName();
}
std::optional<std::uint64_t> RecordingSources::addressSpaceLimit() {
    calls.push_back({RawCall::Rlimit, {}});
    return LinuxSources::addressSpaceLimit();
}
std::optional<std::string> RecordingSources::systemLibraryFile() {
    calls.push_back({RawCall::Library, {}});
    return LinuxSources::systemLibraryFile();
}
std::uint32_t RecordingSources::pageSize() {
    calls.push_back({RawCall::Sysconf, {}});
    return LinuxSources::pageSize();
}
// Shares its kind with pageSize, so the replay makes one sysconf call for either, with the page
// size as its subject.
std::uint32_t RecordingSources::processorCount() {
    calls.push_back({RawCall::Sysconf, {}});
    return LinuxSources::processorCount();
}
// The window id is not kept: the replay asks the primary screen for its depth instead.
std::optional<int> RecordingSources::screenColourBits(std::uintptr_t windowId) {
    calls.push_back({RawCall::Depth, {}});
    return LinuxSources::screenColourBits(windowId);
}
// The index is not kept either, so each recorded colour is replayed as a lookup of the same
// palette entry.
std::optional<std::uint32_t> RecordingSources::sysColour(std::int32_t index) {
    calls.push_back({RawCall::Colour, {}});
    return LinuxSources::sysColour(index);
}

std::optional<FileSystemStats> RecordingSources::programFileSystemStats() {
    // The same call through the path of the program file.
    calls.push_back({RawCall::Statvfs, "/proc/self/exe"});
    return LinuxSources::programFileSystemStats();
}

std::size_t pressQueries(velmora::SystemQueries& queries) {
    using namespace velmora;
    std::size_t sink = 0;
    char name[200] = {};
    // One less than the buffer, so that its zeroed last byte can remain as the terminator.
    std::int32_t size = 199;
    sink += static_cast<std::size_t>(queries.GetUserNameA(name, &size));
    MEMORYSTATUS memory{};
    memory.dwLength = 32;
    queries.GlobalMemoryStatus(&memory);
    sink += memory.dwAvailPhys;
    sink += static_cast<std::size_t>(queries.GetDeviceCaps(0, NUMCOLORS));
    const Drive drive = queries.DriveOf("/");
    std::uint64_t available = 0, total = 0, free = 0;
    sink += static_cast<std::size_t>(
        queries.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &free));
    OSVERSIONINFOA version{};
    // By the Windows convention the caller states the structure's size before the call.
    version.dwOSVersionInfoSize = sizeof version;
    sink += static_cast<std::size_t>(queries.GetVersionExA(&version));
    SYSTEM_INFO info{};
    queries.GetSystemInfo(&info);
    sink += static_cast<std::size_t>(queries.GetKeyboardType(2));
    sink += queries.GetSysColor(COLOR_SCROLLBAR);
    return sink + drive.shown.size() + total;
}

// Needs a running QGuiApplication with a screen if the list holds Depth entries. A call that fails
// adds nothing or little to the sum and the replay goes on.
std::size_t makeRawCalls(const std::vector<RawCall>& calls) {
    std::size_t sink = 0;
    char scratch[4096];
    for (const RawCall& call : calls) {
        switch (call.kind) {
        case RawCall::User: {
            passwd entry{};
            passwd* found = nullptr;
            // An entry too long for this buffer makes getpwuid_r leave found null, which adds 0.
            char buffer[1024];
            ::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found);
            sink += found != nullptr;
            break;
        }
        case RawCall::File: {
            // A file that cannot be opened leaves only the switch, and the next call follows.
            const int fd = ::open(call.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            // Reads to the end as a whole-file read must: a regular file of 10000 bytes takes
            // reads of 4096, 4096 and 1808, then one that returns 0 and ends the loop. An error,
            // -1, ends it too.
            for (ssize_t n; (n = ::read(fd, scratch, sizeof scratch)) > 0;)
                sink += static_cast<std::size_t>(n);
            ::close(fd);
            break;
        }
        case RawCall::Statvfs: {
            struct statvfs stats {};
            ::statvfs(call.path.c_str(), &stats);
            sink += stats.f_blocks;
            break;
        }
        case RawCall::Uname: {
            utsname names{};
            ::uname(&names);
            sink += static_cast<unsigned char>(names.release[0]);
            break;
        }
        case RawCall::HostName: {
            char name[HOST_NAME_MAX + 1] = {};
            ::gethostname(name, sizeof name - 1);
            sink += static_cast<unsigned char>(name[0]);
            break;
        }
        case RawCall::Rlimit: {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            sink += limit.rlim_cur & 1;
            break;
        }
        case RawCall::Library: {
            // Looks up which loaded library holds gethostname, which needs no file to be opened by
            // this code.
            Dl_info info{};
            ::dladdr(reinterpret_cast<void*>(&::gethostname), &info);
            sink += info.dli_fname != nullptr;
            break;
        }
        case RawCall::Sysconf:
            sink += static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            break;
        case RawCall::Depth:
            sink += QGuiApplication::primaryScreen()->depth();
            break;
        case RawCall::Colour:
            sink += QGuiApplication::palette().color(QPalette::Active, QPalette::Midlight).rgb();
            break;
        }
    }
    return sink;
}

// A File entry for /proc/meminfo becomes "1 /proc/meminfo". A kind without a path still gets its
// space, as in "0 ", since deserialise drops lines that have none. A path must not contain a line
// break.
std::string serialise(const std::vector<RawCall>& calls) {
    std::ostringstream out;
    for (const RawCall& call : calls)
        out << static_cast<int>(call.kind) << ' ' << call.path << '\n';
    return out.str();
}

std::vector<RawCall> deserialise(const std::string& text) {
    std::vector<RawCall> calls;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Only the first space separates, so a path may contain spaces itself. The text before it
        // must be a number, or std::stoi throws.
        const auto space = line.find(' ');
        if (space == std::string::npos)
            continue;
        calls.push_back(
            {static_cast<RawCall::Kind>(std::stoi(line.substr(0, space))), line.substr(space + 1)});
    }
    return calls;
}
