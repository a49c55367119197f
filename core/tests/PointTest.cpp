// Point3d and Point2d: arithmetic edge rules, geometry, random points and stored forms.
#include "core/Point2d.h"
#include "core/Point3d.h"
#include "core/RandomSequence.h"
#include "core/tests/CoreTestHelpers.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::ExpectNear;
using testing::StoreBytes;

// Coordinates are kept as floats while the interface takes and returns doubles, so values are
// rounded on the way in.
TEST(Point3d, StoresFloatsAndIndexesOutOfRangeAsX)
{
    // Three floats with no padding. The array form in archives uses records of the same 12 bytes.
    static_assert(sizeof(Point3d) == 12);
    const Point3d p(1, 2, 3);
    // An index outside 0 to 2 reads x instead of failing, so a wrong index goes unnoticed by the
    // caller.
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(p[-1], 1);
    EXPECT_EQ(p[2], 3);
    // GetX returns the float nearest to 0.1 widened to double, which differs from the double 0.1.
    // The cast in the expected value reproduces that rounding.
    EXPECT_EQ(Point3d(0.1, 0, 0).GetX(), static_cast<double>(0.1f));
    // The cast selects the constructor that takes a coordinate array. A null array gives the zero
    // point.
    EXPECT_EQ(Point3d(static_cast<const double*>(nullptr)), Point3d::zero);
    EXPECT_EQ(Point3d::maximum.GetX(), 3.4028234663852886e38);
}

// Division by zero raises nothing and yields no infinity: the point comes back as it was.
TEST(Point3d, DivisionByZeroLeavesThePoint)
{
    // A single zero component in the divisor is enough to trigger the rule.
    EXPECT_EQ(Point3d(1, 2, 3) / Point3d(1, 0, 1), Point3d(1, 2, 3));
    EXPECT_EQ(Point3d(2, 4, 6) / 0.0, Point3d(2, 4, 6));
    // 1e-60 is not zero as a double but lies below the smallest float, so the test for zero has to
    // look at the rounded value.
    EXPECT_EQ(Point3d(2, 4, 6) / 1e-60, Point3d(2, 4, 6)); // zero once rounded to float
    Point3d p(2, 4, 6);
    // The compound form must follow the same rule as the operator that returns a new point.
    p /= 0.0;
    EXPECT_EQ(p, Point3d(2, 4, 6));
    EXPECT_EQ(Point3d(2, 4, 6) / Point3d(2, 2, 2), Point3d(1, 2, 3));
}

TEST(Point3d, EqualityIsExactInPractice)
{
    // Near 3 neighbouring floats lie about 2.4e-7 apart, so a difference of 5e-7 survives storage
    // and the points compare unequal.
    EXPECT_NE(Point3d(1, 2, 3), Point3d(1, 2, 3.0000005));
    EXPECT_EQ(Point3d(1, 2, 3), Point3d(1, 2, 3));
    // Compare takes the tolerance from the caller: x differs by 0.1, which is within 0.11.
    EXPECT_TRUE(Point3d(1, 2, 3).Compare(Point3d(1.1, 2, 3), 0.11));
}

TEST(Point3d, ChangeLengthAndNormal)
{
    // Each row gives a point, the length asked for and the result. The zero point has no direction
    // and stays zero, a negative length reverses the point, and (0, 3, 4) of length 5 is doubled
    // to reach 10.
    struct Case {
        Point3d p;
        double length;
        Point3d expected;
    } const cases[] = {
        {{0, 0, 0}, 5, {0, 0, 0}},
        {{3, 4, 0}, 5, {3, 4, 0}},
        {{2, 0, 0}, -1, {-1, 0, 0}},
        {{0, 3, 4}, 10, {0, 6, 8}},
    };
    for (const Case& c : cases) {
        Point3d p = c.p;
        p.ChangeLength(c.length);
        ExpectNear(p, c.expected.GetX(), c.expected.GetY(), c.expected.GetZ());
    }
    // Components of unit vectors with three and with two equal parts.
    const double r3 = 1 / std::sqrt(3.0), r2 = 1 / std::sqrt(2.0);
    // Normal returns a unit vector perpendicular to the point, not the point scaled to length 1:
    // (0, 0, 2) gives a vector in the xy plane. The zero point still gets a usable unit vector.
    ExpectNear(Point3d(0, 0, 0).Normal(), r3, r3, r3);
    ExpectNear(Point3d(0, 0, 2).Normal(), r2, r2, 0);
    ExpectNear(Point3d(2, 0, 0).Normal(), 0, r2, r2);
    // Parallel vectors have no cross product direction, so Cross falls back to a perpendicular
    // unit vector, the same one Normal gives for (2, 0, 0). Callers must not test for a zero
    // result to detect parallel input.
    ExpectNear(Point3d(1, 0, 0).Cross(Point3d(2, 0, 0)), 0, r2, r2);
    ExpectNear(Point3d(1, 0, 0).Cross(Point3d(0, 1, 0)), 0, 0, 1);
    Point3d out;
    // The free function has the same fallback and delivers the result through its last argument.
    CrossProduct(Point3d(0, 0, 2), Point3d(0, 0, 5), out);
    ExpectNear(out, r2, r2, 0);
}

TEST(Point3d, Angles)
{
    // The middle argument is the vertex. Here it coincides with the first point, and an arm of
    // length zero gives 90 degrees, not NaN.
    EXPECT_NEAR(Angle(Point3d(1, 1, 1), Point3d(1, 1, 1), Point3d(2, 0, 0)), 90, 1e-9);
    EXPECT_NEAR(Angle(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(0, 1, 0)), 90, 1e-9);
    EXPECT_NEAR(Angle(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(-1, 0, 0)), 180, 1e-9);
    EXPECT_NEAR(Angle(Point3d(1, 0, 0), Point3d(0, 0, 0), Point3d(1, 1, 0)), 45, 1e-5);
}

// Reference dihedral by the IUPAC convention, computed independently with atan2.
double ReferenceDihedral(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d)
{
    // The three bond vectors, each running from one atom to the next.
    const Point3d b1 = b - a, b2 = c - b, b3 = d - c;
    // A plain cross product written out here, because Point3d::Cross substitutes another vector
    // for parallel input and the reference should not depend on the class under test.
    auto cross = [](const Point3d& u, const Point3d& v) {
        return Point3d(u.GetY() * v.GetZ() - u.GetZ() * v.GetY(), u.GetZ() * v.GetX() - u.GetX() * v.GetZ(),
                       u.GetX() * v.GetY() - u.GetY() * v.GetX());
    };
    const Point3d n1 = cross(b1, b2), n2 = cross(b2, b3);
    // The factor |b2| gives y the same scale as x, namely the product of the lengths of n1 and n2.
    // That common scale cancels in atan2, so neither normal has to be normalised.
    const double y = b2.Length() * b1.Dot(n2);
    const double x = n1.Dot(n2);
    // Converts radians to degrees. Using both y and x keeps the sign, which an arc cosine would
    // lose.
    return std::atan2(y, x) * 57.29577951308232;
}

TEST(Point3d, DihedralFollowsTheRightHandRule)
{
    // The axis from b to c runs along z, with a towards x and d towards y. The reference formula
    // gives y = 1 and x = 0 for these points, hence 90 degrees.
    const Point3d a(1, 0, 0), b(0, 0, 0), c(0, 0, 1), d(0, 1, 1);
    EXPECT_NEAR(Dihedral(a, b, c, d), 90, 1e-9);
    // Exchanging only the outer atoms turns the rotation round, so the sign flips.
    EXPECT_NEAR(Dihedral(d, b, c, a), -90, 1e-9);
    EXPECT_NEAR(Torsion(a, b, c, Point3d(-1, 0, 1)), 180, 1e-9);
    EXPECT_NEAR(Dihedral(a, b, c, Point3d(1, 0, 1)), 0, 1e-9);

    // A fixed seed gives the same 200 sets of points on every run, so a failure can be repeated.
    RandomInteger generator(7);
    UniformRandomSequence seq(generator, -5, 5);
    for (int i = 0; i < 200; ++i) {
        const Point3d p[4] = {Point3d::Random(seq), Point3d::Random(seq), Point3d::Random(seq), Point3d::Random(seq)};
        const double expected = ReferenceDihedral(p[0], p[1], p[2], p[3]);
        // Near a half turn, rounding decides between +180 and -180. Both are right but differ by
        // 360, so such sets are skipped.
        if (std::abs(std::abs(expected) - 180) < 1e-3)
            continue;
        EXPECT_NEAR(Dihedral(p[0], p[1], p[2], p[3]), expected, 1e-4);
    }
}

TEST(Point3d, DistancesAndProjections)
{
    // The value 7 is neither of the two side results, so it shows below whether the call wrote to
    // the variable.
    int side = 7;
    // The plane passes through the first point, and its normal runs from the first point to the
    // second. The second argument is thus a point, not a direction.
    EXPECT_DOUBLE_EQ(Point3d(0, 0, 5).DistanceToPlane(Point3d(0, 0, 0), Point3d(0, 0, 1), side), 5);
    EXPECT_EQ(side, 1);
    EXPECT_DOUBLE_EQ(Point3d(3, 4, 0).DistanceToPlane(Point3d(0, 0, 0), Point3d(0, 0, 1), side), 0);
    // A point lying in the plane counts as side -1; side 1 needs a point strictly on the side of
    // the normal.
    EXPECT_EQ(side, -1);
    side = 7;
    EXPECT_DOUBLE_EQ(Point3d(0, 0, 5).DistanceToPlane(Point3d(1, 1, 1), Point3d(1, 1, 1), side), 0);
    // With two equal points there is no plane. The distance is 0 and the side is left untouched,
    // so callers must set it beforehand.
    EXPECT_EQ(side, 7);

    EXPECT_NEAR(Point3d(0, 3, 4).DistanceToLine(Point3d(0, 0, 0), Point3d(2, 0, 0)), 5, 1e-9);
    // Equal points define no line, and the result is 0, not the distance to that point.
    EXPECT_EQ(Point3d(0, 3, 4).DistanceToLine(Point3d(1, 1, 1), Point3d(1, 1, 1)), 0);

    // The line is not limited to the stretch between its two points: the result may lie beyond the
    // second or before the first.
    ExpectNear(Point3d(3, 2, 0).ProjectToLine(Point3d(0, 0, 0), Point3d(1, 0, 0)), 3, 0, 0);
    ExpectNear(Point3d(-3, 2, 0).ProjectToLine(Point3d(0, 0, 0), Point3d(1, 0, 0)), -3, 0, 0);
    // The two points are only 0.01 apart and the result lies at 1.1 times that distance. A short
    // line must not be taken for a degenerate one, and the tolerance is tightened to match.
    ExpectNear(Point3d(0.011, 0.005, 0).ProjectToLine(Point3d(0, 0, 0), Point3d(0.01, 0, 0)), 0.011, 0, 0, 1e-8);
    // For a degenerate line the result is the line's own point.
    ExpectNear(Point3d(3, 2, 0).ProjectToLine(Point3d(1, 1, 1), Point3d(1, 1, 1)), 1, 1, 1);

    double dist = 0;
    ExpectNear(Point3d(1, 2, 5).ProjectToPlane(Point3d(0, 0, 1), Point3d(0, 0, 2), dist, side), 1, 2, 1);
    EXPECT_DOUBLE_EQ(dist, 4);
    // The overload for a float distance. The point lies 6 below the plane: the distance stays
    // positive and the side carries the sign.
    float fdist = 0;
    ExpectNear(Point3d(1, 2, -5).ProjectToPlane(Point3d(0, 0, 1), Point3d(0, 0, 2), fdist, side), 1, 2, 1);
    EXPECT_EQ(fdist, 6.0f);
    EXPECT_EQ(side, -1);
}

TEST(Point3d, RotationsAboutAxes)
{
    // Angles are in degrees and follow the right-hand rule, which is why x turned about y ends at
    // minus z.
    ExpectNear(Point3d(1, 0, 0).RotateAboutZ(90), 0, 1, 0);
    ExpectNear(Point3d(1, 0, 0).RotateAboutY(90), 0, 0, -1);
    ExpectNear(Point3d(0, 1, 0).RotateAboutX(90), 0, 0, 1);
    // Compared exactly: a rotation by zero must not disturb the stored floats.
    EXPECT_EQ(Point3d(0.1, 0.2, 0.3).RotateAboutX(0), Point3d(0.1, 0.2, 0.3));
}

TEST(Point3d, RandomPointsUseTheGivenSequence)
{
    RandomInteger generator(1);
    UniformRandomSequence seq(generator, 0, 1);
    const Point3d p = Point3d::Random(seq);
    // The first three draws become x, y and z in that order. The expected values depend on this,
    // so another order of draws would break repeatable results.
    ExpectNear(p, 16838 / 32767.0, 5758 / 32767.0, 10113 / 32767.0);

    Point3d q(0, 0, 3);
    // Restarting the generator also restarts what the sequence delivers, without building a new
    // sequence.
    generator.Reset();
    q.Randomize(seq);
    // Randomize changes the direction and keeps the length the point had before.
    EXPECT_NEAR(q.Length(), 3, 1e-6);
    Point3d r;
    generator.Reset();
    r.Randomize(seq);
    // A default point takes the draws unscaled, giving the same coordinates as Random did from the
    // same start.
    ExpectNear(r, 16838 / 32767.0, 5758 / 32767.0, 10113 / 32767.0);

    // No sequence is passed here, so only the unit length can be checked, not the coordinates.
    EXPECT_NEAR(Point3d::Random().Length(), 1, 1e-6);
}

TEST(Point3d, ArchiveFormFollowsTheObjectSchema)
{
    const Point3d p(1.5, -2.25, 1e-3);
    // A single point is stored as three doubles up to schema 6 and as three floats from schema 7
    // on. An archive with no schema set counts as old.
    struct Case {
        uint32_t schema;
        std::size_t bytes;
    } const cases[] = {{CArchive::unsetSchema, 24}, {0, 24}, {6, 24}, {7, 12}, {10, 12}};
    for (const Case& c : cases) {
        const Bytes bytes = StoreBytes([&](CArchive& ar) { ar << p; }, c.schema);
        ASSERT_EQ(bytes.size(), c.bytes) << c.schema;
        if (c.bytes == 24) {
            // Copying the bytes out avoids reading a double from an address that may not be
            // aligned for it.
            double x = 0;
            std::memcpy(&x, bytes.data(), 8);
            EXPECT_EQ(x, 1.5);
        } else {
            float y = 0;
            // Offset 4 is the second float, so this also checks the order of the coordinates.
            std::memcpy(&y, bytes.data() + 4, 4);
            EXPECT_EQ(y, -2.25f);
        }
        Point3d back;
        // Nothing in the bytes tells which form they have, so loading needs the same schema as
        // storing.
        LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); }, c.schema);
        // Equality can be exact even for 1e-3: the point already holds the rounded float, and a
        // double stores that value without loss.
        EXPECT_EQ(back, p);
    }
}

TEST(Point3d, ArrayArchiveIsCountAndFloatRecords)
{
    const Point3d::Array points = {{1, 2, 3}, {4, 5, 6}};
    // Unlike a single point, the array has one form for all schemas tried: a 16-bit count, low
    // byte first, then 12 bytes per point.
    for (uint32_t schema : {CArchive::unsetSchema, 10u}) {
        const Bytes bytes = StoreBytes([&](CArchive& ar) { ar << points; }, schema);
        ASSERT_EQ(bytes.size(), 2u + 24u);
        EXPECT_EQ(bytes[0], 2);
        EXPECT_EQ(bytes[1], 0);
        Point3d::Array back;
        LoadBytes(bytes, [&](CArchive& ar) { ar >> back; }, schema);
        EXPECT_EQ(back, points);
    }
    // A count larger than the data is refused before anything is allocated.
    Bytes damaged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    // The bytes above hold 0xFFFF, which announces a 32-bit count, then the count 0x7FFFFFFF, and
    // only four bytes of data. The target starts with two points so that a change would show.
    Point3d::Array kept = points;
    try {
        LoadBytes(damaged, [&](CArchive& ar) { ar >> kept; });
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The failed load must leave the old points in place, neither emptied nor resized.
    EXPECT_EQ(kept, points);
}

TEST(Point3d, TextStreams)
{
    std::ostringstream out;
    out << Point3d(1, 2.5, -3);
    EXPECT_EQ(out.str(), "1 2.5 -3");
    std::ostringstream wide;
    // A stream width normally applies to the next item only. Here it has to reach all three
    // coordinates, and the padding then replaces the single blank that otherwise separates them.
    wide.width(4);
    wide << Point3d(1, 2, 3);
    EXPECT_EQ(wide.str(), "   1   2   3");

    Point3d p(9, 9, 9);
    std::istringstream partial("1 2");
    partial >> p;
    // With the third number missing, the point keeps all its old coordinates and does not take
    // over the 1 and 2 already read.
    EXPECT_EQ(p, Point3d(9, 9, 9));
    std::istringstream full("1 2 3");
    full >> p;
    EXPECT_EQ(p, Point3d(1, 2, 3));
}

TEST(Point2d, RulesOfTheTwoDimensionalPoint)
{
    // Two doubles, so unlike Point3d nothing is rounded on storage.
    static_assert(sizeof(Point2d) == 16);
    const Point2d p(1, 2);
    // An index out of range reads x, the same rule as in Point3d.
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[-1], 1);
    // A zero component in the divisor, or a zero scalar, leaves the point as it was.
    EXPECT_TRUE(Point2d(1, 2) / Point2d(0, 1) == Point2d(1, 2));
    EXPECT_TRUE(Point2d(1, 2) / 0.0 == Point2d(1, 2));
    EXPECT_NEAR(Angle(Point2d(1, 0), Point2d(0, 0), Point2d(0, 1)), 90, 1e-9);

    Point2d r(1, 0);
    // The rotation changes the point in place, in degrees and counter-clockwise.
    r.Rotate(90);
    EXPECT_NEAR(r.GetX(), 0, 1e-12);
    EXPECT_NEAR(r.GetY(), 1, 1e-12);
    // Angles beyond a full turn are accepted, and two whole turns lead back to the same place.
    r.Rotate(720);
    EXPECT_NEAR(r.GetY(), 1, 1e-12);

    const Bytes bytes = StoreBytes([](CArchive& ar) { ar << Point2d(0.5, -1); }, 10);
    // Still two doubles at schema 10, where a Point3d has already changed to floats.
    EXPECT_EQ(bytes.size(), 16u);
    Point2d back;
    LoadBytes(bytes, [&](CArchive& ar) { back = Point2d(ar); });
    EXPECT_TRUE(back == Point2d(0.5, -1));

    std::istringstream bad("3 x");
    Point2d fromText(bad);
    // Text that breaks off after the first number gives the zero point, not (3, 0).
    EXPECT_TRUE(fromText == Point2d(0, 0));
    std::ostringstream out;
    out << Point2d(1, 2);
    EXPECT_EQ(out.str(), "1 2");
}

} // namespace
} // namespace Halcyne
