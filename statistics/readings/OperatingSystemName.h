#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Platform values of the version record.
constexpr std::uint32_t PlatformWin32Windows = 1; // VER_PLATFORM_WIN32_WINDOWS
constexpr std::uint32_t PlatformWin32Nt = 2;      // VER_PLATFORM_WIN32_NT
constexpr std::uint32_t PlatformLinux = 0x4C58;   // the Linux backend's own value, "LX"

// The operating system's name by its platform and the tail of its build number (the last two
// digits of the build in decimal): "Windows 95", "Windows 98", "Windows NT" or "Linux"; none
// when no row of the table matches, and the name shown then stays as it was.
std::optional<std::string> operatingSystemName(std::uint32_t platformId, std::int32_t build);

} // namespace velmora
