#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace velmora::linux_backend {

// Block counts of a mounted filesystem, as statvfs gives them.
struct FileSystemStats {
    std::uint64_t fragmentSize = 0;
    std::uint64_t blocks = 0;
    std::uint64_t blocksAvailable = 0; // free blocks an unprivileged user may use
};

// Everything the Linux backend reads from the system goes through here, so that tests can
// replace one source (a /proc file, a call) with a failing or odd one.
class LinuxSources {
public:
    virtual ~LinuxSources() = default;

    virtual uid_t effectiveUserId();
    // The login name of `uid` in the user database; nullopt when it has no entry.
    virtual std::optional<std::string> loginName(uid_t uid);

    // The whole content of a text file (a /proc or /sys file, os-release); nullopt when it
    // cannot be opened or read.
    virtual std::optional<std::string> readTextFile(const std::string& path);
    // statvfs of `path`; nullopt when it fails.
    virtual std::optional<FileSystemStats> fileSystemStats(const std::string& path);
    // The kernel release of uname ("6.1.0-18-amd64").
    virtual std::optional<std::string> kernelRelease();
    // The host name as gethostname gives it.
    virtual std::optional<std::string> hostName();
    // The soft limit of the process's address space (RLIMIT_AS); nullopt when unlimited.
    virtual std::optional<std::uint64_t> addressSpaceLimit();
    // The file of the system C library that this process runs with.
    virtual std::optional<std::string> systemLibraryFile();
    virtual std::uint32_t pageSize();
    virtual std::uint32_t processorCount();

    // The colour bits (red + green + blue, alpha not counted) of the visual of the screen that
    // shows the window `windowId` (the primary screen when no such window is known): 16, 24,
    // 30; nullopt without a display.
    virtual std::optional<int> screenColourBits(std::uintptr_t windowId);
    // A colour of the application palette by its group and role (QPalette's enum values),
    // laid out 0xRRGGBB; nullopt without an application.
    virtual std::optional<std::uint32_t> paletteColour(int group, int role);
};

LinuxSources& realSources();

} // namespace velmora::linux_backend
