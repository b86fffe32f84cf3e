#pragma once
// Upper-casing and trimming of names (fields, aliases, files): only the letters a-z change, so
// names compare the same whatever the locale.
#include <string>
#include <string_view>

namespace dbf {

inline std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

inline std::string trimName(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace dbf
