#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace dbf {

namespace {

constexpr int kSignificantDigits = 16;

// Powers of ten held exactly by a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case without the digit-string work: a value whose decimal reading has at most
// `decimals` decimals, i.e. magnitude * 10^decimals is an integer N that, scaled back, is the
// same double. With N below 2^52 no other number of that many decimals reads as the same
// double, so N's digits are the value's decimal reading exactly, at most 16 of them, and
// nothing is rounded. False when the value is not such a case (the general path decides).
bool formatScaled(double magnitude, bool negative, int width, int decimals, std::string& out) {
    if (decimals >= int(std::size(kPow10))) return false;
    const double scaled = magnitude * kPow10[decimals];
    if (!(scaled < 4503599627370496.0)) return false;  // 2^52
    const uint64_t n = uint64_t(std::llround(scaled));
    if (double(n) / kPow10[decimals] != magnitude) return false;
    char digits[24];
    int len = 0;
    for (uint64_t v = n; v != 0 || len <= decimals; v /= 10) digits[len++] = char('0' + v % 10);
    // digits holds N backwards, with at least one digit before the point.
    const int bodyLen = (negative && n != 0 ? 1 : 0) + len + (decimals > 0 ? 1 : 0);
    if (bodyLen > width) {
        out.clear();
        return true;
    }
    out.assign(size_t(width), ' ');
    char* o = out.data() + (width - bodyLen);
    if (negative && n != 0) *o++ = '-';
    for (int i = len - 1; i >= decimals; --i) *o++ = digits[i];
    if (decimals > 0) {
        *o++ = '.';
        for (int i = decimals - 1; i >= 0; --i) *o++ = digits[i];
    }
    return true;
}

}  // namespace

std::optional<std::string> formatNumber(double value, int width, int decimals) {
    if (!std::isfinite(value) || width <= 0 || width > 255 || decimals < 0 || decimals > 255)
        return std::nullopt;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (std::string fast; formatScaled(magnitude, negative, width, decimals, fast)) {
        if (fast.empty()) return std::nullopt;
        return fast;
    }

    // Shortest round-trip digits d0.d1d2...e<exp>: the number's decimal reading.
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
    const char* e = std::find(sci, res.ptr, 'e');
    char mantissa[24];
    int mlen = 0;
    for (const char* p = sci; p < e; ++p)
        if (*p != '.') mantissa[mlen++] = *p;
    int exponent = 0;
    const char* ep = e + 1;
    if (*ep == '+') ++ep;
    std::from_chars(ep, res.ptr, exponent);
    const int intDigits = exponent + 1;  // digits before the point (may be <= 0)

    // Far too wide, or so small that it rounds to zero at the field's decimals.
    if (magnitude != 0 && intDigits > width) return std::nullopt;
    const bool tiny = magnitude == 0 || -intDigits > decimals;

    // The exact decimal expansion in one digit string, rounded at the field's decimals or at
    // the 16th significant digit when that comes first; carries propagate to the left.
    char digits[600];  // "0" guard, integer digits (<= width), fraction digits, mantissa
    int point;         // digits before the decimal point, guard included
    int n;
    if (tiny) {
        n = 2 + decimals;
        std::fill(digits, digits + n, '0');
        point = 2;
    } else {
        digits[0] = '0';  // room for a carry
        n = 1;
        if (intDigits <= 0) {
            digits[n++] = '0';
            point = 2;
            for (int i = 0; i < -intDigits; ++i) digits[n++] = '0';
        } else {
            point = 1 + intDigits;
        }
        for (int i = 0; i < mlen && n < int(sizeof digits); ++i) digits[n++] = mantissa[i];
        while (n < point) digits[n++] = '0';
        int firstSignificant = 1;
        while (firstSignificant < n && digits[firstSignificant] == '0') ++firstSignificant;
        const int cut = std::min(point + decimals, firstSignificant + kSignificantDigits);
        if (cut < n) {
            const bool up = digits[cut] >= '5';
            n = cut;
            if (up) {
                int i = n - 1;
                while (digits[i] == '9') digits[i--] = '0';
                ++digits[i];
            }
        }
        while (n < point + decimals) digits[n++] = '0';
    }

    // Integer part without leading zeros (one 0 when it is zero), then the fraction.
    int first = 0;
    while (first < point - 1 && digits[first] == '0') ++first;
    bool zero = true;
    for (int i = first; i < point + decimals; ++i) zero = zero && digits[i] == '0';
    const int bodyLen =
        (negative && !zero ? 1 : 0) + (point - first) + (decimals > 0 ? 1 + decimals : 0);
    if (bodyLen > width) return std::nullopt;
    std::string out(size_t(width), ' ');
    char* o = out.data() + (width - bodyLen);
    if (negative && !zero) *o++ = '-';
    for (int i = first; i < point; ++i) *o++ = digits[i];
    if (decimals > 0) {
        *o++ = '.';
        for (int i = point; i < point + decimals; ++i) *o++ = digits[i];
    }
    return out;
}

double decimalReading(double value) {
    if (!std::isfinite(value)) return value;
    // to_chars and from_chars: no locale takes part, whatever the program has set.
    char text[40];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double read = value;
    std::from_chars(text, written.ptr, read, std::chars_format::general);
    return read;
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
