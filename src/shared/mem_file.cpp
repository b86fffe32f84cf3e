#include "mem_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "mem_layout.h"
#include "platform/os/system.h"
#include "platform/runtime/code_page.h"
#include "platform/runtime/error.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/mem_vars.h"

namespace shared {

using rt::Date;
using rt::DateTime;
using rt::Error;
using rt::MemValue;
using rt::MemVars;
using rt::Number;
using rt::Severity;
using rt::upperAscii;
namespace gencode = rt::gencode;

namespace L = mem_layout;

namespace {

// ".mem" is appended when the last component of the name has no extension.
std::string formName(const std::string& fileName) {
    auto sep = fileName.find_last_of("\\/:");
    std::string_view base = sep == std::string::npos ? std::string_view(fileName)
                                                     : std::string_view(fileName).substr(sep + 1);
    if (base.find('.') != std::string_view::npos) return fileName;
    return fileName + ".mem";
}

Error fileError(int genCode, const char* description, const char* operation,
                const std::string& name, int osCode, bool canRetry) {
    Error e;
    e.severity = Severity::Error;
    e.genCode = genCode;
    e.subCode = genCode;
    e.description = description;
    e.operation = operation;
    e.fileName = name;
    e.osCode = osCode;
    e.canRetry = canRetry;
    e.canDefault = true;
    return e;
}

void putDouble(std::string& out, double v) {
    auto bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xFF);
}

double getDouble(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

uint8_t clampByte(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Appends the record of one variable; false when its value is not one a settings file carries.
bool appendRecord(std::string& out, const std::string& name, const MemValue& value) {
    std::string header(L::kHeaderSize, '\0');
    std::copy_n(name.begin(), std::min(name.size(), L::kNameMax), header.begin());
    std::string body;
    char type = 0;
    uint8_t length = 1, decimals = 0;
    if (auto* text = std::get_if<std::string>(&value)) {
        if (text->size() > L::kMaxTextLength) return false;
        type = L::kCharacter;
        const size_t count = text->size() + 1;
        length = uint8_t(count & 0xFF);
        decimals = uint8_t(count >> 8);
        body = *text;
        body += '\0';
    } else if (auto* number = std::get_if<Number>(&value)) {
        type = L::kNumber;
        const int dec = std::max(number->decimals, 0);
        length = clampByte(std::max(number->width, 0) + (dec > 0 ? dec + 1 : 0));
        decimals = clampByte(dec);
        putDouble(body, number->value);
    } else if (auto* date = std::get_if<Date>(&value)) {
        type = L::kDate;
        putDouble(body, double(date->julian()));
    } else if (auto* stamp = std::get_if<DateTime>(&value)) {
        type = L::kDateTime;
        putDouble(body, stamp->value);
    } else if (auto* logical = std::get_if<bool>(&value)) {
        type = L::kLogical;
        body = char(*logical ? 1 : 0);
    } else {
        return false;
    }
    header[L::kTypeOffset] = char(uint8_t(type) | L::kTypeHighBit);
    header[L::kLengthOffset] = char(length);
    header[L::kDecimalsOffset] = char(decimals);
    out += header;
    out += body;
    return true;
}

// Writes `bytes` beside `host` under a hidden temporary name and renames it into place, so that
// the settings file is either the old one or the complete new one. Returns 0 or the errno.
int writeWhole(const std::string& host, const std::string& bytes) {
    auto slash = host.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : host.substr(0, slash);
    const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
    const std::string tmp = dir + "/." + base + ".~" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return errno;
    int err = 0;
    for (size_t done = 0; done < bytes.size() && err == 0;) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += size_t(n);
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), host.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

// Reads the whole file; 0 or the errno of the failing call, `openFailed` telling which.
int readWhole(const std::string& host, std::string& out, bool& openFailed) {
    out.clear();
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    openFailed = fd < 0;
    if (fd < 0) return errno;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return 0;
}

enum class ParseResult { Complete, Damaged };

// Assigns every record of `bytes` in turn; stops at the first damaged record, leaving the
// values assigned before it.
ParseResult assignRecords(const std::string& bytes, MemVars& vars) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t pos = 0;
    while (bytes.size() - pos >= L::kHeaderSize) {
        const unsigned char* h = data + pos;
        size_t nameLen = 0;
        while (nameLen < L::kNameSize && h[nameLen] != 0) ++nameLen;
        const std::string name(reinterpret_cast<const char*>(h), nameLen);
        // A record without a name cannot have been written by MEMSAVE.
        if (name.empty()) return ParseResult::Damaged;
        const uint8_t typeByte = h[L::kTypeOffset];
        if (!(typeByte & L::kTypeHighBit)) return ParseResult::Damaged;
        const char type = char(typeByte - L::kTypeHighBit);
        const int length = h[L::kLengthOffset];
        const int decimals = h[L::kDecimalsOffset];
        pos += L::kHeaderSize;
        const size_t left = bytes.size() - pos;
        const unsigned char* v = data + pos;

        MemValue value;
        size_t size = 0;
        switch (type) {
            case L::kCharacter: {
                size = size_t(length) + 256 * size_t(decimals);
                if (left < size) return ParseResult::Damaged;
                value = std::string(reinterpret_cast<const char*>(v), size > 0 ? size - 1 : 0);
                break;
            }
            case L::kNumber: {
                size = L::kDoubleSize;
                if (left < size) return ParseResult::Damaged;
                Number n;
                n.value = getDouble(v);
                n.decimals = decimals;
                n.width = std::max(decimals > 0 ? length - (decimals + 1) : length, 0);
                value = n;
                break;
            }
            case L::kDate: {
                size = L::kDoubleSize;
                if (left < size) return ParseResult::Damaged;
                const double day = getDouble(v);
                // A day number no calendar holds (or not a number at all) is damage, not a date.
                if (!std::isfinite(day) || day < 0 || day > 1e9) return ParseResult::Damaged;
                value = Date::fromJulian(int64_t(day));
                break;
            }
            case L::kDateTime: {
                size = L::kDoubleSize;
                if (left < size) return ParseResult::Damaged;
                value = DateTime{getDouble(v)};
                break;
            }
            case L::kLogical: {
                size = L::kLogicalSize;
                if (left < size) return ParseResult::Damaged;
                value = v[0] != 0;
                break;
            }
            default:
                return ParseResult::Damaged;
        }
        vars.assign(name, std::move(value));
        pos += size;
    }
    // What is left is the end byte (or nothing, from a writer that left it out). Anything
    // else is a record header cut short: the file lost its end, which is damage like a cut
    // value, not a quiet end.
    if (pos < bytes.size() && data[pos] != L::kEndByte) return ParseResult::Damaged;
    return ParseResult::Complete;
}

}  // namespace

void MEMSAVE(MemFileDeps deps, const std::string& fileName, const std::string& mask) {
    const std::string name = formName(fileName);
    const bool all = mask == "*";
    const std::string wanted = upperAscii(mask);

    std::string bytes;
    for (const auto& [varName, value] : deps.vars.visible())
        if (all || varName == wanted) appendRecord(bytes, varName, value);
    bytes += char(L::kEndByte);

    // Default leaves the file as it was (or missing); the caller goes on.
    int osCode = 0;
    deps.errors.retryLoop(
        [&] {
            try {
                osCode = writeWhole(deps.os.hostPath(name), bytes);
            } catch (const std::invalid_argument&) {
                osCode = ENOENT;  // a drive letter not in the table, or a path above its drive
            }
            return osCode == 0;
        },
        [&] { return fileError(gencode::kCreate, "Create error", "MEMSAVE", name, osCode, true); });
}

bool MEMRESTORE(MemFileDeps deps, const std::string& fileName) {
    const std::string name = formName(fileName);
    std::string bytes;
    int osCode = 0;
    bool openFailed = true;
    const bool read = deps.errors.retryLoop(
        [&] {
            try {
                osCode = readWhole(deps.os.hostPath(name), bytes, openFailed);
            } catch (const std::invalid_argument&) {
                osCode = ENOENT;
                openFailed = true;
            }
            return osCode == 0;
        },
        [&] {
            return openFailed
                       ? fileError(gencode::kOpen, "Open error", "MEMRESTORE", name, osCode, true)
                       : fileError(gencode::kRead, "Read error", "MEMRESTORE", name, osCode, true);
        });
    if (!read) return false;

    if (assignRecords(bytes, deps.vars) == ParseResult::Complete) return true;
    // The file is read no further; what was read before the damage stays assigned. Retry
    // would only meet the same bytes, so the dialog offers Default (go on) and Quit.
    deps.errors.raise(
        fileError(gencode::kCorruption, "Corruption detected", "MEMRESTORE", name, 0, false));
    return false;
}

}  // namespace shared
