#pragma once
// A clock for tests whose "today" is a chosen day (at noon, local time), for the operations that
// propose a period or a date from it. Install it with rt::setClock and take it back with
// rt::setClock(nullptr).
#include <ctime>

#include "platform/runtime/clock.h"

namespace testing_support {

struct FixedClock : rt::Clock {
    std::time_t at = 0;
    void set(int y, int m, int d) {
        std::tm tm{};
        tm.tm_year = y - 1900, tm.tm_mon = m - 1, tm.tm_mday = d, tm.tm_hour = 12;
        tm.tm_isdst = -1;
        at = std::mktime(&tm);
    }
    std::time_t now() const override { return at; }
};

}  // namespace testing_support
