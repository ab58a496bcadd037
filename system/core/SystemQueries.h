#pragma once

#include "system/core/PlatformIds.h"

#include <cstdint>
#include <string>

// The system queries the program makes, with the names and argument shapes of the Win32
// functions it was made for. One backend answers them, picked when the program is built:
// system/win32 calls the real functions, system/linux answers from Linux sources.
namespace velmora {

using BOOL = std::int32_t;
using HDC = std::uintptr_t;

// MEMORYSTATUS with its amounts widened to 64 bits, so that memory over 4 GiB reads true.
// The caller sets dwLength to 32, the size of the 32-bit record it stands for.
struct MEMORYSTATUS {
    std::uint32_t dwLength = 0;
    std::uint32_t dwMemoryLoad = 0;
    std::uint64_t dwTotalPhys = 0;
    std::uint64_t dwAvailPhys = 0;
    std::uint64_t dwTotalPageFile = 0;
    std::uint64_t dwAvailPageFile = 0;
    std::uint64_t dwTotalVirtual = 0;
    std::uint64_t dwAvailVirtual = 0;
};

// OSVERSIONINFOA, 148 bytes.
struct OSVERSIONINFOA {
    std::uint32_t dwOSVersionInfoSize = 0;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// SYSTEM_INFO; the program reads dwProcessorType only.
struct SYSTEM_INFO {
    std::uint16_t wProcessorArchitecture = 0;
    std::uint16_t wReserved = 0;
    std::uint32_t dwPageSize = 0;
    void* lpMinimumApplicationAddress = nullptr;
    void* lpMaximumApplicationAddress = nullptr;
    std::uintptr_t dwActiveProcessorMask = 0;
    std::uint32_t dwNumberOfProcessors = 0;
    std::uint32_t dwProcessorType = 0;
    std::uint32_t dwAllocationGranularity = 0;
    std::uint16_t wProcessorLevel = 0;
    std::uint16_t wProcessorRevision = 0;
};

// Win32 values the program passes or compares.
constexpr std::int32_t NUMCOLORS = 24;
constexpr std::int32_t COLOR_SCROLLBAR = 0;

// The drive that holds a folder: `root` is what the disk query is asked about, `shown` is
// what the Current Drive field shows ("C:" on Windows, the mount point on Linux).
struct Drive {
    std::string root;
    std::string shown;
};

class SystemQueries {
public:
    virtual ~SystemQueries() = default;

    // Writes the user's login name and its NUL into `buffer` when both fit in `*size` bytes,
    // sets `*size` to the length + 1 and returns nonzero. When they do not fit, writes
    // nothing, sets `*size` to the bytes needed and returns 0.
    virtual BOOL GetUserNameA(char* buffer, std::int32_t* size) = 0;

    // Fills the amounts of `status` (physical and virtual memory, total and available).
    virtual void GlobalMemoryStatus(MEMORYSTATUS* status) = 0;

    // Reads the geometry and the free and total clusters of the drive whose root is
    // `rootPath`. On failure the four counters keep what they held and 0 is returned.
    virtual BOOL GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                                   std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                                   std::int32_t* totalClusters) = 0;

    // Reads the bytes of the drive whose root is `rootPath`: those free to the caller, the
    // drive's size, and all its free bytes, each exact in 64 bits. On failure the three keep
    // what they held and 0 is returned.
    virtual BOOL GetDiskFreeSpaceExA(const char* rootPath,
                                     std::uint64_t* freeBytesAvailableToCaller,
                                     std::uint64_t* totalBytes, std::uint64_t* totalFreeBytes) = 0;

    // A capability of the display behind `hdc`; with NUMCOLORS the number of colours,
    // 2^bits with bits the colour bits of the screen, alpha not counted: on Linux those of its
    // visual (0 past 30 bits), on Windows its bits per pixel, at most 24.
    virtual std::int32_t GetDeviceCaps(HDC hdc, std::int32_t index) = 0;

    // Fills the version record whose dwOSVersionInfoSize the caller set to 148.
    virtual BOOL GetVersionExA(OSVERSIONINFOA* info) = 0;

    // Fills `info`; dwProcessorType as Windows gives it for the processor (386, 486, 586, 8664).
    virtual void GetSystemInfo(SYSTEM_INFO* info) = 0;

    // Writes the computer name and its NUL into `buffer` when both fit in `*size` bytes.
    virtual BOOL GetComputerNameA(char* buffer, std::int32_t* size) = 0;

    // Writes the system folder and its NUL into `buffer` when both fit in `size` bytes and
    // returns its length; otherwise writes nothing and returns the size needed.
    virtual std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size) = 0;

    // With typeFlag 2, the number of function keys of the keyboard.
    virtual std::int32_t GetKeyboardType(std::int32_t typeFlag) = 0;

    // The colour of a Win32 colour index, laid out 0x00BBGGRR.
    virtual std::uint32_t GetSysColor(std::int32_t index) = 0;

    // The drive that holds `folder` (the program's folder in native form); on Linux the
    // mounted filesystem of the program file itself, whatever the folder's text.
    virtual Drive DriveOf(const std::string& folder) = 0;
};

// The backend the program's readings go through: the one a test installed, else the one the
// program was built with. Defined by the backends (system/linux, system/win32), so that
// this core depends on none of them.
SystemQueries& sys();
// Makes `queries` the backend (tests install a scripted one); nullptr goes back to the
// backend the program was built with.
void setSystemQueries(SystemQueries* queries);
// The backend installed by setSystemQueries, else `native`.
SystemQueries& installedOr(SystemQueries& native);

} // namespace velmora
