// The mount point of the program file's mount: the first line of the input is a mount point,
// the rest a mountinfo text. Whatever the text, a mount point found is not empty, and that
// mount point put first (written with mountinfo's octal escapes) is found by its mount id and
// by its device.
#include "fuzz/FuzzText.h"
#include "system/linux/LinuxParsers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velmora::linux_backend::MountOfFile;
    using velmora::linux_backend::mountPointOf;
    const auto [point, mountinfo] = velmora::fuzz::splitFirstLine(velmora::fuzz::text(data, size));
    for (const MountOfFile& file : {MountOfFile{7, 8, 1}, MountOfFile{std::nullopt, 0, 0}})
        if (const auto mount = mountPointOf(mountinfo, file); mount && mount->empty())
            std::abort();
    if (point.empty())
        return 0;
    std::string escaped;
    for (const char c : point) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto u = static_cast<unsigned char>(c);
            escaped += {'\\', char('0' + u / 64), char('0' + u / 8 % 8), char('0' + u % 8)};
        } else {
            escaped += c;
        }
    }
    const std::string first =
        "4242 1 4095:1048575 / " + escaped + " rw - tmpfs tmpfs rw\n" + std::string(mountinfo);
    if (mountPointOf(first, MountOfFile{4242, 1, 1}) != point)
        std::abort();
    if (mountPointOf(first, MountOfFile{std::nullopt, 4095, 1048575}) != point)
        std::abort();
    return 0;
}
