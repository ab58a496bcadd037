#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace velmora::linux_backend {

// Everything the Linux backend reads from the system goes through here, so that tests can
// replace one source (a /proc file, a call) with a failing or odd one.
class LinuxSources {
public:
    virtual ~LinuxSources() = default;

    virtual uid_t effectiveUserId();
    // The login name of `uid` in the user database; nullopt when it has no entry.
    virtual std::optional<std::string> loginName(uid_t uid);
};

LinuxSources& realSources();

} // namespace velmora::linux_backend
