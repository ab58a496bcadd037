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
    // The mounted filesystem that holds `folder`: root is its mount point with a "/" at the
    // end, shown is the mount point.
    Drive DriveOf(const std::string& folder) override;

    // Size of the user address space of this architecture.
    static std::uint64_t userAddressSpace();

private:
    LinuxSources& sources_;
};

} // namespace velmora::linux_backend
