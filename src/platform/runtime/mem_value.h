#pragma once
// The value of a memory variable: nothing (or a kind no settings file carries), text,
// number (value with display width and decimals), date, date-and-time, or logical.
#include <cstdint>
#include <string>
#include <variant>

#include "date.h"

namespace rt {

struct Number {
    double value = 0;
    int width = 10;   // display width of the integer part
    int decimals = 0;
    // A whole number the launcher computes or takes from a choice: width 10, or 20 outside
    // -999,999,999..999,999,999; no decimals.
    static Number whole(double v);
};

struct DateTime {
    double value = 0;  // day number plus milliseconds of the day / 86,400,000
};

struct NoValue {};  // no value, or a value of a kind no settings file can carry

// Text holds single-byte characters in code page 1252, as the files keep them.
using MemValue = std::variant<NoValue, std::string, Number, Date, DateTime, bool>;

}  // namespace rt
