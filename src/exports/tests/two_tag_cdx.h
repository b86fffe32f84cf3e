#pragma once
// Writes a small compound index byte by byte, with tags in a chosen creation order whatever
// their names: the tag directory lists them alphabetically, but the orders of the file count
// by the position of their headers. Each tag is a single root leaf (fine for a few dozen
// records); keys are stored whole but for their trailing blanks.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace export_test {

struct CdxTagSpec {
    std::string name;        // at most 10 characters
    std::string expression;  // key expression text
    int keyLength = 0;
    // (key, record number) of every record, deleted ones included; any order.
    std::vector<std::pair<std::string, uint32_t>> entries;
};

namespace cdx_bytes {

inline void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline std::string header(uint32_t root, int keyLength, uint8_t options, const std::string& expr) {
    std::string h(1024, '\0');
    put32(h, 0, root);
    put32(h, 4, 0xFFFFFFFF);
    put16(h, 12, uint32_t(keyLength));
    h[14] = char(options);
    h[15] = 1;
    put16(h, 504, uint32_t(expr.size() + 2));
    put16(h, 506, 1);
    put16(h, 510, uint32_t(expr.size() + 1));
    h.replace(512, expr.size(), expr);
    return h;
}

// A root leaf: 16 bits of record number, 4 of duplicate count, 4 of trailing count.
inline std::string rootLeaf(std::vector<std::pair<std::string, uint32_t>> entries, int keyLength) {
    for (auto& e : entries) e.first.resize(size_t(keyLength), ' ');
    std::sort(entries.begin(), entries.end());
    std::string p(512, '\0');
    put16(p, 0, 3);
    put16(p, 2, uint32_t(entries.size()));
    put32(p, 4, 0xFFFFFFFF);
    put32(p, 8, 0xFFFFFFFF);
    put32(p, 14, 0xFFFF);
    p[18] = 0x0F, p[19] = 0x0F, p[20] = 16, p[21] = 4, p[22] = 4, p[23] = 3;
    size_t end = 512, info = 24;
    for (const auto& [key, recno] : entries) {
        size_t kept = key.find_last_not_of(' ') + 1;  // npos + 1 == 0 for an all-blank key
        const uint32_t trail = uint32_t(key.size() - kept);
        const uint32_t v = recno | (trail << 20);
        p[info] = char(v & 0xFF), p[info + 1] = char((v >> 8) & 0xFF), p[info + 2] = char(v >> 16);
        info += 3;
        end -= kept;
        p.replace(end, kept, key.substr(0, kept));
    }
    put16(p, 12, uint32_t(end - info));
    return p;
}

}  // namespace cdx_bytes

// Tags in the order given (the first is order 1); each tag's header and its leaf follow the
// directory.
inline void writeCdx(const std::string& hostPath, const std::vector<CdxTagSpec>& tags) {
    using namespace cdx_bytes;
    std::vector<std::pair<std::string, uint32_t>> directory;
    std::string body;
    const uint32_t start = 1024 + 512;  // directory header and its leaf
    for (const auto& tag : tags) {
        const uint32_t at = start + uint32_t(body.size());
        directory.emplace_back(tag.name, at);
        body += header(at + 1024, tag.keyLength, 0x60, tag.expression);
        body += rootLeaf(tag.entries, tag.keyLength);
    }
    std::string out = header(1024, 10, 0xE0, "");
    out += rootLeaf(directory, 10);
    out += body;
    std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << out;
}

}  // namespace export_test
