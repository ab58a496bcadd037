#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace velmora {

// Bytes of a buffer that may be tens of megabytes (a whole file read at once), growing at its
// end. A large buffer gets memory of its own, aligned to the system's large pages and backed
// by them where it has them, so that it costs a few page faults instead of thousands when it
// is first written; pages never written take no memory. Allocation failures throw
// std::bad_alloc and leave the bytes as they were.
class LargeBytes {
public:
    LargeBytes() = default;
    ~LargeBytes();
    LargeBytes(LargeBytes&& other) noexcept;
    LargeBytes& operator=(LargeBytes&& other) noexcept;
    LargeBytes(const LargeBytes&) = delete;
    LargeBytes& operator=(const LargeBytes&) = delete;

    char* data() { return data_; }
    const char* constData() const { return data_; }
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    qsizetype capacity() const { return capacity_; }
    QByteArrayView view() const { return {data_, size_}; }

    // Room for `capacity` bytes in all; the bytes held stay.
    void reserve(qsizetype capacity);
    // The bytes' size; new bytes are not initialised, and room grows as needed.
    void resize(qsizetype size);
    void append(QByteArrayView bytes);

private:
    char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

namespace large_memory {
// The system's side of LargeBytes: `allocate` gives room for `bytes` bytes or throws
// std::bad_alloc; `release` takes back what `allocate` gave for the same count.
char* allocate(qsizetype bytes);
void release(char* data, qsizetype bytes) noexcept;
} // namespace large_memory

} // namespace velmora
