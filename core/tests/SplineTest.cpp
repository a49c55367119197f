// Splines: point counts, the textbook bases, Hermite curves with smoothing, per-spline state
// and the refusal of inputs too short to evaluate.
#include "core/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Halcyne::Point3d;
using Halcyne::Spline;

Point3d::Array XPoints(std::initializer_list<double> xs)
{
    Point3d::Array points;
    for (const double x : xs)
        points.emplace_back(x, 0, 0);
    return points;
}

// Each step turns by 1.75 radians and climbs 1.5, so the points lie neither on a line nor in a
// plane and an error in any coordinate shows.
Point3d::Array Helix(int n)
{
    Point3d::Array points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(2.3 * std::cos(i * 1.75), 2.3 * std::sin(i * 1.75), 1.5 * i);
    return points;
}

// A tolerance of 0 asks for equal coordinates; the tests use it where a curve must hit a point
// exactly.
void ExpectNear(const Point3d& a, const Point3d& b, double tolerance = 1e-5)
{
    EXPECT_NEAR(a.GetX(), b.GetX(), tolerance);
    EXPECT_NEAR(a.GetY(), b.GetY(), tolerance);
    EXPECT_NEAR(a.GetZ(), b.GetZ(), tolerance);
}

// Textbook forms of one window at t.
Point3d UniformBSpline(const Point3d* p, double t)
{
    // The weights add up to 1 for every t. At t = 0 they are 1/6, 4/6, 1/6 and 0, so the curve
    // passes near p[1] but in general not through it.
    const double u = 1 - t;
    const double w[4] = {u * u * u / 6, (3 * t * t * t - 6 * t * t + 4) / 6, (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6,
                         t * t * t / 6};
    return w[0] * p[0] + w[1] * p[1] + w[2] * p[2] + w[3] * p[3];
}

Point3d CatmullRom(const Point3d* p, double t)
{
    // At t = 0 the sum reduces to p[1] and at t = 1 to p[2], so the curve runs through the two
    // middle points of the window.
    const double t2 = t * t;
    const double t3 = t2 * t;
    return 0.5 * (2 * p[1] + (-1 * p[0] + p[2]) * t + (2 * p[0] - 5 * p[1] + 4 * p[2] - p[3]) * t2 +
                  (-1 * p[0] + 3 * p[1] - 3 * p[2] + p[3]) * t3);
}

TEST(Spline, CubicPointCounts)
{
    Spline spline(Spline::BSpline);
    EXPECT_EQ(spline.GetGranularity(), 6);
    // Filled beforehand, so that the empty result below proves that old contents are cleared.
    Point3d::Array curve = XPoints({9, 9});
    // A window needs four points; three give no curve.
    EXPECT_EQ(spline.GetCubicSpline(XPoints({0, 1, 2}), curve), 1);
    EXPECT_TRUE(curve.empty());
    spline.SetGranularity(10);
    spline.GetCubicSpline(XPoints({0, 1, 2, 3, 4}), curve);
    // Five points make two overlapping windows, each with 10 curve points.
    EXPECT_EQ(curve.size(), 20u);
    spline.SetGranularity(0);
    spline.GetCubicSpline(XPoints({0, 1, 2, 3, 4}), curve);
    // A granularity of 0 yields no points and clears the 20 left from the call before.
    EXPECT_TRUE(curve.empty());
}

TEST(Spline, TextbookBases)
{
    // Six points give three windows, and at granularity 5 that makes the 15 curve points expected
    // below.
    const Point3d::Array points = Helix(6);
    struct Case {
        Spline::SplineType type;
        double tension;
        double bias;
        Point3d (*reference)(const Point3d*, double);
    };
    const Case cases[] = {
        {Spline::BSpline, 1.0, 0.0, UniformBSpline},
        {Spline::Cardinal, 0.5, 0.0, CatmullRom},
        {Spline::Beta, 0.0, 1.0, UniformBSpline}, // Barsky's beta-spline at bias 1, tension 0
    };
    for (const Case& c : cases) {
        Spline spline(c.type);
        spline.SetTension(c.tension);
        spline.SetBias(c.bias);
        spline.SetGranularity(5);
        Point3d::Array curve;
        spline.GetCubicSpline(points, curve);
        ASSERT_EQ(curve.size(), 15u);
        for (std::size_t w = 0; w < 3; ++w) {
            // The parameter runs 0, 0.2 up to 0.8. The value 1 is left out because it is where the
            // next window starts. Window w reads points w to w + 3, so the last one ends on the
            // sixth point.
            for (int i = 0; i < 5; ++i)
                ExpectNear(curve[w * 5 + static_cast<std::size_t>(i)], c.reference(&points[w], i / 5.0));
        }
    }
}

TEST(Spline, ConstructorDefaults)
{
    // The B-spline at its default tension is the standard one: for x = 0, 0, 6, 0 its first
    // point is 1.
    Spline bspline(Spline::BSpline);
    Point3d::Array curve;
    bspline.GetCubicSpline(XPoints({0, 0, 6, 0}), curve);
    ASSERT_EQ(curve.size(), 6u);
    // Worked out with the weights at t = 0: 0/6 + 4 * 0/6 + 6/6 = 1.
    EXPECT_NEAR(curve[0].GetX(), 1.0, 1e-6);

    // The cardinal spline defaults to Catmull-Rom: each window starts on its second point.
    Spline cardinal(Spline::Cardinal);
    const Point3d::Array points = Helix(5);
    cardinal.GetCubicSpline(points, curve);
    // Two windows of the default six points each, so index 6 is the start of the second window.
    ASSERT_EQ(curve.size(), 12u);
    ExpectNear(curve[0], points[1]);
    ExpectNear(curve[6], points[2]);
}

TEST(Spline, EachSplineKeepsItsOwnBasis)
{
    const Point3d::Array points = Helix(7);
    Spline coarse(Spline::BSpline);
    coarse.SetGranularity(4);
    Spline fine(Spline::Cardinal);
    fine.SetGranularity(9);
    Point3d::Array expectedCoarse;
    Point3d::Array expectedFine;
    // Temporary copies produce the reference curves, so coarse and fine themselves are first
    // evaluated in the loop below.
    Spline(coarse).GetCubicSpline(points, expectedCoarse);
    Spline(fine).GetCubicSpline(points, expectedFine);

    // Used alternately, neither disturbs the other.
    for (int round = 0; round < 2; ++round) {
        Point3d::Array curve;
        coarse.GetCubicSpline(points, curve);
        ASSERT_EQ(curve.size(), expectedCoarse.size());
        for (std::size_t i = 0; i < curve.size(); ++i)
            ExpectNear(curve[i], expectedCoarse[i], 0);
        fine.GetCubicSpline(points, curve);
        ASSERT_EQ(curve.size(), expectedFine.size());
        for (std::size_t i = 0; i < curve.size(); ++i)
            ExpectNear(curve[i], expectedFine[i], 0);
    }

    // A new granularity rebuilds the parameter table at the next evaluation.
    coarse.SetGranularity(3);
    Point3d::Array curve;
    coarse.GetCubicSpline(points, curve);
    // Seven points give four windows of three points. Index 1 is then at t = 1/3, where the old
    // granularity of 4 would have put it at 1/4.
    ASSERT_EQ(curve.size(), 12u);
    ExpectNear(curve[1], UniformBSpline(&points[0], 1.0 / 3));
}

TEST(Spline, HermitePassesThroughItsPoints)
{
    Spline spline(Spline::Hermite);
    Point3d::Array points = Helix(4);
    const Point3d::Array original = points;
    Point3d::Array curve;
    // Six steps count both ends of a segment, and neighbouring segments share their joint: 3
    // segments * 5 + 1 = 16 points. The given points therefore sit at indices 0, 5, 10 and 15.
    EXPECT_EQ(spline.GetHermiteSpline(points, 4, curve, nullptr, nullptr, 0, 6, 1.0), 16);
    // The return value, not the size of the array, says how many entries belong to the curve.
    EXPECT_EQ(curve.size(), 4u * 7u); // sized for every point, not trimmed
    ExpectNear(curve[0], original[0], 0);
    ExpectNear(curve[5], original[1], 0);
    ExpectNear(curve[10], original[2], 0);
    ExpectNear(curve[15], original[3], 0);
    // With no smoothing passes the input points must stay as they were.
    for (std::size_t i = 0; i < 4; ++i)
        ExpectNear(points[i], original[i], 0);

    // Start and end points set the end tangents: here along the chain, so the curve leaves
    // the first point heading away from the start point.
    const Point3d before = original[0] - (original[1] - original[0]);
    EXPECT_EQ(spline.GetHermiteSpline(points, 4, curve, &before, nullptr, 0, 6, 1.0), 16);
    const Point3d heading = curve[1] - curve[0];
    EXPECT_GT(heading.Dot(original[0] - before), 0);

    // Two points make one segment.
    Point3d::Array two = {Point3d(0, 0, 0), Point3d(3, 0, 0)};
    // One segment of five steps: 1 * 4 + 1 = 5 points, the last on the end point.
    EXPECT_EQ(spline.GetHermiteSpline(two, 2, curve, nullptr, nullptr, 0, 5, 1.0), 5);
    ExpectNear(curve[4], two[1], 0);
    EXPECT_NEAR(curve[2].GetY(), 0, 1e-6);
}

TEST(Spline, HermiteSmoothingMovesInteriorPoints)
{
    Spline spline(Spline::Hermite);
    Point3d::Array points = {Point3d(0, 0, 0), Point3d(1, 2, 0), Point3d(2, -2, 0), Point3d(3, 2, 0), Point3d(4, 0, 0)};
    const Point3d::Array original = points;
    Point3d::Array curve;
    // Four segments of five steps give 4 * 4 + 1 = 17 points. The three smoothing passes change
    // the points array in place, so callers who need the originals must keep a copy.
    EXPECT_EQ(spline.GetHermiteSpline(points, 5, curve, nullptr, nullptr, 3, 5, 1.0), 17);
    ExpectNear(points[0], original[0], 0);
    ExpectNear(points[4], original[4], 0);
    for (std::size_t i = 1; i < 4; ++i) {
        // Measures how far a point's y lies from the midpoint of its neighbours. Before smoothing
        // that is 3, 4 and 3 for the interior points; each distance must shrink, while the two end
        // points stay fixed.
        const double before = std::fabs(original[i].GetY() - 0.5 * (original[i - 1].GetY() + original[i + 1].GetY()));
        const double after = std::fabs(points[i].GetY() - 0.5 * (points[i - 1].GetY() + points[i + 1].GetY()));
        EXPECT_LT(after, before) << i;
    }
    // The curve runs through the smoothed points.
    ExpectNear(curve[4], points[1], 0);
    ExpectNear(curve[16], points[4], 0);
}

TEST(Spline, HermiteRefusesInputsTooShort)
{
    Spline spline(Spline::Hermite);
    Point3d::Array points = Helix(4);
    struct Case {
        int count;
        int steps;
    };
    // Refused are fewer than two points, a count above the four points supplied, and fewer than
    // two steps per segment.
    const Case cases[] = {{1, 6}, {0, 6}, {-1, 6}, {5, 6}, {4, 1}, {4, 0}, {4, -3}};
    for (const Case& c : cases) {
        // A refused call must leave the output alone, so the marker point has to survive.
        // GetCubicSpline differs here: it empties its output.
        Point3d::Array curve = {Point3d(9, 9, 9)};
        EXPECT_EQ(spline.GetHermiteSpline(points, c.count, curve, nullptr, nullptr, 2, c.steps, 1.0), 0)
            << c.count << " " << c.steps;
        ASSERT_EQ(curve.size(), 1u);
        EXPECT_EQ(curve[0].GetX(), 9);
    }
    Point3d::Array empty;
    Point3d::Array curve;
    EXPECT_EQ(spline.GetHermiteSpline(empty, 0, curve, nullptr, nullptr, 0, 6, 1.0), 0);
    EXPECT_TRUE(curve.empty());
}

TEST(Spline, HermiteSingleEndsAndTangents)
{
    const Point3d p0(1, 2, 3);
    const Point3d p1(4, 0, -1);
    const Point3d t0(1, 0, 0);
    const Point3d t1(0, 1, 0);
    ExpectNear(Spline::HermiteSingle(p0, p1, t0, t1, 0), p0, 0);
    ExpectNear(Spline::HermiteSingle(p0, p1, t0, t1, 1), p1, 0);
    // At 0.5 the Hermite weights are 1/2 for both ends and 1/8 and -1/8 for the tangents, which
    // gives (2.625, 0.875, 1).
    ExpectNear(Spline::HermiteSingle(p0, p1, t0, t1, 0.5), 0.5 * (p0 + p1) + 0.125 * (t0 - t1));
}

} // namespace
