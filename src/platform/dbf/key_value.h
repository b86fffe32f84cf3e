#pragma once
// A value used as an index key or a seek argument: character bytes, a number, a date or a
// logical.
#include <string>
#include <variant>

#include "../runtime/date.h"

namespace dbf {

using KeyValue = std::variant<std::string, double, rt::Date, bool>;

}  // namespace dbf
