#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace velmora::linux_backend {

// Block counts of a mounted filesystem, as statvfs gives them.
struct FileSystemStats {
    std::uint64_t fragmentSize = 0;
    std::uint64_t blocks = 0;
    std::uint64_t blocksAvailable = 0; // free blocks an unprivileged user may use
    std::uint64_t blocksFree = 0;      // free blocks, those kept for the superuser included
};

// The program file as the open file gives it: the device of its filesystem and the id of the
// mount it lies on (nullopt on kernels before 5.8, which do not tell).
struct ProgramFile {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::optional<std::uint64_t> mountId;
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
    // readTextFile's text, held by the sources until the next call for the same path.
    virtual std::optional<std::string_view> readHeldTextFile(const std::string& path);
    // Whether /proc/self/mountinfo may have changed since the last call; true here on every
    // call, so that a source made of files is read each time.
    virtual bool mountTableChanged();
    // Whether /proc/bus/input/devices may have changed since the last call; true here on
    // every call.
    virtual bool inputDevicesChanged();
    // The most bytes a source may hold, far above any real one: 16 MiB for the mount table
    // and the processor list (a line per mount or per processor field), 4 MiB for the rest.
    static std::size_t textFileCap(const std::string& path);
    // readTextFile's reader: the file is opened without waiting (a FIFO would wait for a
    // writer) and read only when it is a regular file, as /proc and /sys files are; nullopt
    // past `cap` bytes.
    static std::optional<std::string> readRegularFile(const std::string& path, std::size_t cap);
    // statvfs of `path`; nullopt when it fails.
    virtual std::optional<FileSystemStats> fileSystemStats(const std::string& path);
    // The program file, /proc/self/exe, opened once and kept open where the process's
    // descriptors allow; nullopt when it cannot be.
    virtual std::optional<ProgramFile> programFile();
    // fstatvfs of the open program file: the filesystem it lies on, whatever is mounted over
    // its folder since; nullopt when it fails.
    virtual std::optional<FileSystemStats> programFileSystemStats();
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

    // The colour bits of the screen that shows the window `windowId`, and the display's
    // colour (0xRRGGBB) of a Win32 colour index, as the window run time's display facts give
    // them; nullopt without them (a program without windows).
    virtual std::optional<int> screenColourBits(std::uintptr_t windowId);
    virtual std::optional<std::uint32_t> sysColour(std::int32_t index);

private:
    std::map<std::string, std::string, std::less<>> held_;
};

// The sources of the running system, as the program reads them press after press: the /proc
// and control group files read at each press are kept open and read again from their start,
// into rooms kept between presses; the mount table and the input devices are polled for a
// change, which the kernel marks. A file is kept open only in the lower half of the process's
// descriptors: under a tight limit it is opened for each read, and the lists are read again.
class SystemSources : public LinuxSources {
public:
    SystemSources() = default;
    ~SystemSources() override;
    SystemSources(const SystemSources&) = delete;
    SystemSources& operator=(const SystemSources&) = delete;

    std::optional<std::string_view> readHeldTextFile(const std::string& path) override;
    bool mountTableChanged() override;
    // The kernel marks a device added or removed by making a kept /proc/bus/input/devices
    // readable to poll, once for each open file.
    bool inputDevicesChanged() override;

protected:
    // Reads the file `name` as the kept source `path` (a benchmark reads a list of its own
    // in place of /proc/bus/input/devices).
    std::optional<std::string_view> readKeptFile(const std::string& path, const std::string& name);

private:
    // A /proc file kept open, and the room its text is read into, kept between presses.
    struct Kept {
        std::string path;
        int fd = -1;
        char* room = nullptr;
        std::size_t size = 0;
    };
    std::vector<Kept> kept_;
    int mountTable_ = -1;
    int inputDevices_ = -1;
};

LinuxSources& realSources();

} // namespace velmora::linux_backend
