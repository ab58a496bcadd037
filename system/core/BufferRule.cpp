/*
 * Tests the room before copying, so a refusal leaves the buffer untouched.
 */
#include "system/core/BufferRule.h"

#include <cstring>

namespace velmora {

bool writeTextWithNul(std::string_view text, char* buffer, std::int64_t capacity) {
    // The sign is tested before the cast, which would make -1 huge.
    if (buffer == nullptr || capacity < 0 || static_cast<std::uint64_t>(capacity) < text.size() + 1)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

} // namespace velmora
