#pragma once
// Writes compound index files (CDX) as another xBase program would, independently of the
// engine's own writer: any number of tags, in a chosen creation order whatever their names (the
// tag directory lists them alphabetically, the orders of the file count by the position of
// their headers), each a full tree of compact leaves and interior pages, ascending or flagged
// descending. Keys are given in their stored form; numericKey() and dateKey() make the stored
// form of numeric and date keys from the public description of the format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/date.h"

namespace testing_support {

struct ComposedTag {
    std::string name;        // at most 10 characters
    std::string expression;  // key expression text, as the module program would store it
    int keyLength = 0;       // character keys: their length; numbers and dates: 8
    // (stored key, record number) of every record, deleted ones included; any order. Shorter
    // character keys are padded with blanks.
    std::vector<std::pair<std::string, uint32_t>> entries;
    char keyType = 'C';  // 'C', or 'N' / 'D' for a bare numeric or date field
    bool descending = false;
};

// The 8-byte stored form of a number: the IEEE double big-endian, with the sign bit set for
// positive numbers and every bit inverted for negative ones, so that byte order is numeric
// order.
std::string numericKey(double value);
// A date as its Julian day number (the empty date is 0).
std::string dateKey(rt::Date date);

// Tags in creation order (the first is order 1); replaces any file at `hostPath`.
void writeCdx(const std::string& hostPath, std::vector<ComposedTag> tags);

}  // namespace testing_support
