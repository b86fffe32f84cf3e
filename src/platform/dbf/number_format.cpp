#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dbf {

namespace {

constexpr int kSignificantDigits = 16;

// Adds one unit in the last place of a string of decimal digits; true when the carry ran off
// the front (the string is then all zeros and a leading 1 is due).
bool incrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> formatNumber(double value, int width, int decimals) {
    if (!std::isfinite(value) || width <= 0 || decimals < 0) return std::nullopt;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // Shortest round-trip digits d0.d1d2...e<exp>.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string_view sci(buf, size_t(res.ptr - buf));
    size_t ePos = sci.find('e');
    std::string mantissa;
    for (char c : sci.substr(0, ePos))
        if (c != '.') mantissa += c;
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    // Exact decimal expansion: integer digits, then fraction digits, in one string.
    std::string all;
    int pointIndex;  // digits before the decimal point
    const int intDigits = exponent + 1;
    if (magnitude == 0) {
        all = "0";
        pointIndex = 1;
    } else if (intDigits <= 0) {
        all = "0" + std::string(size_t(-intDigits), '0') + mantissa;
        pointIndex = 1;
    } else {
        all = mantissa;
        if (int(all.size()) < intDigits) all.append(size_t(intDigits - int(all.size())), '0');
        pointIndex = intDigits;
    }

    // Round at the field's decimals, or at the 16th significant digit when that comes first.
    size_t firstSignificant = all.find_first_not_of('0');
    if (firstSignificant == std::string::npos) firstSignificant = all.size();
    long cut =
        std::min<long>(long(pointIndex) + decimals, long(firstSignificant) + kSignificantDigits);
    if (cut < long(all.size())) {
        const bool up = all[size_t(cut)] >= '5';
        all.resize(size_t(cut));
        if (up && incrementDigits(all)) {
            all.insert(all.begin(), '1');
            ++pointIndex;
        }
    }
    if (long(all.size()) < long(pointIndex) + decimals)
        all.append(size_t(long(pointIndex) + decimals - long(all.size())), '0');

    std::string integer = all.substr(0, size_t(pointIndex));
    std::string fraction = all.substr(size_t(pointIndex), size_t(decimals));
    size_t nz = integer.find_first_not_of('0');
    integer = nz == std::string::npos ? "0" : integer.substr(nz);
    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;

    std::string body = (negative && !zero) ? "-" + integer : integer;
    if (decimals > 0) body += "." + fraction;
    if (long(body.size()) > width) return std::nullopt;
    return std::string(size_t(width) - body.size(), ' ') + body;
}

double parseNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
    text = text.substr(b, e - b);
    if (text.empty()) return 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        text.remove_prefix(1);
        while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc()) return 0;
    return negative ? -v : v;
}

}  // namespace dbf
