// Chain and ring coordinate generators.
#include "datamodel/structure/molecule/StructureCoordinates.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

namespace {

// Turns a bond length and a size into planar points for zigzag chains and regular rings, keeping
// no state between calls. The type of the second argument picks the overload: an int is a point
// count, a double is a length or radius that is first converted to a count. Both ring overloads
// finish in AssignRingCoords, and the chain-length overload finishes in the counted one.
constexpr double kTwoPi = 6.283185307179586;

// Whether a bond length can build anything: positive and finite.
bool IsUsableLength(double L)
{
    return L > 0 && std::isfinite(L);
}

} // namespace

void StructureCoordinates::AssignRingCoords(double radius, double step, int n, Point3d::Array& points)
{
    points.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = Point3d(radius * std::sin(i * step), radius * std::cos(i * step), 0);
}

void StructureCoordinates::GetRingCoords(double L, int n, Point3d::Array& points)
{
    if (n < 1 || !IsUsableLength(L)) {
        points.clear();
        return;
    }
    if (n == 1) {
        // One atom has no neighbour to be L away from.
        AssignRingCoords(0, 0, 1, points);
        return;
    }
    const double step = kTwoPi / n;
    // Neighbours step radians apart are radius * sqrt(2 (1 - cos step)) from each other, solved
    // here for the radius. With n = 6 the root is 1, so the radius equals L.
    const double radius = L / std::sqrt(2.0 * (1.0 - std::cos(step)));
    AssignRingCoords(radius, step, n, points);
}

void StructureCoordinates::GetRingCoords(double L, double ringRadius, Point3d::Array& points)
{
    // Written as !(x > 0) so that NaN is rejected too.
    if (!(ringRadius > 0) || !std::isfinite(ringRadius) || !IsUsableLength(L)) {
        points.clear();
        return;
    }
    const double ratio = L / ringRadius;
    // Law of cosines for the angle one bond spans. A bond longer than the diameter would fall
    // below -1 and make acos return NaN; clamped, it gives half a turn and two atoms.
    const double x = std::clamp(1.0 - ratio * ratio / 2.0, -1.0, 1.0);
    const double theta = std::acos(x);
    // A bond far shorter than the circle would ask for an unbounded number of atoms.
    const double fit = theta > 0 ? kTwoPi / theta + 0.5 : static_cast<double>(kMaxAtoms);
    // The 0.5 in fit makes this cast round to nearest: L = 1.4 on radius 1.4 gives 6.5, hence 6.
    // The cap comes before the cast because converting a double outside int's range is undefined.
    const int n = static_cast<int>(std::min(fit, static_cast<double>(kMaxAtoms)));
    const double step = kTwoPi / n;
    // The radius is recomputed for the whole number of atoms, so bonds keep length L and the
    // circle gives way.
    const double radius = L / std::sqrt(2.0 * (1.0 - std::cos(step)));
    AssignRingCoords(radius, step, n, points);
}

void StructureCoordinates::GetChainCoords(double L, int n, Point3d::Array& points)
{
    if (n < 1)
        return;
    points.resize(static_cast<std::size_t>(n));
    points[0] = Point3d::origin;
    for (int i = 1; i < n; ++i) {
        // Odd steps rise and even ones fall, so y alternates between 0 and L/2.
        const double dy = (i % 2 == 1) ? L / 2.0 : -L / 2.0;
        points[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i - 1)] + Point3d(0.866 * L, dy, 0);
    }
}

void StructureCoordinates::GetChainCoords(double L, double chainLength, Point3d::Array& points)
{
    if (!IsUsableLength(L) || !std::isfinite(chainLength)) {
        points.clear();
        return;
    }
    const double a = 0.866 * L;
    const double fit = (chainLength + a / 2.0) / a;
    // For L = 1.54, a is 1.33364, and a length of 4 gives fit 3.499, so 3 points. Negative lengths
    // become 0 before any cast.
    const int n = fit < 2 ? 0 : static_cast<int>(std::min(fit, static_cast<double>(kMaxAtoms)));
    if (n < 2) {
        points.clear();
        return;
    }
    GetChainCoords(L, n, points);
}

} // namespace Halcyne
