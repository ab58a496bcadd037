/*
 * Three exact type numbers get names of their own; the default takes the rest, 0 and 8664
 * included.
 */
#include "statistics/readings/ProcessorClass.h"

namespace velmora {

std::string processorClass(std::int32_t processorType) {
    switch (processorType) {
    case 386:
        return "Intel 386";
    case 486:
        return "Intel 486";
    case 586:
        return "Intel 586";
    default:
        return "Pentium I or II or III or IV";
    }
}

} // namespace velmora
