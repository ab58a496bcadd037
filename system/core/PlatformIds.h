#pragma once

#include <cstdint>

namespace velmora {

// Platform values of the version record (dwPlatformId).
constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
// The Linux backend's own value, "LX"; no Windows platform uses it.
constexpr std::uint32_t VER_PLATFORM_LINUX = 0x4C58;

} // namespace velmora
