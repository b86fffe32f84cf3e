#include "date.h"

#include <cstdio>
#include <ctime>

#include "clock.h"

namespace rt {

namespace {
// Julian Day Number of a proleptic Gregorian date (Fliegel & Van Flandern).
int64_t toJdn(int y, int m, int d) {
    int64_t a = (14 - m) / 12;
    int64_t yy = y + 4800 - a;
    int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJdn(int64_t jdn, int& y, int& m, int& d) {
    int64_t a = jdn + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t dd = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * dd / 4;
    int64_t mm = (5 * e + 2) / 153;
    d = int(e - (153 * mm + 2) / 5 + 1);
    m = int(mm + 3 - 12 * (mm / 10));
    y = int(100 * b + dd - 4800 + mm / 10);
}

bool allBlank(std::string_view t) {
    for (char c : t)
        if (c != ' ') return false;
    return true;
}

bool digits(std::string_view t, int& out) {
    if (t.empty()) return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}
}  // namespace

Date Date::fromYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return Date();
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > limit) return Date();
    return fromJulian(toJdn(year, month, day));
}

Date Date::today() {
    std::time_t now = clock().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::optional<Date> Date::parse(std::string_view text) {
    if (allBlank(text)) return Date();
    // Blanks inside an edit picture ("  /  /    ") count as empty too.
    bool onlyBlanksAndSlashes = true;
    for (char c : text)
        if (c != ' ' && c != '/') onlyBlanksAndSlashes = false;
    if (onlyBlanksAndSlashes) return Date();
    auto s1 = text.find('/');
    if (s1 == std::string_view::npos) return std::nullopt;
    auto s2 = text.find('/', s1 + 1);
    if (s2 == std::string_view::npos) return std::nullopt;
    auto strip = [](std::string_view v) {
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        return v;
    };
    int d, m, y;
    auto ys = strip(text.substr(s2 + 1));
    if (!digits(strip(text.substr(0, s1)), d) ||
        !digits(strip(text.substr(s1 + 1, s2 - s1 - 1)), m) || !digits(ys, y))
        return std::nullopt;
    if (ys.size() <= 2) y = (y >= 60 ? 1900 : 2000) + y;  // epoch 1960
    Date r = fromYmd(y, m, d);
    if (r.empty()) return std::nullopt;
    return r;
}

std::optional<Date> Date::parseDtos(std::string_view text) {
    if (allBlank(text)) return Date();
    int y, m, d;
    if (text.size() != 8 || !digits(text.substr(0, 4), y) || !digits(text.substr(4, 2), m) ||
        !digits(text.substr(6, 2), d))
        return std::nullopt;
    Date r = fromYmd(y, m, d);
    if (r.empty()) return std::nullopt;
    return r;
}

int Date::year() const {
    if (empty()) return 0;
    int y, m, d;
    fromJdn(jdn_, y, m, d);
    return y;
}
int Date::month() const {
    if (empty()) return 0;
    int y, m, d;
    fromJdn(jdn_, y, m, d);
    return m;
}
int Date::day() const {
    if (empty()) return 0;
    int y, m, d;
    fromJdn(jdn_, y, m, d);
    return d;
}

std::string Date::toString() const {
    if (empty()) return std::string(10, ' ');
    int y, m, d;
    fromJdn(jdn_, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

std::string Date::dtos() const {
    if (empty()) return std::string(8, ' ');
    int y, m, d;
    fromJdn(jdn_, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

}  // namespace rt
