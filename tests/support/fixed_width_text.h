#pragma once
// The fields of the expected lines of fixed-width text files, for tests that compare such files
// byte for byte: text left-aligned and cut, text right-aligned, blanks, and the whole file.
#include <string>
#include <vector>

namespace testing_support {

inline std::string L(std::string s, size_t w) {
    s.resize(w, ' ');
    return s;
}
// Text longer than the width stays whole, so that the line shows the mismatch.
inline std::string R(const std::string& s, size_t w) {
    return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}
inline std::string B(size_t w) {
    return std::string(w, ' ');
}
// CR LF after each line and one 0x1A after the last; nothing at all without lines.
inline std::string textFile(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return lines.empty() ? out : out + "\x1A";
}

}  // namespace testing_support
