#include "runtime/LargeBytes.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace velmora::large_memory {

namespace {

// Transparent huge pages are 2 MiB on the common machines. A buffer that holds fewer than two
// of them gains little, and comes from the allocator; a larger one is mapped on its own at a
// huge page's boundary, or its first and last pages would be small ones, faulted one by one.
// With "madvise" as the system's setting (Debian's default), only advised ranges get them.
constexpr std::size_t Huge = std::size_t(2) << 20;

std::size_t mapped(qsizetype bytes) {
    return (static_cast<std::size_t>(bytes) + Huge - 1) & ~(Huge - 1);
}

} // namespace

char* allocate(qsizetype bytes) {
    if (bytes <= 0)
        return nullptr;
    if (static_cast<std::size_t>(bytes) < 2 * Huge) {
        void* data = std::malloc(static_cast<std::size_t>(bytes));
        if (data == nullptr)
            throw std::bad_alloc();
        return static_cast<char*>(data);
    }
    const std::size_t length = mapped(bytes);
    // Room to move the start to a boundary; what lies before and after it is given back.
    void* area =
        ::mmap(nullptr, length + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + Huge - 1) & ~std::uintptr_t(Huge - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (const std::size_t after = start + length + Huge - (aligned + length); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), after);
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

void release(char* data, qsizetype bytes) noexcept {
    if (data == nullptr)
        return;
    if (static_cast<std::size_t>(bytes) < 2 * Huge)
        std::free(data);
    else
        ::munmap(data, mapped(bytes));
}

} // namespace velmora::large_memory
