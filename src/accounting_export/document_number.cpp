#include "accounting_export/document_number.h"

#include "platform/runtime/code_page.h"

namespace accounting {

namespace {

// Characters pos .. pos + count - 1 of the text, as far as it reaches.
std::string_view part(std::string_view text, size_t pos, size_t count) {
    return pos < text.size() ? text.substr(pos, count) : std::string_view();
}

int digitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The check digit of a weighted sum: 0 for a remainder of 0 or 1, else 11 - remainder.
int checkDigit(int sum) {
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

}  // namespace

std::string LIMPASTR(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '.' && c != ',' && c != '-' && c != '/') out += c;
    return out;
}

bool CGC(std::string_view text) {
    const std::string number = rt::trim(text);
    if (number.size() == 11) return true;
    if (number.size() != 14) return false;
    static constexpr int kFirstWeights[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int kSecondWeights[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int first = 0, second = 0;
    for (size_t i = 0; i < 12; ++i) {
        first += kFirstWeights[i] * digitValue(number[i]);
        second += kSecondWeights[i] * digitValue(number[i]);
    }
    const int d1 = checkDigit(first);
    const int d2 = checkDigit(second + 2 * d1);
    return d1 == digitValue(number[12]) && d2 == digitValue(number[13]);
}

std::string cnpjLayout(std::string_view n) {
    std::string out(part(n, 0, 2));
    out.append(".").append(part(n, 2, 3)).append(".").append(part(n, 5, 3));
    out.append("/").append(part(n, 8, 4)).append("-").append(part(n, 12, 2));
    return out;
}

std::string cpfLayout(std::string_view n) {
    std::string out(part(n, 0, 3));
    out.append(".").append(part(n, 3, 3)).append(".").append(part(n, 6, 3));
    out.append("-").append(part(n, 9, 2));
    return out;
}

}  // namespace accounting
