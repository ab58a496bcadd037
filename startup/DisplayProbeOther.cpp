#include "startup/DisplayProbe.h"

namespace velmora {

// Windows always has its desktop.
DisplayReach reachDisplay(const CommandLine&) {
    return {true, {}, {}};
}

} // namespace velmora
