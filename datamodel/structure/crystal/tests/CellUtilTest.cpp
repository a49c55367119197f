// CellUtil: surface and crystal lattice matrices, geometry from vectors, the angle test.
#include "datamodel/structure/crystal/CellUtil.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "core/tests/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using testing::ExpectNear;

// MakeCellMatrix and MakeSurfaceMatrix put the lattice vectors in the columns, whereas a cell's
// GetFracToCart is multiplied from the left by a row vector and holds them in its rows.
Point3d Column(const Matrix3x3& m, int j)
{
    return Point3d(m.Get(0, j), m.Get(1, j), m.Get(2, j));
}

// The angles between the columns of the cell 5 6 7 80 95 110, in any orientation.
void ExpectAnglesOfCell567(const Point3d& a, const Point3d& b, const Point3d& c)
{
    // Each divisor is the product of the two lengths: 6 * 7 = 42 for alpha between b and c, 5 * 7
    // = 35 for beta and 5 * 6 = 30 for gamma.
    EXPECT_NEAR(std::acos(b.Dot(c) / 42) * CellUtil::kDegreesPerRadian, 80, 1e-4);
    EXPECT_NEAR(std::acos(a.Dot(c) / 35) * CellUtil::kDegreesPerRadian, 95, 1e-4);
    EXPECT_NEAR(std::acos(a.Dot(b) / 30) * CellUtil::kDegreesPerRadian, 110, 1e-4);
}

TEST(CellUtil, CheckAnglesNeedsAClosableCell)
{
    struct Case {
        double alpha, beta, gamma;
        bool ok;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three angles close a cell when each is smaller than the sum of the other two and together
    // they stay below 360. So 60, 60, 120 and three times 120 are flat and fail, while 10, 10,
    // 19.9 and three times 119.9 (359.7) just pass. NaN and infinity are refused.
    const Case cases[] = {
        {90, 90, 90, true},       {60, 60, 60, true},   {60, 60, 120, false}, {120, 120, 120, false},
        {119.9, 119.9, 119.9, true}, {10, 10, 19.9, true}, {nan, 90, 90, false}, {90, 90, INFINITY, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellUtil::CheckAngles(c.alpha, c.beta, c.gamma), c.ok) << c.alpha << " " << c.beta << " " << c.gamma;
}

TEST(CellUtil, OrientationEighteenPutsAAlongX)
{
    Matrix3x3 m;
    // In floating point, 10 cos 90 is about 6e-16 and not 0, so the exact comparison below holds
    // only because such residues are cleared.
    CellUtil::MakeCellMatrix(10, 10, 10, 90, 90, 90, m, CellUtil::OrientationAAlongX);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.Get(i, j), i == j ? 10.0 : 0.0); // cosine residues become exactly 0

    CellUtil::MakeCellMatrix(5, 6, 7, 80, 95, 110, m, CellUtil::OrientationAAlongX);
    const Point3d a = Column(m, 0), b = Column(m, 1), c = Column(m, 2);
    ExpectNear(a, 5, 0, 0);
    // With a on the x axis, b in the xy plane and c pointing up, the lengths and angles checked
    // next settle the shape.
    EXPECT_EQ(b.GetZ(), 0.0);
    EXPECT_NEAR(b.Length(), 6, 1e-5);
    EXPECT_NEAR(c.Length(), 7, 1e-5);
    EXPECT_GT(c.GetZ(), 0.0);
    ExpectAnglesOfCell567(a, b, c);
}

TEST(CellUtil, OrientationFifteenPutsCAlongZ)
{
    Matrix3x3 m;
    CellUtil::MakeCellMatrix(5, 6, 7, 80, 95, 110, m, CellUtil::OrientationCAlongZ);
    const Point3d a = Column(m, 0), b = Column(m, 1), c = Column(m, 2);
    ExpectNear(c, 0, 0, 7);
    // Here c is the fixed axis and b lies in the yz plane, so a takes up the remaining freedom.
    EXPECT_EQ(b.GetX(), 0.0);
    EXPECT_NEAR(a.Length(), 5, 1e-5);
    EXPECT_NEAR(b.Length(), 6, 1e-5);
    ExpectAnglesOfCell567(a, b, c);
}

TEST(CellUtil, OtherOrientationsLeaveTheOutputUntouched)
{
    // A matrix full of sevens makes a write visible: an orientation that the function does not
    // handle must leave the caller's values, so callers need to set the matrix beforehand.
    const Matrix3x3 seven(7, 7, 7, 7, 7, 7, 7, 7, 7);
    for (int orientation : {0, 3, 14, 16, 19}) {
        Matrix3x3 m = seven;
        CellUtil::MakeCellMatrix(10, 10, 10, 90, 90, 90, m, orientation);
        EXPECT_EQ(m.Get(1, 2), 7.0) << orientation;
    }
    Matrix3x3 m = seven;
    // The surface function does not accept the crystal orientation 18 either.
    CellUtil::MakeSurfaceMatrix(10, 10, 90, m, 18);
    EXPECT_EQ(m.Get(0, 0), 7.0);
}

TEST(CellUtil, SurfaceMatrixIsLeftHanded)
{
    Matrix3x3 m;
    CellUtil::MakeSurfaceMatrix(10, 20, 60, m, CellUtil::OrientationSurface);
    ExpectNear(Column(m, 0), 10, 0, 0);
    ExpectNear(Column(m, 1), 10, 17.320508, 0, 1e-5);
    // The first two axes turn counter-clockwise in the xy plane, so a third axis along -z gives a
    // negative determinant.
    ExpectNear(Column(m, 2), 0, 0, -1);
    CellUtil::MakeSurfaceMatrix(10, 20, 90, m, CellUtil::OrientationSurface);
    EXPECT_EQ(m.Get(0, 1), 0.0); // 20 cos 90 is below epsilon
}

TEST(CellUtil, GeometryFromVectors)
{
    const Point3d axes[3] = {Point3d(1, 0, 0), Point3d(0, 2, 0), Point3d(0, 0, 3)};
    double angles[3] = {-1, -1, -1}, lengths[3] = {-1, -1, -1};
    ASSERT_TRUE(CellUtil::GeometryFromVectors(axes, angles, lengths));
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lengths[i], i + 1.0);
        EXPECT_DOUBLE_EQ(angles[i], 90.0);
    }

    // The second vector has length 4, as 4 + 12 = 16, and its dot product with the first is -8.
    // The cosine is -8 / 16 = -0.5, hence 120 degrees between vectors 0 and 1, stored at index 2.
    const Point3d hex[3] = {Point3d(4, 0, 0), Point3d(-2, 2 * std::sqrt(3.0), 0), Point3d(0, 0, 5)};
    ASSERT_TRUE(CellUtil::GeometryFromVectors(hex, angles, lengths));
    EXPECT_NEAR(angles[2], 120.0, 1e-4);
    EXPECT_NEAR(angles[0], 90.0, 1e-4);

    // The zero vector stops the work midway: the lengths up to and including the 0 are written,
    // while the third length and the angles keep their -1. After a false result the outputs are
    // only partly filled.
    const Point3d flat[3] = {Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(0, 0, 3)};
    double a2[3] = {-1, -1, -1}, l2[3] = {-1, -1, -1};
    EXPECT_FALSE(CellUtil::GeometryFromVectors(flat, a2, l2));
    EXPECT_EQ(l2[0], 1.0);
    EXPECT_EQ(l2[1], 0.0);
    EXPECT_EQ(l2[2], -1.0);
    EXPECT_EQ(a2[0], -1.0);
}

} // namespace
} // namespace Halcyne
