#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// The Win32 rule for a text returned in a caller's buffer: the text and its NUL are written
// only when both fit in `capacity` bytes; otherwise nothing is written. Returns whether it fit.
bool writeTextWithNul(std::string_view text, char* buffer, std::int64_t capacity);

} // namespace velmora
