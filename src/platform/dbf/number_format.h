#pragma once
// The text form of numbers in numeric fields: the value brought to the field's decimals by its
// decimal reading (halves away from zero, at most 16 significant digits), right-aligned, no
// plus sign, no thousands separator; the reading of such text back into a number; and the
// decimal that a computed amount stands for, which every product or quotient that an export
// stores goes through first.
#include <optional>
#include <string>
#include <string_view>

namespace dbf {

// The field text of `value` at `width` and `decimals`; nullopt when it does not fit (the
// caller stores asterisks). The decimal reading is the shortest text that reads back as the
// same double, so 1.005 rounds to 1.01 although its binary value lies just below.
std::optional<std::string> formatNumber(double value, int width, int decimals);

// The decimal a computed amount stands for. A product or quotient of decimals carries the binary
// error of each operation: 18.06 x 35 x 5 / 100 is held as 31.604999999999997, whose own
// decimal reading rounds to 31.60 where the 31.605 it stands for gives 31.61. Read at the 15
// significant digits that a double holds faithfully it is the decimal again, which
// formatNumber then rounds half away from zero. Only for computed values: a value read from a
// field or written as a literal already is its decimal, and may need all 16 digits.
double decimalReading(double value);

// The number in a numeric field's text: blanks around it ignored; blank or unreadable text
// (asterisks) reads as 0. Independent of the process locale.
double parseNumber(std::string_view text);

}  // namespace dbf
