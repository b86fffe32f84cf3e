#pragma once
// Joins one-tag compound index files into one file of several tags, in the order given (the
// first becomes order 1), as the fiscal-books module keeps several orders in one file. The
// engine writes one tag per file; the benchmark's source tables need files whose sought order
// is not the first. Works from the compound index format alone: each input's tag header and
// the pages its tree reaches are copied and their page pointers (sibling pointers little-endian,
// interior children big-endian) moved to their new places.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/tests/two_tag_cdx.h"

namespace bench_cdx {

inline uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
inline uint32_t be32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
inline void putBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

struct Tag {
    std::string name;
    std::string header;               // 1024 bytes
    std::vector<std::string> pages;   // 512 bytes each, pointers still the input file's
    std::map<uint32_t, uint32_t> at;  // input page offset -> position in `pages`
};

// The one tag of an engine-written file: the first entry of its directory's root leaf.
inline Tag readTag(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    const std::string f = buf.str();
    const uint32_t dir = le32(f, 0);
    const uint32_t mask = le32(f, dir + 14);
    const int infoBytes = uint8_t(f[dir + 23]);
    uint32_t info = 0;
    for (int i = infoBytes - 1; i >= 0; --i) info = (info << 8) | uint8_t(f[dir + 24 + size_t(i)]);
    const uint32_t header = info & mask;

    Tag t{name, f.substr(header, 1024), {}, {}};
    const int keyLength = uint8_t(f[header + 12]) | (uint8_t(f[header + 13]) << 8);
    std::vector<uint32_t> todo{le32(f, header)};
    while (!todo.empty()) {
        const uint32_t page = todo.back();
        todo.pop_back();
        if (t.at.count(page)) continue;
        if (page + 512 > f.size()) throw std::runtime_error("page outside " + path);
        t.at[page] = uint32_t(t.pages.size());
        t.pages.push_back(f.substr(page, 512));
        const bool leaf = uint8_t(f[page]) & 0x02;
        if (leaf) continue;
        const int count = uint8_t(f[page + 2]) | (uint8_t(f[page + 3]) << 8);
        for (int i = 0; i < count; ++i)
            todo.push_back(
                be32(f, page + 12 + size_t(i) * size_t(keyLength + 8) + size_t(keyLength) + 4));
    }
    return t;
}

inline void writeMerged(const std::string& path, std::vector<Tag> tags) {
    using namespace export_test::cdx_bytes;
    uint32_t next = 1024 + 512 + 1024 * uint32_t(tags.size());
    std::vector<std::pair<std::string, uint32_t>> directory;
    std::string headers, trees;
    for (size_t i = 0; i < tags.size(); ++i) {
        Tag& t = tags[i];
        const int keyLength = uint8_t(t.header[12]) | (uint8_t(t.header[13]) << 8);
        auto moved = [&](uint32_t old) { return next + 512 * t.at.at(old); };
        for (std::string& p : t.pages) {
            for (size_t side : {4u, 8u}) {
                const uint32_t v = le32(p, side);
                if (v != 0xFFFFFFFF) put32(p, side, moved(v));
            }
            if (uint8_t(p[0]) & 0x02) continue;
            const int count = uint8_t(p[2]) | (uint8_t(p[3]) << 8);
            for (int k = 0; k < count; ++k) {
                const size_t at = 12 + size_t(k) * size_t(keyLength + 8) + size_t(keyLength) + 4;
                putBe32(p, at, moved(be32(p, at)));
            }
        }
        put32(t.header, 0, moved(le32(t.header, 0)));
        directory.emplace_back(t.name, uint32_t(1024 + 512 + 1024 * i));
        headers += t.header;
        for (const std::string& p : t.pages) trees += p;
        next += 512 * uint32_t(t.pages.size());
    }
    std::string out = header(1024, 10, 0xE0, "");
    out += rootLeaf(directory, 10);
    out += headers;
    out += trees;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

}  // namespace bench_cdx
