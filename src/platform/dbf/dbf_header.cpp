#include "dbf_header.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "../runtime/ascii_case.h"
#include "dbf_failure.h"
#include "dbf_format.h"
#include "field_codec.h"

namespace dbf {

namespace fmt = format;

bool DbfHeader::hasMemo() const {
    for (const auto& f : fields)
        if (codec::isMemoType(f.type)) return true;
    return false;
}

uint16_t DbfHeader::headerLength(std::string_view b, uint64_t fileSize, const std::string& file) {
    if (b.size() < size_t(fmt::kHeaderSize) || fileSize < uint64_t(fmt::kHeaderSize))
        throwCorrupt(file, "table header shorter than 32 bytes");
    uint16_t headerLen = codec::readLe16(b.data() + fmt::kHeaderLenOffset);
    if (headerLen < fmt::kHeaderSize + fmt::kFieldDescSize)
        throwCorrupt(file, "header length too small for one field");
    if (headerLen > fileSize) throwCorrupt(file, "header length past the end of the file");
    return headerLen;
}

DbfHeader DbfHeader::parse(std::string_view b, uint64_t fileSize, const std::string& file,
                           bool countChecked) {
    DbfHeader h;
    h.headerLen = headerLength(b, fileSize, file);
    if (b.size() < h.headerLen) throwCorrupt(file, "table header cut short");
    b = b.substr(0, h.headerLen);
    h.raw = std::string(b);
    h.version = uint8_t(b[fmt::kVersionOffset]);
    h.recCount = codec::readLe32(b.data() + fmt::kRecCountOffset);
    h.recLen = codec::readLe16(b.data() + fmt::kRecLenOffset);
    h.tableFlags = uint8_t(b[fmt::kTableFlagsOffset]);
    if (h.recLen < 2) throwCorrupt(file, "record length too small");

    int offset = 1;
    size_t pos = fmt::kHeaderSize;
    while (pos < b.size() && uint8_t(b[pos]) != fmt::kHeaderTerminator) {
        if (pos + fmt::kFieldDescSize > b.size()) {
            // A few writers leave the terminator out when the descriptors fill the header.
            if (!h.fields.empty() && pos + 1 >= b.size()) break;
            throwCorrupt(file, "field descriptor cut short by the header length");
        }
        const char* d = b.data() + pos;
        FieldDef f;
        size_t nameLen = 0;
        while (nameLen < size_t(fmt::kFieldNameLen) && d[nameLen] != '\0') ++nameLen;
        f.name = std::string(d, nameLen);
        f.type = char(d[fmt::kFieldTypeOffset]);
        f.type = rt::upperAscii(f.type);
        f.length = uint8_t(d[fmt::kFieldLenOffset]);
        f.decimals = uint8_t(d[fmt::kFieldDecOffset]);
        // Long character fields keep the high byte of their length in the decimals byte.
        if (f.type == 'C' && f.decimals > 0) {
            f.length += f.decimals * 256;
            f.decimals = 0;
        }
        if (f.name.empty()) throwCorrupt(file, "field without a name");
        if (f.length <= 0) throwCorrupt(file, "field " + f.name + " of length 0");
        h.fields.push_back(f);
        h.offsets.push_back(offset);
        offset += f.length;
        if (offset > fmt::kMaxRecordLength)
            throwCorrupt(file, "fields longer than a record can be");
        pos += fmt::kFieldDescSize;
    }
    if (h.fields.empty()) throwCorrupt(file, "table without fields");
    h.descriptorsEnd = uint32_t(std::min(pos + 1, b.size()));
    const bool vfp = h.version == fmt::kVersionVfp || h.version == fmt::kVersionVfpAutoinc ||
                     h.version == fmt::kVersionVfpVarchar;
    if (vfp)
        h.descriptorsEnd =
            std::min(h.descriptorsEnd + uint32_t(fmt::kVfpBacklinkSize), uint32_t(b.size()));
    if (offset != h.recLen)
        throwCorrupt(file, "record length " + std::to_string(h.recLen) +
                               " does not match the fields (" + std::to_string(offset) + ")");
    if (countChecked) h.checkCount(fileSize, file);
    return h;
}

uint64_t DbfHeader::recordsPresent(uint64_t fileSize) const {
    return fileSize > headerLen ? (fileSize - headerLen) / recLen : 0;
}

void DbfHeader::checkCount(uint64_t fileSize, const std::string& file) const {
    const uint64_t available = recordsPresent(fileSize);
    if (recCount <= available) return;
    const uint64_t counted = uint64_t(recCount) * recLen;
    if (descriptorsEnd < headerLen && descriptorsEnd + counted <= fileSize)
        throwCorrupt(file, "header length " + std::to_string(headerLen) +
                               " runs into the records: the field descriptors end at " +
                               std::to_string(descriptorsEnd) +
                               ", and from there the file holds the " + std::to_string(recCount) +
                               " records counted");
    throwCorrupt(file, "record count " + std::to_string(recCount) + " past the end of the file (" +
                           std::to_string(available) + " records present)");
}

std::string DbfHeader::validate(const std::vector<FieldDef>& fields) {
    if (fields.empty()) return "no fields";
    if (fields.size() > 255) return "too many fields";
    std::set<std::string> names;
    long recLen = 1;
    for (const auto& f : fields) {
        std::string name = rt::upperAscii(f.name);
        if (name.empty() || name.size() > 10)
            return "field name \"" + f.name + "\" not 1 to 10 characters";
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                return "field name \"" + f.name +
                       "\" has a character other than letters, digits and _";
        if (!names.insert(name).second) return "field name \"" + f.name + "\" repeated";
        switch (f.type) {
            case 'C':
                if (f.length < 1 || f.length > 254 || f.decimals != 0)
                    return "character field " + name + " needs a width of 1 to 254";
                break;
            case 'N':
                if (f.length < 1 || f.length > 20 || f.decimals < 0 ||
                    (f.decimals > 0 && f.decimals > f.length - 2))
                    return "number field " + name +
                           " needs a width of 1 to 20 and room for its decimals";
                break;
            case 'D':
                if (f.length != 8 && f.length != 0) return "date field " + name + " is 8 wide";
                break;
            case 'L':
                if (f.length != 1 && f.length != 0) return "logical field " + name + " is 1 wide";
                break;
            case 'M':
                if (f.length != 10 && f.length != 0) return "memo field " + name + " is 10 wide";
                break;
            default:
                return std::string("field type ") + f.type + " of " + name + " cannot be created";
        }
        recLen += f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.type == 'M' ? 10 : f.length;
    }
    if (recLen > fmt::kMaxRecordLength) return "record too long";
    return "";
}

std::string DbfHeader::build(const std::vector<FieldDef>& fields, rt::Date today) {
    bool memo = false;
    for (const auto& f : fields) memo = memo || f.type == 'M';
    const size_t headerLen = fmt::kHeaderSize + fields.size() * fmt::kFieldDescSize + 1;
    std::string h(headerLen, '\0');
    h[fmt::kVersionOffset] = char(memo ? fmt::kVersionFoxProMemo : fmt::kVersionDbase3);
    codec::writeLe16(h.data() + fmt::kHeaderLenOffset, uint16_t(headerLen));
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        char* d = h.data() + fmt::kHeaderSize + i * fmt::kFieldDescSize;
        std::string name = rt::upperAscii(f.name);
        std::memcpy(d, name.data(), std::min<size_t>(name.size(), 10));
        d[fmt::kFieldTypeOffset] = f.type;
        int len = f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.type == 'M' ? 10 : f.length;
        codec::writeLe32(d + fmt::kFieldDisplacementOffset, uint32_t(offset));
        d[fmt::kFieldLenOffset] = char(uint8_t(len));
        d[fmt::kFieldDecOffset] = char(uint8_t(f.type == 'N' ? f.decimals : 0));
        offset += len;
    }
    codec::writeLe16(h.data() + fmt::kRecLenOffset, uint16_t(offset));
    h[headerLen - 1] = char(fmt::kHeaderTerminator);
    patchHeader(h, 0, today);
    return h;
}

void patchHeader(std::string& h, uint32_t recCount, rt::Date today) {
    if (h.size() < size_t(fmt::kHeaderSize)) return;
    if (!today.empty()) {
        h[fmt::kUpdateYearOffset] = char(uint8_t((today.year() - 1900) & 0xFF));
        h[fmt::kUpdateYearOffset + 1] = char(uint8_t(today.month()));
        h[fmt::kUpdateYearOffset + 2] = char(uint8_t(today.day()));
    }
    codec::writeLe32(h.data() + fmt::kRecCountOffset, recCount);
}

void markStructuralIndex(int fd, DbfHeader& header, const std::string& file) {
    // The byte as the file holds it now: another program may have changed its other bits.
    uint8_t flags = 0;
    ssize_t n = 0;
    while ((n = ::pread(fd, &flags, 1, fmt::kTableFlagsOffset)) < 0 && errno == EINTR) {
    }
    if (n != 1) throwReadError(file, n < 0 ? errno : 0);
    if (!(flags & fmt::kTableFlagCdx)) {
        flags |= fmt::kTableFlagCdx;
        while ((n = ::pwrite(fd, &flags, 1, fmt::kTableFlagsOffset)) < 0 && errno == EINTR) {
        }
        if (n != 1) throwWriteError(file, n < 0 ? errno : ENOSPC);
    }
    header.tableFlags = flags;
    if (header.raw.size() > size_t(fmt::kTableFlagsOffset))
        header.raw[fmt::kTableFlagsOffset] = char(flags);
}

}  // namespace dbf
