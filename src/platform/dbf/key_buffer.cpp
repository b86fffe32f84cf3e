#include "key_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace dbf {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// A buffer of a million keys is tens of megabytes, first touched as it is filled: in huge pages
// where the system offers them, it takes a few page faults instead of thousands.
uint8_t* allocate(size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePage) {
        void* p = nullptr;
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (::posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
        ::madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<uint8_t*>(p);
    }
#endif
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

}  // namespace

KeyBuffer::KeyBuffer(int keyLength, char fill, size_t capacity)
    : keyLength_(keyLength),
      fill_(fill),
      stride_((size_t(keyLength) + 4 + 7) / 8 * 8),
      capacity_(capacity > 0 ? capacity : 1) {
    // One stride of slack: readers of a record may load whole 8-byte words past its key.
    data_ = allocate((capacity_ + 1) * stride_);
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
    uint8_t* more = allocate((capacity + 1) * stride_);
    std::memcpy(more, data_, count_ * stride_);
    std::free(data_);
    data_ = more;
    capacity_ = capacity;
}

}  // namespace dbf
