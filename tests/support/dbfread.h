#pragma once
// What Debian's independent dBase reader (python3-dbfread) sees in a table: one line per
// record, the values as Python prints them joined by '|'.
#include <string>

namespace testing_support {

std::string readWithDbfread(const std::string& tableHostPath);

}  // namespace testing_support
