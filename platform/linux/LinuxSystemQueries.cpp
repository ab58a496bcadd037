/*
 * Answers the user name query on Linux and hands out the one query object the program shares. The
 * name comes from `sources_`, so a replaced source changes the answer without any change here.
 */
#include "LinuxSystemQueries.h"

#include "BufferRule.h"

namespace velmora {

SystemQueries& nativeSystemQueries() {
    // The constructor's default argument calls realSources(), so the sources are complete before
    // this object and outlive it at exit.
    static linux_backend::LinuxSystemQueries queries;
    return queries;
}

namespace linux_backend {

BOOL LinuxSystemQueries::GetUserNameA(char* buffer, std::int32_t* size) {
    if (size == nullptr)
        return 0;
    const uid_t uid = sources_.effectiveUserId();
    // A user with no entry in the user database is named by the decimal user id.
    const std::string name = sources_.loginName(uid).value_or(std::to_string(uid));
    // `*size` is the buffer's room going in and the length with its NUL coming out, set even when
    // the name does not fit: "root" gives 5.
    const bool fits = writeTextWithNul(name, buffer, *size);
    *size = static_cast<std::int32_t>(name.size() + 1);
    return fits ? 1 : 0;
}

// The remaining readings come with the statistics window.
void LinuxSystemQueries::GlobalMemoryStatus(MEMORYSTATUS*) {}

BOOL LinuxSystemQueries::GetDiskFreeSpaceA(const char*, std::int32_t*, std::int32_t*, std::int32_t*,
                                           std::int32_t*) {
    return 0;
}

std::int32_t LinuxSystemQueries::GetDeviceCaps(HDC, std::int32_t) {
    return 0;
}

BOOL LinuxSystemQueries::GetVersionExA(OSVERSIONINFOA*) {
    return 0;
}

void LinuxSystemQueries::GetSystemInfo(SYSTEM_INFO*) {}

BOOL LinuxSystemQueries::GetComputerNameA(char*, std::int32_t*) {
    return 0;
}

std::uint32_t LinuxSystemQueries::GetSystemDirectoryA(char*, std::uint32_t) {
    return 0;
}

std::int32_t LinuxSystemQueries::GetKeyboardType(std::int32_t) {
    return 12;
}

std::uint32_t LinuxSystemQueries::GetSysColor(std::int32_t) {
    return 0;
}

Drive LinuxSystemQueries::DriveOf(const std::string&) {
    return {"/", "/"};
}

} // namespace linux_backend
} // namespace velmora
