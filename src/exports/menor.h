#pragma once
// MENOR: the least of four values of one comparable type (the quotation steps' four quoted
// prices). A later value replaces the current one only when it is strictly less, so on equal
// values the earlier one stays; a zero or negative price takes part like any other.
namespace exports {

template <class T>
T MENOR(const T& a, const T& b, const T& c, const T& d) {
    T least = a;
    if (b < least) least = b;
    if (c < least) least = c;
    if (d < least) least = d;
    return least;
}

}  // namespace exports
