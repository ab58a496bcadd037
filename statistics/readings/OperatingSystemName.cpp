/*
 * Chooses a system name by platform id, with the build's last two digits separating the Windows 95
 * and 98 cases; no match yields nullopt.
 */
#include "statistics/readings/OperatingSystemName.h"

#include "system/core/PlatformIds.h"

namespace velmora {

std::optional<std::string> operatingSystemName(std::uint32_t platformId, std::int32_t build) {
    const std::string text = std::to_string(build);
    // Build 1998 gives "98"; one digit stays whole, as size() - 2 would wrap.
    const std::string tail = text.size() > 2 ? text.substr(text.size() - 2) : text;
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && tail == "95")
        return "Windows 95";
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && tail == "98")
        return "Windows 98";
    if (platformId == VER_PLATFORM_WIN32_NT)
        return "Windows NT";
    if (platformId == VER_PLATFORM_LINUX)
        return "Linux";
    return std::nullopt;
}

} // namespace velmora
