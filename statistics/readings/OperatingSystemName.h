#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The operating system's name by its platform (PlatformIds.h) and the tail of its build number (the
// last two digits of the build in decimal): "Windows 95", "Windows 98", "Windows NT" or "Linux";
// none when no row of the table matches, and the name shown then stays as it was.
std::optional<std::string> operatingSystemName(std::uint32_t platformId, std::int32_t build);

} // namespace velmora
