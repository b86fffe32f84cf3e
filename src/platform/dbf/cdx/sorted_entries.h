#pragma once
// The entries of a tag being built, in the tag's order: by the key bytes (padded with the fill
// byte or cut to the key length) as unsigned bytes, then by record number, so that equal keys
// keep record-number order. A unique tag keeps the first record of each key. The order is found
// by a radix sort over the bytes of the key followed by the record number big-endian, one
// unsigned byte order for both, without a comparison function:
//  - short keys are copied into fixed-width records of those bytes, and the records themselves
//    are sorted, so that the sort and everything after it run over contiguous memory;
//  - long keys stay where they are, and what is sorted is their positions, each carrying the
//    next eight bytes of its key, so that a pass moves 16 bytes whatever the key length.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dbf/index_file.h"

namespace dbf::cdx {

class SortedEntries {
  public:
    // Takes the entries over: `entries` is left empty.
    SortedEntries(std::vector<KeyEntry>& entries, int keyLength, char fill, bool unique);

    size_t count() const { return count_; }
    int keyLength() const { return keyLength_; }
    // The key of the i-th entry in order: keyLength() bytes.
    const uint8_t* key(size_t i) const {
        return records_ ? records_.get() + i * stride_
                        : reinterpret_cast<const uint8_t*>(entries_[order_[i]].key.data());
    }
    uint32_t recno(size_t i) const {
        if (!records_) return entries_[order_[i]].recno;
        const uint8_t* p = key(i) + keyLength_;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    uint32_t maxRecno() const { return maxRecno_; }
    // Long keys lie all over memory: a walk in order that calls this at each step has the keys a
    // few steps ahead on their way while it works on the present one.
    void prefetch(size_t i) const {
        if (records_) return;
        if (i + 16 < count_) __builtin_prefetch(&entries_[order_[i + 16]]);
        if (i + 8 < count_) {
            const char* k = entries_[order_[i + 8]].key.data();
            for (int at = 0; at < keyLength_; at += 64) __builtin_prefetch(k + at);
        }
    }

  private:
    void sortRecords(std::vector<KeyEntry>& entries, char fill);
    void sortPositions(std::vector<KeyEntry>& entries, char fill);
    void keepFirstOfEachKey();

    int keyLength_;
    size_t count_ = 0;
    uint32_t maxRecno_ = 0;
    // Short keys: the records, sorted; each is the key, the record number and zero padding to
    // a multiple of 8 bytes.
    std::unique_ptr<uint8_t[]> records_;
    size_t stride_ = 0;
    // Long keys: the entries as given (keys brought to the key length) and their order.
    std::vector<KeyEntry> entries_;
    std::vector<uint32_t> order_;
};

}  // namespace dbf::cdx
