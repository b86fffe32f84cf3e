#include "sorted_entries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace dbf::cdx {

namespace {

// Runs at most this long are finished by insertion: below it a 256-way pass costs more than it
// saves.
constexpr size_t kSmallRun = 32;
// Keys up to this long are sorted as whole records (key and record number in 32 bytes at
// most); longer ones by their positions.
constexpr int kLongestRecordKey = 28;

// Turns the count of each byte into where its run starts.
void startsOfRuns(std::array<uint32_t, 256>& counts) {
    uint32_t sum = 0;
    for (uint32_t& c : counts) {
        const uint32_t count = c;
        c = sum;
        sum += count;
    }
}

// Most-significant-byte radix sort of fixed-width records, moving the records themselves
// between two buffers: a pass reads each record once, in order, and writes it once, so a sort
// costs a few sequential sweeps of the keys instead of the cache misses of a comparison sort
// over strings. Bytes that every record of a run shares cost one counting sweep and one
// comparing sweep, and no move: keys with long common prefixes (codes padded with zeros,
// numbers of one magnitude, blank keys) pass over them at once.
class RecordSort {
  public:
    RecordSort(size_t stride, size_t width) : stride_(stride), width_(width), counts_(width + 1) {}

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
            startsOfRuns(at);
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

// Most-significant-byte radix sort of positions in the entries, for keys too long to move: each
// position carries eight bytes of its entry's sort bytes (the key, then the record number
// big-endian, then zeros) from a given depth on, and a pass moves the 16-byte items only. A run
// that is still large when it has used its eight bytes reads the next eight from its entries.
class PositionSort {
  public:
    struct Item {
        uint64_t next8;  // the sort bytes [base, base + 8) of the run, first byte highest
        uint32_t at;     // position in the entries
        uint32_t unused;
    };

    PositionSort(const std::vector<KeyEntry>& entries, size_t keyLength)
        : entries_(entries), kl_(keyLength), width_(keyLength + 4), counts_(width_ + 1) {}

    // The eight sort bytes of entry `at` from `from` on.
    uint64_t load(uint32_t at, size_t from) const {
        const KeyEntry& e = entries_[at];
        const uint8_t* k = reinterpret_cast<const uint8_t*>(e.key.data());
        uint64_t v = 0;
        if (from + 8 <= kl_) {
            for (size_t j = 0; j < 8; ++j) v = (v << 8) | k[from + j];
            return v;
        }
        for (size_t p = from; p < from + 8; ++p) {
            const uint8_t b = p < kl_      ? k[p]
                              : p < width_ ? uint8_t(e.recno >> (8 * (width_ - 1 - p)))
                                           : 0;
            v = (v << 8) | b;
        }
        return v;
    }

    // Gives each item its entry's sort bytes from `from` on. The entries lie all over memory:
    // those of the items a few places ahead are asked for early, so that their reads overlap.
    void refill(Item* a, size_t n, size_t from) const {
        for (size_t i = 0; i < n; ++i) {
            if (i + 16 < n) __builtin_prefetch(&entries_[a[i + 16].at]);
            if (i + 8 < n) __builtin_prefetch(entries_[a[i + 8].at].key.data() + from);
            a[i].next8 = load(a[i].at, from);
        }
    }

    void sort(Item* items, Item* spare, size_t n) { run(items, spare, n, 0, 0, true); }

  private:
    // Sorts the n items at `src` from byte `depth` on, their next8 holding the bytes from `base`
    // (base <= depth; the bytes before depth are equal); the result ends in `src` when
    // `srcIsHome`, else in `dst`.
    void run(Item* src, Item* dst, size_t n, size_t depth, size_t base, bool srcIsHome) {
        for (;;) {
            if (n <= kSmallRun || depth >= width_) {
                if (depth < width_) insertion(src, n, base);
                if (!srcIsHome) std::memcpy(dst, src, n * sizeof(Item));
                return;
            }
            if (depth >= base + 8) {
                base = depth;
                refill(src, n, base);
            }
            const int shift = int(56 - 8 * (depth - base));
            std::array<uint32_t, 256>& at = counts_[depth];
            at.fill(0);
            for (size_t i = 0; i < n; ++i) ++at[(src[i].next8 >> shift) & 0xFF];
            if (at[(src[0].next8 >> shift) & 0xFF] == n) {
                // Every item shares this byte: on to the first the eight bytes do not share.
                uint64_t differ = 0;
                for (size_t i = 1; i < n; ++i) differ |= src[i].next8 ^ src[0].next8;
                depth = differ ? base + size_t(std::countl_zero(differ) / 8)
                               : commonPrefix(src, n, base + 8);
                continue;
            }
            startsOfRuns(at);
            for (size_t i = 0; i < n; ++i) dst[at[(src[i].next8 >> shift) & 0xFF]++] = src[i];
            uint32_t start = 0;
            for (uint32_t end : at) {
                if (end > start)
                    run(dst + start, src + start, end - start, depth + 1, base, !srcIsHome);
                start = end;
            }
            return;
        }
    }

    // The first sort byte from `from` on where some entry of the run differs from the first
    // one, read from the entries in one sweep: keys that share much more than eight bytes (blank
    // ones, say) are not read again eight bytes at a time.
    size_t commonPrefix(const Item* a, size_t n, size_t from) const {
        size_t limit = width_;
        const KeyEntry& first = entries_[a[0].at];
        const char* k0 = first.key.data();
        for (size_t i = 1; i < n && from < limit; ++i) {
            if (i + 8 < n) __builtin_prefetch(&entries_[a[i + 8].at]);
            const KeyEntry& e = entries_[a[i].at];
            const char* k = e.key.data();
            size_t d = from;
            const size_t keyEnd = std::min(limit, kl_);
            while (d + 8 <= keyEnd && std::memcmp(k0 + d, k + d, 8) == 0) d += 8;
            while (d < keyEnd && k0[d] == k[d]) ++d;
            if (d == kl_)
                while (d < limit && load(a[0].at, d) >> 56 == load(a[i].at, d) >> 56) ++d;
            limit = d;
        }
        return limit;
    }

    // Whether item a comes before item b, both of one run whose next8 start at `base`.
    bool before(const Item& a, const Item& b, size_t base) const {
        if (a.next8 != b.next8) return a.next8 < b.next8;
        const size_t from = base + 8;
        const KeyEntry& ea = entries_[a.at];
        const KeyEntry& eb = entries_[b.at];
        if (from < kl_) {
            const int c = std::memcmp(ea.key.data() + from, eb.key.data() + from, kl_ - from);
            if (c != 0) return c < 0;
        }
        return ea.recno < eb.recno;
    }

    void insertion(Item* a, size_t n, size_t base) const {
        for (size_t i = 1; i < n; ++i) {
            const Item held = a[i];
            size_t j = i;
            while (j > 0 && before(held, a[j - 1], base)) {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = held;
        }
    }

    const std::vector<KeyEntry>& entries_;
    size_t kl_, width_;
    std::vector<std::array<uint32_t, 256>> counts_;
};

}  // namespace

SortedEntries::SortedEntries(std::vector<KeyEntry>& entries, int keyLength, char fill, bool unique)
    : keyLength_(keyLength) {
    if (keyLength <= kLongestRecordKey)
        sortRecords(entries, fill);
    else
        sortPositions(entries, fill);
    if (unique) keepFirstOfEachKey();
}

void SortedEntries::sortRecords(std::vector<KeyEntry>& entries, char fill) {
    const size_t kl = size_t(keyLength_);
    const size_t n = entries.size();
    stride_ = (kl + 4 + 7) / 8 * 8;
    records_.reset(new uint8_t[n * stride_ + stride_]);
    uint8_t* r = records_.get();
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
        // The memory of the keys goes back as they are copied: a million keys are not held twice.
        std::string().swap(e.key);
        r += stride_;
    }
    std::vector<KeyEntry>().swap(entries);
    std::unique_ptr<uint8_t[]> spare(new uint8_t[n * stride_ + stride_]);
    RecordSort(stride_, kl + 4).sort(records_.get(), spare.get(), n);
    count_ = n;
}

void SortedEntries::sortPositions(std::vector<KeyEntry>& entries, char fill) {
    entries_ = std::move(entries);
    entries.clear();
    const size_t kl = size_t(keyLength_);
    const size_t n = entries_.size();
    for (KeyEntry& e : entries_)
        if (e.key.size() != kl) e.key.resize(kl, fill);
    PositionSort sorter(entries_, kl);
    std::vector<PositionSort::Item> items(n), spare(n);
    for (size_t i = 0; i < n; ++i) {
        items[i].at = uint32_t(i);
        maxRecno_ = std::max(maxRecno_, entries_[i].recno);
    }
    sorter.refill(items.data(), n, 0);
    sorter.sort(items.data(), spare.data(), n);
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) order_[i] = items[i].at;
    count_ = n;
}

void SortedEntries::keepFirstOfEachKey() {
    if (count_ < 2) return;
    // Sorted by record number within a key: the first of each key is the one kept.
    const size_t kl = size_t(keyLength_);
    size_t kept = 1;
    for (size_t i = 1; i < count_; ++i) {
        if (std::memcmp(key(kept - 1), key(i), kl) == 0) continue;
        if (kept != i) {
            if (records_)
                std::memcpy(records_.get() + kept * stride_, key(i), stride_);
            else
                order_[kept] = order_[i];
        }
        ++kept;
    }
    count_ = kept;
    maxRecno_ = 0;
    for (size_t i = 0; i < count_; ++i) maxRecno_ = std::max(maxRecno_, recno(i));
}

}  // namespace dbf::cdx
