#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::linux_backend {

// UTF-8 text in the code page `codePage` (a name as the locale gives it), at most `maxBytes`
// bytes and never cut inside a character; characters the code page lacks become "?". A code
// page this program cannot convert to keeps the UTF-8 bytes.
std::string utf8ToCodePage(std::string_view utf8, const std::string& codePage,
                           std::size_t maxBytes);

} // namespace velmora::linux_backend
