#pragma once

#include <cstdint>

namespace velmora {

// The four counters the disk query leaves, each a signed 32-bit value.
struct ClusterCounters {
    std::int32_t sectorsPerCluster = 0;
    std::int32_t bytesPerSector = 0;
    std::int32_t freeClusters = 0;
    std::int32_t totalClusters = 0;
};

// Counters of a drive whose cluster counts may exceed the signed 32-bit range: while a count
// does, clusters are taken twice as large (sectors per cluster doubled, counts halved), which
// changes the byte totals by less than one cluster. What still does not fit is held at the
// largest signed 32-bit value.
ClusterCounters fitClusterCounters(std::uint64_t sectorsPerCluster, std::uint64_t bytesPerSector,
                                   std::uint64_t freeClusters, std::uint64_t totalClusters);

} // namespace velmora
