#pragma once
// The entries of a tag being built, in the tag's order: by the key bytes (padded with the fill
// byte or cut to the key length) as unsigned bytes, then by record number, so that equal keys
// keep record-number order. A unique tag keeps the first record of each key. The order is found
// by a radix sort over the bytes of each entry's record in the key buffer (the key followed by
// the record number big-endian: one unsigned byte order for both), without a comparison
// function:
//  - short keys: the records themselves are sorted, the result where they lie, so that the sort
//    and everything after it run over contiguous memory; beside them it takes a scratch buffer
//    of a few megabytes at most, not a second buffer of every key;
//  - long keys stay where they are, and what is sorted is their positions, each carrying the
//    next eight bytes of its record, so that a pass moves 16 bytes whatever the key length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dbf/key_buffer.h"

namespace dbf::cdx {

class SortedEntries {
  public:
    SortedEntries(KeyBuffer keys, bool unique);

    size_t count() const { return count_; }
    int keyLength() const { return keys_.keyLength(); }
    // The key of the i-th entry in order: keyLength() bytes.
    const uint8_t* key(size_t i) const {
        return order_.empty() ? keys_.record(i) : keys_.record(order_[i]);
    }
    uint32_t recno(size_t i) const { return KeyBuffer::recnoOf(key(i), keys_.keyLength()); }
    uint32_t maxRecno() const { return maxRecno_; }
    // Long keys lie all over the buffer: a walk in order that calls this at each step has the
    // keys a few steps ahead on their way while it works on the present one.
    void prefetch(size_t i) const {
        if (order_.empty() || i + 8 >= order_.size()) return;
        const uint8_t* k = keys_.record(order_[i + 8]);
        for (size_t at = 0; at < keys_.stride(); at += 64) __builtin_prefetch(k + at);
    }

  private:
    void sortPositions();
    void keepFirstOfEachKey();

    KeyBuffer keys_;
    std::vector<uint32_t> order_;  // long keys: the records' positions in order
    size_t count_;
    uint32_t maxRecno_;
};

}  // namespace dbf::cdx
