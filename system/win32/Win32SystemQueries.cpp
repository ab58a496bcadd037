#include "system/win32/Win32SystemQueries.h"

#include "system/core/ClusterCounters.h"
#include "system/core/DriveRoot.h"

#include <algorithm>
#include <cstring>

// The program's own index constants, taken before <windows.h> defines macros of these names.
namespace {
constexpr std::int32_t programNumColors = velmora::NUMCOLORS;
}

#include <windows.h>

// NUMCOLORS is now the system's macro, so this compares the program's value with the system's.
// capability() tests a caller's index against the macro, which works only while the two agree.
static_assert(programNumColors == NUMCOLORS);
// GetVersionExA measures the caller's size field against the system's record, so both records must
// have the same size.
static_assert(sizeof(velmora::OSVERSIONINFOA) == sizeof(::OSVERSIONINFOA));
static_assert(sizeof(DWORD) == sizeof(std::int32_t));

namespace velmora {

// The native instance is built at the first call and lives until the program ends, so a reference
// to it stays valid between calls.
SystemQueries& sys() {
    static win32_backend::Win32SystemQueries native;
    return installedOr(native);
}

namespace win32_backend {

namespace {

// GetObjectType gives 0 for a handle that is no GDI object, so a window handle ends in the default
// branch.
bool isDeviceContext(HANDLE handle) {
    switch (::GetObjectType(handle)) {
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_METADC:
    case OBJ_ENHMETADC:
        return true;
    default:
        return false;
    }
}

std::int32_t capability(::HDC dc, std::int32_t index) {
    const std::int32_t reported = ::GetDeviceCaps(dc, index);
    if (index != NUMCOLORS)
        return reported;
    return numColorsFrom(reported, ::GetDeviceCaps(dc, BITSPIXEL), ::GetDeviceCaps(dc, PLANES));
}

// Calls a name query (GetUserNameA, GetComputerNameA) whose size goes in and comes back as
// the DWORD it is to the system, bit for bit.
template <typename Query> BOOL sizedNameQuery(Query query, char* buffer, std::int32_t* size) {
    if (size == nullptr)
        return 0;
    DWORD count = static_cast<DWORD>(*size);
    // The count is copied back after a failure too, because a buffer that is too small makes the
    // system put the needed size there.
    const BOOL result = query(buffer, &count);
    *size = static_cast<std::int32_t>(count);
    return result;
}

// The fields the program's version record shares with the system's, copied either way.
template <typename From, typename To> void copyVersionFields(const From& from, To& to) {
    // Equal array sizes let the memcpy below move the whole text without running past either
    // record.
    static_assert(sizeof from.szCSDVersion == sizeof to.szCSDVersion);
    to.dwOSVersionInfoSize = from.dwOSVersionInfoSize;
    to.dwMajorVersion = from.dwMajorVersion;
    to.dwMinorVersion = from.dwMinorVersion;
    to.dwBuildNumber = from.dwBuildNumber;
    to.dwPlatformId = from.dwPlatformId;
    std::memcpy(to.szCSDVersion, from.szCSDVersion, sizeof to.szCSDVersion);
}

} // namespace

std::int32_t numColorsFrom(std::int32_t reported, std::int32_t bitsPerPixel, std::int32_t planes) {
    if (reported != -1)
        return reported;
    // The product is taken in 64 bits so it cannot overflow, and the clamp keeps the shift between
    // 0 and 24. With -1 reported, 32 bits x 1 plane is cut to 24 and gives 16777216; 16 x 1 gives
    // 65536.
    const std::int64_t bits = std::clamp<std::int64_t>(std::int64_t{bitsPerPixel} * planes, 0, 24);
    return std::int32_t{1} << bits;
}

BOOL Win32SystemQueries::GetUserNameA(char* buffer, std::int32_t* size) {
    return sizedNameQuery(::GetUserNameA, buffer, size);
}

void Win32SystemQueries::GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (status == nullptr)
        return;
    MEMORYSTATUSEX extended{};
    // GlobalMemoryStatusEx fails unless the record's size is filled in before the call.
    extended.dwLength = sizeof extended;
    if (!::GlobalMemoryStatusEx(&extended))
        return;
    status->dwMemoryLoad = extended.dwMemoryLoad;
    status->dwTotalPhys = extended.ullTotalPhys;
    status->dwAvailPhys = extended.ullAvailPhys;
    status->dwTotalPageFile = extended.ullTotalPageFile;
    status->dwAvailPageFile = extended.ullAvailPageFile;
    status->dwTotalVirtual = extended.ullTotalVirtual;
    status->dwAvailVirtual = extended.ullAvailVirtual;
}

BOOL Win32SystemQueries::GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                                           std::int32_t* bytesPerSector, std::int32_t* freeClusters,
                                           std::int32_t* totalClusters) {
    // All four counters are required, and this is checked before anything is asked or written.
    if (!sectorsPerCluster || !bytesPerSector || !freeClusters || !totalClusters)
        return 0;
    DWORD sectors = 0, bytes = 0, freeCount = 0, totalCount = 0;
    const BOOL result = ::GetDiskFreeSpaceA(rootPath, &sectors, &bytes, &freeCount, &totalCount);
    if (!result)
        return result; // the counters keep what they held
    // The system counts in unsigned 32 bits and the program in signed: 3000000000 clusters would
    // turn negative if merely cast.
    const ClusterCounters fitted = fitClusterCounters(sectors, bytes, freeCount, totalCount);
    *sectorsPerCluster = fitted.sectorsPerCluster;
    *bytesPerSector = fitted.bytesPerSector;
    *freeClusters = fitted.freeClusters;
    *totalClusters = fitted.totalClusters;
    return result;
}

BOOL Win32SystemQueries::GetDiskFreeSpaceExA(const char* rootPath,
                                             std::uint64_t* freeBytesAvailableToCaller,
                                             std::uint64_t* totalBytes,
                                             std::uint64_t* totalFreeBytes) {
    // Local amounts let the caller pass null for each one it does not want.
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExA(rootPath, &available, &total, &free))
        return 0; // the amounts keep what they held
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = available.QuadPart;
    if (totalBytes)
        *totalBytes = total.QuadPart;
    if (totalFreeBytes)
        *totalFreeBytes = free.QuadPart;
    return 1;
}

std::int32_t Win32SystemQueries::GetDeviceCaps(HDC hdc, std::int32_t index) {
    const auto handle = reinterpret_cast<HANDLE>(hdc);
    // A device context of the caller's is used directly and never released here. The value 0 skips
    // this test and reaches GetDC as a null window, which means the whole screen.
    if (hdc != 0 && isDeviceContext(handle))
        return capability(static_cast<::HDC>(handle), index);
    // A window, or 0 for the screen: its device context is borrowed for the call.
    const auto window = static_cast<HWND>(handle);
    if (window != nullptr && !::IsWindow(window))
        return 0; // neither a device context nor a window: GetDeviceCaps fails with 0
    ::HDC dc = ::GetDC(window);
    if (dc == nullptr)
        return 0;
    // The capability is read before ReleaseDC, since the borrowed context must not be used
    // afterwards.
    const std::int32_t result = capability(dc, index);
    ::ReleaseDC(window, dc);
    return result;
}

BOOL Win32SystemQueries::GetVersionExA(OSVERSIONINFOA* info) {
    // The extended record of 156 bytes, for example, is refused here. A size below 148 goes on to
    // the system, which decides about it.
    if (info == nullptr || info->dwOSVersionInfoSize > sizeof(::OSVERSIONINFOA))
        return 0;
    ::OSVERSIONINFOA record{};
    // This carries the caller's size field into the record, where the system looks for it.
    copyVersionFields(*info, record);
    const BOOL result = ::GetVersionExA(&record);
    // Whatever the call left in the record is what the caller reads.
    copyVersionFields(record, *info);
    return result;
}

void Win32SystemQueries::GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr)
        return;
    ::SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    // Copying field by field means the two records need not share one layout.
    info->wProcessorArchitecture = system.wProcessorArchitecture;
    info->wReserved = system.wReserved;
    info->dwPageSize = system.dwPageSize;
    info->lpMinimumApplicationAddress = system.lpMinimumApplicationAddress;
    info->lpMaximumApplicationAddress = system.lpMaximumApplicationAddress;
    info->dwActiveProcessorMask = system.dwActiveProcessorMask;
    info->dwNumberOfProcessors = system.dwNumberOfProcessors;
    info->dwProcessorType = system.dwProcessorType;
    info->dwAllocationGranularity = system.dwAllocationGranularity;
    info->wProcessorLevel = system.wProcessorLevel;
    info->wProcessorRevision = system.wProcessorRevision;
}

BOOL Win32SystemQueries::GetComputerNameA(char* buffer, std::int32_t* size) {
    return sizedNameQuery(::GetComputerNameA, buffer, size);
}

std::uint32_t Win32SystemQueries::GetSystemDirectoryA(char* buffer, std::uint32_t size) {
    return ::GetSystemDirectoryA(buffer, size);
}

std::int32_t Win32SystemQueries::GetKeyboardType(std::int32_t typeFlag) {
    return ::GetKeyboardType(typeFlag);
}

std::uint32_t Win32SystemQueries::GetSysColor(std::int32_t index) {
    return ::GetSysColor(index);
}

Drive Win32SystemQueries::DriveOf(const std::string& folder) {
    const std::string root = driveRootOf(folder);
    // A root of "C:\" is shown as "C:". A root shorter than two characters is shown as it is,
    // since substr takes what there is.
    return {root, root.substr(0, 2)};
}

} // namespace win32_backend
} // namespace velmora
