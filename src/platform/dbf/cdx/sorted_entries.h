#pragma once
// The entries of a tag being built, as fixed-width records in the tag's order: the key bytes
// (padded with the fill byte or cut to the key length), then the record number big-endian, so
// that one unsigned comparison of whole records is the order of key then record number. That
// lets a radix sort order them without a comparison function, and it keeps equal keys in
// record-number order. A unique tag keeps the first record of each key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dbf/index_file.h"

namespace dbf::cdx {

class SortedEntries {
  public:
    // Takes the keys out of `entries`, which is left empty: a million keys are not held twice.
    SortedEntries(std::vector<KeyEntry>& entries, int keyLength, char fill, bool unique);

    size_t count() const { return count_; }
    int keyLength() const { return keyLength_; }
    const uint8_t* key(size_t i) const { return data_.get() + i * stride_; }
    uint32_t recno(size_t i) const {
        const uint8_t* p = key(i) + keyLength_;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    uint32_t maxRecno() const { return maxRecno_; }

  private:
    int keyLength_;
    size_t stride_;  // key, record number and zero padding to a multiple of 8 bytes
    size_t count_ = 0;
    uint32_t maxRecno_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

}  // namespace dbf::cdx
