#pragma once
// Helpers of the compound-index tests: an error handler that records and answers Default, a
// temporary folder, and a composer that lays out CDX pages byte by byte, independently of the
// engine's own writer, for shapes a writer may never produce.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/error_handler.h"
#include "support/fake_ui.h"

namespace cdxtest {

class RecordingErrors : public rt::ErrorHandler {
  public:
    RecordingErrors() : rt::ErrorHandler(ui_) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        errors.push_back(e);
        return rt::ErrorAction::Default;
    }
    std::vector<rt::Error> errors;

  private:
    testing_support::FakeUi ui_;
};

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cdxtestXXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
inline void put32be(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

inline uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
inline uint32_t get32be(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// A 1024-byte tag (or directory) header.
inline std::string tagHeader(uint32_t root, int keyLength, uint8_t options, const std::string& key,
                             const std::string& forExpr = "", bool descending = false) {
    std::string h(1024, '\0');
    put32(h, 0, root);
    put32(h, 4, 0xFFFFFFFF);
    put16(h, 12, uint32_t(keyLength));
    h[14] = char(options);
    h[15] = 1;
    put16(h, 502, descending ? 1 : 0);
    h.replace(512, key.size(), key);
    h.replace(512 + key.size() + 1, forExpr.size(), forExpr);
    put16(h, 510, uint32_t(key.size() + 1));
    put16(h, 506, uint32_t(forExpr.size() + 1));
    put16(h, 504, uint32_t(key.size() + forExpr.size() + 2));
    return h;
}

// One leaf entry as stored: the counts are written as given, whatever they mean.
struct RawLeafEntry {
    uint32_t recno;
    int dup;
    int trail;
    std::string stored;  // the bytes kept in the key area
};

inline std::string leafPage(uint16_t attributes, int32_t left, int32_t right,
                            const std::vector<RawLeafEntry>& entries, int recBits = 16,
                            int dupBits = 4, int trailBits = 4, int infoBytes = 3) {
    std::string p(512, '\0');
    put16(p, 0, attributes);
    put16(p, 2, uint32_t(entries.size()));
    put32(p, 4, uint32_t(left));
    put32(p, 8, uint32_t(right));
    put32(p, 14, recBits >= 32 ? 0xFFFFFFFFu : (1u << recBits) - 1);
    p[18] = char((1 << dupBits) - 1);
    p[19] = char((1 << trailBits) - 1);
    p[20] = char(recBits);
    p[21] = char(dupBits);
    p[22] = char(trailBits);
    p[23] = char(infoBytes);
    size_t end = 512, info = 24;
    for (const RawLeafEntry& e : entries) {
        const uint64_t v = uint64_t(e.recno) | (uint64_t(e.dup) << recBits) |
                           (uint64_t(e.trail) << (recBits + dupBits));
        for (int b = 0; b < infoBytes; ++b) p[info + size_t(b)] = char((v >> (8 * b)) & 0xFF);
        info += size_t(infoBytes);
        end -= e.stored.size();
        p.replace(end, e.stored.size(), e.stored);
    }
    put16(p, 12, uint32_t(end - info));
    return p;
}

struct RawInteriorEntry {
    std::string key;  // full key length
    uint32_t recno;
    uint32_t child;
};

inline std::string interiorPage(uint16_t attributes, int32_t left, int32_t right,
                                const std::vector<RawInteriorEntry>& entries) {
    std::string p(512, '\0');
    put16(p, 0, attributes);
    put16(p, 2, uint32_t(entries.size()));
    put32(p, 4, uint32_t(left));
    put32(p, 8, uint32_t(right));
    size_t at = 12;
    for (const RawInteriorEntry& e : entries) {
        p.replace(at, e.key.size(), e.key);
        put32be(p, at + e.key.size(), e.recno);
        put32be(p, at + e.key.size() + 4, e.child);
        at += e.key.size() + 8;
    }
    return p;
}

// Pieces placed at offsets; gaps are zero bytes.
class Composer {
  public:
    void place(uint32_t offset, const std::string& bytes) { pieces_[offset] = bytes; }
    std::string bytes() const {
        std::string out;
        for (auto& [at, b] : pieces_) {
            if (out.size() < at + b.size()) out.resize(at + b.size(), '\0');
            out.replace(at, b.size(), b);
        }
        return out;
    }
    void save(const std::string& path) const { std::ofstream(path, std::ios::binary) << bytes(); }

  private:
    std::map<uint32_t, std::string> pieces_;
};

inline std::string padded(std::string s, size_t n, char fill = ' ') {
    s.resize(n, fill);
    return s;
}

}  // namespace cdxtest
