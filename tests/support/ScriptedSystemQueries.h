#pragma once

#include "system/core/SystemQueries.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

// A backend for tests: each query answers from the script the test set, and every call is
// logged by name so that a test can check the order of the calls.
class ScriptedSystemQueries : public SystemQueries {
public:
    // Answers of the user-name query: the bytes the call leaves in the buffer (from its start),
    // the size value it leaves, and its result.
    struct UserNameAnswer {
        std::string bytes;
        std::int32_t size = 0;
        BOOL result = 1;
    };

    std::function<BOOL(char*, std::int32_t*)> getUserName;
    std::function<void(MEMORYSTATUS*)> globalMemoryStatus;
    std::function<BOOL(const char*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*)>
        getDiskFreeSpace;
    std::function<BOOL(const char*, std::uint64_t*, std::uint64_t*, std::uint64_t*)>
        getDiskFreeSpaceEx;
    std::function<std::int32_t(HDC, std::int32_t)> getDeviceCaps;
    std::function<BOOL(OSVERSIONINFOA*)> getVersionEx;
    std::function<void(SYSTEM_INFO*)> getSystemInfo;
    std::function<BOOL(char*, std::int32_t*)> getComputerName;
    std::function<std::uint32_t(char*, std::uint32_t)> getSystemDirectory;
    std::function<std::int32_t(std::int32_t)> getKeyboardType;
    std::function<std::uint32_t(std::int32_t)> getSysColor;
    std::function<Drive(const std::string&)> driveOf;

    std::vector<std::string> calls;

    ScriptedSystemQueries();

    // The user-name query answers as a real one does for `name`.
    void setUserName(const std::string& name);
    // The user-name query leaves exactly `answer` behind.
    void setUserNameAnswer(const UserNameAnswer& answer);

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
    Drive DriveOf(const std::string& folder) override;
};

// Installs a scripted backend for the lifetime of the object.
class ScopedScriptedQueries : public ScriptedSystemQueries {
public:
    ScopedScriptedQueries() { setSystemQueries(this); }
    ~ScopedScriptedQueries() override { setSystemQueries(nullptr); }
    ScopedScriptedQueries(const ScopedScriptedQueries&) = delete;
    ScopedScriptedQueries& operator=(const ScopedScriptedQueries&) = delete;
};

} // namespace velmora
