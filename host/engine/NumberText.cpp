// Locale-free number texts in the host's pinned printf form (see NumberText.h).
#include "host/engine/NumberText.h"

#include "host/engine/HostText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>

namespace Lodrix {

namespace {

// Rounds the decimal text "<int>.<frac>" (digits only) to `decimals` places, halves up.
std::string RoundDigits(std::string intPart, std::string frac, int decimals)
{
    const auto keep = static_cast<std::size_t>(decimals);
    if (frac.size() <= keep) {
        frac.append(keep - frac.size(), '0');
    } else {
        // The first dropped digit alone decides, so the digits passed in must be exact rather than
        // already rounded. For "9.995" to 2 places it is 5, and the kept digits "999" are raised.
        const bool up = frac[keep] >= '5';
        frac.resize(keep);
        if (up) {
            std::string digits = intPart + frac;
            int i = static_cast<int>(digits.size()) - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
                digits[static_cast<std::size_t>(i)] = '0';
            // Every digit was a 9 and is now 0, so the number grows by one digit: "999" becomes
            // "1000", which is cut again into "10" and "00".
            if (i < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[static_cast<std::size_t>(i)];
            intPart = digits.substr(0, digits.size() - keep);
            frac = digits.substr(digits.size() - keep);
        }
    }
    return decimals > 0 ? intPart + "." + frac : intPart;
}

locale_t CLocale()
{
    // Made once on first use and kept for the life of the process, so a program locale with a
    // decimal comma does not change how numbers are read.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The sign bit is read instead of comparing with 0, so -0.0 keeps its minus, and so does
    // -0.001 at two decimals: "-0.00".
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // Shortest round-trip digits: d.ddddde±x.
    char buffer[64];
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(shortest.ptr - buffer));
    const std::size_t e = text.find('e');
    char digits[32];
    int digitCount = 0;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits[digitCount++] = c;
    int exponent = 0;
    // from_chars takes a minus but no plus, so a '+' is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // Decimals needed to show every digit: 0.00125 is 1.25e-03, three digits with exponent -3, so
    // 3 - 1 + 3 = 5. It is negative for whole numbers ending in zeros, such as 1200.
    const int fractionDigits = digitCount - 1 - exponent;

    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(exponent, 0) + decimals + 4));
    if (negative)
        out += '-';
    if (fractionDigits <= decimals) {
        // Every significant digit fits: place the point and pad with zeros.
        int written = 0;  // fraction digits written
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out += i < digitCount ? digits[i] : '0';
            if (decimals > 0)
                out += '.';
            for (int i = exponent + 1; i < digitCount; ++i, ++written)
                out += digits[i];
        } else {
            out += '0';
            if (decimals > 0)
                out += '.';
            // Zeros between the point and the first digit: exponent -3 gives two, so 0.00125 at
            // seven decimals is "0.00", "125" and two padding zeros.
            for (int i = 0; i < -exponent - 1; ++i, ++written)
                out += '0';
            for (int i = 0; i < digitCount; ++i, ++written)
                out += digits[i];
        }
        out.append(static_cast<std::size_t>(decimals - written), '0');
        return out;
    }
    // Fewer decimals than the digits: round the exact value, halves away from zero. Rounding to
    // nearest differs from that only at an exact half, whose shortest digits end in the 5 just
    // after the last decimal kept; only then are more digits needed.
    const bool maybeHalf = fractionDigits == decimals + 1 && digits[digitCount - 1] == '5';
    // Values that get here have a digit after the point among at most 17, so the whole part is
    // short, and decimals is below fractionDigits; 512 characters hold even the smallest doubles.
    char exact[512];
    const auto r = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::fixed,
                                 maybeHalf ? decimals + 25 : decimals);
    const std::string_view fixed(exact, static_cast<std::size_t>(r.ptr - exact));
    if (!maybeHalf) {
        out += fixed;
        return out;
    }
    const std::size_t dot = fixed.find('.');
    // 0.125 at two decimals is an exact half and gives "0.13". 1.005 only looks like one: its
    // exact value starts 1.00499, so the digit after the cut is 4 and the result is "1.00".
    out += RoundDigits(std::string(fixed.substr(0, dot)), std::string(fixed.substr(dot + 1)), decimals);
    return out;
}

std::string PadRight(std::string_view text, std::size_t width)
{
    std::string out(text);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

std::string PadLeft(std::string_view text, std::size_t width)
{
    std::string out;
    if (text.size() < width)
        out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

double ParseLeadingDouble(std::string_view text, std::size_t* consumed)
{
    // strtod needs a terminated text; a number ends at the first white space after it.
    std::size_t length = 0;
    while (length < text.size() && IsWhiteSpace(text[length]))
        ++length;
    while (length < text.size() && !IsWhiteSpace(text[length]))
        ++length;
    // Only the first word is copied, so a caller may pass the whole rest of a file. Words such as
    // "inf", and numbers too large for a double, come back non-finite; callers that need finite
    // values test for that.
    const std::string copy(text.substr(0, length));
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, CLocale());
    if (consumed != nullptr)
        *consumed = static_cast<std::size_t>(end - copy.c_str());
    return value;
}

long long ParseLeadingInteger(std::string_view text, std::size_t* consumed)
{
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digitsAt = i;
    long long value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        // Tests before multiplying, as signed overflow is undefined: 922337203685477580 may still
        // take a 7 but not an 8. The loop goes on after an overflow so that consumed covers the
        // whole number.
        if (value > (std::numeric_limits<long long>::max() - d) / 10)
            overflow = true;
        else
            value = value * 10 + d;
    }
    // A sign without digits is no number, so nothing counts as consumed, not even the white space
    // before it.
    if (i == digitsAt) {
        if (consumed != nullptr)
            *consumed = 0;
        return 0;
    }
    if (consumed != nullptr)
        *consumed = i;
    if (overflow)
        return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return negative ? -value : value;
}

bool ParseFiniteNumber(std::string_view text, double& value)
{
    std::size_t used = 0;
    const double v = ParseLeadingDouble(text, &used);
    if (used == 0 || !std::isfinite(v))
        return false;
    for (std::size_t i = used; i < text.size(); ++i)
        if (!IsWhiteSpace(text[i]))
            return false;
    // Written only on success; after a failure the caller's value is unchanged.
    value = v;
    return true;
}

}  // namespace Lodrix
