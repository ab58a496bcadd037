#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// Helpers shared by the fuzz targets: the input as text, and split at its first line feed so
// that one input carries two texts (a path and a file, say) and its seeds stay readable.
namespace velmora::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::pair<std::string_view, std::string_view> splitFirstLine(std::string_view all) {
    const std::size_t lf = all.find('\n');
    if (lf == std::string_view::npos)
        return {all, {}};
    return {all.substr(0, lf), all.substr(lf + 1)};
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace velmora::fuzz
