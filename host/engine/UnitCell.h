// The six cell parameters and the matrices between cell fractions and Cartesian coordinates:
// a along x, b in the xy plane. Impossible cells have no matrices.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/Vec3.h"

#include <optional>

namespace Lodrix {

inline constexpr double kDegreesToRadians = 0.017453292519943295;

struct UnitCell {
    double a = 1.0;
    double b = 1.0;
    double c = 1.0;
    double alpha = 90.0;  // degrees
    double beta = 90.0;
    double gamma = 90.0;
};

struct CellFrame {
    Mat3 toCartesian;   // M: cell fractions to Angstrom
    Mat3 toFractional;  // N: the inverse of M, written out for an upper triangular matrix
};

// No frame for a cell with a non-finite value, a length <= 0, sin(gamma) = 0 or a volume term
// 1 - ca² - cb² - cg² + 2 ca cb cg <= 0: such a cell would put nan and inf into every coordinate.
std::optional<CellFrame> MakeCellFrame(const UnitCell& cell);

HostMessage ImpossibleCellMessage();

}  // namespace Lodrix
