#include "accounting_export/party_code.h"

#include "platform/runtime/code_page.h"

namespace accounting {

namespace {

std::string_view part(std::string_view text, size_t pos, size_t count) {
    return pos < text.size() ? text.substr(pos, count) : std::string_view();
}

std::string codeOf(std::string_view chars, bool cnpj) {
    if (cnpj) return std::string(part(chars, 0, 8)).append(part(chars, 10, 2));
    return std::string("0").append(part(chars, 0, 9));
}

}  // namespace

std::string partyCode(std::string_view number) {
    return codeOf(number, number.size() == 14);
}

std::string partyCodeOfFiscalRecord(std::string_view storedNumber) {
    return codeOf(storedNumber, rt::trim(storedNumber).size() == 14);
}

}  // namespace accounting
