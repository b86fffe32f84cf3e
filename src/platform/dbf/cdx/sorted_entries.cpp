#include "sorted_entries.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dbf::cdx {

namespace {

// Runs at most this long are finished by insertion: below it a 256-way pass costs more than it
// saves.
constexpr size_t kSmallRun = 32;

// Most-significant-byte radix sort of fixed-width records, moving the records themselves
// between two buffers: a pass reads each record once, in order, and writes it once, so a sort
// costs a few sequential sweeps of the keys instead of the cache misses of a comparison sort
// over strings. Bytes that every record of a run shares cost one counting sweep and one
// comparing sweep, and no move: keys with long common prefixes (codes padded with zeros,
// numbers of one magnitude, blank keys) pass over them at once.
class RadixSort {
  public:
    RadixSort(size_t stride, size_t width) : stride_(stride), width_(width), counts_(width + 1) {}

    void sort(uint8_t* data, uint8_t* spare, size_t n) { run(data, spare, n, 0, true); }

  private:
    void copy(uint8_t* to, const uint8_t* from) const {
        for (size_t k = 0; k < stride_; k += 8) std::memcpy(to + k, from + k, 8);
    }

    // Sorts the n records at `src` from byte `depth` on (the bytes before are equal); the result
    // ends in `src` when `srcIsHome`, else in `dst`, which covers the same records.
    void run(uint8_t* src, uint8_t* dst, size_t n, size_t depth, bool srcIsHome) {
        for (;;) {
            if (n <= kSmallRun || depth >= width_) {
                if (depth < width_) insertion(src, n, depth);
                if (!srcIsHome) std::memcpy(dst, src, n * stride_);
                return;
            }
            std::array<uint32_t, 256>& at = counts_[depth];
            at.fill(0);
            const uint8_t* p = src + depth;
            for (size_t i = 0; i < n; ++i, p += stride_) ++at[*p];
            if (at[src[depth]] == n) {
                depth = commonPrefix(src, n, depth + 1);
                continue;
            }
            uint32_t sum = 0;
            for (uint32_t& c : at) {
                const uint32_t c0 = c;
                c = sum;
                sum += c0;
            }
            const uint8_t* r = src;
            for (size_t i = 0; i < n; ++i, r += stride_)
                copy(dst + size_t(at[r[depth]]++) * stride_, r);
            // Each entry of `at` now holds the end of its byte's run.
            uint32_t start = 0;
            for (uint32_t end : at) {
                if (end > start)
                    run(dst + start * stride_, src + start * stride_, end - start, depth + 1,
                        !srcIsHome);
                start = end;
            }
            return;
        }
    }

    // The first byte from `depth` on where some record of the run differs from the first one
    // (the width when none does), found in one sweep: a run of equal keys, blank ones for a
    // field seldom filled, costs one pass instead of one per byte of the key.
    size_t commonPrefix(const uint8_t* a, size_t n, size_t depth) const {
        size_t limit = width_;
        for (size_t i = 1; i < n && depth < limit; ++i) {
            const uint8_t* r = a + i * stride_;
            size_t d = depth;
            while (d + 8 <= limit && std::memcmp(a + d, r + d, 8) == 0) d += 8;
            while (d < limit && a[d] == r[d]) ++d;
            limit = d;
        }
        return limit;
    }

    void insertion(uint8_t* a, size_t n, size_t depth) {
        alignas(8) uint8_t held[256 + 8];
        const size_t len = width_ - depth;
        for (size_t i = 1; i < n; ++i) {
            uint8_t* cur = a + i * stride_;
            if (std::memcmp(cur - stride_ + depth, cur + depth, len) <= 0) continue;
            copy(held, cur);
            size_t j = i;
            do {
                copy(a + j * stride_, a + (j - 1) * stride_);
                --j;
            } while (j > 0 && std::memcmp(a + (j - 1) * stride_ + depth, held + depth, len) > 0);
            copy(a + j * stride_, held);
        }
    }

    size_t stride_, width_;
    std::vector<std::array<uint32_t, 256>> counts_;  // one per depth: a run's children reuse none
};

}  // namespace

SortedEntries::SortedEntries(std::vector<KeyEntry>& entries, int keyLength, char fill, bool unique)
    : keyLength_(keyLength), stride_((size_t(keyLength) + 4 + 7) / 8 * 8) {
    const size_t kl = size_t(keyLength);
    const size_t n = entries.size();
    data_.reset(new uint8_t[n * stride_ + stride_]);
    uint8_t* r = data_.get();
    for (KeyEntry& e : entries) {
        const size_t have = std::min(e.key.size(), kl);
        std::memcpy(r, e.key.data(), have);
        std::memset(r + have, fill, kl - have);
        r[kl] = uint8_t(e.recno >> 24);
        r[kl + 1] = uint8_t(e.recno >> 16);
        r[kl + 2] = uint8_t(e.recno >> 8);
        r[kl + 3] = uint8_t(e.recno);
        std::memset(r + kl + 4, 0, stride_ - kl - 4);
        maxRecno_ = std::max(maxRecno_, e.recno);
        std::string().swap(e.key);
        r += stride_;
    }
    std::vector<KeyEntry>().swap(entries);
    {
        std::unique_ptr<uint8_t[]> spare(new uint8_t[n * stride_ + stride_]);
        RadixSort(stride_, kl + 4).sort(data_.get(), spare.get(), n);
    }
    count_ = n;
    if (unique && n > 1) {
        // Sorted by record number within a key: the first of each key is the one kept.
        size_t kept = 1;
        for (size_t i = 1; i < n; ++i) {
            if (std::memcmp(key(kept - 1), key(i), kl) == 0) continue;
            if (kept != i) std::memcpy(data_.get() + kept * stride_, key(i), stride_);
            ++kept;
        }
        count_ = kept;
        maxRecno_ = 0;
        for (size_t i = 0; i < count_; ++i) maxRecno_ = std::max(maxRecno_, recno(i));
    }
}

}  // namespace dbf::cdx
