#pragma once
// Code-page conversions at the system's boundaries: texts stored in DOS code page 850 are
// converted to Windows 1252 for display, and 1252 bytes to UTF-8 for the GUI.
#include <string>
#include <string_view>

#include "ascii_case.h"  // the letter-case helpers, used beside these conversions

namespace rt {

std::string oemToAnsi(std::string_view cp850);    // 850 -> 1252
std::string ansiToUtf8(std::string_view cp1252);  // 1252 -> UTF-8
std::string utf8ToAnsi(std::string_view utf8);    // UTF-8 -> 1252 ('?' for what 1252 lacks)
std::string utf8ToOem(std::string_view utf8);     // UTF-8 -> 850, for texts kept in 850

std::string trim(std::string_view text);  // blanks at both ends
// The same without a copy, for the walks that trim a field of every record.
std::string_view trimView(std::string_view text);
std::string rtrim(std::string_view text);  // blanks at the right
std::string ltrim(std::string_view text);

}  // namespace rt
