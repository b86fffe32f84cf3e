#include "key_buffer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace dbf {

KeyBuffer::KeyBuffer(int keyLength, char fill, size_t capacity)
    : keyLength_(keyLength),
      fill_(fill),
      stride_((size_t(keyLength) + 4 + 7) / 8 * 8),
      capacity_(capacity > 0 ? capacity : 1) {
    // One stride of slack: readers of a record may load whole 8-byte words past its key.
    data_ = static_cast<uint8_t*>(std::malloc((capacity_ + 1) * stride_));
    if (!data_) throw std::bad_alloc();
}

KeyBuffer::~KeyBuffer() {
    release();
}

KeyBuffer::KeyBuffer(KeyBuffer&& other) noexcept
    : keyLength_(other.keyLength_),
      fill_(other.fill_),
      stride_(other.stride_),
      capacity_(other.capacity_),
      count_(other.count_),
      maxRecno_(other.maxRecno_),
      data_(std::exchange(other.data_, nullptr)) {
    other.count_ = other.capacity_ = 0;
}

KeyBuffer& KeyBuffer::operator=(KeyBuffer&& other) noexcept {
    if (this != &other) {
        release();
        keyLength_ = other.keyLength_;
        fill_ = other.fill_;
        stride_ = other.stride_;
        capacity_ = std::exchange(other.capacity_, 0);
        count_ = std::exchange(other.count_, 0);
        maxRecno_ = other.maxRecno_;
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void KeyBuffer::release() {
    std::free(data_);
    data_ = nullptr;
}

void KeyBuffer::grow() {
    const size_t capacity = capacity_ * 2;
    auto* more = static_cast<uint8_t*>(std::realloc(data_, (capacity + 1) * stride_));
    if (!more) throw std::bad_alloc();
    data_ = more;
    capacity_ = capacity;
}

}  // namespace dbf
