/*
 * Turns one tree page into a Node and back. decode reads the header and hands the entries to
 * decodeInterior or decodeLeaf by the leaf attribute, while scanLeaf reads a leaf in place for a
 * seek without building a Node. A leaf holds packed info fields after its header, and its
 * compressed keys growing down from the page end. Each field packs a record number, the count of
 * leading bytes shared with the previous key and the count of trailing fill bytes. Encoding picks
 * a layout from the largest record number through layoutFor, then sizes keys with trailOf and
 * dupOf, which leafBytes also uses to measure without writing.
 */
#include "node_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cdx_error.h"

namespace dbf::cdx {

namespace {
// Significant bits of v: 0 for 0, 3 for 5, 4 for 8.
int bitsFor(uint64_t v) {
    int bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}
}  // namespace

uint16_t NodeCodec::attributesOf(const uint8_t* bytes) {
    return le16(bytes + kNodeAttributes);
}

void NodeCodec::decode(const uint8_t* bytes, uint32_t page, Node& out) const {
    out.page = page;
    out.attributes = le16(bytes + kNodeAttributes);
    // Any value above the two flags combined is rejected before the rest of the page is trusted.
    if (out.attributes > (kAttrRoot | kAttrLeaf))
        throw CdxError::corrupt("bad node type " + std::to_string(out.attributes));
    out.left = int32_t(le32(bytes + kNodeLeft));
    out.right = int32_t(le32(bytes + kNodeRight));
    // Cleared so that a reused Node keeps nothing from the page it held before.
    out.keys.clear();
    out.recnos.clear();
    out.children.clear();
    if (out.leaf())
        decodeLeaf(bytes, out);
    else
        decodeInterior(bytes, out);
}

void NodeCodec::decodeInterior(const uint8_t* bytes, Node& out) const {
    const size_t count = le16(bytes + kNodeKeyCount);
    const size_t entry = size_t(keyLength_) + 8;
    // An empty page or entries reaching past kInteriorArea throws before any copy, so reads stay
    // inside the page; with a key length of 10 each entry takes 18 bytes.
    if (count == 0 || count * entry > kInteriorArea)
        throw CdxError::corrupt("interior page with " + std::to_string(count) + " keys");
    out.keys.resize(count * size_t(keyLength_));
    out.recnos.resize(count);
    out.children.resize(count);
    const uint8_t* p = bytes + kInteriorEntries;
    for (size_t i = 0; i < count; ++i, p += entry) {
        std::memcpy(out.keys.data() + i * size_t(keyLength_), p, size_t(keyLength_));
        out.recnos[i] = be32(p + keyLength_);
        out.children[i] = be32(p + keyLength_ + 4);
    }
}

NodeCodec::LeafFields NodeCodec::leafFields(const uint8_t* bytes) {
    LeafFields f;
    f.count = le16(bytes + kNodeKeyCount);
    f.recMask = le32(bytes + kLeafRecnoMask);
    f.dupMask = bytes[kLeafDupMask];
    f.trailMask = bytes[kLeafTrailMask];
    f.recBits = bytes[kLeafRecnoBits];
    f.dupBits = bytes[kLeafDupBits];
    f.infoBytes = bytes[kLeafInfoBytes];
    // An empty leaf skips the layout checks, as no info field will be read.
    if (f.count == 0) return f;
    // The three widths must fit in one info field of at most 8 bytes, so that it fits in a
    // uint64_t, and all fields must fit in the key area.
    if (f.infoBytes == 0 || f.infoBytes > 8 || f.recBits > 32 || f.dupBits > 8 ||
        bytes[kLeafTrailBits] > 8 ||
        f.recBits + f.dupBits + bytes[kLeafTrailBits] > int(f.infoBytes) * 8 ||
        f.count * f.infoBytes > kLeafAreaSize)
        throw CdxError::corrupt("leaf page with a bad layout");
    return f;
}

size_t NodeCodec::scanLeaf(const uint8_t* bytes, const SearchTarget& target, char* key,
                           uint32_t& recno, size_t& count) const {
    const LeafFields f = leafFields(bytes);
    count = f.count;
    const size_t kl = size_t(keyLength_);
    const size_t want = target.key.size();
    const auto* t = reinterpret_cast<const uint8_t*>(target.key.data());
    constexpr size_t kChunk = 16;
    // Read from a copy with slack, so that bytes are moved in 16-byte chunks, as decodeLeaf does.
    alignas(16) uint8_t page[kPageSize + kChunk];
    std::memcpy(page, bytes, kPageSize);
    std::memset(page + kPageSize, 0, kChunk);
    auto* k = reinterpret_cast<uint8_t*>(key);
    const size_t infoEnd = kLeafKeyArea + f.count * f.infoBytes;
    // For 3 info bytes the mask is 0xFFFFFF; at 8 bytes the shift would be undefined, hence all
    // ones.
    const uint64_t infoMask =
        f.infoBytes < 8 ? (uint64_t{1} << (8 * f.infoBytes)) - 1 : ~uint64_t{0};
    size_t end = kPageSize;
    // Leading bytes the previous key shares with the target, and how it compares with it.
    size_t match = 0;
    int order = 0;
    for (size_t i = 0; i < f.count; ++i) {
        const uint8_t* at = page + kLeafKeyArea + i * f.infoBytes;
        uint64_t v = 0;
        if (std::endian::native == std::endian::little) {
            // Eight bytes are read whatever the field's width; the bytes past it are dropped by
            // infoMask.
            std::memcpy(&v, at, 8);  // the field's bytes are its low bytes
        } else {
            for (size_t b = 0; b < 8; ++b) v |= uint64_t(at[b]) << (8 * b);
        }
        v &= infoMask;
        const uint32_t r = uint32_t(v) & f.recMask;
        const size_t dup = size_t((v >> f.recBits) & f.dupMask);
        const size_t trail = size_t((v >> (f.recBits + f.dupBits)) & f.trailMask);
        // The first key has no previous key to share bytes with, and dup plus trail above the key
        // length would make the stored length wrap.
        if (dup + trail > kl || (i == 0 && dup > 0))
            throw CdxError::corrupt("leaf key with bad compression counts");
        const size_t stored = kl - dup - trail;
        // Keys grow down from the page end; reaching the info fields means the counts are damaged.
        if (end < infoEnd + stored) throw CdxError::corrupt("leaf keys overlap their info fields");
        end -= stored;
        // The leading bytes shared with the previous key are in place already (its trailing
        // fill included).
        for (size_t b = 0; b < stored; b += kChunk)
            std::memcpy(k + dup + b, page + end + b, kChunk);
        for (size_t b = dup + stored; b < kl; b += kChunk) std::memset(k + b, fill_, kChunk);
        // A key that shares more with the previous one than that one shares with the target
        // compares as that one did; otherwise the bytes from where it may differ decide.
        if (i == 0 || dup <= match) {
            size_t m = i == 0 ? 0 : dup;
            while (m < want && k[m] == t[m]) ++m;
            match = m;
            order = m == want ? 0 : k[m] < t[m] ? -1 : 1;
        }
        // The first entry that is not before the target ends the scan; the key buffer then holds
        // its key.
        if (!(order < 0 || (order == 0 && target.tieBefore(r)))) {
            recno = r;
            return i;
        }
    }
    // No entry qualifies: the buffer keeps the last key and the count is returned.
    return f.count;
}

void NodeCodec::decodeLeaf(const uint8_t* bytes, Node& out) const {
    const LeafFields f = leafFields(bytes);
    const size_t count = f.count;
    const uint32_t recMask = f.recMask;
    const uint32_t dupMask = f.dupMask;
    const uint32_t trailMask = f.trailMask;
    const int recBits = f.recBits;
    const int dupBits = f.dupBits;
    const size_t infoBytes = f.infoBytes;
    if (count == 0) return;
    const size_t kl = size_t(keyLength_);
    // Keys are copied in 16-byte chunks that may run past their end: into the next key's
    // place, which is written afterwards, or into this slack, cut off at the end. The page is
    // read from a copy with the same slack.
    constexpr size_t kChunk = 16;
    out.keys.resize(count * kl + kl + kChunk);
    out.recnos.resize(count);
    alignas(16) uint8_t page[kPageSize + kChunk];
    std::memcpy(page, bytes, kPageSize);
    std::memset(page + kPageSize, 0, kChunk);
    size_t end = kPageSize;  // keys grow from the end of the page towards the info fields
    const size_t infoEnd = kLeafKeyArea + count * infoBytes;
    const char* prev = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kLeafKeyArea + i * infoBytes;
        uint64_t v = 0;
        if (std::endian::native == std::endian::little) {
            std::memcpy(&v, page + at, 8);  // the field's bytes are its low bytes
            // Keeps only the field's own bytes, as the 8-byte read takes in the next field's too.
            if (infoBytes < 8) v &= (uint64_t{1} << (8 * infoBytes)) - 1;
        } else {
            for (size_t b = 0; b < infoBytes; ++b) v |= uint64_t(page[at + b]) << (8 * b);
        }
        const uint32_t recno = uint32_t(v) & recMask;
        const size_t dup = size_t((v >> recBits) & dupMask);
        const size_t trail = size_t((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > kl || (i == 0 && dup > 0))
            throw CdxError::corrupt("leaf key with bad compression counts");
        const size_t stored = kl - dup - trail;
        if (end < infoEnd + stored) throw CdxError::corrupt("leaf keys overlap their info fields");
        end -= stored;
        char* key = out.keys.data() + i * kl;
        // The shared leading bytes may reach into the previous key's trailing fill, which the
        // previous key holds expanded, so copying from it is always right.
        for (size_t b = 0; b < dup; b += kChunk) std::memmove(key + b, prev + b, kChunk);
        for (size_t b = 0; b < stored; b += kChunk)
            std::memcpy(key + dup + b, page + end + b, kChunk);
        // The trailing part is rebuilt from fill_, which must match the fill the page was written
        // with.
        for (size_t b = dup + stored; b < kl; b += kChunk) std::memset(key + b, fill_, kChunk);
        out.recnos[i] = recno;
        prev = key;
    }
    out.keys.resize(count * kl);
}

// Writes entries [from, to) with no check of their count; the caller keeps it within
// interiorCapacity().
void NodeCodec::encodeInterior(const Node& node, size_t from, size_t to, uint8_t* out) const {
    std::memset(out, 0, kPageSize);
    putLe16(out + kNodeAttributes, node.attributes);
    putLe16(out + kNodeKeyCount, uint16_t(to - from));
    putLe32(out + kNodeLeft, uint32_t(node.left));
    putLe32(out + kNodeRight, uint32_t(node.right));
    uint8_t* p = out + kInteriorEntries;
    for (size_t i = from; i < to; ++i, p += size_t(keyLength_) + 8) {
        std::memcpy(p, node.keys.data() + i * size_t(keyLength_), size_t(keyLength_));
        putBe32(p + keyLength_, node.recnos[i]);
        putBe32(p + keyLength_ + 4, node.children[i]);
    }
}

// Example: key length 10 gives 4 bits each for dup and trail; maxRecno 1000 needs 10 bits, raised
// to 12; infoBytes is max(3, 27 / 8) = 3, and recnoBits is min(32, 24 - 8) = 16.
LeafLayout NodeCodec::layoutFor(uint32_t maxRecno) const {
    LeafLayout l;
    l.dupBits = l.trailBits = bitsFor(uint64_t(keyLength_));
    const int need = std::max(bitsFor(maxRecno), 12);
    l.infoBytes = std::max(3, (need + 2 * l.dupBits + 7) / 8);
    l.recnoBits = std::min(32, l.infoBytes * 8 - 2 * l.dupBits);
    return l;
}

// A key made only of fill bytes gives a trail of its whole length.
int NodeCodec::trailOf(std::string_view key) const {
    int t = 0;
    for (size_t i = key.size(); i > 0 && key[i - 1] == fill_; --i) ++t;
    return t;
}

// Stopping before the trailing part keeps dup plus trail within the key length; prev must have at
// least that many bytes.
int NodeCodec::dupOf(std::string_view prev, std::string_view key, int trail) const {
    const size_t limit = key.size() - size_t(trail);
    size_t d = 0;
    while (d < limit && prev[d] == key[d]) ++d;
    return int(d);
}

// Sizes keys exactly as encodeLeaf does, first entry with no shared bytes, so the two agree on
// whether a range fits.
size_t NodeCodec::leafBytes(const Node& node, size_t from, size_t to) const {
    uint32_t maxRec = 0;
    size_t keyBytes = 0;
    for (size_t i = from; i < to; ++i) {
        maxRec = std::max(maxRec, node.recnos[i]);
        std::string_view k = node.key(i, keyLength_);
        const int trail = trailOf(k);
        const int dup = i == from ? 0 : dupOf(node.key(i - 1, keyLength_), k, trail);
        keyBytes += size_t(keyLength_ - dup - trail);
    }
    return keyBytes + (to - from) * size_t(layoutFor(maxRec).infoBytes);
}

void NodeCodec::putLeafHeader(uint8_t* out, uint16_t attributes, size_t count, int32_t left,
                              int32_t right, const LeafLayout& l) {
    putLe16(out + kNodeAttributes, attributes);
    putLe16(out + kNodeKeyCount, uint16_t(count));
    putLe32(out + kNodeLeft, uint32_t(left));
    putLe32(out + kNodeRight, uint32_t(right));
    // 32 bits is set apart because shifting 1u by 32 is undefined.
    putLe32(out + kLeafRecnoMask, l.recnoBits >= 32 ? 0xFFFFFFFFu : (1u << l.recnoBits) - 1);
    out[kLeafDupMask] = uint8_t((1u << l.dupBits) - 1);
    out[kLeafTrailMask] = uint8_t((1u << l.trailBits) - 1);
    out[kLeafRecnoBits] = uint8_t(l.recnoBits);
    out[kLeafDupBits] = uint8_t(l.dupBits);
    out[kLeafTrailBits] = uint8_t(l.trailBits);
    out[kLeafInfoBytes] = uint8_t(l.infoBytes);
}

bool NodeCodec::encodeLeaf(const Node& node, size_t from, size_t to, uint8_t* out) const {
    uint32_t maxRec = 0;
    for (size_t i = from; i < to; ++i) maxRec = std::max(maxRec, node.recnos[i]);
    const LeafLayout l = layoutFor(maxRec);
    std::memset(out, 0, kPageSize);
    putLeafHeader(out, node.attributes, to - from, node.left, node.right, l);
    size_t end = kPageSize;
    size_t info = kLeafKeyArea;
    for (size_t i = from; i < to; ++i) {
        std::string_view k = node.key(i, keyLength_);
        const int trail = trailOf(k);
        const int dup = i == from ? 0 : dupOf(node.key(i - 1, keyLength_), k, trail);
        const size_t stored = size_t(keyLength_ - dup - trail);
        // Each entry needs room for its own info field as well as its key bytes; on false the page
        // is left half written.
        if (end < info + size_t(l.infoBytes) + stored) return false;
        end -= stored;
        std::memcpy(out + end, k.data() + dup, stored);
        putLeafInfo(out + info, l, node.recnos[i], size_t(dup), size_t(trail));
        info += size_t(l.infoBytes);
    }
    // The free space is the gap left between the last info field and the lowest key.
    putLe16(out + kLeafFreeSpace, uint16_t(end - info));
    return true;
}

}  // namespace dbf::cdx
