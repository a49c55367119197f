// Reading coordinate triplets (see CoordinateTriplet.h).
#include "host/engine/CoordinateTriplet.h"

#include "host/engine/NumberText.h"

#include <cmath>
#include <string>

namespace Lodrix {

namespace {

// Reads a coordinate triplet into a 3 by 3 matrix of coefficients and a vector of constants.
// ParseCoordinateTriplet strips blanks, brackets and quotes, cuts the rest at its two commas and
// gives each part to ParseSum, which adds up its terms. One bad part rejects the whole triplet.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One coordinate: a sum of terms.
bool ParseSum(std::string_view text, double row[3], double& constant)
{
    row[0] = row[1] = row[2] = 0.0;
    constant = 0.0;
    std::size_t i = 0;
    bool any = false;
    // Each pass reads one term and either consumes a character or fails, so the loop ends.
    // "-x+1/2" gives row (-1, 0, 0) and constant 0.5; "2x" and "2*x" both give 2 for x.
    while (i < text.size()) {
        double sign = 1.0;
        if (text[i] == '+' || text[i] == '-') {
            sign = text[i] == '-' ? -1.0 : 1.0;
            ++i;
        }
        double value = 1.0;
        bool number = false;
        if (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) {
            std::size_t start = i;
            while (i < text.size() && (IsDigit(text[i]) || text[i] == '.'))
                ++i;
            if (!ParseFiniteNumber(text.substr(start, i - start), value))
                return false;
            if (i < text.size() && text[i] == '/') {
                start = ++i;
                while (i < text.size() && IsDigit(text[i]))
                    ++i;
                double denominator = 0.0;
                if (i == start || !ParseFiniteNumber(text.substr(start, i - start), denominator) || denominator == 0.0)
                    return false;
                value /= denominator;
            }
            number = true;
            if (i < text.size() && text[i] == '*')
                ++i;
        }
        int axis = -1;
        if (i < text.size()) {
            // Setting bit 0x20 turns X, Y and Z into lower case.
            const char c = static_cast<char>(text[i] | 0x20);
            if (c == 'x' || c == 'y' || c == 'z') {
                axis = c - 'x';
                ++i;
            }
        }
        // A sign with nothing usable after it, or a foreign character, ends here.
        if (!number && axis < 0)
            return false;
        if (axis >= 0)
            row[axis] += sign * value;
        else
            constant += sign * value;
        any = true;
    }
    return any;
}

}  // namespace

std::optional<CoordinateTriplet> ParseCoordinateTriplet(std::string_view text)
{
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '(' && c != ')' && c != '\'' && c != '"')
            compact += c;
    CoordinateTriplet triplet;
    std::size_t start = 0;
    for (int r = 0; r < 3; ++r) {
        const std::size_t comma = compact.find(',', start);
        // The first two parts must end in a comma and the third must not contain one, so two or
        // four coordinates are refused.
        if ((r < 2) != (comma != std::string::npos))
            return std::nullopt;
        const std::string_view part = std::string_view(compact).substr(start, r < 2 ? comma - start : std::string::npos);
        double row[3];
        if (!ParseSum(part, row, triplet.constants[r]))
            return std::nullopt;
        triplet.coefficients.m[r] = {row[0], row[1], row[2]};
        // After the third part comma is npos and this wraps to 0, but start is not used again.
        start = comma + 1;
    }
    return triplet;
}

}  // namespace Lodrix
