#pragma once
// An index the launcher creates on its own tables: the key is computed by a C++ function, and
// the tag stores the matching expression text so that other programs can use and maintain the
// file.
#include <functional>
#include <string>

#include "key_value.h"

namespace dbf {

class Table;

struct IndexSpec {
    std::string keyExpression;  // e.g. "CODIGO" or "DTOS(DATA)+CODIGO", stored in the tag
    char keyType = 'C';         // 'C', 'N' or 'D'
    int keyLength = 0;          // character keys: the byte length (1..240); N and D: 8
    std::function<KeyValue(const Table&)> key;  // computed on the table's current record
    std::string forExpression;  // empty: every record
    std::function<bool(const Table&)> forCondition;
    bool descending = false;
    bool unique = false;
    std::string tagName;  // empty: the index file's base name in capitals
};

}  // namespace dbf
