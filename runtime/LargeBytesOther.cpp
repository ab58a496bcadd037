/*
 * Serves buffers of every size from the C heap.
 */
#include "runtime/LargeBytes.h"

#include <cstdlib>
#include <new>

namespace velmora::large_memory {

char* allocate(qsizetype bytes) {
    if (bytes <= 0)
        return nullptr;
    void* data = std::malloc(static_cast<std::size_t>(bytes));
    if (data == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(data);
}

// free needs no count, and accepts the null that an empty request got.
void release(char* data, qsizetype) noexcept {
    std::free(data);
}

} // namespace velmora::large_memory
