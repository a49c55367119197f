// Cell matrices of the coordinate engine.
#include "host/engine/UnitCell.h"

#include <cmath>

namespace Lodrix {

// Builds both conversion matrices of a cell, or returns none when the parameters cannot span one.
// Lengths and angles are checked before the divisions and the square root that depend on them. The
// fractional matrix is then computed from the entries of the Cartesian one.
std::optional<CellFrame> MakeCellFrame(const UnitCell& cell)
{
    const double values[] = {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
    // A nan length would pass the test below, since nan <= 0.0 is false.
    for (double v : values)
        if (!std::isfinite(v))
            return std::nullopt;
    if (cell.a <= 0.0 || cell.b <= 0.0 || cell.c <= 0.0)
        return std::nullopt;
    const double ca = std::cos(cell.alpha * kDegreesToRadians);
    const double cb = std::cos(cell.beta * kDegreesToRadians);
    const double cg = std::cos(cell.gamma * kDegreesToRadians);
    const double sg = std::sin(cell.gamma * kDegreesToRadians);
    const double volumeTerm = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    // Angles 60, 60 and 130 give about -0.23: the three edges cannot close into a cell.
    if (!(volumeTerm > 0.0) || sg == 0.0)
        return std::nullopt;
    const double v = std::sqrt(volumeTerm);

    CellFrame frame;
    Mat3& m = frame.toCartesian;
    m.m[0] = {cell.a, cell.b * cg, cell.c * cb};
    m.m[1] = {0.0, cell.b * sg, cell.c * (ca - cb * cg) / sg};
    // With gamma between 180 and 360 sg is negative; fabs keeps this entry, and so its reciprocal,
    // positive.
    m.m[2] = {0.0, 0.0, cell.c * v / std::fabs(sg)};
    Mat3& n = frame.toFractional;
    n.m[0] = {1.0 / m.m[0][0], -m.m[0][1] / (m.m[0][0] * m.m[1][1]),
              (m.m[1][2] * m.m[0][1] - m.m[1][1] * m.m[0][2]) / (m.m[0][0] * m.m[1][1] * m.m[2][2])};
    n.m[1] = {0.0, 1.0 / m.m[1][1], -m.m[1][2] / (m.m[1][1] * m.m[2][2])};
    n.m[2] = {0.0, 0.0, 1.0 / m.m[2][2]};
    return frame;
}

HostMessage ImpossibleCellMessage()
{
    return {"Error: The cell parameters do not describe a cell (lengths must be positive and the angles must "
            "form a cell).",
            "错误：晶胞参数无法构成晶胞（边长必须为正，且三个角必须能构成晶胞）！"};
}

}  // namespace Lodrix
