#include "key_buffer.h"

#include <sys/mman.h>

#include <algorithm>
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
    : keyLength_(keyLength), fill_(fill), stride_((size_t(keyLength) + 4 + 7) / 8 * 8) {
    reserve(capacity > 0 ? capacity : 1);
}

KeyBuffer::~KeyBuffer() {
    std::free(data_);
}

KeyBuffer::KeyBuffer(KeyBuffer&& other) noexcept
    : keyLength_(other.keyLength_),
      fill_(other.fill_),
      stride_(other.stride_),
      capacity_(std::exchange(other.capacity_, 0)),
      scratchRecords_(std::exchange(other.scratchRecords_, 0)),
      count_(std::exchange(other.count_, 0)),
      maxRecno_(other.maxRecno_),
      data_(std::exchange(other.data_, nullptr)) {}

void KeyBuffer::reserve(size_t capacity) {
    // One stride of slack after the keys: readers of a record may load whole 8-byte words past
    // its key. Then the scratch room.
    const size_t scratch = std::min(capacity, kScratchBytes / stride_);
    uint8_t* more = allocate((capacity + 1 + scratch) * stride_);
    if (data_) std::memcpy(more, data_, count_ * stride_);
    std::free(data_);
    data_ = more;
    capacity_ = capacity;
    scratchRecords_ = scratch;
}

void KeyBuffer::grow() {
    reserve(capacity_ * 2);
}

}  // namespace dbf
