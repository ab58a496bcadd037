#pragma once

#include "system/core/SystemQueries.h"

#include <cstdint>
#include <string>

namespace velmora::win32_backend {

// Answers the queries with the real Win32 functions of the same names. Where the program's
// record is wider than the Win32 one (memory amounts) the extended query is asked.
class Win32SystemQueries : public SystemQueries {
public:
    BOOL GetUserNameA(char* buffer, std::int32_t* size) override;
    // Asks GlobalMemoryStatusEx, so that amounts of 2 GiB and more are true also in a
    // 32-bit program; dwLength stays as the caller set it.
    void GlobalMemoryStatus(MEMORYSTATUS* status) override;
    // Counters beyond the signed 32-bit range are brought into it by fitClusterCounters.
    BOOL GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                           std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                           std::int32_t* totalClusters) override;
    BOOL GetDiskFreeSpaceExA(const char* rootPath, std::uint64_t* freeBytesAvailableToCaller,
                             std::uint64_t* totalBytes, std::uint64_t* totalFreeBytes) override;
    // `hdc` is a device context, or a window handle (what the window run time gives for a
    // form: its device context is taken for the call), or 0 for the screen. NUMCOLORS
    // answers by numColorsFrom; other indexes give what GetDeviceCaps gives.
    std::int32_t GetDeviceCaps(HDC hdc, std::int32_t index) override;
    // The record is 148 bytes: a larger dwOSVersionInfoSize is refused (0, nothing written)
    // rather than letting the system write past it.
    BOOL GetVersionExA(OSVERSIONINFOA* info) override;
    void GetSystemInfo(SYSTEM_INFO* info) override;
    BOOL GetComputerNameA(char* buffer, std::int32_t* size) override;
    std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size) override;
    std::int32_t GetKeyboardType(std::int32_t typeFlag) override;
    std::uint32_t GetSysColor(std::int32_t index) override;
    // The drive root of a Windows folder text; the field shows its first two characters.
    Drive DriveOf(const std::string& folder) override;
};

// The colour count of a display whose NUMCOLORS capability is `reported`: a palette device
// reports its count; a device with more than 256 colours reports -1, and then the count is
// 2^(bitsPerPixel x planes), at most 2^24 (alpha bits are not colours).
std::int32_t numColorsFrom(std::int32_t reported, std::int32_t bitsPerPixel, std::int32_t planes);

} // namespace velmora::win32_backend
