// CellUtil: lattice matrices and cell angles.
#include "datamodel/structure/crystal/CellUtil.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"

#include <algorithm>
#include <cmath>

namespace Halcyne::CellUtil {

namespace {

// Converts cell lengths and angles into column matrices and measures lengths and angles back from
// vectors. Both matrix builders work out their columns in plain arrays, clear rounding residue,
// and store them through one column writer. The reverse path measures lengths first, because the
// angle helper divides by them. No state is kept, and MakeCellMatrix does not call CheckAngles
// itself.
double ZeroBelowEpsilon(double x)
{
    return std::fabs(x) < kEpsilon ? 0.0 : x;
}

void SetColumns(Matrix3x3& out, const double col0[3], const double col1[3], const double col2[3])
{
    for (int i = 0; i < 3; ++i) {
        out.Set(i, 0, col0[i]);
        out.Set(i, 1, col1[i]);
        out.Set(i, 2, col2[i]);
    }
}

double AngleBetween(const Point3d& p, const Point3d& q, double lp, double lq)
{
    double c = p.Dot(q) / (lp * lq);
    // clamp would pass NaN through, so it is caught first and ends as 180 degrees.
    if (std::isnan(c))
        c = -1.0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    c = std::clamp(c, -1.0, 1.0);
    return std::acos(c) * kDegreesPerRadian;
}

} // namespace

void MakeSurfaceMatrix(double u, double v, double theta, Matrix3x3& out, int orientation)
{
    if (orientation != OrientationSurface)
        return;
    const double t = theta * kRadiansPerDegree;
    const double first[3] = {ZeroBelowEpsilon(u), 0.0, 0.0};
    const double second[3] = {ZeroBelowEpsilon(v * std::cos(t)), ZeroBelowEpsilon(v * std::sin(t)), 0.0};
    // The normal follows second x first, so the surface frame is left-handed by design.
    Point3d normal = Point3d(second[0], second[1], second[2]).Cross(Point3d(first[0], first[1], first[2]));
    // With u = 3, v = 4, theta = 90 the cross product is (0, 0, -12), which becomes (0, 0, -1).
    normal.Normalize();
    const double third[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
    SetColumns(out, first, second, third);
}

void MakeCellMatrix(double a, double b, double c, double alpha, double beta, double gamma, Matrix3x3& out,
                    int orientation)
{
    const double ca = std::cos(alpha * kRadiansPerDegree);
    const double sa = std::sin(alpha * kRadiansPerDegree);
    const double cb = std::cos(beta * kRadiansPerDegree);
    const double cg = std::cos(gamma * kRadiansPerDegree);
    const double sg = std::sin(gamma * kRadiansPerDegree);
    double va[3], vb[3], vc[3];
    if (orientation == OrientationCAlongZ) {
        vc[0] = 0.0, vc[1] = 0.0, vc[2] = c;
        vb[0] = 0.0, vb[1] = b * sa, vb[2] = b * ca;
        const double az = a * cb;
        // Solves a.b = ab cos gamma for the y component, so b sin alpha must not be zero. With a =
        // 2, b = 3, angles 90, 90, 60: az = 0, ay = 3 / 3 = 1, ax = sqrt(3).
        const double ay = (a * b * cg - az * b * ca) / (b * sa);
        va[0] = std::sqrt(std::max(0.0, a * a - ay * ay - az * az)), va[1] = ay, va[2] = az;
    } else if (orientation == OrientationAAlongX) {
        va[0] = a, va[1] = 0.0, va[2] = 0.0;
        vb[0] = b * cg, vb[1] = b * sg, vb[2] = 0.0;
        const double cx = c * cb;
        const double cy = (b * c * ca - vb[0] * cx) / vb[1];
        // The floor at 0 keeps the root real when rounding, or angles that close no cell, make the
        // remainder negative.
        vc[0] = cx, vc[1] = cy, vc[2] = std::sqrt(std::max(0.0, c * c - cx * cx - cy * cy));
    } else {
        return;
    }
    // Runs last, so the derived components above use the uncleared values.
    for (int i = 0; i < 3; ++i) {
        va[i] = ZeroBelowEpsilon(va[i]);
        vb[i] = ZeroBelowEpsilon(vb[i]);
        vc[i] = ZeroBelowEpsilon(vc[i]);
    }
    SetColumns(out, va, vb, vc);
}

bool GeometryFromVectors(const Point3d vectors[3], double angles[3], double lengths[3])
{
    for (int i = 0; i < 3; ++i) {
        lengths[i] = vectors[i].Length();
        if (!(std::isfinite(lengths[i]) && lengths[i] >= kEpsilon))
            return false;
    }
    angles[0] = AngleBetween(vectors[1], vectors[2], lengths[1], lengths[2]);
    angles[1] = AngleBetween(vectors[0], vectors[2], lengths[0], lengths[2]);
    angles[2] = AngleBetween(vectors[0], vectors[1], lengths[0], lengths[1]);
    return true;
}

bool CheckAngles(double alpha, double beta, double gamma)
{
    // 60, 60, 120 fails because 60 + 60 - 120 = 0, and 120, 120, 120 fails on its sum: both cells
    // are flat.
    return beta + gamma - alpha > kEpsilon && alpha + gamma - beta > kEpsilon && alpha + beta - gamma > kEpsilon &&
           alpha + beta + gamma < 360.0;
}

} // namespace Halcyne::CellUtil
