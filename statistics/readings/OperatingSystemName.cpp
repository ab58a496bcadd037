#include "OperatingSystemName.h"

namespace velmora {

std::optional<std::string> operatingSystemName(std::uint32_t platformId, std::int32_t build) {
    const std::string text = std::to_string(build);
    const std::string tail = text.size() > 2 ? text.substr(text.size() - 2) : text;
    if (platformId == PlatformWin32Windows && tail == "95")
        return "Windows 95";
    if (platformId == PlatformWin32Windows && tail == "98")
        return "Windows 98";
    if (platformId == PlatformWin32Nt)
        return "Windows NT";
    if (platformId == PlatformLinux)
        return "Linux";
    return std::nullopt;
}

} // namespace velmora
