// Numbers to and from text, independent of the process locale: printf forms with C-locale
// rules and C-locale parsing. Every conversion between numbers and user or file text goes here.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// printf into a string, always with '.' as the decimal point.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

// strtod with C-locale rules: leading white space, an optional sign, decimal or hexadecimal
// digits, an exponent, "inf" and "nan". Returns the number of characters used (0 for none,
// value then unchanged).
std::size_t ParseDouble(std::string_view text, double& value);
// strtol with C-locale rules in the given base; 0 for none, value unchanged. Values beyond
// the range of long clamp as strtol does, and *overflow (when given) says so.
std::size_t ParseLong(std::string_view text, long& value, int base = 10, bool* overflow = nullptr);

// Whole-text forms: true only when the entire text (white space around it allowed) is a number.
bool ParseWholeDouble(std::string_view text, double& value);
bool ParseWholeLong(std::string_view text, long& value, int base = 10);
