#pragma once
// A field of a dBase table as its header describes it.
#include <cstdint>
#include <string>

namespace dbf {

struct FieldDef {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N D L M, and read safely: F I B Y T G P V W Q 0
    int length = 0;
    int decimals = 0;
};

}  // namespace dbf
