#include "ProgramFolder.h"

#include <unistd.h>
#include <vector>

namespace velmora {

std::string nativeProgramFolder() {
    // The kernel's link to the running program file, with every link on its way resolved.
    std::vector<char> path(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            const std::string file(path.data(), static_cast<std::size_t>(length));
            const auto slash = file.rfind('/');
            if (slash == std::string::npos)
                return {};
            return slash == 0 ? std::string("/") : file.substr(0, slash);
        }
        // Cut to the buffer: ask again with room to spare.
        path.resize(path.size() * 2);
    }
}

} // namespace velmora
