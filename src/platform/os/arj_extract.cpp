#include "arj_extract.h"

#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "arj_command.h"

namespace os {

namespace fs = std::filesystem;

namespace {

constexpr int kWriteError = 5;  // the archiver's own "disk full or write error"

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

bool isSeparator(std::string_view line) {
    return line.rfind("------------ ----------", 0) == 0;
}

// "123) name" -> 123 and name.
std::optional<std::pair<unsigned long, std::string_view>> entryLine(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (i == 0 || i > 9 || line.substr(i, 2) != ") ") return std::nullopt;
    return std::make_pair(std::stoul(std::string(line.substr(0, i))), line.substr(i + 2));
}

// The existing entry of `dir` named `name` without regard to case (the exact name first), or
// dir / name when none exists.
fs::path matchExisting(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (iequals(it->path().filename().string(), name)) return it->path();
    return dir / name;
}

bool moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system below the installation (a mounted sub-folder): copy, keeping times.
    const auto time = fs::last_write_time(from, ec);
    if (ec) return false;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::last_write_time(to, time, ec);
    fs::remove(from, ec);
    return true;
}

// Moves the regular files and folders of `from` into `to`; false when one could not be put in
// place (the others are still moved).
bool moveTree(const fs::path& from, const fs::path& to) {
    bool ok = true;
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        const auto status = it->symlink_status(sec);
        if (sec) {
            ok = false;
            continue;
        }
        const fs::path target = matchExisting(to, name);
        const auto targetStatus = fs::symlink_status(target, sec);
        if (fs::is_directory(status)) {
            if (!fs::exists(targetStatus)) {
                if (!fs::create_directory(target, sec)) {
                    ok = false;
                    continue;
                }
            } else if (!fs::is_directory(fs::status(target, sec))) {
                ok = false;  // a file stands where the archive has a folder
                continue;
            }
            ok = moveTree(it->path(), target) && ok;
        } else if (fs::is_regular_file(status)) {
            if (fs::is_directory(targetStatus) || !moveFile(it->path(), target)) ok = false;
        }
        // Links and special files are left where they are and removed with the staging folder.
    }
    return ok && !ec;
}

// Layout of an ARJ header: the id 60 EA, the basic header's size (little-endian, 0 for the end
// marker), the basic header, its CRC-32, then extended headers (size, data, CRC-32) up to one of
// size 0. In the basic header: byte 0 the size of its fixed part, after which the name and the
// comment follow as zero-ended texts; bytes 12 to 15 the compressed size of a file's data, which
// follows its headers (the main header at the start of the archive has none).
constexpr size_t kArjMaxBasicHeader = 2600;
constexpr size_t kArjMinFixedPart = 30;
constexpr size_t kArjCompressedSizeAt = 12;

uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = (value << 8) | p[k];
    return value;
}

}  // namespace

std::optional<std::vector<std::string>> readArjHeaderNames(const std::string& archive) {
    std::ifstream in(archive, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> names;
    bool mainHeader = true;
    for (;;) {
        unsigned char start[4];
        if (!in.read(reinterpret_cast<char*>(start), 4)) return std::nullopt;
        if (start[0] != 0x60 || start[1] != 0xEA) return std::nullopt;
        const size_t size = littleEndian(start + 2, 2);
        if (size == 0) {
            if (mainHeader) return std::nullopt;
            return names;
        }
        if (size > kArjMaxBasicHeader) return std::nullopt;
        std::string header(size, '\0');
        unsigned char crc[4];
        if (!in.read(header.data(), static_cast<std::streamsize>(size)) ||
            !in.read(reinterpret_cast<char*>(crc), 4) || crc32(header) != littleEndian(crc, 4))
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
        const size_t fixedPart = bytes[0];
        if (fixedPart < kArjMinFixedPart || fixedPart >= size) return std::nullopt;
        const size_t nameEnd = header.find('\0', fixedPart);
        if (nameEnd == std::string::npos) return std::nullopt;
        for (;;) {  // extended headers: skipped
            unsigned char extended[2];
            if (!in.read(reinterpret_cast<char*>(extended), 2)) return std::nullopt;
            const size_t extendedSize = littleEndian(extended, 2);
            if (extendedSize == 0) break;
            if (!in.seekg(static_cast<std::streamoff>(extendedSize) + 4, std::ios::cur))
                return std::nullopt;
        }
        if (mainHeader) {
            mainHeader = false;
            continue;
        }
        names.push_back(header.substr(fixedPart, nameEnd - fixedPart));
        const uint32_t compressed = littleEndian(bytes + kArjCompressedSizeAt, 4);
        if (!in.seekg(compressed, std::ios::cur)) return std::nullopt;
    }
}

std::optional<std::vector<std::string>> parseArjListing(std::string_view listing) {
    const auto all = lines(listing);
    std::vector<size_t> separators;
    for (size_t i = 0; i < all.size(); ++i)
        if (isSeparator(all[i])) separators.push_back(i);
    if (separators.size() != 2 || separators[1] + 1 >= all.size()) return std::nullopt;

    std::vector<std::string> names;
    for (size_t i = separators[0] + 1; i < separators[1]; ++i) {
        auto entry = entryLine(all[i]);
        if (!entry) continue;
        if (entry->first != names.size() + 1) return std::nullopt;
        names.emplace_back(entry->second);
    }
    // Footer: "     4 files ..." (the count of entries).
    std::string_view footer = all[separators[1] + 1];
    size_t i = 0;
    while (i < footer.size() && footer[i] == ' ') ++i;
    size_t digits = i;
    while (digits < footer.size() && std::isdigit(static_cast<unsigned char>(footer[digits])))
        ++digits;
    if (digits == i || footer.substr(digits, 5) != " file") return std::nullopt;
    if (std::stoul(std::string(footer.substr(i, digits - i))) != names.size()) return std::nullopt;
    return names;
}

bool arjEntryStaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == ':') return false;  // ':' names a drive or a stream
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

BatchProcessResult extractInside(const std::string& archiver, const std::string& archive,
                                 const std::string& workDir, const std::function<void()>& pump) {
    BatchProcessResult listing = runBatchProcess({archiver, "v", "-y", archive}, workDir, pump,
                                                 /*captureOutput=*/true);
    if (!listing.started || listing.status != 0) return listing;

    BatchProcessResult refused;
    refused.started = true;
    refused.status = kArchiveRefused;
    const auto names = parseArjListing(listing.output);
    if (!names) return refused;
    for (const auto& name : *names)
        if (!arjEntryStaysInside(name)) return refused;
    // The listing prints a name holding a line break over two lines, and the second cannot be
    // told from other output: the names the archiver will write are read from the headers.
    const auto stored = readArjHeaderNames(archive);
    if (!stored || stored->size() != names->size()) return refused;
    for (const auto& name : *stored)
        if (!arjEntryStaysInside(name)) return refused;

    std::string pattern = (fs::path(workDir) / ".arjx-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        refused.status = kWriteError;
        return refused;
    }
    const fs::path staging(pattern);
    BatchProcessResult result =
        runBatchProcess({archiver, "x", "-y", archive}, staging.string(), pump);
    if (result.started && result.status == 0 && !moveTree(staging, workDir))
        result.status = kWriteError;
    std::error_code ec;
    fs::remove_all(staging, ec);
    return result;
}

}  // namespace os
