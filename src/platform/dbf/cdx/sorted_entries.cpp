#include "sorted_entries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace dbf::cdx {

namespace {

// Runs at most this long are finished by insertion: below it a 256-way pass costs more than it
// saves.
constexpr size_t kSmallRun = 32;
// Keys up to this long are sorted as whole records (key and record number in 32 bytes at
// most); longer ones by their positions.
constexpr int kLongestRecordKey = 28;

using Counts = std::array<uint32_t, 256>;

// Most-significant-byte radix sort of fixed-width records of S bytes, the result where they lie:
//  - a run too large for the scratch buffer (a few megabytes, whatever the number of keys) is
//    split where it lies (American flag sort): each pass counts the records of each byte value,
//    then moves every record straight to its place among those of its byte, carrying the one it
//    displaces on;
//  - a run that fits in it goes back and forth between the run and the scratch buffer, each pass
//    reading the records once, in order, and writing each once: faster than moving them in
//    place, and done in cache.
// Bytes that every record of a run shares cost one counting sweep and one comparing sweep, and
// no move: keys with long common prefixes (codes padded with zeros, numbers of one magnitude,
// blank keys) pass over them at once.
template <size_t S>
class RecordSort {
  public:
    // `scratch` holds `scratchRecords` records of S bytes.
    RecordSort(size_t width, uint8_t* scratch, size_t scratchRecords)
        : width_(width),
          next_(width + 1),
          ends_(width + 1),
          scratch_(reinterpret_cast<Record*>(scratch)),
          scratchRecords_(scratchRecords) {}

    void sort(uint8_t* data, size_t n) {
        // The buffer's records are 8-byte aligned (it comes from malloc).
        split(reinterpret_cast<Record*>(data), n, 0);
    }

  private:
    struct Record {
        uint64_t words[S / 8];
    };
    static uint8_t byteOf(const Record& r, size_t at) {
        return reinterpret_cast<const uint8_t*>(&r)[at];
    }
    static const uint8_t* bytes(const Record* r) { return reinterpret_cast<const uint8_t*>(r); }

    // Counts the records of the n at `a` by their byte at `depth`, into `next`; false when they
    // all have the same one.
    static bool count(const Record* a, size_t n, size_t depth, Counts& next) {
        next.fill(0);
        for (size_t i = 0; i < n; ++i) ++next[byteOf(a[i], depth)];
        return next[byteOf(a[0], depth)] != n;
    }

    // Sorts the n records at `a` from byte `depth` on (the bytes before are equal).
    void split(Record* a, size_t n, size_t depth) {
        for (;;) {
            if (n <= scratchRecords_ || depth >= width_) {
                if (depth < width_) run(a, scratch_, n, depth, true);
                return;
            }
            // One array per depth: the runs below this one use deeper ones only.
            Counts& next = next_[depth];
            Counts& end = ends_[depth];
            if (!count(a, n, depth, next)) {
                depth = commonPrefix(a, n, depth + 1);
                continue;
            }
            uint32_t sum = 0;
            for (size_t b = 0; b < 256; ++b) {
                const uint32_t c = next[b];
                next[b] = sum;
                sum += c;
                end[b] = sum;
            }
            permute(a, depth, next, end);
            uint32_t start = 0;
            for (uint32_t e : end) {
                if (e > start + 1) split(a + start, e - start, depth + 1);
                start = e;
            }
            return;
        }
    }

    // Puts every record of the run in the range of its byte at `depth`: [next[b], end[b]) is
    // what remains to fill of byte b's range.
    static void permute(Record* a, size_t depth, Counts& next, const Counts& end) {
        for (size_t b = 0; b < 256; ++b) {
            while (next[b] < end[b]) {
                Record held = a[next[b]];
                size_t c = byteOf(held, depth);
                if (c == b) {
                    ++next[b];
                    continue;
                }
                // The record goes to its range, the one found there to its own, and so on
                // until one belongs in this slot.
                do {
                    std::swap(held, a[next[c]++]);
                    c = byteOf(held, depth);
                } while (c != b);
                a[next[b]++] = held;
            }
        }
    }

    // Sorts the n records at `src` from byte `depth` on, `dst` covering as many; the result ends
    // in `src` when `srcIsHome`, else in `dst`.
    void run(Record* src, Record* dst, size_t n, size_t depth, bool srcIsHome) {
        for (;;) {
            if (n <= kSmallRun || depth >= width_) {
                if (depth < width_) insertion(src, n);
                if (!srcIsHome) std::memcpy(static_cast<void*>(dst), src, n * S);
                return;
            }
            Counts& at = next_[depth];
            if (!count(src, n, depth, at)) {
                depth = commonPrefix(src, n, depth + 1);
                continue;
            }
            uint32_t sum = 0;
            for (uint32_t& c : at) {
                const uint32_t k = c;
                c = sum;
                sum += k;
            }
            for (size_t i = 0; i < n; ++i) dst[at[byteOf(src[i], depth)]++] = src[i];
            // Each entry of `at` now holds the end of its byte's run.
            uint32_t start = 0;
            for (uint32_t end : at) {
                if (end > start) run(dst + start, src + start, end - start, depth + 1, !srcIsHome);
                start = end;
            }
            return;
        }
    }

    // The first byte from `depth` on where some record of the run differs from the first one
    // (the width when none does), found in one sweep: a run of equal keys, blank ones for a
    // field seldom filled, costs one pass instead of one per byte of the key.
    size_t commonPrefix(const Record* a, size_t n, size_t depth) const {
        size_t limit = width_;
        const uint8_t* first = bytes(a);
        for (size_t i = 1; i < n && depth < limit; ++i) {
            const uint8_t* r = bytes(a + i);
            size_t d = depth;
            while (d + 8 <= limit && std::memcmp(first + d, r + d, 8) == 0) d += 8;
            while (d < limit && first[d] == r[d]) ++d;
            limit = d;
        }
        return limit;
    }

    // Records of a run share their bytes before `depth`, so whole records compare as their
    // bytes from there do: word by word, each read as a big-endian number (the padding after
    // the record number is zeros in every record).
    static bool less(const Record& a, const Record& b) {
        for (size_t i = 0; i < S / 8; ++i) {
            if (a.words[i] == b.words[i]) continue;
            if constexpr (std::endian::native == std::endian::little)
                return __builtin_bswap64(a.words[i]) < __builtin_bswap64(b.words[i]);
            else
                return a.words[i] < b.words[i];
        }
        return false;
    }

    static void insertion(Record* a, size_t n) {
        for (size_t i = 1; i < n; ++i) {
            if (!less(a[i], a[i - 1])) continue;
            const Record held = a[i];
            size_t j = i;
            do {
                a[j] = a[j - 1];
                --j;
            } while (j > 0 && less(held, a[j - 1]));
            a[j] = held;
        }
    }

    size_t width_;
    std::vector<Counts> next_, ends_;
    Record* scratch_;
    size_t scratchRecords_;
};

// Most-significant-byte radix sort of positions in the key buffer, for keys too long to move:
// each position carries eight bytes of its record from a given depth on, and a pass moves the
// 16-byte items only. A run that is still large when it has used its eight bytes reads the
// next eight from its records.
class PositionSort {
  public:
    struct Item {
        uint64_t next8;  // the record's bytes [base, base + 8) of the run, first byte highest
        uint32_t at;     // position in the buffer
        uint32_t unused;
    };

    explicit PositionSort(const KeyBuffer& keys)
        : keys_(keys), width_(size_t(keys.keyLength()) + 4), counts_(width_ + 1) {}

    // The eight bytes of record `at` from `from` on; past the record's width they are zeros (as
    // its padding is).
    uint64_t load(uint32_t at, size_t from) const {
        const uint8_t* r = keys_.record(at);
        uint64_t v = 0;
        for (size_t p = from; p < from + 8; ++p) v = (v << 8) | (p < width_ ? r[p] : 0);
        return v;
    }

    // Gives each item its record's bytes from `from` on. The records lie all over the buffer:
    // those of the items a few places ahead are asked for early, so that their reads overlap.
    void refill(Item* a, size_t n, size_t from) const {
        for (size_t i = 0; i < n; ++i) {
            if (i + 8 < n) __builtin_prefetch(keys_.record(a[i + 8].at) + from);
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
            Counts& at = counts_[depth];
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
            uint32_t sum = 0;
            for (uint32_t& c : at) {
                const uint32_t count = c;
                c = sum;
                sum += count;
            }
            for (size_t i = 0; i < n; ++i) dst[at[(src[i].next8 >> shift) & 0xFF]++] = src[i];
            // Each entry of `at` now holds the end of its byte's run.
            uint32_t start = 0;
            for (uint32_t end : at) {
                if (end > start)
                    run(dst + start, src + start, end - start, depth + 1, base, !srcIsHome);
                start = end;
            }
            return;
        }
    }

    // The first byte from `from` on where some record of the run differs from the first one,
    // read from the records in one sweep: keys that share much more than eight bytes (blank
    // ones, say) are not read again eight bytes at a time.
    size_t commonPrefix(const Item* a, size_t n, size_t from) const {
        size_t limit = width_;
        const uint8_t* first = keys_.record(a[0].at);
        for (size_t i = 1; i < n && from < limit; ++i) {
            if (i + 8 < n) __builtin_prefetch(keys_.record(a[i + 8].at) + from);
            const uint8_t* r = keys_.record(a[i].at);
            size_t d = from;
            while (d + 8 <= limit && std::memcmp(first + d, r + d, 8) == 0) d += 8;
            while (d < limit && first[d] == r[d]) ++d;
            limit = d;
        }
        return limit;
    }

    // Whether item a comes before item b, both of one run whose next8 start at `base`.
    bool before(const Item& a, const Item& b, size_t base) const {
        if (a.next8 != b.next8) return a.next8 < b.next8;
        const size_t from = base + 8;
        if (from >= width_) return false;
        return std::memcmp(keys_.record(a.at) + from, keys_.record(b.at) + from, width_ - from) < 0;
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

    const KeyBuffer& keys_;
    size_t width_;
    std::vector<Counts> counts_;
};

}  // namespace

SortedEntries::SortedEntries(KeyBuffer keys, bool unique)
    : keys_(std::move(keys)), count_(keys_.count()), maxRecno_(keys_.maxRecno()) {
    const size_t width = size_t(keys_.keyLength()) + 4;
    uint8_t* scratch = keys_.scratch();
    const size_t room = keys_.scratchRecords();
    if (keys_.keyLength() > kLongestRecordKey)
        sortPositions();
    else if (keys_.stride() == 8)
        RecordSort<8>(width, scratch, room).sort(keys_.record(0), count_);
    else if (keys_.stride() == 16)
        RecordSort<16>(width, scratch, room).sort(keys_.record(0), count_);
    else if (keys_.stride() == 24)
        RecordSort<24>(width, scratch, room).sort(keys_.record(0), count_);
    else
        RecordSort<32>(width, scratch, room).sort(keys_.record(0), count_);
    if (unique) keepFirstOfEachKey();
}

void SortedEntries::sortPositions() {
    const size_t n = keys_.count();
    PositionSort sorter(keys_);
    std::vector<PositionSort::Item> items(n), spare(n);
    for (size_t i = 0; i < n; ++i) items[i].at = uint32_t(i);
    sorter.refill(items.data(), n, 0);
    sorter.sort(items.data(), spare.data(), n);
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) order_[i] = items[i].at;
}

void SortedEntries::keepFirstOfEachKey() {
    const size_t n = count();
    if (n < 2) return;
    // Sorted by record number within a key: the first of each key is the one kept.
    const size_t kl = size_t(keys_.keyLength());
    size_t kept = 1;
    uint32_t maxRecno = recno(0);
    for (size_t i = 1; i < n; ++i) {
        if (std::memcmp(key(kept - 1), key(i), kl) == 0) continue;
        if (kept != i) {
            if (order_.empty())
                std::memcpy(keys_.record(kept), keys_.record(i), keys_.stride());
            else
                order_[kept] = order_[i];
        }
        maxRecno = std::max(maxRecno, recno(kept));
        ++kept;
    }
    if (!order_.empty()) order_.resize(kept);
    count_ = kept;
    maxRecno_ = maxRecno;
}

}  // namespace dbf::cdx
