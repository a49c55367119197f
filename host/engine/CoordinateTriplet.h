// Coordinate triplets such as "-x+1/2, y, -z+1/2" or "(x,2x,1/4)": the text form of a symmetry
// operation or a Wyckoff position, as CIF files and the space-group table write them.
#pragma once

#include "host/engine/Vec3.h"

#include <optional>
#include <string_view>

namespace Lodrix {

struct CoordinateTriplet {
    Mat3 coefficients;  // of x, y, z in each coordinate
    Vec3 constants;
};

// Reads three comma-separated sums of terms: an optional sign, an optional number (integer,
// fraction or decimal) and an optional x, y or z (either case), as in "x-y", "-x+1/2", "2*x",
// "0.5+z". Parentheses and blanks are ignored. No triplet for anything else.
std::optional<CoordinateTriplet> ParseCoordinateTriplet(std::string_view text);

}  // namespace Lodrix
