#pragma once
// The text form of numbers in numeric fields: the value brought to the field's decimals by its
// decimal reading (halves away from zero, at most 16 significant digits), right-aligned, no
// plus sign, no thousands separator; and the reading of such text back into a number.
#include <optional>
#include <string>
#include <string_view>

namespace dbf {

// The field text of `value` at `width` and `decimals`; nullopt when it does not fit (the
// caller stores asterisks). The decimal reading is the shortest text that reads back as the
// same double, so 1.005 rounds to 1.01 although its binary value lies just below.
std::optional<std::string> formatNumber(double value, int width, int decimals);

// The number in a numeric field's text: blanks around it ignored; blank or unreadable text
// (asterisks) reads as 0. Independent of the process locale.
double parseNumber(std::string_view text);

}  // namespace dbf
