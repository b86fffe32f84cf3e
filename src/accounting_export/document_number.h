#pragma once
// The document numbers of the party registers: the CNPJ of a firm (14 digits) and the CPF of a
// person (11 digits), as people type them into the registers, with or without separators.
// Every function takes any text: any length, any bytes; nothing is read outside it.
#include <string>
#include <string_view>

namespace accounting {

// LIMPASTR: the text without its blanks, ".", ",", "-" and "/"; other characters keep their
// order.
std::string LIMPASTR(std::string_view text);

// CGC: whether a number passes the CNPJ check digits. A text of 11 characters, leading and
// trailing blanks not counted, is a CPF and passes untested; one of 14 is tested, a character
// that is not a digit counting as 0; any other length is no valid CNPJ.
bool CGC(std::string_view text);

// The number laid out for people: 99.999.999/9999-99 (CNPJ) and 999.999.999-99 (CPF). The
// characters are taken as they are; a shorter text leaves its missing places out.
std::string cnpjLayout(std::string_view number);
std::string cpfLayout(std::string_view number);

}  // namespace accounting
