#pragma once
// Decoding and encoding of one tree page: compact leaf pages (with their duplicate and
// trailing-byte compression) and interior pages. Decoding checks every count and length
// against the page, so damaged pages throw CdxError instead of reading outside it.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cdx_error.h"
#include "cdx_format.h"

namespace dbf::cdx {

// A page's entries with full keys: keys holds count() keys of keyLength bytes each.
struct Node {
    uint32_t page = 0;
    uint16_t attributes = 0;
    int32_t left = kNone;
    int32_t right = kNone;
    std::string keys;
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;  // interior pages only

    bool leaf() const { return attributes & kAttrLeaf; }
    bool root() const { return attributes & kAttrRoot; }
    size_t count() const { return recnos.size(); }
    std::string_view key(size_t i, int keyLength) const {
        return std::string_view(keys).substr(i * size_t(keyLength), size_t(keyLength));
    }
};

// What a search looks for: the first entry whose leading bytes (as many as `key` has) are not
// below `key`, and among entries whose leading bytes equal it, the first (a seek), the first
// past them all (`Tie::Past`), or the first whose record number is not below `recno` (the
// entry of a key and record).
struct SearchTarget {
    enum class Tie { First, Past, Recno };
    std::string_view key;
    Tie tie = Tie::First;
    uint32_t recno = 0;

    // Whether an entry whose leading bytes equal the key comes before the target.
    bool tieBefore(uint32_t r) const {
        return tie == Tie::Past || (tie == Tie::Recno && r < recno);
    }
    // Whether the entry (k, r) comes before the target; k has at least key.size() bytes.
    bool before(std::string_view k, uint32_t r) const {
        // Keys are short as a rule and differ early: a plain loop beats a library call there.
        const size_t n = key.size();
        if (n > 16) {
            const int c = std::memcmp(k.data(), key.data(), n);
            return c < 0 || (c == 0 && tieBefore(r));
        }
        for (size_t i = 0; i < n; ++i)
            if (k[i] != key[i]) return uint8_t(k[i]) < uint8_t(key[i]);
        return tieBefore(r);
    }
};

// Bit layout of the packed info fields of one leaf page.
struct LeafLayout {
    int recnoBits = 0;
    int dupBits = 0;
    int trailBits = 0;
    int infoBytes = 0;
};

class NodeCodec {
  public:
    NodeCodec(int keyLength, char fill) : keyLength_(keyLength), fill_(fill) {}
    void setFill(char fill) { fill_ = fill; }

    // Reads the header and, for either kind, the entries.
    void decode(const uint8_t* bytes, uint32_t page, Node& out) const;
    static uint16_t attributesOf(const uint8_t* bytes);
    // A leaf page read in place, as a seek reads it: the position of its first entry not
    // before `target`, or its count (in `count` too) when there is none. The keys are rebuilt
    // one after the other in `key` (keyLength() bytes and 16 of slack) only as far as that
    // entry, whose key stays there and whose record number goes to `recno`; each is compared
    // from the first byte where it may differ from the target. The page is checked as decode()
    // checks it.
    size_t scanLeaf(const uint8_t* bytes, const SearchTarget& target, char* key, uint32_t& recno,
                    size_t& count) const;

    // Interior page: capacity in entries.
    int interiorCapacity() const { return int(kInteriorArea / size_t(keyLength_ + 8)); }
    void encodeInterior(const Node& node, size_t from, size_t to, uint8_t* out) const;

    // Leaf page of entries [from, to); false (and `out` unspecified) when they do not fit.
    bool encodeLeaf(const Node& node, size_t from, size_t to, uint8_t* out) const;
    // The parts of a leaf page that the bulk builder writes as it fills one: the header up to
    // the key area (the free space is left to the caller), and one packed info field.
    static void putLeafHeader(uint8_t* out, uint16_t attributes, size_t count, int32_t left,
                              int32_t right, const LeafLayout& l);
    static void putLeafInfo(uint8_t* at, const LeafLayout& l, uint32_t recno, size_t dup,
                            size_t trail) {
        const uint64_t v = uint64_t(recno) | (uint64_t(dup) << l.recnoBits) |
                           (uint64_t(trail) << (l.recnoBits + l.dupBits));
        for (int b = 0; b < l.infoBytes; ++b) at[b] = uint8_t(v >> (8 * b));
    }
    // Bytes the entries [from, to) take in a leaf's key area.
    size_t leafBytes(const Node& node, size_t from, size_t to) const;
    LeafLayout layoutFor(uint32_t maxRecno) const;
    // Trailing fill bytes of a key, and the leading bytes it shares with the previous key
    // (never so many that they overlap its own trailing part).
    int trailOf(std::string_view key) const;
    int dupOf(std::string_view prev, std::string_view key, int trail) const;

    // Every entry of a page through `emit`: used by the bulk builder, which never holds a
    // whole level in memory as Node objects.
    int keyLength() const { return keyLength_; }
    char fill() const { return fill_; }

  private:
    // The layout of a leaf page's info fields, checked against the page.
    struct LeafFields {
        size_t count, infoBytes;
        uint32_t recMask, dupMask, trailMask;
        int recBits, dupBits;
    };
    static LeafFields leafFields(const uint8_t* bytes);
    void decodeLeaf(const uint8_t* bytes, Node& out) const;
    void decodeInterior(const uint8_t* bytes, Node& out) const;

    int keyLength_;
    char fill_;
};

// Little- and big-endian helpers shared by the index code.
inline uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace dbf::cdx
