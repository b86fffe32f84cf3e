#pragma once
// An independent check of a CDX file's tree, written apart from the engine: every interior
// entry carries the last key and record number below its child, each level's sibling chain runs
// left to right through exactly the pages the tree reaches, and the leaves are in order.
// Returns "" when the file is sound, else what is wrong.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace cdxtest {

class TreeCheck {
  public:
    explicit TreeCheck(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
    }

    // Entries of every tag, in the order of their headers.
    std::string check() {
        if (data_.size() < 1536) return "short file";
        std::vector<std::pair<uint32_t, std::string>> tags;
        std::string err = checkTag(0, &tags);
        if (!err.empty()) return "directory: " + err;
        for (auto& [header, name] : tags) {
            err = checkTag(header, nullptr);
            if (!err.empty()) return name + ": " + err;
        }
        return "";
    }

    std::vector<std::pair<std::string, uint32_t>> entries;  // of the last tag checked

  private:
    uint32_t u16(size_t at) const { return uint8_t(data_[at]) | (uint8_t(data_[at + 1]) << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    uint32_t b32(size_t at) const {
        return (uint32_t(uint8_t(data_[at])) << 24) | (uint32_t(uint8_t(data_[at + 1])) << 16) |
               (uint32_t(uint8_t(data_[at + 2])) << 8) | uint8_t(data_[at + 3]);
    }

    struct Last {
        std::string key;
        uint32_t recno = 0;
    };

    std::string checkTag(uint32_t header, std::vector<std::pair<uint32_t, std::string>>* dir) {
        kl_ = int(u16(header + 12));
        const bool numeric = false;
        (void)numeric;
        levels_.clear();
        entries.clear();
        const uint32_t root = u32(header);
        if (!(u16(root) & 1)) return "root page lacks the root mark";
        Last last;
        std::string err = node(root, 0, last);
        if (!err.empty()) return err;
        for (auto& [depth, pages] : levels_) {
            for (size_t i = 0; i < pages.size(); ++i) {
                const int32_t left = int32_t(u32(pages[i] + 4)), right = int32_t(u32(pages[i] + 8));
                const int32_t wantLeft = i == 0 ? -1 : int32_t(pages[i - 1]);
                const int32_t wantRight = i + 1 == pages.size() ? -1 : int32_t(pages[i + 1]);
                if (left != wantLeft || right != wantRight)
                    return "sibling pointers of page " + std::to_string(pages[i]);
            }
        }
        for (size_t i = 1; i < entries.size(); ++i) {
            const int c = entries[i - 1].first.compare(entries[i].first);
            if (c > 0 || (c == 0 && entries[i - 1].second >= entries[i].second))
                return "entries out of order at " + std::to_string(i);
        }
        if (dir)
            for (auto& [k, r] : entries) dir->emplace_back(r, k);
        return "";
    }

    std::string node(uint32_t page, int depth, Last& last) {
        if (page % 512 || page + 512 > data_.size() || depth > 20)
            return "bad page " + std::to_string(page);
        levels_[depth].push_back(page);
        const uint32_t attr = u16(page), count = u16(page + 2);
        if ((attr & 1) != (depth == 0 ? 1u : 0u))
            return "root mark wrong on page " + std::to_string(page);
        if (attr & 2) {
            const uint32_t recMask = u32(page + 14);
            const int recBits = uint8_t(data_[page + 20]), dupBits = uint8_t(data_[page + 21]);
            const uint32_t dupMask = uint8_t(data_[page + 18]),
                           trailMask = uint8_t(data_[page + 19]);
            const int bytes = uint8_t(data_[page + 23]);
            size_t end = page + 512;
            std::string prev;
            for (uint32_t i = 0; i < count; ++i) {
                uint64_t v = 0;
                for (int b = 0; b < bytes; ++b)
                    v |= uint64_t(uint8_t(data_[page + 24 + i * uint32_t(bytes) + uint32_t(b)]))
                         << (8 * b);
                const uint32_t recno = uint32_t(v) & recMask;
                const int dup = int((v >> recBits) & dupMask);
                const int trail = int((v >> (recBits + dupBits)) & trailMask);
                const int stored = kl_ - dup - trail;
                if (stored < 0) return "counts too large on page " + std::to_string(page);
                end -= size_t(stored);
                std::string key = prev.substr(0, size_t(dup)) + data_.substr(end, size_t(stored)) +
                                  std::string(size_t(trail), fill_);
                entries.emplace_back(key, recno);
                prev = key;
                last = {key, recno};
            }
            if (u16(page + 12) != end - (page + 24 + count * uint32_t(bytes)))
                return "free space wrong on page " + std::to_string(page);
            return "";
        }
        if (count == 0) return "empty interior page " + std::to_string(page);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = page + 12 + i * uint32_t(kl_ + 8);
            Last below;
            std::string err = node(b32(at + size_t(kl_) + 4), depth + 1, below);
            if (!err.empty()) return err;
            if (below.key != data_.substr(at, size_t(kl_)) || below.recno != b32(at + size_t(kl_)))
                return "separator differs from the last entry below, page " + std::to_string(page);
            last = below;
        }
        return "";
    }

  public:
    char fill_ = ' ';

  private:
    std::string data_;
    int kl_ = 0;
    std::map<int, std::vector<uint32_t>> levels_;
};

}  // namespace cdxtest
