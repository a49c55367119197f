// Number texts of the point-group code: the printf forms "%f", "%12f", "%-10f", "%12.7f" and
// "%-3.0f" written without the process locale (Qt sets it from the environment), and the
// reading of a leading number the way atof and atoi read one.
#pragma once

#include <string>
#include <string_view>

namespace PointGroup {

// Fixed notation with the given decimals, padded with blanks to width (negative width pads on
// the right, as "%-10f" does); never cut when longer.
std::string FormatFixed(double value, int decimals, int width = 0);

// FormatFixed as a column of a file: a number that fills its field (|width| characters or more)
// gets one blank on its neighbour's side, before it when right-aligned and after it when
// left-aligned, so that no two columns touch.
std::string FormatColumn(double value, int decimals, int width);

// The value as a row of a step file gives it back: rounded to six decimals.
double RoundAsWritten(double value);

// atof: blanks, then the longest leading number; 0 when there is none or it is not finite.
double ParseLeadingNumber(std::string_view text);

// atoi: blanks, an optional sign and digits; 0 when there are none. Values beyond the int range
// come out as the nearest int limit.
int ParseLeadingInteger(std::string_view text);

}  // namespace PointGroup
