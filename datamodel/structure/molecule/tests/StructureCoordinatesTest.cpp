// Chain and ring coordinate generators.
#include "datamodel/structure/molecule/StructureCoordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Halcyne::Point3d;
using Halcyne::StructureCoordinates;

TEST(StructureCoordinatesTest, ChainIsZigzagAlongX)
{
    Point3d::Array points;
    StructureCoordinates::GetChainCoords(1.54, 4, points);
    ASSERT_EQ(points.size(), 4u);
    const Point3d expected[] = {Point3d(0, 0, 0), Point3d(1.33364, 0.77, 0), Point3d(2.66728, 0, 0), Point3d(4.00092, 0.77, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(points[static_cast<std::size_t>(i)].Compare(expected[i], 1e-5)) << i;

    Point3d::Array kept = {Point3d(1, 2, 3)};
    StructureCoordinates::GetChainCoords(1.54, 0, kept);
    EXPECT_EQ(kept.size(), 1u);
}

TEST(StructureCoordinatesTest, ChainByLength)
{
    struct Case {
        double L, length;
        std::size_t n;
    } cases[] = {
        {1.54, 2.0004, 0}, {1.54, 2.0005, 2}, {1.54, 4.0, 3}, {0, 10.0, 0}, {-1, 10.0, 0},
        {1e-9, 10.0, static_cast<std::size_t>(StructureCoordinates::kMaxAtoms)},
        {1.54, std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        Point3d::Array points = {Point3d(9, 9, 9)};
        StructureCoordinates::GetChainCoords(c.L, c.length, points);
        EXPECT_EQ(points.size(), c.n) << c.L << " " << c.length;
    }
}

TEST(StructureCoordinatesTest, RingsOfGivenSize)
{
    Point3d::Array points;
    StructureCoordinates::GetRingCoords(1.4, 6, points);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_TRUE(points[0].Compare(Point3d(0, 1.4, 0), 1e-6));
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(points[i].Length(), 1.4, 1e-6);
        EXPECT_NEAR(points[i].Distance(points[(i + 1) % 6]), 1.4, 1e-6);
    }
    EXPECT_GT(points[1].GetX(), 0); // clockwise seen from +z

    StructureCoordinates::GetRingCoords(1.4, 3, points);
    EXPECT_NEAR(points[0].Length(), 1.4 / std::sqrt(3.0), 1e-6);

    StructureCoordinates::GetRingCoords(1.4, 1, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Point3d::origin);

    for (double L : {0.0, -1.0, std::nan("")}) {
        StructureCoordinates::GetRingCoords(L, 6, points);
        EXPECT_TRUE(points.empty()) << L;
    }
}

TEST(StructureCoordinatesTest, RingsOfGivenRadius)
{
    Point3d::Array bySize, byRadius;
    StructureCoordinates::GetRingCoords(1.4, 6, bySize);
    StructureCoordinates::GetRingCoords(1.4, 1.4, byRadius);
    ASSERT_EQ(byRadius.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(byRadius[i].Compare(bySize[i], 1e-6));

    struct Case {
        double L, radius;
        std::size_t n;
    } cases[] = {
        {1.4, 0, 0}, {1.4, -2, 0}, {0, 1.4, 0}, {5, 1, 2},
        {1e-12, 1.4, static_cast<std::size_t>(StructureCoordinates::kMaxAtoms)},
    };
    for (const Case& c : cases) {
        StructureCoordinates::GetRingCoords(c.L, c.radius, byRadius);
        EXPECT_EQ(byRadius.size(), c.n) << c.L << " " << c.radius;
    }
}

} // namespace
