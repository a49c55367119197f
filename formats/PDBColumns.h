// Column and number helpers of the PDB reader and writer: fields cut at fixed columns (counted
// from 1, blanks past the end of a short line), whitespace tokens, numbers read with C-locale
// rules and the hybrid-36 form of serials and residue numbers past their decimal width.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace Halcyne::pdb {

// The numbers of an atom line: coordinates, occupancy and isotropic B.
struct AtomValues {
    double x = 0, y = 0, z = 0;
    double occupancy = 1.0;
    double displacement = 0.0;
};

inline bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The character at a 1-based column; a blank past the end.
inline char Column(std::string_view line, std::size_t column)
{
    return column >= 1 && column <= line.size() ? line[column - 1] : ' ';
}

// Columns first..last (1-based, inclusive) as far as the line reaches.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last)
{
    if (first < 1 || first > line.size() || last < first)
        return {};
    // In range by the test above: no bounds check left for substr to throw from.
    return std::string_view(line.data() + (first - 1), std::min(last - first + 1, line.size() - (first - 1)));
}

inline std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back()))
        text.remove_suffix(1);
    return text;
}

inline bool StartsWith(std::string_view line, std::string_view start)
{
    return line.substr(0, start.size()) == start;
}

// The next whitespace-delimited token, consumed; empty when none is left.
inline std::string_view NextToken(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    std::size_t j = i;
    while (j < text.size() && !IsBlankChar(text[j]))
        ++j;
    const std::string_view token = text.substr(i, j - i);
    text.remove_prefix(j);
    return token;
}

// The first whitespace token from a 1-based column on.
inline std::string_view TokenAt(std::string_view line, std::size_t column)
{
    if (column < 1 || column > line.size())
        return {};
    std::string_view rest = line.substr(column - 1);
    return NextToken(rest);
}

// A real as strtod reads one at the front of the text (blanks, sign, digits, exponent),
// consumed; false when none is there. Values may be infinite or NaN; callers check.
inline bool ReadReal(std::string_view& text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    std::size_t start = i;
    if (start < text.size() && text[start] == '+' && (start + 1 >= text.size() || text[start + 1] != '-'))
        ++start;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end == first)
        return false;
    if (ec == std::errc::result_out_of_range)
        value = std::fabs(value) < 1 ? 0.0 : HUGE_VAL;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// A plain decimal between spaces (sign, at most 15 digits, a point) that makes up the whole
// field, as ReadReal would read it: both the digits and the power of ten are exact doubles, so
// one division rounds as from_chars does. False, value untouched, for any other form.
inline bool ReadPlainDecimal(std::string_view field, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
    const char* p = field.data();
    const char* const end = p + field.size();
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // Past 19 digits the sum wraps, but more than 15 are refused below anyway.
    uint64_t digits = 0;
    const char* const whole = p;
    while (p != end && digit(*p))
        digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
    std::size_t count = static_cast<std::size_t>(p - whole);
    std::size_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const first = ++p;
        while (p != end && digit(*p))
            digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
        fraction = static_cast<std::size_t>(p - first);
        count += fraction;
    }
    if (count == 0 || count > 15)
        return false;
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        return false;
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// A field that is one real and nothing else but blanks.
inline bool ReadWholeReal(std::string_view field, double& value)
{
    if (ReadPlainDecimal(field, value))
        return true;
    field = Trim(field);
    return !field.empty() && ReadReal(field, value) && field.empty();
}

// An optionally signed decimal integer at the front of the text, consumed; false when none is
// there or it does not fit an int.
inline bool ReadInt(std::string_view& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    const char* first = text.data() + i;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude);
    if (end == first || ec != std::errc() || magnitude > INT32_MAX)
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// atoi: the leading integer of the text, 0 when there is none or it does not fit.
inline int LeadingInt(std::string_view text)
{
    int value = 0;
    return ReadInt(text, value) ? value : 0;
}

// A fixed-width number field: decimal, or hybrid-36 when a letter leads (upper-case digits
// count from 10 * 36^(w-1) past 10^w - 1, lower-case ones after them). False for a blank
// field or one that is neither.
inline bool ReadHybrid36(std::string_view field, int& value)
{
    const std::size_t width = field.size();
    const std::string_view text = Trim(field);
    if (text.empty())
        return false;
    const char lead = text.front();
    const bool upper = lead >= 'A' && lead <= 'Z';
    const bool lower = lead >= 'a' && lead <= 'z';
    if (!upper && !lower) {
        std::string_view rest = text;
        int decimal = 0;
        if (!ReadInt(rest, decimal) || !rest.empty())
            return false;
        value = decimal;
        return true;
    }
    if (text.size() != width || width < 2 || width > 6)
        return false;
    int64_t digits = 0;
    for (const char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (upper && c >= 'A' && c <= 'Z')
            d = c - 'A' + 10;
        else if (lower && c >= 'a' && c <= 'z')
            d = c - 'a' + 10;
        else
            return false;
        digits = digits * 36 + d;
    }
    int64_t power = 1;  // 36^(width-1)
    int64_t decimalLimit = 1;  // 10^width
    for (std::size_t k = 0; k + 1 < width; ++k)
        power *= 36;
    for (std::size_t k = 0; k < width; ++k)
        decimalLimit *= 10;
    int64_t result = digits - 10 * power + decimalLimit;
    if (lower)
        result += 26 * power;
    if (result > INT32_MAX)
        return false;
    value = static_cast<int>(result);
    return true;
}

// The number in a field of the width: decimal when it fits, else hybrid-36 (upper case, then
// lower case); false past what the width can hold in either form.
inline bool FormatHybrid36(long long value, int width, std::string& out)
{
    long long decimalLimit = 1;
    long long power = 1;
    for (int k = 0; k < width; ++k)
        decimalLimit *= 10;
    for (int k = 0; k + 1 < width; ++k)
        power *= 36;
    long long negativeLimit = 1;
    for (int k = 0; k + 1 < width; ++k)
        negativeLimit *= 10;
    if (value > -negativeLimit && value < decimalLimit) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        const auto n = static_cast<int>(result.ptr - digits);
        out.append(static_cast<std::size_t>(width - n), ' ');
        out.append(digits, result.ptr);
        return true;
    }
    if (value < 0)
        return false;
    long long digitsValue = value - decimalLimit + 10 * power;
    char base = 'A';
    if (digitsValue >= 36 * power) {
        digitsValue -= 26 * power;
        base = 'a';
        if (digitsValue >= 36 * power)
            return false;
    }
    std::string text(static_cast<std::size_t>(width), '0');
    for (int k = width - 1; k >= 0; --k) {
        const int d = static_cast<int>(digitsValue % 36);
        digitsValue /= 36;
        text[static_cast<std::size_t>(k)] = d < 10 ? static_cast<char>('0' + d) : static_cast<char>(base + d - 10);
    }
    out += text;
    return true;
}

} // namespace Halcyne::pdb
