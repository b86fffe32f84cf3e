#include "arj_extract.h"

#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "../runtime/ascii_case.h"
#include "arj_command.h"
#include "batch_runner.h"

namespace os {

namespace fs = std::filesystem;

namespace {

constexpr int kWriteError = 5;  // the archiver's own "disk full or write error"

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

// The archiver prints its counts in at most this many digits; a longer number is no listing
// the archiver made, and is refused rather than converted.
constexpr size_t kMaxCountDigits = 9;

size_t leadingDigits(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// The number of a run of 1 to kMaxCountDigits digits; nothing for any other text.
std::optional<unsigned long> smallCount(std::string_view digits) {
    if (digits.empty() || digits.size() > kMaxCountDigits) return std::nullopt;
    unsigned long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

enum class EntryLine { NotAnEntry, Entry, Unreadable };

// "123) name" -> 123 and name.
EntryLine entryLine(std::string_view line, unsigned long& number, std::string_view& name) {
    const size_t digits = leadingDigits(line);
    if (digits == 0 || line.substr(digits, 2) != ") ") return EntryLine::NotAnEntry;
    const auto value = smallCount(line.substr(0, digits));
    if (!value) return EntryLine::Unreadable;
    number = *value;
    name = line.substr(digits + 2);
    return EntryLine::Entry;
}

// The existing entry of `dir` named `name` without regard to case (the exact name first), or
// dir / name when none exists.
fs::path matchExisting(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (rt::equalsIgnoringCase(it->path().filename().string(), name)) return it->path();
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

// Whether every file under `dir` is one the selection takes, with nothing else there: no link,
// no special file, no folder without such a file.
bool holdsOnly(const fs::path& dir, const ArjSelection& selection, const std::string& prefix = "") {
    std::error_code ec;
    bool any = false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        const auto status = it->symlink_status(sec);
        const std::string name = prefix + it->path().filename().string();
        if (sec) return false;
        if (fs::is_directory(status)) {
            if (!holdsOnly(it->path(), selection, name + "/")) return false;
        } else if (!fs::is_regular_file(status) || !arjSelectionTakes(selection, name)) {
            return false;
        }
        any = true;
    }
    return !ec && (any || prefix.empty());
}

// Layout of an ARJ header: the id 60 EA, the basic header's size (little-endian, 0 for the end
// marker), the basic header, its CRC-32, then extended headers (size, data, CRC-32) up to one of
// size 0. In the basic header: byte 0 the size of its fixed part, after which the name and the
// comment follow as zero-ended texts; bytes 12 to 15 the compressed size of a file's data, which
// follows its headers (the main header at the start of the archive has none).
constexpr size_t kArjMaxBasicHeader = 2600;
constexpr size_t kArjMinFixedPart = 30;
constexpr size_t kArjCompressedSizeAt = 12;

// One folder or file name of an entry. Refused: a name beginning with a dot ("..", and hidden
// names, on which Debian's arj spins for ever while extracting) and a name of dots and blanks
// only (".. " and " .." are ".." once Windows drops trailing dots and blanks). A lone "." step
// ("./A.DBF") stays where it is and is let through.
bool plainComponent(std::string_view name) {
    if (name == ".") return true;
    if (!name.empty() && name.front() == '.') return false;
    return name.find_first_not_of(". ") != std::string_view::npos;
}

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
        unsigned long number = 0;
        std::string_view name;
        const EntryLine kind = entryLine(all[i], number, name);
        if (kind == EntryLine::NotAnEntry) continue;
        if (kind == EntryLine::Unreadable || number != names.size() + 1) return std::nullopt;
        names.emplace_back(name);
    }
    // Footer: "     4 files ..." (the count of entries).
    std::string_view footer = all[separators[1] + 1];
    size_t i = 0;
    while (i < footer.size() && footer[i] == ' ') ++i;
    footer.remove_prefix(i);
    const size_t digits = leadingDigits(footer);
    if (footer.substr(digits, 5) != " file") return std::nullopt;
    const auto count = smallCount(footer.substr(0, digits));
    if (!count || *count != names.size()) return std::nullopt;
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
        if (!plainComponent(name.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

BatchProcessResult extractInside(const std::string& archiver, const std::string& archive,
                                 const BatchEnvironment& env) {
    BatchProcessResult refused;
    refused.started = true;
    refused.status = kArchiveRefused;
    auto admitted = [&env](const std::string& name) {
        return arjEntryStaysInside(name) &&
               (!env.extractOnly || arjSelectionTakes(*env.extractOnly, name));
    };

    // The names the archiver will write, read from the headers before any outside program runs:
    // a name it would spin on, or anything the archive must not hold, refuses it at once.
    // A missing archive is left to the archiver, which reports it in its own way; anything but a
    // plain file (a pipe would hold the open for ever) is no archive.
    std::error_code ec;
    const auto kind = fs::status(archive, ec);
    if (fs::exists(kind) && !fs::is_regular_file(kind)) return refused;
    std::optional<std::vector<std::string>> stored;
    if (fs::is_regular_file(kind)) {
        stored = readArjHeaderNames(archive);
        if (!stored) return refused;
        for (const auto& name : *stored)
            if (!admitted(name)) return refused;
    }

    const uintmax_t size = fs::file_size(archive, ec);
    const auto limit = env.timeLimit.forBytes(ec ? 0 : size);
    BatchProcessResult listing = runBatchProcess({archiver, "v", "-y", archive}, env.workDir,
                                                 env.pump, limit, /*captureOutput=*/true);
    if (!listing.started || listing.status != 0) return listing;
    // The listing is what the archiver itself makes of the archive: it must agree.
    const auto names = parseArjListing(listing.output);
    if (!stored || !names || names->size() != stored->size()) return refused;
    for (const auto& name : *names)
        if (!admitted(name)) return refused;

    std::string pattern = (fs::path(env.workDir) / ".arjx-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        refused.status = kWriteError;
        return refused;
    }
    const fs::path staging(pattern);
    BatchProcessResult result =
        runBatchProcess({archiver, "x", "-y", archive}, staging.string(), env.pump, limit);
    if (result.started && result.status == 0) {
        // What the archiver really wrote is checked again before anything is put in place.
        if (env.extractOnly && !holdsOnly(staging, *env.extractOnly))
            result.status = kArchiveRefused;
        else if (!moveTree(staging, env.workDir))
            result.status = kWriteError;
    }
    fs::remove_all(staging, ec);
    return result;
}

}  // namespace os
