// Ideal coordinates for built structure: planar zigzag chains and regular rings, in the xy
// plane. The structure builders of Atom3d place new chains and rings with them.
#pragma once

#include "core/Point3d.h"

namespace Halcyne {

class StructureCoordinates {
public:
    // The most points a ring or chain of a given size or length gets.
    static constexpr int kMaxAtoms = 1000;

    // A zigzag of n points along +x with bond length L and 120 degree angles, the first at the
    // origin, the second towards +y. With n below 1 the array is left alone.
    static void GetChainCoords(double L, int n, Point3d::Array& points);
    // The zigzag that spans about the chain length S: trunc((S + a/2) / a) points for
    // a = 0.866 L; empty when that is below 2 or L is not positive.
    static void GetChainCoords(double L, double chainLength, Point3d::Array& points);
    // n points on a circle with neighbours L apart, the first on +y, clockwise seen from +z;
    // one point is the origin; empty for n below 1 or L not positive.
    static void GetRingCoords(double L, int n, Point3d::Array& points);
    // The ring of bonds of length L that fits best on a circle of the radius; empty when the
    // radius or L is not positive.
    static void GetRingCoords(double L, double ringRadius, Point3d::Array& points);
    // n points (radius sin(i step), radius cos(i step), 0).
    static void AssignRingCoords(double radius, double step, int n, Point3d::Array& points);
};

} // namespace Halcyne
