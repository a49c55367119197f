// Locale-free number texts of the point-group code.
#include "host/engine/PointGroupFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace PointGroup {

// Writes doubles as fixed-point text and reads numbers back from the start of a text, through
// to_chars and from_chars so that the locale's decimal sign plays no part. The column writer
// builds on the fixed writer, and the rounding function sends a value through six-decimal text and
// back. Both parsers skip blanks, take one sign themselves and ignore what follows the number;
// they return 0 when nothing can be read, so callers cannot tell that from a typed zero.
std::string FormatFixed(double value, int decimals, int width)
{
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        char buffer[400];  // the largest double in fixed notation needs 309 digits
        // With a sign and the point, the largest doubles leave room for 89 decimals in the buffer.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        text.assign(buffer, result.ptr);
    }
    // A negative width aligns left, as in printf; longer text is never cut.
    const size_t pad = static_cast<size_t>(width < 0 ? -width : width);
    if (text.size() < pad) {
        if (width < 0)
            text.append(pad - text.size(), ' ');
        else
            text.insert(0, pad - text.size(), ' ');
    }
    return text;
}

std::string FormatColumn(double value, int decimals, int width)
{
    const std::string text = FormatFixed(value, decimals);
    // Text that fills the column still gets one blank, so neighbours stay apart: 12.5 with 2
    // decimals and width 5 gives " 12.50".
    if (text.size() >= static_cast<size_t>(width < 0 ? -width : width))
        return width < 0 ? text + " " : " " + text;
    return FormatFixed(value, decimals, width);
}

// Gives the double a reader of the six-decimal text would get: 0.12345678 becomes 0.123457.
double RoundAsWritten(double value)
{
    if (!std::isfinite(value))
        return value;
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    double back = 0.0;
    std::from_chars(buffer, written.ptr, back);
    return back;
}

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    return text.substr(i);
}

}  // namespace

double ParseLeadingNumber(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars reads no sign of its own after ours and no hexadecimal: plain decimals only.
    double value = 0.0;
    // "1.5abc" gives 1.5; "1e400" is out of range and "inf" is not finite, so both give 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    // from_chars accepts a minus, so "--5" would come out as 5 without this test.
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        return 0.0;
    return negative ? -value : value;
}

int ParseLeadingInteger(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Clamping after each digit keeps the next multiplication by ten within long long, however
        // many digits follow.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // saturate; the sign decides the limit
    }
    // The clamp value 2147483648 does not fit an int, but its negative is exactly INT_MIN.
    if (negative)
        return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace PointGroup
