#pragma once

#include <cstddef>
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
    std::uint64_t blocksFree = 0;      // free blocks, those kept for the superuser included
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
    // cannot be opened or read, is not a regular file (a FIFO or a device in its place), or
    // holds more than textFileCap(path) bytes.
    virtual std::optional<std::string> readTextFile(const std::string& path);
    // The most bytes a source may hold, far above any real one: 16 MiB for the mount table
    // and the processor list (a line per mount or per processor field), 4 MiB for the rest.
    static std::size_t textFileCap(const std::string& path);
    // readTextFile's reader: the file is opened without waiting (a FIFO would wait for a
    // writer) and read only when it is a regular file, as /proc and /sys files are; nullopt
    // past `cap` bytes.
    static std::optional<std::string> readRegularFile(const std::string& path, std::size_t cap);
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
