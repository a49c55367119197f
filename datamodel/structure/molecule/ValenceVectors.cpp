// Valence direction templates and their orientation against existing bonds.
#include "datamodel/structure/molecule/ValenceVectors.h"

#include "core/Matrix3x3.h"
#include "core/RandomSequence.h"

#include <cmath>

namespace Halcyne {

// Completes the set of bond directions around an atom from the bonds it already has. Complete
// chooses the way by hybridization and bond count: a plain or randomly turned template for no
// bond, OrientTemplate for one, CompleteTetrahedralPair for two on a tetrahedral atom, and the
// opposite of the sum when one position is left. The templates are function-local statics shared
// by every caller, so they are copied before being turned.
const Point3d* ValenceVectors::Linear()
{
    static const Point3d kDirections[2] = {Point3d(1, 0, 0), Point3d(-1, 0, 0)};
    return kDirections;
}

const Point3d* ValenceVectors::Trigonal()
{
    static const Point3d kDirections[3] = {Point3d(1, 0, 0), Point3d(-0.5, 0.866, 0), Point3d(-0.5, -0.866, 0)};
    return kDirections;
}

const Point3d* ValenceVectors::Tetrahedral()
{
    // The x of -0.3338 is cos 109.5, which puts the other three at the tetrahedral angle from the
    // first.
    static const Point3d kDirections[4] = {Point3d(1, 0, 0), Point3d(-0.3338, 0.9426, 0),
                                          Point3d(-0.3338, -0.4713, 0.8164), Point3d(-0.3338, -0.4713, -0.8164)};
    return kDirections;
}

int ValenceVectors::GetCount(int hybridization)
{
    switch (hybridization) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
    }
}

void ValenceVectors::OrientTemplate(const Point3d* directions, int n, const Point3d& bond, const Point3d* otherFromNeighbor,
                                    Point3d* out)
{
    Point3d turned[4];
    for (int i = 0; i < n; ++i)
        turned[i] = directions[i];

    // Turn the first direction from +x onto the bond, away from d = atom - neighbour.
    const Point3d d = -bond;
    // Angle works in degrees. A non-finite result is replaced by 0 below, so the turn still gets a
    // defined angle.
    double a = Angle(d, Point3d::origin, Point3d::iVector);
    if (!std::isfinite(a))
        a = 0;
    Matrix3x3 turn;
    // Near 0 or 180 the cross product vanishes and gives no axis, so z, which is perpendicular to
    // x, is used. A bond along +x has a = 180 and turns by 0; one along -x has a = 0 and turns by
    // 180.
    if (a > 1e-5 && a < 179.99999)
        turn.SetRotation(d.Cross(Point3d::iVector), 180.0 - a);
    else
        turn.SetRotation(Point3d::kVector, 180.0 - a);
    for (int i = 0; i < n; ++i)
        turned[i] = turned[i] * turn;

    // Put the second direction anti to the neighbour's other neighbour across the bond.
    if (otherFromNeighbor != nullptr) {
        const double t = Dihedral(*otherFromNeighbor, Point3d::origin, turned[0], turned[1]);
        if (std::isfinite(t)) {
            // The axis is the bond itself, so twisting moves the free directions without
            // disturbing the bond. A torsion of 180 needs no twist.
            const Matrix3x3 twist(turned[0], 180.0 - t);
            for (int i = 1; i < n; ++i)
                turned[i] = turned[i] * twist;
        }
    }
    // Entry 0 is skipped because out may be the array that holds the caller's bond vector, which
    // keeps its length.
    for (int i = 1; i < n; ++i)
        out[i] = turned[i];
}

void ValenceVectors::CompleteTetrahedralPair(Point3d* vectors)
{
    const Point3d u0 = Normalize(vectors[0]);
    const Point3d u1 = Normalize(vectors[1]);
    // m points away from both bonds, along their bisector. A quarter turn about it followed by
    // negation puts p and q in the perpendicular plane on the free side, with the same angle
    // between them as the bonds have.
    const Point3d m = -Normalize(u0 + u1);
    const Matrix3x3 quarter(m, 90.0);
    Point3d p = -(u0 * quarter);
    Point3d q = -(u1 * quarter);
    const double b = Angle(p, Point3d::origin, q);
    const Point3d c = p.Cross(q);
    // Each vector takes half the correction, turning in opposite senses about c. Bonds at 120
    // degrees give -5.25 each, which closes the new pair to 109.5.
    const double opening = (109.5 - b) / 2.0;
    p = p * Matrix3x3(-c, opening);
    q = q * Matrix3x3(c, opening);
    vectors[2] = p.Normalize();
    vectors[3] = q.Normalize();
}

int ValenceVectors::Complete(int hybridization, Point3d* vectors, int k, const Point3d* otherFromNeighbor)
{
    const int n = GetCount(hybridization);
    // Past this point k is below n, so writing vectors[k] stays within the count. The caller's
    // array needs room for n entries.
    if (n == 0 || k >= n)
        return n;
    const Point3d* directions = hybridization == 1 ? Linear() : hybridization == 2 ? Trigonal() : Tetrahedral();

    if (k == 0) {
        if (hybridization != 3) {
            for (int i = 0; i < n; ++i)
                vectors[i] = directions[i];
            return n;
        }
        // A randomly oriented tetrahedron, different on every call.
        UniformRandomSequence angles(0, 360);
        // One set of three angles serves all four directions, which keeps the tetrahedron rigid.
        const double x = angles();
        const double y = angles();
        const double z = angles();
        for (int i = 0; i < n; ++i)
            vectors[i] = Point3d(directions[i]).RotateAboutX(x).RotateAboutY(y).RotateAboutZ(z);
        return n;
    }

    if (k == 1) {
        if (hybridization == 1)
            vectors[1] = -Normalize(vectors[0]);
        else
            OrientTemplate(directions, n, vectors[0], otherFromNeighbor, vectors);
        return n;
    }

    if (k == 2 && hybridization == 3) {
        CompleteTetrahedralPair(vectors);
        return n;
    }

    // One free position left: opposite to the sum of the unit bond directions.
    Point3d sum;
    // Unit vectors keep a long bond from outweighing a short one. Trigonal bonds along (1, 0, 0)
    // and (-0.5, 0.866, 0) sum to (0.5, 0.866, 0), so the free direction is (-0.5, -0.866, 0).
    for (int i = 0; i < k; ++i)
        sum += Normalize(vectors[i]);
    vectors[k] = -Normalize(sum);
    return n;
}

} // namespace Halcyne
