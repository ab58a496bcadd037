// The disk counters of any filesystem block counts (the first 24 bytes of the input as three
// 64-bit numbers): every counter in range, 512-byte sectors, free never above total when the
// filesystem says so, and the counted space never more than the filesystem's.
#include "system/linux/LinuxParsers.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t in[3] = {0, 0, 0};
    std::memcpy(in, data, std::min(size, sizeof in));
    const auto [fragment, blocks, available] = in;
    const auto c = velmora::linux_backend::clusterCounters(fragment, blocks, available);
    if (c.sectorsPerCluster < 1 || c.bytesPerSector != 512 || c.totalClusters < 0 ||
        c.freeClusters < 0)
        std::abort();
    if (available <= blocks && c.freeClusters > c.totalClusters)
        std::abort();
    using Wide = unsigned __int128;
    const Wide cluster = Wide(c.sectorsPerCluster) * 512;
    if (cluster * Wide(c.totalClusters) > Wide(fragment) * blocks ||
        cluster * Wide(c.freeClusters) > Wide(fragment) * available)
        std::abort();
    return 0;
}
