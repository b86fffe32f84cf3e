#include "cdx_composer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr size_t kPage = 512;
constexpr uint8_t kCompactCompound = 0x60;
constexpr uint8_t kDirectory = 0x80;

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
void put32be(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

int bitsFor(uint64_t value) {
    int bits = 0;
    while (value >> bits) ++bits;
    return std::max(bits, 1);
}

std::string header(uint32_t root, int keyLength, uint8_t options, bool descending,
                   const std::string& expression) {
    std::string h(2 * kPage, '\0');
    put32(h, 0, root);
    put32(h, 4, 0xFFFFFFFF);
    put16(h, 12, uint32_t(keyLength));
    h[14] = char(options);
    h[15] = 1;
    put16(h, 502, descending ? 1 : 0);
    put16(h, 504, uint32_t(expression.size() + 2));
    put16(h, 506, 1);
    put16(h, 510, uint32_t(expression.size() + 1));
    h.replace(kPage, expression.size(), expression);
    return h;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// One tree: pages laid out from `base` on; returns the pages' bytes and the root's offset.
class TreeWriter {
  public:
    TreeWriter(uint32_t base, int keyLength, bool character)
        : base_(base), keyLength_(keyLength), character_(character) {}

    uint32_t write(const Entries& sorted, std::string& out) {
        uint32_t maxRecno = 1;
        for (const auto& e : sorted) maxRecno = std::max(maxRecno, e.second);
        countBits_ = bitsFor(uint64_t(keyLength_));
        recBits_ = bitsFor(maxRecno);
        infoBytes_ = std::max(3, (recBits_ + 2 * countBits_ + 7) / 8);
        recBits_ = infoBytes_ * 8 - 2 * countBits_;

        // Leaves: as many entries as fit, in key order.
        std::vector<std::pair<size_t, size_t>> leaves;  // [first, end) of each leaf
        size_t i = 0;
        do {
            const size_t first = i;
            size_t used = 0;
            while (i < sorted.size()) {
                const size_t need = size_t(infoBytes_) + stored(sorted[i].first).size();
                if (used + need > kPage - 24) break;
                used += need;
                ++i;
            }
            leaves.emplace_back(first, i);
        } while (i < sorted.size());

        std::vector<Node> level;
        for (size_t n = 0; n < leaves.size(); ++n) {
            const auto [first, end] = leaves[n];
            const uint32_t at = pageAt(out);
            level.push_back({at, end > first ? sorted[end - 1]
                                             : std::pair{std::string(size_t(keyLength_), fill()),
                                                         uint32_t(0)}});
            pages_.push_back({at, first, end});
        }
        // The leaves' bytes, now that every leaf's offset is known.
        for (size_t n = 0; n < pages_.size(); ++n) {
            const bool root = leaves.size() == 1;
            out.replace(pages_[n].at - base_, kPage,
                        leaf(sorted, pages_[n].first, pages_[n].end, root ? 3 : 2,
                             n == 0 ? 0xFFFFFFFF : pages_[n - 1].at,
                             n + 1 == pages_.size() ? 0xFFFFFFFF : pages_[n + 1].at));
        }
        // Interior levels up to a single root.
        const size_t perPage = (kPage - 12) / size_t(keyLength_ + 8);
        while (level.size() > 1) {
            std::vector<Node> upper;
            std::vector<std::pair<size_t, size_t>> groups;
            for (size_t f = 0; f < level.size(); f += perPage)
                groups.emplace_back(f, std::min(level.size(), f + perPage));
            std::vector<uint32_t> offsets;
            for (size_t g = 0; g < groups.size(); ++g) offsets.push_back(pageAt(out));
            for (size_t g = 0; g < groups.size(); ++g) {
                const bool root = groups.size() == 1;
                std::string p(kPage, '\0');
                put16(p, 0, root ? 1 : 0);
                put16(p, 2, uint32_t(groups[g].second - groups[g].first));
                put32(p, 4, g == 0 ? 0xFFFFFFFF : offsets[g - 1]);
                put32(p, 8, g + 1 == groups.size() ? 0xFFFFFFFF : offsets[g + 1]);
                size_t at = 12;
                for (size_t c = groups[g].first; c < groups[g].second; ++c) {
                    p.replace(at, size_t(keyLength_), level[c].last.first);
                    put32be(p, at + size_t(keyLength_), level[c].last.second);
                    put32be(p, at + size_t(keyLength_) + 4, level[c].at);
                    at += size_t(keyLength_) + 8;
                }
                out.replace(offsets[g] - base_, kPage, p);
                upper.push_back({offsets[g], level[groups[g].second - 1].last});
            }
            level = std::move(upper);
        }
        return level.front().at;
    }

  private:
    struct Node {
        uint32_t at;
        std::pair<std::string, uint32_t> last;
    };
    struct LeafPage {
        uint32_t at;
        size_t first, end;
    };

    char fill() const { return character_ ? ' ' : '\0'; }
    // The bytes kept of a key: character keys without their trailing blanks; numbers and dates
    // whole.
    std::string stored(const std::string& key) const {
        if (!character_) return key;
        const size_t kept = key.find_last_not_of(' ');
        return kept == std::string::npos ? std::string() : key.substr(0, kept + 1);
    }
    uint32_t pageAt(std::string& out) {
        const uint32_t at = base_ + uint32_t(out.size());
        out.append(kPage, '\0');
        return at;
    }
    std::string leaf(const Entries& sorted, size_t first, size_t end, uint16_t attributes,
                     uint32_t left, uint32_t right) const {
        std::string p(kPage, '\0');
        put16(p, 0, attributes);
        put16(p, 2, uint32_t(end - first));
        put32(p, 4, left);
        put32(p, 8, right);
        put32(p, 14, recBits_ >= 32 ? 0xFFFFFFFFu : (1u << recBits_) - 1);
        p[18] = char((1 << countBits_) - 1);
        p[19] = char((1 << countBits_) - 1);
        p[20] = char(recBits_);
        p[21] = char(countBits_);
        p[22] = char(countBits_);
        p[23] = char(infoBytes_);
        size_t keyEnd = kPage, info = 24;
        for (size_t i = first; i < end; ++i) {
            const std::string kept = stored(sorted[i].first);
            const uint64_t trail = uint64_t(size_t(keyLength_) - kept.size());
            const uint64_t v =
                uint64_t(sorted[i].second) | (trail << (recBits_ + countBits_));  // no dups
            for (int b = 0; b < infoBytes_; ++b) p[info + size_t(b)] = char((v >> (8 * b)) & 0xFF);
            info += size_t(infoBytes_);
            keyEnd -= kept.size();
            p.replace(keyEnd, kept.size(), kept);
        }
        put16(p, 12, uint32_t(keyEnd - info));
        return p;
    }

    uint32_t base_;
    int keyLength_;
    bool character_;
    int countBits_ = 0, recBits_ = 0, infoBytes_ = 0;
    std::vector<LeafPage> pages_;
};

}  // namespace

std::string numericKey(double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if (value < 0)
        bits = ~bits;
    else
        bits |= uint64_t(1) << 63;
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i) key[size_t(i)] = char((bits >> (56 - 8 * i)) & 0xFF);
    return key;
}

std::string dateKey(rt::Date date) {
    return numericKey(double(date.julian()));
}

void writeCdx(const std::string& hostPath, std::vector<ComposedTag> tags) {
    // Directory first (header at 0, its leaf after it), then each tag: its header and tree.
    std::string body;
    const uint32_t bodyStart = 2 * kPage + kPage;
    Entries directory;
    for (ComposedTag& tag : tags) {
        const bool character = tag.keyType == 'C';
        for (auto& e : tag.entries) e.first.resize(size_t(tag.keyLength), character ? ' ' : '\0');
        std::sort(tag.entries.begin(), tag.entries.end());
        const uint32_t headerAt = bodyStart + uint32_t(body.size());
        body.append(2 * kPage, '\0');
        std::string tree;
        TreeWriter writer(headerAt + 2 * kPage, tag.keyLength, character);
        const uint32_t root = writer.write(tag.entries, tree);
        body.replace(headerAt - bodyStart, 2 * kPage,
                     header(root, tag.keyLength, kCompactCompound, tag.descending, tag.expression));
        body += tree;
        std::string name = tag.name;
        name.resize(10, ' ');
        directory.emplace_back(name, headerAt);
    }
    std::sort(directory.begin(), directory.end());
    std::string dirLeaf;
    TreeWriter dirWriter(2 * kPage, 10, true);
    const uint32_t dirRoot = dirWriter.write(directory, dirLeaf);
    if (dirLeaf.size() != kPage) throw std::logic_error("too many tags for one directory leaf");
    std::string out = header(dirRoot, 10, kCompactCompound | kDirectory, false, "");
    out += dirLeaf;
    out += body;
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file) throw std::runtime_error("cannot write " + hostPath);
}

}  // namespace testing_support
