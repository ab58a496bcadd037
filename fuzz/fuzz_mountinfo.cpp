// The mount point of a path: the first line of the input is the path, the rest a mountinfo
// text. A mount point found is "/" for an absolute path, or the path itself, or one of its
// parent folders; "/" mounted covers every absolute path, and the path itself mounted last
// (written with mountinfo's octal escapes) is its own mount point.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [path, mountinfo] = velmora::fuzz::splitFirstLine(velmora::fuzz::text(data, size));
    const auto mount = velmora::linux_backend::mountPointOf(mountinfo, path);
    if (mount) {
        if (mount->empty())
            std::abort();
        const std::string_view point = *mount;
        if (point == "/") {
            if (path.substr(0, 1) != "/")
                std::abort();
        } else if (path.substr(0, point.size()) != point ||
                   (path.size() != point.size() && path[point.size()] != '/')) {
            std::abort();
        }
    }
    // With the root mounted on top, every absolute path has a mount point.
    const std::string withRoot = std::string(mountinfo) + "\n1 0 0:1 / / rw - ext4 /dev/x rw\n";
    if (path.substr(0, 1) == "/" && !velmora::linux_backend::mountPointOf(withRoot, path))
        std::abort();
    if (path.substr(0, 1) == "/") {
        std::string escaped;
        for (const char c : path) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
                const auto u = static_cast<unsigned char>(c);
                escaped += {'\\', char('0' + u / 64), char('0' + u / 8 % 8), char('0' + u % 8)};
            } else {
                escaped += c;
            }
        }
        const std::string onTop =
            std::string(mountinfo) + "\n2 1 0:2 / " + escaped + " rw - tmpfs tmpfs rw\n";
        if (velmora::linux_backend::mountPointOf(onTop, path) != path)
            std::abort();
    }
    return 0;
}
