#pragma once

#include "system/core/SystemQueries.h"
#include "system/linux/LinuxSources.h"

namespace velmora::linux_backend {

// Answers the Win32 queries from Linux: the user database, /proc, the control groups,
// statvfs, uname, os-release, the host name, the input devices and the display, each read
// through `LinuxSources`. Texts follow the Win32 buffer rule: written with their NUL only
// when both fit.
class LinuxSystemQueries : public SystemQueries {
public:
    explicit LinuxSystemQueries(LinuxSources& sources = realSources()) : sources_(sources) {}

    BOOL GetUserNameA(char* buffer, std::int32_t* size) override;
    void GlobalMemoryStatus(MEMORYSTATUS* status) override;
    BOOL GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                           std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                           std::int32_t* totalClusters) override;
    BOOL GetDiskFreeSpaceExA(const char* rootPath, std::uint64_t* freeBytesAvailableToCaller,
                             std::uint64_t* totalBytes, std::uint64_t* totalFreeBytes) override;
    std::int32_t GetDeviceCaps(HDC hdc, std::int32_t index) override;
    BOOL GetVersionExA(OSVERSIONINFOA* info) override;
    void GetSystemInfo(SYSTEM_INFO* info) override;
    BOOL GetComputerNameA(char* buffer, std::int32_t* size) override;
    std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size) override;
    std::int32_t GetKeyboardType(std::int32_t typeFlag) override;
    std::uint32_t GetSysColor(std::int32_t index) override;
    // The mounted filesystem that holds the program file itself, whatever the folder text
    // (its mount found by the open file's mount id or device, not by its path): root is its
    // mount point with a "/" at the end, shown is the mount point. Where its mount is no
    // longer found (detached), the mount point last known; where it never was, "/".
    Drive DriveOf(const std::string& folder) override;

    // Size of the user address space of this architecture.
    static std::uint64_t userAddressSpace();

private:
    // The program file's filesystem for a drive root of DriveOf's, else the path's.
    std::optional<FileSystemStats> statsOf(const char* rootPath);

    LinuxSources& sources_;
    std::optional<Drive> drive_;               // as the mount table last read gave it
    bool driveOfProgramFile_ = false;          // whether its mount was found
    std::optional<std::int32_t> functionKeys_; // as the device list last read gave them
};

} // namespace velmora::linux_backend
