#pragma once
// The entries of an index being built, in one buffer sized once for the records they come
// from. Each entry is a fixed-width record: the key (the key length, padded with the fill byte
// or cut), the record number big-endian, and zeros up to a multiple of 8 bytes. The unsigned
// byte order of the records is then the order of the tag (key, then record number), so the
// entries are sorted where they lie, and a build that fills them record by record makes no
// allocation per record. After the entries the buffer holds a scratch room of a few megabytes at
// most, for the sort.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dbf {

class KeyBuffer {
  public:
    // Room for `capacity` entries; more may be added, at the cost of one copy of the buffer.
    KeyBuffer(int keyLength, char fill, size_t capacity);
    ~KeyBuffer();
    KeyBuffer(KeyBuffer&& other) noexcept;
    KeyBuffer& operator=(KeyBuffer&& other) = delete;
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;

    int keyLength() const { return keyLength_; }
    char fill() const { return fill_; }
    size_t count() const { return count_; }
    // Bytes from one record to the next: the key length and the record number, rounded up to 8.
    size_t stride() const { return stride_; }
    uint32_t maxRecno() const { return maxRecno_; }

    // A new entry of `recno`: its key bytes (keyLength() of them) are the caller's to write.
    uint8_t* add(uint32_t recno) {
        if (count_ == capacity_) grow();
        uint8_t* r = data_ + count_++ * stride_;
        const size_t kl = size_t(keyLength_);
        // The padding after the record number is the last word's end, zeroed first.
        const uint64_t zero = 0;
        std::memcpy(r + stride_ - 8, &zero, 8);
        r[kl] = uint8_t(recno >> 24);
        r[kl + 1] = uint8_t(recno >> 16);
        r[kl + 2] = uint8_t(recno >> 8);
        r[kl + 3] = uint8_t(recno);
        if (recno > maxRecno_) maxRecno_ = recno;
        return r;
    }
    // A new entry of `key`, padded with the fill byte or cut to the key length.
    void add(std::string_view key, uint32_t recno) {
        uint8_t* k = add(recno);
        const size_t kl = size_t(keyLength_);
        const size_t have = key.size() < kl ? key.size() : kl;
        std::memcpy(k, key.data(), have);
        std::memset(k + have, uint8_t(fill_), kl - have);
    }

    uint8_t* record(size_t i) { return data_ + i * stride_; }
    const uint8_t* record(size_t i) const { return data_ + i * stride_; }
    // Records of room, stride() bytes each, that are no entries: min(capacity, 4 MB / stride).
    uint8_t* scratch() { return data_ + (capacity_ + 1) * stride_; }
    size_t scratchRecords() const { return scratchRecords_; }
    static uint32_t recnoOf(const uint8_t* record, int keyLength) {
        const uint8_t* p = record + keyLength;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }

  private:
    static constexpr size_t kScratchBytes = size_t(4) << 20;
    void reserve(size_t capacity);
    void grow();

    int keyLength_;
    char fill_;
    size_t stride_;
    size_t capacity_ = 0;
    size_t scratchRecords_ = 0;
    size_t count_ = 0;
    uint32_t maxRecno_ = 0;
    uint8_t* data_ = nullptr;
};

}  // namespace dbf
