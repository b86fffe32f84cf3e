#pragma once
// What Debian's independent dBase reader (python3-dbfread) sees in a table.
#include <string>

namespace testing_support {

// What a short Python script prints, run with the modules sys and dbfread imported and the
// table's host path as sys.argv[1] (the script stands between double quotes in the shell).
std::string dbfread(const std::string& script, const std::string& tableHostPath);

// One line per record, the values as Python prints them joined by '|'.
std::string readWithDbfread(const std::string& tableHostPath);

}  // namespace testing_support
