#pragma once
// Composers of tables and memo files laid out byte by byte as FoxPro and Visual FoxPro write
// them, independent of the engine's own writer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace foreign {

struct Fld {
    const char* name;
    char type;
    int len;
    int dec;
    uint8_t flags;
};

inline void le16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void le32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
inline void be32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Header of a table: descriptors with their displacement and flags, the terminator and, for
// Visual FoxPro versions, the zeroed backlink that the header length counts.
inline std::string header(uint8_t version, const std::vector<Fld>& fields, uint32_t count,
                          uint8_t tableFlags) {
    const bool vfp = version == 0x30 || version == 0x31 || version == 0x32;
    std::string h(32 + fields.size() * 32 + 1 + (vfp ? 263 : 0), '\0');
    h[0] = char(version);
    h[1] = char(124);
    h[2] = char(3);
    h[3] = char(9);
    le32(h, 4, count);
    le16(h, 8, uint32_t(h.size()));
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        size_t d = 32 + i * 32;
        std::memcpy(&h[d], fields[i].name, std::strlen(fields[i].name));
        h[d + 11] = fields[i].type;
        le32(h, d + 12, uint32_t(offset));
        h[d + 16] = char(fields[i].len);
        h[d + 17] = char(fields[i].dec);
        h[d + 18] = char(fields[i].flags);
        offset += fields[i].len;
    }
    le16(h, 10, uint32_t(offset));
    h[28] = char(tableFlags);
    h[29] = char(0x03);  // code page 1252
    h[32 + fields.size() * 32] = '\x0D';
    return h;
}

// An FPT file: the header, then each memo at its block with its type and big-endian length.
struct Memo {
    uint32_t block;
    uint32_t type;
    std::string bytes;
};
inline std::string fpt(uint32_t blockSize, const std::vector<Memo>& memos) {
    std::string f(512, '\0');
    uint32_t next = (512 + blockSize - 1) / blockSize;
    for (const Memo& m : memos) {
        size_t at = size_t(m.block) * blockSize;
        size_t used = 8 + m.bytes.size();
        size_t span = (used + blockSize - 1) / blockSize * blockSize;
        if (f.size() < at + span) f.resize(at + span, '\0');
        be32(f, at, m.type);
        be32(f, at + 4, uint32_t(m.bytes.size()));
        std::memcpy(&f[at + 8], m.bytes.data(), m.bytes.size());
        next = std::max<uint32_t>(next, uint32_t((at + span) / blockSize));
    }
    be32(f, 0, next);
    f[6] = char(blockSize >> 8);
    f[7] = char(blockSize & 0xFF);
    return f;
}

}  // namespace foreign
