#include "LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace velmora {

void adviseLargePages(void* data, qsizetype bytes) {
    // Transparent huge pages are 2 MiB on the common machines; a buffer that holds fewer than
    // two of them gains little. With "madvise" as the system's setting (Debian's default), only
    // advised ranges get them.
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    if (data == nullptr || bytes < qsizetype(2 * Huge))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace velmora
