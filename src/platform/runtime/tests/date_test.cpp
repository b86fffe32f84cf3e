#include "platform/runtime/date.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"

namespace {

using rt::Date;

TEST(Date, JulianDayNumbers) {
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).julian(), 2451545);
    EXPECT_EQ(Date::fromYmd(1960, 1, 1).julian(), 2436935);
    EXPECT_EQ(Date::fromYmd(1, 1, 1).julian(), 1721426);
    const Date d = Date::fromJulian(2460370);  // 29/02/2024
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
}

TEST(Date, ParseDayFirstWithEpoch1960) {
    struct Case {
        const char* text;
        int y, m, d;
    };
    const Case cases[] = {
        {"31/03/2024", 2024, 3, 31}, {"01/01/60", 1960, 1, 1}, {"31/12/59", 2059, 12, 31},
        {"05/06/99", 1999, 6, 5},    {"05/06/00", 2000, 6, 5}, {"29/02/2000", 2000, 2, 29},
        {" 1/ 2/2003", 2003, 2, 1},  {"01/01/0001", 1, 1, 1},
    };
    for (const auto& c : cases) {
        auto d = Date::parse(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, Date::fromYmd(c.y, c.m, c.d)) << c.text;
    }
}

TEST(Date, ParseEmptyAndInvalid) {
    for (const char* empty : {"", "          ", "  /  /    "}) {
        auto d = Date::parse(empty);
        ASSERT_TRUE(d.has_value()) << '"' << empty << '"';
        EXPECT_TRUE(d->empty());
    }
    for (const char* bad : {"31/04/2024", "29/02/2023", "29/02/1900", "00/01/2024", "01/13/2024",
                            "1/1", "aa/bb/cccc", "01-01-2024", "32/01/2024"})
        EXPECT_FALSE(Date::parse(bad).has_value()) << bad;
}

TEST(Date, DtosAndBack) {
    EXPECT_EQ(Date::fromYmd(2024, 3, 5).dtos(), "20240305");
    EXPECT_EQ(Date().dtos(), "        ");
    EXPECT_EQ(Date().toString(), "          ");
    EXPECT_EQ(Date::fromYmd(2024, 3, 5).toString(), "05/03/2024");
    EXPECT_EQ(Date::parseDtos("20240305"), Date::fromYmd(2024, 3, 5));
    EXPECT_TRUE(Date::parseDtos("        ")->empty());
    for (const char* bad : {"20240230", "2024030", "2024030x", "202403051"})
        EXPECT_FALSE(Date::parseDtos(bad).has_value()) << bad;
}

TEST(Date, InvalidDaysAreEmptyAndEmptyPrecedesAll) {
    EXPECT_TRUE(Date::fromYmd(2023, 2, 29).empty());
    EXPECT_TRUE(Date::fromYmd(2024, 0, 1).empty());
    EXPECT_TRUE(Date::fromYmd(10000, 1, 1).empty());
    EXPECT_LT(Date(), Date::fromYmd(1, 1, 1));
}

TEST(Date, TodayComesFromTheReplaceableClock) {
    struct Fixed : rt::Clock {
        std::time_t now() const override {
            std::tm tm{};
            tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 15, tm.tm_hour = 12;
            tm.tm_isdst = -1;
            return std::mktime(&tm);
        }
    } fixed;
    rt::setClock(&fixed);
    EXPECT_EQ(Date::today(), Date::fromYmd(2024, 3, 15));
    rt::setClock(nullptr);
}

}  // namespace
