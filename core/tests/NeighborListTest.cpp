// Neighbour grid: search order, strict cutoffs, the one-cell reach, the nearest-point bound,
// pairs against brute force on clouds inside and far outside the original grid, and points
// that are not finite.
#include "core/NeighborList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace {

using Halcyne::NeighborList;
using Halcyne::Point3d;

double SquaredDistance(const Point3d& a, const Point3d& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    const double dz = a.GetZ() - b.GetZ();
    return dx * dx + dy * dy + dz * dz;
}

// Clumps of 30 points, each within 1.5 cells of a centre spread over the given range, so that
// close pairs fall within cells and across their faces wherever the clumps lie.
Point3d::Array RandomCloud(std::size_t n, double centre, double halfWidth, double cell, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(centre - halfWidth, centre + halfWidth);
    std::uniform_real_distribution<double> clump(-1.5 * cell, 1.5 * cell);
    Point3d::Array points;
    double cx = 0, cy = 0, cz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 30 == 0) {
            cx = spread(rng);
            cy = spread(rng);
            cz = spread(rng);
        }
        points.emplace_back(cx + clump(rng), cy + clump(rng), cz + clump(rng));
    }
    return points;
}

TEST(NeighborList, AddNumbersPointsInOrder)
{
    NeighborList grid(2.0, 1003);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Point3d points[] = {Point3d(0, 0, 0), Point3d(1e6, -1e6, 5), Point3d(nan, 0, 0), Point3d(-3, 2, 1)};
    int expected = 0;
    for (const Point3d& p : points)
        EXPECT_EQ(grid.Add(p), expected++);
}

TEST(NeighborList, SearchOrderFollowsTheOffsetTable)
{
    // One point at the centre of each of the 27 cells around (0.5, 0.5, 0.5), added in the
    // reverse of the search order; a second point in the centre cell comes back after the first.
    const int table[27][3] = {
        {0, 0, 0},   {-1, 0, 0},   {1, 0, 0},   {0, 1, 0},   {-1, 1, 0},  {1, 1, 0},  {0, -1, 0},
        {-1, -1, 0}, {1, -1, 0},   {0, 1, -1},  {-1, 1, -1}, {1, 1, -1},  {0, 0, -1}, {-1, 0, -1},
        {1, 0, -1},  {0, -1, -1},  {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},  {-1, 1, 1}, {1, 1, 1},
        {0, 0, 1},   {-1, 0, 1},   {1, 0, 1},   {0, -1, 1},  {-1, -1, 1}, {1, -1, 1},
    };
    NeighborList grid(1.0, 1003);
    int indexOf[27];
    for (int k = 26; k >= 0; --k)
        indexOf[k] = grid.Add(Point3d(0.5 + table[k][0], 0.5 + table[k][1], 0.5 + table[k][2]));
    const int second = grid.Add(Point3d(0.6, 0.5, 0.5));

    std::vector<int> result = {-7}; // results are appended
    EXPECT_EQ(grid.GetNeighbors(Point3d(0.5, 0.5, 0.5), 2.0, result), indexOf[0]);
    ASSERT_EQ(result.size(), 29u);
    EXPECT_EQ(result[0], -7);
    EXPECT_EQ(result[1], indexOf[0]);
    EXPECT_EQ(result[2], second);
    for (int k = 1; k < 27; ++k)
        EXPECT_EQ(result[static_cast<std::size_t>(k) + 2], indexOf[k]) << k;
}

TEST(NeighborList, CutoffsAreStrictAndReachOneCell)
{
    NeighborList grid(2.0, 1003);
    const int origin = grid.Add(Point3d(0, 0, 0));
    const int one = grid.Add(Point3d(1, 0, 0));
    const int far = grid.Add(Point3d(4.5, 0, 0)); // two cells from the origin's cell

    std::vector<int> result;
    EXPECT_EQ(grid.GetNeighbors(Point3d(0, 0, 0), 1.0, result), origin); // itself, at distance 0
    EXPECT_EQ(result, std::vector<int>{origin});                        // 1.0 away is not below 1.0

    result.clear();
    EXPECT_EQ(grid.GetNeighbors(Point3d(0, 0, 0), 10.0, result), origin);
    EXPECT_EQ(std::count(result.begin(), result.end(), one), 1);
    EXPECT_EQ(std::count(result.begin(), result.end(), far), 0); // beyond the 27 cells

    result.clear();
    EXPECT_EQ(grid.GetNeighbors(Point3d(0.9, 0, 0), result), one); // cell size as cutoff
    EXPECT_EQ(result.size(), 2u);

    NeighborList empty(2.0, 1003);
    result.clear();
    EXPECT_EQ(empty.GetNeighbors(Point3d(0, 0, 0), result), -1);
    EXPECT_TRUE(result.empty());
}

TEST(NeighborList, NearestIsTheFirstOfEqualDistancesBelowTheBound)
{
    NeighborList grid(1.0, 1003);
    const int a = grid.Add(Point3d(0.25, 0.5, 0.5));
    const int b = grid.Add(Point3d(0.75, 0.5, 0.5));
    std::vector<int> result;
    EXPECT_EQ(grid.GetNeighbors(Point3d(0.5, 0.5, 0.5), result), a);
    EXPECT_EQ(result, (std::vector<int>{a, b}));

    // The nearest-point search starts at 645 cell sizes, compared with squared distances.
    NeighborList wide(100.0, 1003);
    const int distant = wide.Add(Point3d(181, 181, 1)); // squared distance 64800 from the query
    result.clear();
    EXPECT_EQ(wide.GetNeighbors(Point3d(1, 1, 1), 300.0, result), -1);
    EXPECT_EQ(result, std::vector<int>{distant});
}

TEST(NeighborList, PairsWithinAndAcrossCellsOnce)
{
    NeighborList grid(1.0, 1003);
    const int a = grid.Add(Point3d(0.1, 0.1, 0.1));
    const int b = grid.Add(Point3d(0.3, 0.1, 0.1)); // same cell as a
    const int c = grid.Add(Point3d(1.2, 0.1, 0.1)); // next cell along x
    grid.Add(Point3d(5, 5, 5));                      // alone
    std::vector<int> first = {-1};
    std::vector<int> second = {-2};
    EXPECT_EQ(grid.GetPairs(first, second), 3);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(first[1], a); // same cell: storage order
    EXPECT_EQ(second[1], b);
    EXPECT_EQ(first[2], b); // c is 0.9 from b and 1.1 from a
    EXPECT_EQ(second[2], c);
}

// Every pair below the cell size, as (smaller index, larger index), sorted.
std::vector<std::pair<int, int>> BrutePairs(const Point3d::Array& points, double cell)
{
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            if (SquaredDistance(points[i], points[j]) < cell * cell)
                pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return pairs;
}

TEST(NeighborList, PairsEqualBruteForceOnRandomClouds)
{
    struct Case {
        std::size_t n;
        double centre;
        double halfWidth;
        double cell;
        unsigned seed;
    };
    const Case cases[] = {
        {1500, 0, 5, 3.0, 1},       // one dense region well inside the original grid
        {1500, 0, 1e4, 400.0, 2},   // reaching 10^4 A, a grid of 1290 cells still covers it
        {1500, 0, 1e4, 2.0, 3},     // reaching 10^4 A, far outside the original 1290 cells
        {1500, 9e3, 600, 1.5, 4},   // wholly outside the original grid
        {1500, -9e3, 600, 1.5, 5},  // wholly outside, on the negative side
        {1500, 0, 1290, 1.0, 6},    // across the faces of the original grid
    };
    for (const Case& c : cases) {
        const Point3d::Array points = RandomCloud(c.n, c.centre, c.halfWidth, c.cell, c.seed);
        NeighborList grid(c.cell, 1003);
        for (const Point3d& p : points)
            grid.Add(p);
        std::vector<int> first;
        std::vector<int> second;
        const int count = grid.GetPairs(first, second);
        ASSERT_EQ(count, static_cast<int>(first.size()));
        ASSERT_EQ(first.size(), second.size());
        std::vector<std::pair<int, int>> pairs;
        for (std::size_t i = 0; i < first.size(); ++i)
            pairs.emplace_back(std::min(first[i], second[i]), std::max(first[i], second[i]));
        std::sort(pairs.begin(), pairs.end());
        const std::vector<std::pair<int, int>> expected = BrutePairs(points, c.cell);
        EXPECT_EQ(pairs, expected) << "seed " << c.seed; // equal sorted lists: each pair once
        EXPECT_GT(expected.size(), 1000u) << "seed " << c.seed;

        // Neighbour queries agree too, with the nearest of the found points.
        // Queries near stored points, so that most find some.
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<double> jitter(-0.5 * c.cell, 0.5 * c.cell);
        std::size_t hits = 0;
        for (std::size_t k = 0; k < points.size(); k += 7) {
            const Point3d q = points[k] + Point3d(jitter(rng), jitter(rng), jitter(rng));
            const double cutoff = 0.7 * c.cell;
            std::vector<int> found;
            const int nearest = grid.GetNeighbors(q, cutoff, found);
            std::vector<int> brute;
            int bruteNearest = -1;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const double d2 = SquaredDistance(points[i], q);
                if (d2 < cutoff * cutoff) {
                    brute.push_back(static_cast<int>(i));
                    if (bruteNearest < 0 || d2 < SquaredDistance(points[static_cast<std::size_t>(bruteNearest)], q))
                        bruteNearest = static_cast<int>(i);
                }
            }
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, brute) << "seed " << c.seed;
            hits += found.size();
            if (!brute.empty()) {
                EXPECT_EQ(SquaredDistance(points[static_cast<std::size_t>(nearest)], q),
                          SquaredDistance(points[static_cast<std::size_t>(bruteNearest)], q));
            } else {
                EXPECT_EQ(nearest, -1);
            }
        }
        EXPECT_GT(hits, 200u) << "seed " << c.seed;
    }
}

TEST(NeighborList, QueriesBetweenAddsSeeEveryPointSoFar)
{
    // The pattern of a builder that looks for a close point before adding each new one; cells
    // fill past several block sizes on the way.
    const Point3d::Array points = RandomCloud(600, 0, 4, 1.0, 9);
    NeighborList grid(1.0, 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::vector<int> found;
        grid.GetNeighbors(points[i], 0.5, found);
        std::vector<int> expected;
        for (std::size_t j = 0; j < i; ++j) {
            if (SquaredDistance(points[i], points[j]) < 0.25)
                expected.push_back(static_cast<int>(j));
        }
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << i;
        ASSERT_EQ(grid.Add(points[i]), static_cast<int>(i));
    }
}

TEST(NeighborList, SearchesBetweenAddsKeepTheOrderOfOneFilledAtOnce)
{
    // Batches of 1 to 40 points with searches between them (as a crystal build asks about an
    // atom before adding its images): every answer, order and nearest included, equals that of
    // a list given the same points before its first search, and so do the pairs at the end.
    const Point3d::Array points = RandomCloud(3000, 0, 6, 1.0, 11);
    NeighborList growing(1.0, 1003);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> batch(1, 40);
    std::size_t added = 0;
    while (added < points.size()) {
        const std::size_t end = std::min(points.size(), added + static_cast<std::size_t>(batch(rng)));
        for (; added < end; ++added)
            ASSERT_EQ(growing.Add(points[added]), static_cast<int>(added));
        NeighborList whole(1.0, 1003);
        for (std::size_t i = 0; i < added; ++i)
            whole.Add(points[i]);
        for (std::size_t q = 0; q < added; q += 13) {
            const Point3d probe = points[q] + Point3d(0.3, -0.2, 0.1);
            std::vector<int> found;
            std::vector<int> expected;
            const int nearest = growing.GetNeighbors(probe, 0.9, found);
            ASSERT_EQ(nearest, whole.GetNeighbors(probe, 0.9, expected)) << added;
            ASSERT_EQ(found, expected) << added;
        }
    }
    NeighborList whole(1.0, 1003);
    for (const Point3d& p : points)
        whole.Add(p);
    std::vector<int> first, second, wholeFirst, wholeSecond;
    EXPECT_EQ(growing.GetPairs(first, second), whole.GetPairs(wholeFirst, wholeSecond));
    EXPECT_EQ(first, wholeFirst);
    EXPECT_EQ(second, wholeSecond);
}

TEST(NeighborList, PointsThatAreNotFiniteHaveNoNeighbours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    NeighborList grid(2.0, 1003);
    const int a = grid.Add(Point3d(0, 0, 0));
    grid.Add(Point3d(nan, 0, 0));
    grid.Add(Point3d(0, nan, 0));
    grid.Add(Point3d(inf, 0, 0));
    grid.Add(Point3d(inf, 0, 0));
    const int b = grid.Add(Point3d(0.5, 0, 0));
    std::vector<int> first;
    std::vector<int> second;
    EXPECT_EQ(grid.GetPairs(first, second), 1);
    EXPECT_EQ(first, std::vector<int>{a});
    EXPECT_EQ(second, std::vector<int>{b});

    std::vector<int> result;
    EXPECT_EQ(grid.GetNeighbors(Point3d(nan, 0, 0), 100.0, result), -1);
    EXPECT_EQ(grid.GetNeighbors(Point3d(0, -inf, 0), 100.0, result), -1);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(grid.GetNeighbors(Point3d(0.2, 0, 0), result), a);
    EXPECT_EQ(result, (std::vector<int>{a, b}));
}

TEST(NeighborList, ExtremeCoordinatesAndCellSizes)
{
    // Near the float limit: cell coordinates are clamped, distances still decide.
    NeighborList grid(1e-3, 1003);
    const int a = grid.Add(Point3d(3e38, -3e38, 3e38));
    const int b = grid.Add(Point3d(3e38, -3e38, 3e38));
    grid.Add(Point3d(-3e38, 0, 0));
    std::vector<int> first;
    std::vector<int> second;
    EXPECT_EQ(grid.GetPairs(first, second), 1);
    EXPECT_EQ(first, std::vector<int>{a});
    EXPECT_EQ(second, std::vector<int>{b});

    // A cell size that is not a positive number makes a grid in which nothing is near.
    for (const double cell : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        NeighborList bad(cell, 1003);
        EXPECT_EQ(bad.Add(Point3d(0, 0, 0)), 0);
        EXPECT_EQ(bad.Add(Point3d(0, 0, 0)), 1);
        std::vector<int> result;
        EXPECT_EQ(bad.GetNeighbors(Point3d(0, 0, 0), 5.0, result), -1);
        EXPECT_EQ(bad.GetPairs(first, second), 1);
    }
}

} // namespace
