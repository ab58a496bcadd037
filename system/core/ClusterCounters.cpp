/*
 * Scales both cluster counts down by powers of two until they fit, then clamps.
 */
#include "system/core/ClusterCounters.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {
constexpr std::uint64_t Most = std::numeric_limits<std::int32_t>::max();
}

ClusterCounters fitClusterCounters(std::uint64_t sectorsPerCluster, std::uint64_t bytesPerSector,
                                   std::uint64_t freeClusters, std::uint64_t totalClusters) {
    // 8 sectors with 3,000,000,000 clusters become 16 with 1,500,000,000 in one pass; doubling
    // stops before sectors pass Most.
    while ((freeClusters > Most || totalClusters > Most) && sectorsPerCluster <= Most / 2) {
        sectorsPerCluster *= 2;
        freeClusters /= 2;
        totalClusters /= 2;
    }
    // The minimum comes before the cast, so no count turns negative.
    const auto held = [](std::uint64_t value) {
        return static_cast<std::int32_t>(std::min(value, Most));
    };
    return {held(sectorsPerCluster), held(bytesPerSector), held(freeClusters), held(totalClusters)};
}

} // namespace velmora
