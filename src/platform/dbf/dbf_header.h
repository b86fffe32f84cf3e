#pragma once
// The header of a dBase table: version, record count, lengths and field descriptors. Parsing
// checks every length against the file so that a damaged header is a clear error, never a
// read outside the file; building makes the header of a new table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../runtime/date.h"
#include "field_def.h"

namespace dbf {

struct DbfHeader {
    uint8_t version = 0x03;
    uint32_t recCount = 0;
    uint16_t headerLen = 0;
    uint16_t recLen = 0;
    uint8_t tableFlags = 0;
    std::vector<FieldDef> fields;
    std::vector<int> offsets;  // of each field in the record (the deleted flag is byte 0)
    // Where the field descriptors end: after their terminator (and Visual FoxPro's backlink).
    // The header length may lie further on; the records start at the header length.
    uint32_t descriptorsEnd = 0;
    std::string raw;           // the header bytes as read (headerLen of them)

    bool hasMemo() const;  // a field of type M, G, P or W

    // Reads the fixed part: the header length the caller must then read. Throws DbfFailure
    // naming `file` when the bytes cannot be a table header.
    static uint16_t headerLength(std::string_view first32, uint64_t fileSize,
                                 const std::string& file);
    // Parses the whole header (headerLen bytes). Checks record length against the fields and,
    // with `countChecked`, the record count against the file size (else checkCount() does).
    static DbfHeader parse(std::string_view bytes, uint64_t fileSize, const std::string& file,
                           bool countChecked = true);
    // Whole records the file holds after the header.
    uint64_t recordsPresent(uint64_t fileSize) const;
    // Throws DbfFailure naming `file` when the record count runs past the records present,
    // naming the header length instead when that is what puts the records past the end: the
    // records counted would fit from the end of the descriptors on.
    void checkCount(uint64_t fileSize, const std::string& file) const;

    // A new table's header (terminator included) for the given fields, which must be valid:
    // version 0x03, or 0xF5 when a memo field is present.
    static std::string build(const std::vector<FieldDef>& fields, rt::Date today);
    // Empty when the field list can make a table; else why not.
    static std::string validate(const std::vector<FieldDef>& fields);
};

// The last-update date bytes and the record count, patched into header bytes.
void patchHeader(std::string& header, uint32_t recCount, rt::Date today);
// Sets the flag of the table's own compound index in the header of the table file open on `fd`
// (other programs open that index by the flag) and in `header`. Throws DbfFailure naming
// `file`.
void markStructuralIndex(int fd, DbfHeader& header, const std::string& file);

}  // namespace dbf
