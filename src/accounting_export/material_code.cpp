#include "accounting_export/material_code.h"

namespace accounting {

std::string materialCode(std::string_view productCode) {
    std::string code;
    code.reserve(productCode.size());
    for (char c : productCode)
        if (c != '.') code += c;
    const size_t first = code.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return code.substr(first, code.find_last_not_of(' ') - first + 1);
}

}  // namespace accounting
