/*
 * Reads the user's id and login name from the system, and hands out one shared source object built
 * on first use.
 */
#include "LinuxSources.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace velmora::linux_backend {

uid_t LinuxSources::effectiveUserId() {
    return ::geteuid();
}

std::optional<std::string> LinuxSources::loginName(uid_t uid) {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int rc = ::getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &found);
        // ERANGE means the entry did not fit: 1024 grows to 2048 and so on, until at 1 MiB the
        // search gives up with nullopt.
        if (rc == ERANGE && scratch.size() < (1u << 20)) {
            scratch.resize(scratch.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr || found->pw_name == nullptr)
            return std::nullopt;
        // Copied, since pw_name points into `scratch`, which ends with this call.
        return std::string(found->pw_name);
    }
}

LinuxSources& realSources() {
    static LinuxSources sources;
    return sources;
}

} // namespace velmora::linux_backend
