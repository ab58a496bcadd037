/*
 * Grows a byte buffer by moving it to larger memory: append goes through resize, which calls
 * reserve when room runs out, and capacity_ stays the exact count allocated, because release must
 * be given it.
 */
#include "runtime/LargeBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora {

LargeBytes::~LargeBytes() {
    large_memory::release(data_, capacity_);
}

LargeBytes::LargeBytes(LargeBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

LargeBytes& LargeBytes::operator=(LargeBytes&& other) noexcept {
    if (this != &other) {
        large_memory::release(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void LargeBytes::reserve(qsizetype capacity) {
    if (capacity <= capacity_)
        return;
    // Allocated before any field changes, so that a throw leaves the old bytes in place.
    char* more = large_memory::allocate(capacity);
    if (size_ > 0)
        std::memcpy(more, data_, static_cast<std::size_t>(size_));
    large_memory::release(data_, capacity_);
    data_ = more;
    capacity_ = capacity;
}

void LargeBytes::resize(qsizetype size) {
    // Room at least doubles, so that repeated appends seldom copy: from capacity 100, size 101
    // reserves 200 and size 500 reserves 500.
    if (size > capacity_)
        reserve(std::max(size, 2 * capacity_));
    size_ = std::max<qsizetype>(size, 0);
}

void LargeBytes::append(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    const qsizetype at = size_;
    resize(size_ + bytes.size());
    std::memcpy(data_ + at, bytes.data(), static_cast<std::size_t>(bytes.size()));
}

} // namespace velmora
