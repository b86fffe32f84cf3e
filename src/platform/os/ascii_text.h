#pragma once
// Letter case and word splitting as the system's own names need them: only the letters a-z and
// A-Z change case, every other byte (code-page text included) compares as it is.
#include <string>
#include <string_view>
#include <vector>

namespace os {

inline char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

inline bool asciiIEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

inline bool asciiIEndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && asciiIEquals(s.substr(s.size() - suffix.size()), suffix);
}

inline bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace os
