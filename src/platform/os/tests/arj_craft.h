#pragma once
// Test helpers around real ARJ archives: renaming entries inside a finished archive (to make
// archives whose entries climb out of their folder, which the archiver itself never writes),
// listing an archive's entry names with the real archiver, and small file-tree helpers.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace arj_craft {

namespace fs = std::filesystem;

inline uint32_t crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Replaces `from` by `to` (same length) in every header of the archive (signature 60 EA, size,
// header, CRC-32 of the header) and mends the header CRCs. Returns how many headers changed.
inline int renameEntries(const fs::path& archive, const std::string& from, const std::string& to) {
    if (from.size() != to.size()) return -1;
    std::string data = readFile(archive);
    int changed = 0;
    for (size_t i = 0; i + 4 < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != 0x60 ||
            static_cast<unsigned char>(data[i + 1]) != 0xEA)
            continue;
        const size_t size = static_cast<unsigned char>(data[i + 2]) |
                            (static_cast<unsigned char>(data[i + 3]) << 8);
        if (size == 0 || size > 2600 || i + 8 + size > data.size()) continue;
        auto* hdr = reinterpret_cast<unsigned char*>(&data[i + 4]);
        uint32_t stored = 0;
        for (int k = 3; k >= 0; --k)
            stored = (stored << 8) | static_cast<unsigned char>(data[i + 4 + size + k]);
        if (crc32(hdr, size) != stored) continue;
        std::string header = data.substr(i + 4, size);
        size_t at = header.find(from);
        if (at == std::string::npos) continue;
        header.replace(at, from.size(), to);
        data.replace(i + 4, size, header);
        const uint32_t crc = crc32(reinterpret_cast<unsigned char*>(&data[i + 4]), size);
        for (int k = 0; k < 4; ++k)
            data[i + 4 + size + k] = static_cast<char>((crc >> (8 * k)) & 0xFF);
        ++changed;
        i += 3 + size;
    }
    writeFile(archive, data);
    return changed;
}

// Entry names of an archive, from the real archiver's verbose listing.
inline std::vector<std::string> listEntries(const fs::path& archive) {
    std::vector<std::string> out;
    const std::string cmd = "/usr/bin/arj v '" + archive.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        size_t d = 0;
        while (d < s.size() && isdigit(static_cast<unsigned char>(s[d]))) ++d;
        if (d > 0 && s.compare(d, 2, ") ") == 0) out.push_back(s.substr(d + 2));
    }
    pclose(p);
    return out;
}

// Every regular file below `root` as relative path -> contents.
inline std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = readFile(e.path());
    return out;
}

}  // namespace arj_craft
