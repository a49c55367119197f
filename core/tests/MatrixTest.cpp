// Matrix3x3 and Matrix4x4: element rules, rotations, cells, inversion, the SVD toolkit, stored
// forms; and the rigid superposition of point sets built on them.
#include "core/AnisotropicDisplacement.h"
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/RandomSequence.h"
#include "core/tests/CoreTestHelpers.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::ExpectNear;
using testing::StoreBytes;

constexpr double kMatrixTestPi = 3.14159265358979323846;

// Largest absolute difference over the nine elements. Tests compare it with exactly 0 where values
// must be copied or left untouched, and with a small bound where rounding is expected.
double MaxDifference(const Matrix3x3& a, const Matrix3x3& b)
{
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d = std::max(d, std::abs(a.Get(i, j) - b.Get(i, j)));
    return d;
}

// Expansion along the first row. Rotations give +1 and reflections -1, so together with
// orthogonality this tells a proper rotation from a mirror.
double Determinant(const Matrix3x3& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Takes its argument by value, so the caller's matrix stays as it was whatever Transpose() does to
// its own object.
Matrix3x3 Transposed(Matrix3x3 m)
{
    return m.Transpose();
}

// Draws nine values and fills row by row, so i = 5 lands in element (1, 2). With a fixed generator
// seed the matrices repeat from run to run.
Matrix3x3 RandomMatrix(UniformRandomSequence& seq)
{
    Matrix3x3 m;
    for (int i = 0; i < 9; ++i)
        m(i / 3, i % 3) = seq();
    return m;
}

TEST(Matrix3x3, ConstructionAndElementAccess)
{
    // Nine and sixteen doubles with nothing else in the object. The archive test below expects the
    // same 72 and 128 bytes in stored form.
    static_assert(sizeof(Matrix3x3) == 72 && sizeof(Matrix4x4) == 128);
    EXPECT_EQ(MaxDifference(Matrix3x3(), Matrix3x3(Matrix3x3::NullMatrix)), 0);
    const Matrix3x3 identity(Matrix3x3::IdentityMatrix);
    EXPECT_EQ(identity(0, 0) + identity(1, 1) + identity(2, 2), 3);
    EXPECT_EQ(identity(0, 1), 0);

    Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Reading outside the matrix gives the nearest valid element: row 5 becomes 2 and column -2
    // becomes 0, which holds 7.
    EXPECT_EQ(m(5, -2), 7);
    // Writing through Set() follows another rule than reading through the call operator: an index
    // out of range drops the write, so neither 100 shows up anywhere.
    m.Set(3, 0, 100.0);
    m.Set(0, -1, 100.0);
    EXPECT_EQ(MaxDifference(m, Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9)), 0);
    EXPECT_EQ(m.Get(1, 2), 6);

    Matrix4x4 wide(Matrix4x4::IdentityMatrix);
    wide(0, 3) = 5;
    wide(3, 0) = 6;
    // Assigning a 3x3 matrix replaces the upper left block and clears the corner (3, 3), which was
    // 1. The rest of the last row and column keeps its values, here 5 and 6.
    wide = Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(wide(2, 1), 8);
    EXPECT_EQ(wide(3, 3), 0);
    EXPECT_EQ(wide(0, 3), 5);
    EXPECT_EQ(wide(3, 0), 6);
    Matrix3x3 block;
    // The other direction copies the upper left block and ignores the fourth row and column.
    block = wide;
    EXPECT_EQ(MaxDifference(block, Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9)), 0);
}

TEST(Matrix3x3, ArithmeticMultipliesWithThisOnTheLeft)
{
    const Matrix3x3 a(1, 2, 0, 0, 1, 0, 0, 0, 1);
    const Matrix3x3 b(1, 0, 0, 3, 1, 0, 0, 0, 1);
    Matrix3x3 ab = a;
    ab *= b;
    // Element (0, 0) is 1*1 + 2*3 = 7. In the order b * a the 7 would stand at (1, 1) instead, so
    // this fixes which operand is on the left.
    EXPECT_EQ(MaxDifference(ab, Matrix3x3(7, 2, 0, 3, 1, 0, 0, 0, 1)), 0);
    EXPECT_EQ(MaxDifference(a * b, ab), 0);
    // Division by zero leaves the elements unchanged instead of filling them with infinities.
    EXPECT_EQ(MaxDifference(a / 0.0, a), 0);
    EXPECT_EQ(MaxDifference(2.0 * a - a, a), 0);
    // Points are row vectors multiplied from the left, so the result holds the column sums of a:
    // 1, 2 + 1 and 1.
    ExpectNear(Point3d(1, 1, 1) * a, 1, 3, 1);
}

TEST(Matrix3x3, RotationForms)
{
    ExpectNear(Point3d(1, 0, 0) * Matrix3x3(ZAxis, 90), 0, 1, 0);
    // The YAxis form takes x to +z, while the next line's form with the vector (0, 1, 0) takes x
    // to -z. The two turn in opposite senses for the same angle, so one can't replace the other
    // without changing the sign.
    ExpectNear(Point3d(1, 0, 0) * Matrix3x3(YAxis, 90), 0, 0, 1);
    ExpectNear(Point3d(1, 0, 0) * Matrix3x3(Point3d(0, 1, 0), 90), 0, 0, -1);
    ExpectNear(Point3d(0, 1, 0) * Matrix3x3(XAxis, 90), 0, 0, 1);
    // An axis value outside the enumeration gives the identity.
    EXPECT_EQ(MaxDifference(Matrix3x3(static_cast<Axis>(7), 30), Matrix3x3(Matrix3x3::IdentityMatrix)), 0);

    Matrix3x3 frame;
    // SetRotation() with a direction makes the third row the unit vector along it, which is what
    // (0, 0, 1) * frame reads out. The length of (1, 2, 3) is the square root of 14.
    frame.SetRotation(Point3d(1, 2, 3));
    ExpectNear(Point3d(0, 0, 1) * frame, 1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0));
    EXPECT_NEAR(Determinant(frame), 1, 1e-6);
}

TEST(Matrix3x3, RotationBetweenDirections)
{
    const Matrix3x3 identity(Matrix3x3::IdentityMatrix);
    EXPECT_LT(MaxDifference(Matrix3x3(Point3d(1, 2, 3), Point3d(1, 2, 3)), identity), 1e-15);
    // A zero vector has no direction, so the result is the identity and no division by its length
    // reaches the elements.
    EXPECT_LT(MaxDifference(Matrix3x3(Point3d(0, 0, 0), Point3d(1, 2, 3)), identity), 1e-15);
    EXPECT_LT(MaxDifference(Matrix3x3(Point3d(1, 0, 0), Point3d(2, 0, 0)), identity), 1e-15);

    // Opposite directions: a half turn, a proper rotation.
    const Point3d opposite[][2] = {{{1, 0, 0}, {-3, 0, 0}}, {{0, 0, 2}, {0, 0, -1}}, {{1, 2, 3}, {-2, -4, -6}}};
    for (const auto& pair : opposite) {
        const Matrix3x3 m(pair[0], pair[1]);
        ExpectNear(pair[0] * m, -pair[0].GetX(), -pair[0].GetY(), -pair[0].GetZ());
        // The point inversion also sends a vector to its opposite, but its determinant is -1.
        // Requiring +1 together with orthogonality leaves only true half turns.
        EXPECT_NEAR(Determinant(m), 1, 1e-12);
        EXPECT_LT(MaxDifference(m * Transposed(m), identity), 1e-12);
    }

    RandomInteger generator(3);
    UniformRandomSequence seq(generator, -1, 1);
    for (int i = 0; i < 100; ++i) {
        const Point3d a = Point3d::Random(seq), b = Point3d::Random(seq);
        const Point3d turned = a * Matrix3x3(a, b);
        // The rotation keeps the length of a and takes only the direction from b, so the expected
        // point is b scaled by |a| / |b|.
        ExpectNear(turned, b.GetX() * a.Length() / b.Length(), b.GetY() * a.Length() / b.Length(),
                   b.GetZ() * a.Length() / b.Length(), 1e-5);
    }
}

TEST(Matrix3x3, FractionalToCartesian)
{
    Matrix3x3 cube;
    cube.FractionalToCartesian(10, 10, 10, 90, 90, 90);
    EXPECT_LT(MaxDifference(cube, Matrix3x3(Matrix3x3::IdentityMatrix) * 10.0), 1e-12);
    Matrix3x3 hexagonal;
    hexagonal.FractionalToCartesian(10, 10, 10, 90, 90, 120);
    // The rows are the cell edges. The second edge has length 10 at 120 degrees from the first, so
    // it is (10 cos 120, 10 sin 120, 0) = (-5, 8.660254, 0).
    EXPECT_NEAR(hexagonal(1, 0), -5, 1e-12);
    EXPECT_NEAR(hexagonal(1, 1), 8.660254, 1e-6);
    EXPECT_NEAR(hexagonal(1, 2), 0, 1e-12);

    const Matrix3x3 marker(1, 2, 3, 4, 5, 6, 7, 8, 9);
    struct Cell {
        double a, b, c, alpha, beta, gamma;
    } const refused[] = {{0, 1, 1, 90, 90, 90}, {1, 1, 1, 90, 0, 90}, {1, 1, 1, 150, 150, 150}, {1, 1, 1, 90, 90, 180}};
    // Each of these cells has no volume or can't exist: a zero edge, beta 0, angles summing to 450
    // where less than 360 is needed, and gamma 180. The call must then leave the earlier contents
    // alone, which the marker shows.
    for (const Cell& bad : refused) {
        Matrix3x3 m = marker;
        m.FractionalToCartesian(bad.a, bad.b, bad.c, bad.alpha, bad.beta, bad.gamma);
        EXPECT_EQ(MaxDifference(m, marker), 0);
    }

    // The cell is recovered from the rows: lengths and angles between edge vectors.
    RandomInteger generator(11);
    UniformRandomSequence lengths(generator, 2, 40), angles(generator, 60, 120);
    for (int i = 0; i < 200; ++i) {
        const double cell[6] = {lengths(), lengths(), lengths(), angles(), angles(), angles()};
        Matrix3x3 m;
        m.FractionalToCartesian(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]);
        // A refused cell leaves m with the zeros it was constructed with, so a zero first element
        // marks the refusal.
        if (m(0, 0) == 0)
            continue; // angles that close no cell
        double row[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                row[r][c] = m(r, c);
        auto dot = [&](int p, int q) { return row[p][0] * row[q][0] + row[p][1] * row[q][1] + row[p][2] * row[q][2]; };
        auto angle = [&](int p, int q) { return std::acos(dot(p, q) / std::sqrt(dot(p, p) * dot(q, q))) * 180 / kMatrixTestPi; };
        EXPECT_NEAR(std::sqrt(dot(0, 0)), cell[0], 1e-10);
        EXPECT_NEAR(std::sqrt(dot(1, 1)), cell[1], 1e-10);
        EXPECT_NEAR(std::sqrt(dot(2, 2)), cell[2], 1e-10);
        // Alpha lies between the second and third edges, beta between the first and third, gamma
        // between the first and second. Each angle is thus checked against the pair of rows that
        // leaves out the edge of the same position.
        EXPECT_NEAR(angle(1, 2), cell[3], 1e-8);
        EXPECT_NEAR(angle(0, 2), cell[4], 1e-8);
        EXPECT_NEAR(angle(0, 1), cell[5], 1e-8);
    }
}

TEST(Matrix3x3, Invert)
{
    // The element (0, 0) is zero, so elimination without exchanging rows would divide by zero
    // here. This matrix is its own inverse.
    Matrix3x3 swap(0, 1, 0, 1, 0, 0, 0, 0, 1);
    swap.Invert();
    EXPECT_EQ(MaxDifference(swap, Matrix3x3(0, 1, 0, 1, 0, 0, 0, 0, 1)), 0);
    // The middle column is zero, so the determinant is 0 and Invert() must leave the matrix as it
    // was.
    const Matrix3x3 singular(1, 0, 3, 4, 0, 6, 7, 0, 9);
    Matrix3x3 m = singular;
    m.Invert();
    EXPECT_EQ(MaxDifference(m, singular), 0);

    RandomInteger generator(5);
    UniformRandomSequence seq(generator, -1, 1);
    for (int i = 0; i < 50; ++i) {
        const Matrix3x3 a = RandomMatrix(seq);
        // Close to singular, the rounding error of the inverse grows beyond the fixed 1e-9 bound,
        // so such draws are skipped.
        if (std::abs(Determinant(a)) < 1e-3)
            continue;
        Matrix3x3 inverse = a;
        inverse.Invert();
        EXPECT_LT(MaxDifference(a * inverse, Matrix3x3(Matrix3x3::IdentityMatrix)), 1e-9);
    }
    Matrix4x4 t;
    t.SetTranslation(1, 2, 3);
    // With points on the left, the translation acts first and the rotation second. The inverse
    // must therefore undo a translation that the rotation has mixed in, not just negate the last
    // row.
    t *= Matrix4x4(Point3d(1, 1, 0), 40);
    Matrix4x4 back = t;
    back.Invert();
    ExpectNear(Point3d(4, -5, 6) * t * back, 4, -5, 6, 1e-5);
}

// Checks the convention of SVD(): s goes in as the input and comes back as the diagonal, with
// input = u * s * v. The factor v is already the right-hand one and isn't transposed again. The
// tolerance is absolute, so callers scale it with the input.
void ExpectValidSVD(const Matrix3x3& input, double tol)
{
    Matrix3x3 s = input, u, v;
    Matrix3x3::SVD(s, u, v);
    const Matrix3x3 identity(Matrix3x3::IdentityMatrix);
    EXPECT_LT(MaxDifference(u * s * v, input), tol);
    EXPECT_LT(MaxDifference(u * Transposed(u), identity), tol);
    EXPECT_LT(MaxDifference(v * Transposed(v), identity), tol);
    // Singular values come in descending order and are not negative. Off the diagonal the test
    // wants exact zeros, not small remainders.
    EXPECT_GE(s(0, 0), s(1, 1));
    EXPECT_GE(s(1, 1), s(2, 2));
    EXPECT_GE(s(2, 2), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_EQ(s(i, j), 0);
            }
}

TEST(Matrix3x3, SingularValueDecomposition)
{
    Matrix3x3 d(1, 0, 0, 0, -3, 0, 0, 0, 2), u, v;
    Matrix3x3::SVD(d, u, v);
    // The input diagonal 1, -3, 2 comes back as 3, 2, 1: sorted, with the minus sign moved into u
    // or v.
    EXPECT_NEAR(d(0, 0), 3, 1e-15);
    EXPECT_NEAR(d(1, 1), 2, 1e-15);
    EXPECT_NEAR(d(2, 2), 1, 1e-15);

    RandomInteger generator(1);
    UniformRandomSequence seq(generator, -1, 1);
    for (int i = 0; i < 1000; ++i)
        ExpectValidSVD(RandomMatrix(seq), 1e-12);

    // Degenerate inputs: zero, rank one and two, repeated values, zero rows and columns.
    const Matrix3x3 special[] = {
        Matrix3x3(),
        Matrix3x3(1, 2, 3, 2, 4, 6, 3, 6, 9),
        Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9),
        Matrix3x3(Matrix3x3::IdentityMatrix),
        Matrix3x3(0, 0, 0, 0, 5, 0, 0, 0, 0),
        Matrix3x3(0, 1, 0, 0, 0, 1, 0, 0, 0),
        Matrix3x3(1e-200, 0, 0, 0, 1e200, 0, 0, 0, 1),
        Matrix3x3(2, 0, 0, 0, 2, 1e-9, 0, 0, 2),
    };
    for (const Matrix3x3& m : special) {
        double scale = 0;
        for (int i = 0; i < 9; ++i)
            scale = std::max(scale, std::abs(m.Get(i / 3, i % 3)));
        // The bound grows with the largest element, so 5 allows 5e-12. The floor of 1 matters for
        // the zero matrix, where a bound of 0 could never satisfy the strict comparison.
        ExpectValidSVD(m, 1e-12 * std::max(scale, 1.0));
    }
}

// Random matrices from 1e-300 to 1e300 against numpy's singular values
// (testdata/svd_reference.txt, written by make_svd_reference.py beside this file).
TEST(Matrix3x3, SingularValuesAgreeWithNumpyAtEveryScale)
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/svd_reference.txt");
    ASSERT_TRUE(in) << "reference file missing";
    std::string line;
    int cases = 0;
    double worst = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string text;
        // One line holds the exponent, the nine elements and the three reference values, so the
        // elements start at index 1 and the singular values at index 10.
        double values[1 + 9 + 3];
        for (double& v : values) {
            // Fields are extracted as text and converted by strtod, so the stream fails only when
            // a field is absent. The check after the loop catches a line with fewer than 13
            // fields.
            fields >> text;
            v = std::strtod(text.c_str(), nullptr);
        }
        ASSERT_FALSE(fields.fail()) << line;
        const Matrix3x3 input(values + 1);
        Matrix3x3 s = input, u, v;
        EXPECT_TRUE(Matrix3x3::SVD(s, u, v)) << line;
        for (int k = 0; k < 3; ++k) {
            const double expected = values[10 + k];
            // The error is relative because an absolute bound would accept anything for matrices
            // near 1e-300 and reject rounding for those near 1e300.
            const double relative = std::abs(s(k, k) - expected) / expected;
            worst = std::max(worst, relative);
            EXPECT_LE(relative, 1e-12) << "exponent " << values[0] << " value " << k << ": " << s(k, k) << " vs "
                                       << expected;
        }
        ++cases;
    }
    // The loop checks nothing if the file is empty or cut short, so the number of cases is fixed
    // as well.
    EXPECT_EQ(cases, 660);
    RecordProperty("worst_relative_difference", std::to_string(worst));
}

TEST(Matrix3x3, SingularValueDecompositionRefusesEntriesThatAreNotNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {inf, -inf, nan}) {
        const Matrix3x3 input(1, 2, 3, 4, bad, 6, 7, 8, 9);
        Matrix3x3 s = input, u, v;
        // An infinite or NaN element makes SVD() return false with s still holding the input and
        // both factors usable: u is checked to be the identity.
        EXPECT_FALSE(Matrix3x3::SVD(s, u, v));
        EXPECT_EQ(s.Get(0, 2), 3);
        EXPECT_EQ(MaxDifference(u, Matrix3x3(Matrix3x3::IdentityMatrix)), 0);
    }
    Matrix3x3 zero, u, v;
    // A zero matrix has rank 0 but is a valid input, so it must not be reported like the refused
    // ones.
    EXPECT_TRUE(Matrix3x3::SVD(zero, u, v));
}

TEST(Matrix3x3, PrincipalAxesAndPlanarity)
{
    const Point3d::Array line = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {4, 4, 0}};
    // The starting value is far from the answer, so the check below shows that the centre is
    // overwritten and not added to. The mean of 0, 1, 2 and 4 is 1.75.
    Point3d centre(9, 9, 9), a1, a2, a3;
    double p1, m1, p2, m2, p3, m3;
    Matrix3x3::PCA(line, centre, a1, a2, a3, p1, m1, p2, m2, p3, m3);
    ExpectNear(centre, 1.75, 1.75, 0);
    // The sign of a principal axis is arbitrary, hence the absolute value.
    EXPECT_NEAR(std::abs(a1.Dot(Point3d(1, 1, 0))) / std::sqrt(2.0), 1, 1e-6);
    // p1 and m1 are the reaches from the centre to either side along the first axis, 2.25 and 1.75
    // times the square root of 2 in some order. Only their sum, the full length of the line, is
    // independent of the axis sign.
    EXPECT_NEAR(p1 + m1, 4 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(p2 + m2 + p3 + m3, 0, 1e-6);

    Point3d end1, end2;
    Matrix3x3::BestFittingLine(line, end1, end2);
    EXPECT_NEAR(end1.Distance(end2), 4 * std::sqrt(2.0), 1e-5);

    const Point3d::Array square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Point3d corners[4];
    Matrix3x3::BestFittingPlane(square, corners);
    // The square has equal spread along both of its directions, so the corners may be turned
    // within the plane. Only their height is determined.
    for (const Point3d& c : corners)
        EXPECT_NEAR(c.GetZ(), 0, 1e-6);

    // Height of a regular tetrahedron with unit edges, about 0.816. Its spread is the same in all
    // directions, so no plane comes within 0.1 of its points.
    const double h = std::sqrt(2.0 / 3.0);
    const Point3d::Array tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}, {0.5, std::sqrt(3.0) / 6, h}};
    // Two points always share a plane, so even a tolerance of 0 must accept them, as it must the
    // empty set below.
    EXPECT_TRUE(IsPlanar({{0, 0, 0}, {5, 1, 2}}, 0));
    EXPECT_TRUE(IsPlanar({{0, 0, 0}, {5, 1, 2}, {-1, 3, 7}}, 0.001));
    EXPECT_TRUE(IsPlanar(square, 0.001));
    EXPECT_FALSE(IsPlanar(tetrahedron, 0.1));
    EXPECT_TRUE(IsPlanar({}, 0));
}

TEST(Matrix3x3, CentresOfLargeSetsAreExact)
{
    // Float running sums of this many far-off points drift by whole units.
    Point3d::Array many(300000, Point3d(1000.1, -2000.3, 0.7));
    many.push_back(Point3d(1000.1, -2000.3, 0.7));
    Point3d centre(5, 5, 5), a1, a2, a3;
    double p1, m1, p2, m2, p3, m3;
    Matrix3x3::PCA(many, centre, a1, a2, a3, p1, m1, p2, m2, p3, m3);
    EXPECT_EQ(centre, Point3d(1000.1, -2000.3, 0.7));
    // All points coincide, so the reaches are zero only if the centre equals the point exactly,
    // without even a rounding error.
    EXPECT_EQ(p1 + m1 + p2 + m2 + p3 + m3, 0);

    Point3d::Array shifted = many;
    for (Point3d& p : shifted)
        p += Point3d(1, 2, 3);
    Point3d::Array probe = {Point3d(0, 0, 0)};
    // Coincident points determine a shift but no rotation. The probe lies about 2236 units from
    // their centre, so the slightest unwanted turn would move it well past the 1e-3 bound.
    RMSBestFit(many, shifted, probe);
    ExpectNear(probe[0], 1, 2, 3, 1e-3);
}

TEST(Matrix4x4, HomogeneousTransforms)
{
    Matrix4x4 t;
    t.SetTranslation(1, 2, 3);
    ExpectNear(Point3d(1, 1, 1) * t, 2, 3, 4);
    // Rotate() applies the upper left block only and leaves out the translation.
    ExpectNear(t.Rotate(Point3d(1, 1, 1)), 1, 1, 1);
    ExpectNear(t.GetTranslation(), 1, 2, 3);

    // Rotation about the line through (1, 0, 0) along z.
    const Matrix4x4 about(Point3d(0, 0, 1), Point3d(1, 0, 0), 90);
    // Relative to the axis the point is (1, 0, 5). The quarter turn makes it (0, 1, 5), and adding
    // (1, 0, 0) back gives (1, 1, 5).
    ExpectNear(Point3d(2, 0, 5) * about, 1, 1, 5);
    ExpectNear(Point3d(1, 0, 0) * about, 1, 0, 0);

    Matrix4x4 zeroW;
    zeroW = Matrix3x3();
    // The homogeneous weight is 0 here, and Point3d::maximum is returned in place of a division by
    // it. A default Matrix4x4 gives the same result, so it must be set before it can transform
    // points.
    EXPECT_EQ(Point3d(1, 2, 3) * zeroW, Point3d::maximum);
    EXPECT_EQ(Point3d(1, 2, 3) * Matrix4x4(), Point3d::maximum);

    Matrix4x4 scale;
    scale.SetScale(2, 3, 4);
    ExpectNear(Point3d(1, 1, 1) * scale, 2, 3, 4);
    Matrix4x4 reflect;
    reflect.SetReflection(YAxis);
    ExpectNear(Point3d(1, 1, 1) * reflect, 1, -1, 1);
    Matrix4x4 cell(Matrix4x4::IdentityMatrix);
    cell.FractionalToCartesian(10, 10, 10, 90, 90, 120);
    // The point (0, 1, 0) picks out the second row, the same hexagonal edge as in the 3x3 test.
    ExpectNear(Point3d(0, 1, 0) * cell, -5, 8.660254, 0, 1e-5);
    EXPECT_EQ(cell(3, 3), 1);
}

TEST(Matrix, ArchiveFormIsRowMajorDoubles)
{
    const Matrix3x3 m3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Bytes b3 = StoreBytes([&](CArchive& ar) { ar << m3; });
    ASSERT_EQ(b3.size(), 72u);
    double second = 0;
    std::memcpy(&second, b3.data() + 8, 8);
    // Bytes 8 to 15 hold element (0, 1). Storage by columns would put 4 there.
    EXPECT_EQ(second, 2);
    Matrix3x3 back3;
    LoadBytes(b3, [&](CArchive& ar) { back3.Serialize(ar); });
    EXPECT_EQ(MaxDifference(back3, m3), 0);

    Matrix4x4 m4;
    for (int i = 0; i < 16; ++i)
        m4(i / 4, i % 4) = i + 0.5;
    const Bytes b4 = StoreBytes([&](CArchive& ar) { ar << m4; });
    ASSERT_EQ(b4.size(), 128u);
    double fifth = 0;
    std::memcpy(&fifth, b4.data() + 32, 8);
    EXPECT_EQ(fifth, 4.5); // element (1, 0)
    Matrix4x4 back4;
    LoadBytes(b4, [&](CArchive& ar) { back4.Serialize(ar); });
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back4(i / 4, i % 4), i + 0.5);

    // A truncated matrix raises and leaves the target alone.
    Matrix3x3 kept = m3;
    // With 71 of the 72 bytes the read must fail before any element of the target changes, not
    // after filling the first eight.
    EXPECT_THROW(LoadBytes(Bytes(b3.begin(), b3.end() - 1), [&](CArchive& ar) { ar >> kept; }), CArchiveException);
    EXPECT_EQ(MaxDifference(kept, m3), 0);
}

TEST(Matrix, TextStreams)
{
    std::ostringstream out;
    out << Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9.5);
    // Without a field width each element is followed by a space, the last one included.
    EXPECT_EQ(out.str(), "1 2 3 4 5 6 7 8 9.5 ");
    std::ostringstream wide;
    wide.width(3);
    wide << Matrix3x3(Matrix3x3::IdentityMatrix);
    // With a field width the padding alone separates the elements, and the width applies to all
    // nine although a stream drops it after each formatted value.
    EXPECT_EQ(wide.str(), "  1  0  0  0  1  0  0  0  1");

    Matrix3x3 m(Matrix3x3::IdentityMatrix);
    std::istringstream shortText("1 2 3 4 5 6 7 8");
    shortText >> m;
    // With eight numbers the last element keeps its old value, here the 1 of the identity.
    EXPECT_EQ(m(2, 2), 1);
    std::istringstream full("1 2 3 4 5 6 7 8 9");
    full >> m;
    EXPECT_EQ(m(2, 2), 9);

    std::ostringstream printed;
    Matrix3x3(Matrix3x3::IdentityMatrix).Print(printed);
    // Three fields of ten characters and a line end make the 31 characters of the first row.
    EXPECT_EQ(printed.str().substr(0, 31), "  1.000000  0.000000  0.000000\n");
}

TEST(AnisotropicDisplacement, DefaultsAndMatrices)
{
    const AnisotropicDisplacement unit;
    EXPECT_EQ(unit.GetU11(), 1);
    EXPECT_EQ(unit.GetU33(), 1);
    EXPECT_EQ(unit.GetU12(), 0);
    EXPECT_EQ(unit.GetSigu11(), 0);
    const AnisotropicDisplacement adp(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    // The constructor takes the diagonal first, then U12, U13, U23, then the six uncertainties in
    // the same order. Both matrices are symmetric, so 4, 5 and 6 each appear twice.
    EXPECT_EQ(MaxDifference(adp.GetMatrix(), Matrix3x3(1, 4, 5, 4, 2, 6, 5, 6, 3)), 0);
    EXPECT_EQ(MaxDifference(adp.GetUncertaintyMatrix(), Matrix3x3(7, 10, 11, 10, 8, 12, 11, 12, 9)), 0);
}

TEST(RMSBestFit, RecoversARigidMotion)
{
    RandomInteger generator(9);
    UniformRandomSequence seq(generator, -10, 10);
    for (int trial = 0; trial < 20; ++trial) {
        Point3d::Array from;
        for (int i = 0; i < 30; ++i)
            from.push_back(Point3d::Random(seq));
        // The arguments are an axis direction, a point on the axis and an angle. The factor 18
        // stretches the range of -10 to 10 to -180 to 180 degrees.
        Matrix4x4 motion(Point3d::Random(seq), Point3d::Random(seq), seq() * 18);
        Point3d::Array to;
        for (const Point3d& p : from)
            to.push_back(p * motion);

        Point3d::Array moved = from;
        // The motion is found from the first two sets and applied to the third, which may hold
        // other points, as the single-pair case below shows.
        RMSBestFit(from, to, moved);
        for (std::size_t i = 0; i < from.size(); ++i)
            EXPECT_LT(moved[i].Distance(to[i]), 1e-4) << trial;
    }
}

TEST(RMSBestFit, EdgeCases)
{
    const Point3d::Array pts = {{1, 2, 3}, {4, -5, 6}, {0, 1, -1}};
    Point3d::Array moved = pts;
    RMSBestFit(pts, pts, moved);
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_LT(moved[i].Distance(pts[i]), 1e-6);

    Point3d::Array one = {{1, 1, 1}};
    Point3d::Array target = {{2, 3, 4}};
    Point3d::Array shifted = {{0, 0, 0}, {1, 0, 0}};
    // One pair fixes only a translation, (2, 3, 4) - (1, 1, 1) = (1, 2, 3). The second point is
    // off the centre and would reveal any added rotation.
    RMSBestFit(one, target, shifted);
    ExpectNear(shifted[0], 1, 2, 3);
    ExpectNear(shifted[1], 2, 2, 3);

    // A shorter target uses only the common pairs.
    Point3d::Array shortTarget = {{2, 3, 4}};
    Point3d::Array shiftedAgain = {{0, 0, 0}};
    RMSBestFit(pts, shortTarget, shiftedAgain);
    // Only the first pair counts: (2, 3, 4) - (1, 2, 3) gives the shift (1, 1, 1).
    ExpectNear(shiftedAgain[0], 1, 1, 1);

    Point3d::Array untouched = pts;
    // Without any pair there is no motion to find, and the third set stays as it was.
    RMSBestFit({}, pts, untouched);
    EXPECT_EQ(untouched, pts);
}

// Starting points where a search over plane rotations finds no better plane: the exact half
// turn, a line matched to itself reversed, and a mirror image (whose best proper fit keeps
// the distances and is no reflection).
TEST(RMSBestFit, HalfTurnsReversedLinesAndMirrorImages)
{
    const Point3d::Array shape = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {-1, -1, 0.5}, {2, 1, -1}};
    for (const Point3d& axis : {Point3d(0, 0, 1), Point3d(1, 0, 0), Point3d(1, 1, 0)}) {
        const Matrix4x4 halfTurn(axis, 180.0);
        Point3d::Array to, moved = shape;
        for (const Point3d& p : shape)
            to.push_back(p * halfTurn);
        RMSBestFit(shape, to, moved);
        for (std::size_t i = 0; i < shape.size(); ++i)
            EXPECT_LT(moved[i].Distance(to[i]), 1e-5) << axis;
    }

    const Point3d::Array line = {{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {3, 6, 0}};
    const Point3d::Array reversed(line.rbegin(), line.rend());
    Point3d::Array flipped = line;
    // Any twist about the line fits equally well, but it doesn't move points on the line, so the
    // result can still be compared point by point.
    RMSBestFit(line, reversed, flipped);
    for (std::size_t i = 0; i < line.size(); ++i)
        EXPECT_LT(flipped[i].Distance(reversed[i]), 1e-5);

    Point3d::Array mirror, fitted = shape;
    for (const Point3d& p : shape)
        mirror.push_back(Point3d(p.GetX(), p.GetY(), -p.GetZ()));
    RMSBestFit(shape, mirror, fitted);
    double before = 0, after = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // Unmoved, the last three points miss their mirror images by 6, 1 and 2 along z. The fit
        // must do better than that, though no proper motion can match the image exactly.
        before += Distance2(shape[i], mirror[i]);
        after += Distance2(fitted[i], mirror[i]);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NEAR(fitted[i].Distance(fitted[j]), shape[i].Distance(shape[j]), 1e-5);
    }
    EXPECT_LT(after, before);
    // A proper motion keeps the handedness of the first three points.
    const double volume = DotProduct(CrossProduct(fitted[1] - fitted[0], fitted[2] - fitted[0]), fitted[3] - fitted[0]);
    // This signed volume is -14 for the original shape and would be +14 for its mirror image.
    // Distances alone can't tell the two apart, so the signs are compared through the product.
    const double original = DotProduct(CrossProduct(shape[1] - shape[0], shape[2] - shape[0]), shape[3] - shape[0]);
    EXPECT_GT(volume * original, 0);
}

} // namespace
} // namespace Halcyne
