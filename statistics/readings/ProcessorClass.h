#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The processor class shown for a dwProcessorType: "Intel 386", "Intel 486", "Intel 586", and
// "Pentium I or II or III or IV" for any other value.
std::string processorClass(std::int32_t processorType);

} // namespace velmora
