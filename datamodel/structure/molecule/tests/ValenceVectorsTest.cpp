// Valence direction templates turned against existing bonds.
#include "datamodel/structure/molecule/ValenceVectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Halcyne::Point3d;
using Halcyne::ValenceVectors;

// Angle at the origin in degrees. The lengths of a and b do not matter, so bonds and unit
// directions can be compared directly.
double ValenceAngleBetween(const Point3d& a, const Point3d& b)
{
    return Halcyne::Angle(a, Point3d::origin, b);
}

TEST(ValenceVectorsTest, CountsAndTemplatesWithoutBonds)
{
    // Kinds 1, 2 and 3 have one direction more than their number; any other value has none.
    EXPECT_EQ(ValenceVectors::GetCount(1), 2);
    EXPECT_EQ(ValenceVectors::GetCount(2), 3);
    EXPECT_EQ(ValenceVectors::GetCount(3), 4);
    EXPECT_EQ(ValenceVectors::GetCount(4), 0);
    EXPECT_EQ(ValenceVectors::GetCount(0), 0);

    Point3d v[5];
    EXPECT_EQ(ValenceVectors::Complete(2, v, 0, nullptr), 3);
    EXPECT_EQ(v[1], Point3d(-0.5, 0.866, 0));
    EXPECT_EQ(ValenceVectors::Tetrahedral()[2], Point3d(-0.3338f, -0.4713f, 0.8164f));

    Point3d untouched[5];
    // An unknown kind returns 0 and writes nothing, so the caller's array keeps what it held.
    EXPECT_EQ(ValenceVectors::Complete(9, untouched, 0, nullptr), 0);
    EXPECT_EQ(untouched[0], Point3d::origin);
}

TEST(ValenceVectorsTest, RandomTetrahedronDiffersBetweenCalls)
{
    Point3d a[5], b[5];
    // Without bonds nothing fixes the orientation, so each call turns the tetrahedron at random.
    // The six pairwise angles must survive the turn.
    ValenceVectors::Complete(3, a, 0, nullptr);
    ValenceVectors::Complete(3, b, 0, nullptr);
    EXPECT_NE(a[0], b[0]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i].Length(), 1.0, 1e-3);
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NEAR(ValenceAngleBetween(a[i], a[j]), 109.5, 0.2);
    }
}

TEST(ValenceVectorsTest, OneFreePositionIsOppositeTheBonds)
{
    // The caller puts existing bonds in the first slots and passes their number; Complete fills
    // the slots after them. New directions have unit length whatever the bond length, so a bond of
    // 2 along z gives -1.
    Point3d linear[5] = {Point3d(0, 0, 2)};
    ValenceVectors::Complete(1, linear, 1, nullptr);
    EXPECT_TRUE(linear[1].Compare(Point3d(0, 0, -1), 1e-6));

    // Both bonds are about 1.4 long and 120 degrees apart. Their sum is (0.7, 1.2124, 0), so the
    // free position points along (-0.5, -0.866, 0).
    Point3d trigonal[5] = {Point3d(1.4, 0, 0), Point3d(-0.7, 1.2124, 0)};
    ValenceVectors::Complete(2, trigonal, 2, nullptr);
    EXPECT_NEAR(trigonal[2].Length(), 1.0, 1e-6);
    EXPECT_NEAR(ValenceAngleBetween(trigonal[2], trigonal[0]), 120, 0.01);
    EXPECT_NEAR(ValenceAngleBetween(trigonal[2], trigonal[1]), 120, 0.01);

    Point3d tetra[5] = {Point3d(1, 0, 0), Point3d(-0.3338, 0.9426, 0), Point3d(-0.3338, -0.4713, 0.8164)};
    ValenceVectors::Complete(3, tetra, 3, nullptr);
    // The three bonds add up to (0.3324, 0.4713, 0.8164). The opposite direction differs from the
    // ideal corner by about 0.0014 in x, hence the wider tolerance.
    EXPECT_TRUE(tetra[3].Compare(Point3d(-0.3338, -0.4713, -0.8164), 2e-3));
}

TEST(ValenceVectorsTest, TwoFreeTetrahedralPositionsOpenSymmetrically)
{
    Point3d v[5] = {Point3d(1.5, 0, 0), Point3d(-0.5, 1.4, 0)};
    ValenceVectors::Complete(3, v, 2, nullptr);
    EXPECT_NEAR(ValenceAngleBetween(v[2], v[3]), 109.5, 1e-3);
    EXPECT_NEAR(ValenceAngleBetween(v[2], v[0]), ValenceAngleBetween(v[3], v[0]), 1e-3);
    // In the plane through the bisector perpendicular to the plane of the bonds.
    const Point3d m = -Halcyne::Normalize(Halcyne::Normalize(v[0]) + Halcyne::Normalize(v[1]));
    // Half of 109.5, since the two new positions open equally to both sides of m. Both bonds have
    // z = 0, so the positions mirror each other in z.
    EXPECT_NEAR(ValenceAngleBetween(v[2], m), 54.75, 1e-3);
    EXPECT_NEAR(v[2].GetZ(), -v[3].GetZ(), 1e-6);
}

TEST(ValenceVectorsTest, OneBondTurnsTemplateAntiToTheNeighboursNeighbour)
{
    // Atom at the origin, neighbour N along an arbitrary direction, O bonded to N.
    const Point3d bonds[] = {Point3d(1.5, 0, 0), Point3d(-1.5, 0, 0), Point3d(0.3, -1.2, 0.7), Point3d(0, 0, 1.1)};
    // The directions include both ways along the x axis, where a turn between parallel or opposite
    // vectors is a special case.
    for (const Point3d& bond : bonds) {
        const Point3d n = bond;
        // The sideways offset keeps O off the line through the atom and N. On that line the
        // dihedral would be undefined.
        const Point3d o = n + Halcyne::Normalize(bond) * 0.5 + Point3d(0.2, 0.9, -0.4);
        // Complete expects this vector measured from N, not from the atom at the origin.
        const Point3d oFromN = o - n;
        for (int hybridization : {2, 3}) {
            Point3d v[5] = {bond};
            const int count = ValenceVectors::Complete(hybridization, v, 1, &oFromN);
            ASSERT_EQ(count, hybridization + 1);
            EXPECT_EQ(v[0], bond);
            const double expectedAngle = hybridization == 2 ? 120.0 : 109.5;
            for (int i = 1; i < count; ++i) {
                EXPECT_NEAR(v[i].Length(), 1.0, 1e-3);
                EXPECT_NEAR(ValenceAngleBetween(v[i], bond), expectedAngle, 0.1);
            }
            // 180 and -180 are the same torsion, so only the size is compared.
            EXPECT_NEAR(std::fabs(Halcyne::Dihedral(o, n, Point3d::origin, v[1])), 180, 0.1);
            if (hybridization == 2) {
                EXPECT_NEAR(Halcyne::Dihedral(o, n, Point3d::origin, v[2]), 0, 0.1);
            } else {
                // The three positions stand 120 degrees apart around the bond. With v[1] at 180,
                // the other two fall at 60 and -60; which one lies on which side is left open.
                EXPECT_NEAR(std::fabs(Halcyne::Dihedral(o, n, Point3d::origin, v[2])), 60, 0.2);
                EXPECT_NEAR(std::fabs(Halcyne::Dihedral(o, n, Point3d::origin, v[3])), 60, 0.2);
            }
        }
    }
}

} // namespace
