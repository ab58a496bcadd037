/*
 * Answers system queries from replaceable callbacks and keeps a log of the calls. The constructor
 * gives each callback a default, so a test replaces just the ones it cares about and the others
 * can still be called. An override first appends its name to `calls`, then hands its arguments
 * unchanged to the matching callback and returns what that gives. The log thus shows the order in
 * which the queries were made, whatever the callbacks answer.
 */
#include "tests/support/ScriptedSystemQueries.h"

#include "system/core/BufferRule.h"
#include "system/core/DriveRoot.h"

#include <cstring>

namespace velmora {

ScriptedSystemQueries::ScriptedSystemQueries() {
    setUserName("tester");
    // The default leaves the record as the caller filled it, so a caller that zeroed it reads
    // zeros.
    globalMemoryStatus = [](MEMORYSTATUS*) {};
    getDiskFreeSpace = [](const char*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {
        // A zero result with the four counters untouched: the query fails until a test installs
        // figures.
        return BOOL{0};
    };
    // As where the extended query is missing: the disk figures come from the cluster query.
    getDiskFreeSpaceEx = [](const char*, std::uint64_t*, std::uint64_t*, std::uint64_t*) {
        return BOOL{0};
    };
    getDeviceCaps = [](HDC, std::int32_t) { return 0; };
    getVersionEx = [](OSVERSIONINFOA*) { return BOOL{0}; };
    getSystemInfo = [](SYSTEM_INFO*) {};
    getComputerName = [](char*, std::int32_t*) { return BOOL{0}; };
    getSystemDirectory = [](char*, std::uint32_t) { return std::uint32_t{0}; };
    getKeyboardType = [](std::int32_t) { return 12; };
    getSysColor = [](std::int32_t) { return std::uint32_t{0}; };
    // Folder texts of Windows form, as the Windows backend reads them.
    driveOf = [](const std::string& folder) {
        const std::string root = driveRootOf(folder);
        // For a root of "C:\\" the shown part is its first two characters, "C:".
        return Drive{root, root.substr(0, 2)};
    };
}

void ScriptedSystemQueries::setUserName(const std::string& name) {
    // The name is captured by value, so the script stays usable after the caller's string is gone.
    getUserName = [name](char* buffer, std::int32_t* size) {
        // The incoming size is the room in the buffer, so it must be read here, before the next
        // line overwrites it. The size needed is then given whether or not the name fitted:
        // "tester" gives 7, its six characters and the NUL.
        const bool fits = writeTextWithNul(name, buffer, *size);
        *size = static_cast<std::int32_t>(name.size() + 1);
        return BOOL{fits ? 1 : 0};
    };
}

void ScriptedSystemQueries::setUserNameAnswer(const UserNameAnswer& answer) {
    getUserName = [answer](char* buffer, std::int32_t* size) {
        // The bytes go in as they are, with no NUL added and without looking at the incoming size.
        // The buffer must therefore have room for all of `answer.bytes`.
        std::memcpy(buffer, answer.bytes.data(), answer.bytes.size());
        *size = answer.size;
        return answer.result;
    };
}

BOOL ScriptedSystemQueries::GetUserNameA(char* buffer, std::int32_t* size) {
    calls.emplace_back("GetUserNameA");
    return getUserName(buffer, size);
}

void ScriptedSystemQueries::GlobalMemoryStatus(MEMORYSTATUS* status) {
    calls.emplace_back("GlobalMemoryStatus");
    globalMemoryStatus(status);
}

BOOL ScriptedSystemQueries::GetDiskFreeSpaceA(const char* rootPath, std::int32_t* sectorsPerCluster,
                                              std::int32_t* bytesPerSector,
                                              std::int32_t* freeClusters,
                                              std::int32_t* totalClusters) {
    // The root follows the name after a space, so the log tells which drive was asked about. It
    // must not be null, since it is appended as text.
    calls.emplace_back(std::string("GetDiskFreeSpaceA ") + rootPath);
    return getDiskFreeSpace(rootPath, sectorsPerCluster, bytesPerSector, freeClusters,
                            totalClusters);
}

BOOL ScriptedSystemQueries::GetDiskFreeSpaceExA(const char* rootPath,
                                                std::uint64_t* freeBytesAvailableToCaller,
                                                std::uint64_t* totalBytes,
                                                std::uint64_t* totalFreeBytes) {
    calls.emplace_back(std::string("GetDiskFreeSpaceExA ") + rootPath);
    return getDiskFreeSpaceEx(rootPath, freeBytesAvailableToCaller, totalBytes, totalFreeBytes);
}

std::int32_t ScriptedSystemQueries::GetDeviceCaps(HDC hdc, std::int32_t index) {
    calls.emplace_back("GetDeviceCaps");
    return getDeviceCaps(hdc, index);
}

BOOL ScriptedSystemQueries::GetVersionExA(OSVERSIONINFOA* info) {
    calls.emplace_back("GetVersionExA");
    return getVersionEx(info);
}

void ScriptedSystemQueries::GetSystemInfo(SYSTEM_INFO* info) {
    calls.emplace_back("GetSystemInfo");
    getSystemInfo(info);
}

BOOL ScriptedSystemQueries::GetComputerNameA(char* buffer, std::int32_t* size) {
    calls.emplace_back("GetComputerNameA");
    return getComputerName(buffer, size);
}

std::uint32_t ScriptedSystemQueries::GetSystemDirectoryA(char* buffer, std::uint32_t size) {
    calls.emplace_back("GetSystemDirectoryA");
    return getSystemDirectory(buffer, size);
}

std::int32_t ScriptedSystemQueries::GetKeyboardType(std::int32_t typeFlag) {
    calls.emplace_back("GetKeyboardType");
    return getKeyboardType(typeFlag);
}

std::uint32_t ScriptedSystemQueries::GetSysColor(std::int32_t index) {
    calls.emplace_back("GetSysColor");
    return getSysColor(index);
}

Drive ScriptedSystemQueries::DriveOf(const std::string& folder) {
    calls.emplace_back("DriveOf " + folder);
    return driveOf(folder);
}

} // namespace velmora
