// The text form of numbers in numeric fields, the same when a value is stored and when a table
// is copied to a fixed-width text file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dbf_fixture.h"
#include "platform/dbf/number_format.h"

namespace {

struct Case {
    double value;
    int width;
    int decimals;
    const char* text;  // nullptr: does not fit (asterisks)
};

const Case kCases[] = {
    // halves away from zero, by the decimal reading
    {1.005, 5, 2, " 1.01"},
    {8.995, 5, 2, " 9.00"},
    {2.5, 3, 0, "  3"},
    {-2.5, 3, 0, " -3"},
    {-0.005, 6, 2, " -0.01"},
    {0.125, 5, 2, " 0.13"},
    {1.0049999, 5, 2, " 1.00"},
    {2.675, 5, 2, " 2.68"},
    {1.45, 4, 1, " 1.5"},
    {-1.45, 4, 1, "-1.5"},
    // layout: leading zero, no plus sign, sign before the first digit
    {0.5, 5, 2, " 0.50"},
    {0, 5, 2, " 0.00"},
    {0, 3, 0, "  0"},
    {-0.5, 5, 2, "-0.50"},
    {-1234.5, 8, 2, "-1234.50"},
    {1234.5, 8, 2, " 1234.50"},
    {-0.001, 17, 2, "             0.00"},
    {-0.0, 4, 1, " 0.0"},
    {1234.5, 17, 2, "          1234.50"},
    {-1234.5, 17, 2, "         -1234.50"},
    // the edges of a field of width 5 with 2 decimals
    {99.99, 5, 2, "99.99"},
    {-9.99, 5, 2, "-9.99"},
    {-9.5, 5, 2, "-9.50"},
    {99.995, 5, 2, nullptr},
    {123.45, 5, 2, nullptr},
    {-10.5, 5, 2, nullptr},
    {-9.995, 5, 2, nullptr},  // the carry adds a digit
    {99999, 5, 0, "99999"},
    {100000, 5, 0, nullptr},
    {-9999, 5, 0, "-9999"},
    {-10000, 5, 0, nullptr},
    {0.5, 2, 1, nullptr},  // no place left for the integer digit
    // integer places of wide fields
    {99999999999999.0, 17, 2, "99999999999999.00"},
    {999999999999999.0, 17, 2, nullptr},
    {999999999999999.0, 18, 2, "999999999999999.00"},
    // at most 16 significant digits, the rest written as 0
    {1234567890123456789.0, 20, 0, " 1234567890123457000"},
    {0.1 + 0.2, 20, 18, "0.300000000000000000"},
    {1234567890.123456789, 20, 8, " 1234567890.12345700"},
    {9999999999999998.0, 20, 0, "    9999999999999998"},
    {12345678901234567.0, 20, 0, "   12345678901234570"},
    // values a binary reading would round the wrong way
    {1.015, 5, 2, " 1.02"},
    {1.025, 5, 2, " 1.03"},
    {0.285, 5, 2, " 0.29"},
    {1e-20, 5, 2, " 0.00"},
    {5e-3, 5, 2, " 0.01"},
    {4.9999999e-3, 5, 2, " 0.00"},
    // values that are exact at their decimals, up to and past 2^52 scaled
    {4503599627370495.0, 17, 0, " 4503599627370495"},
    {4503599627370497.0, 17, 0, " 4503599627370497"},
    {45035996273704.95, 17, 2, "45035996273704.95"},
    {0.1, 17, 15, "0.100000000000000"},
    {0.1, 22, 20, "0.10000000000000000000"},
    {1.1, 6, 3, " 1.100"},
    {-0.07, 5, 2, "-0.07"},
    {123456789012.34, 15, 2, "123456789012.34"},
    {0.3, 4, 2, "0.30"},
    {-7.0, 2, 0, "-7"},
    {-7.0, 1, 0, nullptr},
    {-7.25, 4, 2, nullptr},
    {7.25, 4, 2, "7.25"},
    {std::numeric_limits<double>::infinity(), 10, 2, nullptr},
    {std::numeric_limits<double>::quiet_NaN(), 10, 2, nullptr},
    {1e300, 20, 2, nullptr},
};

TEST(NumberRules, FormatsEveryCaseOfTheTable) {
    for (const Case& c : kCases) {
        std::optional<std::string> got = dbf::formatNumber(c.value, c.width, c.decimals);
        if (c.text == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.value << " N" << c.width << "." << c.decimals
                                          << " gave [" << got.value_or("") << "]";
        } else {
            ASSERT_TRUE(got.has_value()) << c.value << " N" << c.width << "." << c.decimals;
            EXPECT_EQ(*got, c.text) << c.value << " N" << c.width << "." << c.decimals;
        }
    }
}

// Amounts in cents, as tables hold them: the text is the integer's digits with the point put
// in, whatever path the formatting takes.
TEST(NumberRules, CentsAreWrittenAsTheirDigits) {
    for (long long cents = -3000000; cents <= 3000000; cents += 997) {
        for (long long scale : {1LL, 100000000LL}) {
            const long long v = cents * scale + (cents % 7);
            const unsigned long long a = (unsigned long long)(v < 0 ? -v : v);
            std::string want = std::to_string(a / 100) + "." + std::to_string(a % 100 / 10) +
                               std::to_string(a % 10);
            if (v < 0) want = "-" + want;
            want = std::string(20 - want.size(), ' ') + want;
            EXPECT_EQ(dbf::formatNumber(double(v) / 100.0, 20, 2).value_or("*"), want) << v;
        }
    }
}

// Products and quotients as the exports compute them, whose exact value ends in half a cent:
// binary arithmetic holds them just below it, and their decimal reading brings them back, so
// that the field rounds them away from zero. Values that already are their decimal stay.
TEST(NumberRules, ComputedAmountsAreReadAsTheDecimalTheyStandFor) {
    struct Computed {
        double value;
        const char* text;  // stored at two decimals
    };
    const Computed cases[] = {
        {18.06 * 35 * 5 / 100, "31.61"},  // held as 31.604999999999997
        {1.005 * 3, "3.02"},
        {0.285 * 5, "1.43"},
        {1.5 * 0.95, "1.43"},
        {4.1 * 0.15, "0.62"},
        {-18.06 * 35 * 5 / 100, "-31.61"},
        {-1.005 * 3, "-3.02"},
        {0.285 * -5, "-1.43"},
        {0.1 + 0.2, "0.30"},
        {1.0049999, "1.00"},  // not a half: stays below it
        {-0.0049999, "0.00"},
        {123456789.125 * 2, "246913578.25"},
    };
    for (const Computed& c : cases) {
        EXPECT_EQ(dbf::formatNumber(dbf::decimalReading(c.value), 12, 2).value_or("*"),
                  std::string(12 - std::string(c.text).size(), ' ') + c.text)
            << c.text;
    }
    for (double decimal : {1.005, 31.605, -2.675, 0.1, 1e-7, 123456789012.345, 0.0})
        EXPECT_EQ(dbf::decimalReading(decimal), decimal) << decimal;
    EXPECT_TRUE(std::isnan(dbf::decimalReading(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(dbf::decimalReading(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

TEST(NumberRules, ReadsFieldTextWhateverTheLocale) {
    EXPECT_DOUBLE_EQ(dbf::parseNumber("  1234.50"), 1234.5);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("-0.50"), -0.5);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("- 3"), -3);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("     "), 0);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("*****"), 0);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("   .5"), 0.5);
    EXPECT_DOUBLE_EQ(dbf::parseNumber("+12"), 12);
}

}  // namespace
