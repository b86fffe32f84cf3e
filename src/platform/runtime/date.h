#pragma once
// A calendar day as the system keeps it: the Julian Day Number, 0 for the empty date.
// Dates are read and shown as "dd/mm/yyyy"; a two-digit year falls in 1960..2059.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Date {
public:
    Date() = default;  // the empty date
    static Date fromJulian(int64_t jdn) { Date d; d.jdn_ = jdn; return d; }
    static Date fromYmd(int year, int month, int day);  // empty when not a valid day
    static Date today();                                // local date of the clock (see clock.h)

    // "dd/mm/yyyy" or "dd/mm/yy" (epoch 1960); blanks give the empty date;
    // nullopt when the text is not a valid date.
    static std::optional<Date> parse(std::string_view text);
    // "YYYYMMDD" as dBase stores it; blanks give the empty date; nullopt when invalid.
    static std::optional<Date> parseDtos(std::string_view text);

    bool empty() const { return jdn_ == 0; }
    int64_t julian() const { return jdn_; }
    int year() const;
    int month() const;
    int day() const;

    std::string toString() const;  // "dd/mm/yyyy", or ten blanks when empty
    std::string dtos() const;      // "YYYYMMDD", or eight blanks when empty

    // An empty date precedes every date.
    friend bool operator==(Date a, Date b) { return a.jdn_ == b.jdn_; }
    friend auto operator<=>(Date a, Date b) { return a.jdn_ <=> b.jdn_; }

private:
    int64_t jdn_ = 0;
};

}  // namespace rt
