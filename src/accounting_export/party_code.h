#pragma once
// The party code (field CP, ten characters) by which the accounting system knows a client or
// supplier: for a CNPJ its root (characters 1 to 8) and characters 11 and 12, so that the
// branches of one firm numbered alike share it; otherwise "0" and the first nine characters
// (for a CPF, the CPF without its check digits). The parties file forms it from the register's
// cleaned number, the invoices file from the number the fiscal record stores; for numbers
// stored without separators both give the same code. Any text is taken; a short one gives a
// short code, which the field pads with blanks.
#include <string>
#include <string_view>

namespace accounting {

// From a cleaned register number (LIMPASTR): a CNPJ when it is 14 characters long.
std::string partyCode(std::string_view number);

// From a fiscal record's TOTICMCGC as stored: a CNPJ when it is 14 characters long without
// leading and trailing blanks; the characters are then taken from the field as stored.
std::string partyCodeOfFiscalRecord(std::string_view storedNumber);

}  // namespace accounting
