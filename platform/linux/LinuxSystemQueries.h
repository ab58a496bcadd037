/*
 * Declares the Linux side of the `SystemQueries` interface, in the Win32 manner of BOOL results
 * and out-parameters. An object keeps no readings of its own, only a reference to the sources it
 * asks.
 */
#pragma once

#include "LinuxSources.h"
#include "SystemQueries.h"

namespace velmora::linux_backend {

// Answers the Win32 queries from Linux: the user database, /proc, statvfs, uname,
// os-release and the host name, each read through `LinuxSources`.
class LinuxSystemQueries : public SystemQueries {
public:
    // Without an argument the object uses the shared real sources; a test passes its own.
    explicit LinuxSystemQueries(LinuxSources& sources = realSources()) : sources_(sources) {}

    BOOL GetUserNameA(char* buffer, std::int32_t* size) override;
    void GlobalMemoryStatus(MEMORYSTATUS* status) override;
    BOOL GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                           std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                           std::int32_t* totalClusters) override;
    std::int32_t GetDeviceCaps(HDC hdc, std::int32_t index) override;
    BOOL GetVersionExA(OSVERSIONINFOA* info) override;
    void GetSystemInfo(SYSTEM_INFO* info) override;
    BOOL GetComputerNameA(char* buffer, std::int32_t* size) override;
    std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size) override;
    std::int32_t GetKeyboardType(std::int32_t typeFlag) override;
    std::uint32_t GetSysColor(std::int32_t index) override;
    Drive DriveOf(const std::string& folder) override;

private:
    // Not owned: sources passed to the constructor must outlive this object, and a temporary would
    // leave the reference dangling.
    LinuxSources& sources_;
};

} // namespace velmora::linux_backend
