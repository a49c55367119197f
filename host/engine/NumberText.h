// Numbers to and from text for the host's files, independent of the process locale.
//
// The host's pinned texts come from a runtime that printed at most 17 significant digits of a
// double and then zeros, rounding halves away from zero: "%.16f" of 5.4307 reads
// "5.4307000000000000" there, where glibc prints "5.4306999999999999". FormatFixed reproduces
// that form: the shortest digits that read back as the same double, zero padded; fewer
// decimals than those digits round the exact value, halves away from zero.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Lodrix {

// "%.<decimals>f" in the pinned form; "nan", "inf" and "-inf" for non-finite values.
std::string FormatFixed(double value, int decimals);

// printf field widths: "%-<width>s" pads on the right, "%<width>s" on the left; never cuts.
std::string PadRight(std::string_view text, std::size_t width);
std::string PadLeft(std::string_view text, std::size_t width);

// "%<width>.<decimals>f" and "%-<width>.<decimals>f" as columns of the host's files: a number that
// fills its field (width characters or more) gets one blank on the side of its neighbour, before it
// when right-aligned and after it when left-aligned, so that no two fields touch; a number that
// fits keeps the printf bytes.
inline std::string FormatFixed(double value, int width, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    if (text.size() >= static_cast<std::size_t>(width))
        return " " + text;
    return PadLeft(text, static_cast<std::size_t>(width));
}
inline std::string FormatFixedLeft(double value, int width, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    if (text.size() >= static_cast<std::size_t>(width))
        return text + " ";
    return PadRight(text, static_cast<std::size_t>(width));
}
// "%-<width>s" of a text that stands in a column of numbers: one blank after it when it fills the
// field.
inline std::string TextColumnLeft(std::string_view text, int width)
{
    if (text.size() >= static_cast<std::size_t>(width))
        return std::string(text) + " ";
    return PadRight(text, static_cast<std::size_t>(width));
}

// The C library's text-to-double conversion in the C locale (strtod): leading white space, the
// longest number prefix; 0 with nothing consumed when the text starts with no number.
// `consumed` receives the characters used, white space included.
double ParseLeadingDouble(std::string_view text, std::size_t* consumed = nullptr);

// strtol in base 10: leading white space, optional sign, digits; clamps on overflow.
long long ParseLeadingInteger(std::string_view text, std::size_t* consumed = nullptr);

// The whole text (surrounding white space allowed) is one finite number.
bool ParseFiniteNumber(std::string_view text, double& value);

}  // namespace Lodrix
