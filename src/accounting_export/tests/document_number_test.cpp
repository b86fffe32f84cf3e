#include "accounting_export/document_number.h"

#include <gtest/gtest.h>

#include "accounting_export/party_code.h"

namespace {

using namespace accounting;

TEST(DocumentNumber, LimpastrRemovesBlanksPointsCommasHyphensAndSlashesOnly) {
    EXPECT_EQ(LIMPASTR(" 12.345.678/0001-95 "), "12345678000195");
    EXPECT_EQ(LIMPASTR("123,456.789-09"), "12345678909");
    EXPECT_EQ(LIMPASTR("A.b_C\t9"), "Ab_C\t9");
    EXPECT_EQ(LIMPASTR(" ./,- "), "");
    EXPECT_EQ(LIMPASTR(std::string("1\0002", 3)), std::string("1\0002", 3));
}

TEST(DocumentNumber, CnpjCheckDigits) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"12345678000195", true},
        {"12345678000196", false},  // second check digit wrong
        {"12345678000185", false},  // first check digit wrong
        {"11222333000181", true},
        {"  12345678000195  ", true},  // blanks around are not counted
        {"12345678909", true},         // a CPF: 11 characters pass untested
        {"99999999999", true},
        {"ABCDEFGHIJK", true},
        {"00000000000000", true},    // all zeros: both check digits 0
        {"A0000000000000", true},    // a letter counts as 0
        {"1234567800019", false},    // 13 characters
        {"123456780001950", false},  // 15 characters
        {"", false},
        {"\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7\xC7", true},  // all count 0
    };
    for (const Case& c : cases) EXPECT_EQ(CGC(c.text), c.valid) << "'" << c.text << "'";
}

TEST(DocumentNumber, LayoutsOfAnyLength) {
    EXPECT_EQ(cnpjLayout("12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(cpfLayout("12345678909"), "123.456.789-09");
    EXPECT_EQ(cnpjLayout("1234"), "12.34./-");
    EXPECT_EQ(cpfLayout(""), "..-");
    EXPECT_EQ(cnpjLayout("123456780001950000"), "12.345.678/0001-95");
}

TEST(PartyCode, FromRegisterNumbersAndFiscalRecords) {
    EXPECT_EQ(partyCode("12345678000195"), "1234567801");
    EXPECT_EQ(partyCode("12345678010158"), "1234567801");  // another branch, the same code
    EXPECT_EQ(partyCode("12345678909"), "0123456789");
    EXPECT_EQ(partyCode("123"), "0123");
    EXPECT_EQ(partyCode(""), "0");
    EXPECT_EQ(partyCodeOfFiscalRecord("12345678000195"), "1234567801");
    EXPECT_EQ(partyCodeOfFiscalRecord("12345678000195    "), "1234567801");
    EXPECT_EQ(partyCodeOfFiscalRecord("12345678909   "), "0123456789");
    EXPECT_EQ(partyCodeOfFiscalRecord("              "), "0         ");
    // Fourteen characters once trimmed, taken from the field as stored.
    EXPECT_EQ(partyCodeOfFiscalRecord("  12345678000195"), "  12345600");
}

}  // namespace
