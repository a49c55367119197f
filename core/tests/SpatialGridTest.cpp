// The shared spatial grid: cell coordinates, the search order around a position, and sweeps
// that meet every pair of neighbouring cells once - against brute force on clouds near the
// origin and spread over a vast range, with points that are not finite.
#include "core/SpatialGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Halcyne::kGridSearchOffsets;
using Halcyne::Point3d;
using Halcyne::SpatialGrid;
using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

// Clumps spread over [centre - half, centre + half], with a few points that are not finite.
Point3d::Array Cloud(std::size_t n, double centre, double half, unsigned seed)
{
    // The fixed seed makes the cloud repeatable, so a failing case can be run again with the same
    // points.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(centre - half, centre + half);
    std::uniform_real_distribution<double> clump(-3, 3);
    Point3d::Array points;
    double cx = 0, cy = 0, cz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A new clump centre is drawn for every 20 points. Points of one clump stay within 3 of it
        // on each axis, so neighbouring occupied cells exist even when the clumps themselves lie
        // millions of units apart.
        if (i % 20 == 0) {
            cx = spread(rng);
            cy = spread(rng);
            cz = spread(rng);
        }
        // Indices 5, 102, 199 and so on become NaN points. They take up an index but belong to no
        // cell, so the member lists must skip those numbers rather than close the gap.
        if (i % 97 == 5)
            points.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0, 0);
        else
            points.emplace_back(cx + clump(rng), cy + clump(rng), cz + clump(rng));
    }
    return points;
}

// The real cell of every finite point, grouped.
std::map<Key, std::vector<int>> CellsByBruteForce(const SpatialGrid& grid, const Point3d::Array& points)
{
    // Tuples compare by x, then y, then z. The tests rely on this: the position of a key in the
    // map is taken as the index of the same cell in the grid.
    std::map<Key, std::vector<int>> cells;
    for (std::size_t i = 0; i < points.size(); ++i) {
        SpatialGrid::CellKey k;
        // CellOf refuses points that are not finite, which leaves them out here just as in the
        // grid. Indices are added in rising order, so each list also states the order expected
        // within a cell.
        if (grid.CellOf(points[i], k))
            cells[{k.x, k.y, k.z}].push_back(static_cast<int>(i));
    }
    return cells;
}

TEST(SpatialGrid, CellCoordinatesCountFromTheGridOrigin)
{
    const SpatialGrid grid(2.0);
    // With cells of size 2 the count starts at -1290: (0 + 1290) / 2 = 645. At -1290.5 the
    // quotient is -0.25 and must round down to -1; cutting off the fraction would merge the cells
    // on both sides of the origin.
    EXPECT_EQ(grid.CellCoordinate(0.0), 645);
    EXPECT_EQ(grid.CellCoordinate(-1290.0), 0);
    EXPECT_EQ(grid.CellCoordinate(-1290.5), -1);
    EXPECT_EQ(grid.CellCoordinate(1.999), 645);
    EXPECT_EQ(grid.CellCoordinate(2.0), 646);
    // Huge coordinates are held at plus or minus 4e18. That is well inside the 64-bit range of
    // about 9.2e18, so stepping to a neighbouring cell cannot overflow.
    EXPECT_EQ(grid.CellCoordinate(1e300), 4000000000000000000);
    EXPECT_EQ(grid.CellCoordinate(-1e300), -4000000000000000000);
    SpatialGrid::CellKey key;
    // One infinite coordinate is enough for a point to have no cell.
    EXPECT_FALSE(grid.CellOf(Point3d(0, std::numeric_limits<double>::infinity(), 0), key));
    // 1e-320 is positive but subnormal, and its reciprocal lies beyond the range of a double, so
    // testing for a size above zero alone would not reject it.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-320}) {
        SpatialGrid invalid(bad);
        EXPECT_FALSE(invalid.IsValid()) << bad;
        const Point3d p(1, 2, 3);
        invalid.Build(&p, 1, SpatialGrid::Searches::AroundPositions);
        EXPECT_EQ(invalid.GetCellCount(), 0u);
        // The visitor would stop at the first cell by answering true, so a false result shows that
        // it was offered none.
        EXPECT_FALSE(invalid.VisitCellsAround(p, [](std::size_t) { return true; }));
    }
}

TEST(SpatialGrid, CellsHoldTheirPointsInOrderAndComeInCoordinateOrder)
{
    for (const double centre : {0.0, 1e9}) {
        for (const double half : {40.0, 1e7}) {  // compact, and renumbered over a vast span
            SCOPED_TRACE(std::to_string(centre) + " +- " + std::to_string(half));
            const Point3d::Array points = Cloud(3000, centre, half, 11);
            SpatialGrid grid(2.5);
            grid.Build(points.data(), points.size(), SpatialGrid::Searches::AroundPositions);
            const std::map<Key, std::vector<int>> expected = CellsByBruteForce(grid, points);
            // Fatal on a mismatch, because the loop below uses c as a cell index and must not run
            // past the grid's cells.
            ASSERT_EQ(grid.GetCellCount(), expected.size());
            std::size_t c = 0;
            for (const auto& [key, members] : expected) {  // std::map walks keys in order
                // This checks two orders at once: cell c must be the c-th key in coordinate order,
                // and its points must appear by rising index.
                EXPECT_EQ(std::vector<int>(grid.CellBegin(c), grid.CellEnd(c)), members);
                ++c;
            }
        }
    }
}

TEST(SpatialGrid, CellsAroundAPositionComeInSearchOrder)
{
    // One point at the centre of each of the 27 cells around (0.5, 0.5, 0.5).
    Point3d::Array points;
    for (const auto& o : kGridSearchOffsets)
        points.emplace_back(0.5 + o[0], 0.5 + o[1], 0.5 + o[2]);
    // After reversing, the point for offset k has index 26 - k. Cells visited in storage order
    // would therefore not pass for cells visited in search order.
    std::reverse(points.begin(), points.end());
    SpatialGrid grid(1.0);
    grid.Build(points.data(), points.size(), SpatialGrid::Searches::AroundPositions);
    std::vector<int> visited;
    // A visitor that answers false lets the search go on through all 27 cells, and the call then
    // returns false itself.
    EXPECT_FALSE(grid.VisitCellsAround(Point3d(0.5, 0.5, 0.5), [&](std::size_t cell) {
        // Each cell holds exactly one point, so its first member identifies the cell.
        visited.push_back(*grid.CellBegin(cell));
        return false;
    }));
    std::vector<int> expected;
    for (int k = 0; k < 27; ++k)
        expected.push_back(26 - k);
    EXPECT_EQ(visited, expected);
    for (int k = 0; k < 27; ++k) {
        const int* o = kGridSearchOffsets[k];
        // SearchRank must be the inverse of the offset table: changing the order of one without
        // the other breaks this.
        EXPECT_EQ(SpatialGrid::SearchRank(o[0], o[1], o[2]), k);
    }
    // A visit that answers true stops the search.
    int visits = 0;
    EXPECT_TRUE(grid.VisitCellsAround(Point3d(0.5, 0.5, 0.5), [&](std::size_t) { return ++visits == 3; }));
    EXPECT_EQ(visits, 3);
    // Far away, or not finite: no cells.
    EXPECT_FALSE(grid.VisitCellsAround(Point3d(5.5, 0.5, 0.5), [](std::size_t) { return true; }));
    EXPECT_FALSE(grid.VisitCellsAround(Point3d(std::nan(""), 0, 0), [](std::size_t) { return true; }));

    // The same as a table by search rank.
    std::ptrdiff_t cells[27];
    // Entry k holds the index of the cell at search offset k, so callers can go straight to a
    // given neighbour.
    ASSERT_TRUE(grid.FindCellsAround(Point3d(0.5, 0.5, 0.5), cells));
    for (int k = 0; k < 27; ++k)
        EXPECT_EQ(*grid.CellBegin(static_cast<std::size_t>(cells[k])), 26 - k) << k;
    EXPECT_FALSE(grid.FindCellsAround(Point3d(5.5, 0.5, 0.5), cells));
    // Even when nothing is found the table is filled: -1 marks each empty neighbour, so no entry
    // of the earlier call survives.
    EXPECT_EQ(std::count(std::begin(cells), std::end(cells), -1), 27);
}

TEST(SpatialGrid, CellsAroundAPositionInAGridOfWideKeys)
{
    // 2^20 points two cells apart along the diagonal: renumbered, the cells need 22 bits per
    // axis, more than a 64-bit key holds. Their cells are still found around a position.
    const std::size_t n = std::size_t{1} << 20;
    Point3d::Array points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Point i lies in cell 2i of each axis, counted from the cell at zero. Its nearest fellow
        // is two cells away, so the block of 27 cells around it holds no other point.
        const double c = 2.0 * static_cast<double>(i) + 0.5;
        points.emplace_back(c, c, c);
    }
    SpatialGrid grid(1.0);
    grid.Build(points.data(), n, SpatialGrid::Searches::AroundPositions);
    ASSERT_EQ(grid.GetCellCount(), n);
    for (const std::size_t i : {std::size_t{0}, std::size_t{12345}, n - 1}) {
        std::vector<int> found;
        // The shift by 0.7 moves x from 0.5 to 1.2, into the empty cell next door. The search has
        // to start from an unoccupied cell and still reach point i; point i + 1 stays out of reach
        // because its y and z are two cells away.
        grid.VisitCellsAround(points[i] + Point3d(0.7, 0, 0), [&](std::size_t cell) {
            found.push_back(*grid.CellBegin(cell));
            return false;
        });
        EXPECT_EQ(found, std::vector<int>{static_cast<int>(i)});
        std::ptrdiff_t cells[27];
        ASSERT_TRUE(grid.FindCellsAround(points[i], cells));
        // Rank 0 is the position's own cell.
        EXPECT_EQ(*grid.CellBegin(static_cast<std::size_t>(cells[0])), static_cast<int>(i));
    }
}

// Both sweeps meet every pair of neighbouring occupied cells (and every cell with itself)
// exactly once, and the cells around each point's position are its cell's neighbours.
TEST(SpatialGrid, SweepsMeetEveryNeighbouringPairOnce)
{
    // The cell itself and 13 of its 26 neighbours, one from each opposite pair: (1, 0, 0) is
    // listed, (-1, 0, 0) is not. Adding an opposite would make the walk meet those pairs twice.
    constexpr int walkOffsets[14][3] = {
        {0, 0, 0},  {1, 0, 0},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 1},  {0, 1, 1},
        {1, 1, 1},  {-1, 0, 1}, {0, 0, 1},   {1, 0, 1},  {-1, -1, 1}, {0, -1, 1}, {1, -1, 1},
    };
    for (const double half : {30.0, 1e8}) {
        SCOPED_TRACE(half);
        const Point3d::Array points = Cloud(4000, 0, half, 5);
        SpatialGrid grid(2.0);
        grid.Build(points.data(), points.size(), SpatialGrid::Searches::AroundPositions);
        const std::map<Key, std::vector<int>> byKey = CellsByBruteForce(grid, points);
        std::vector<Key> keys;
        for (const auto& entry : byKey)
            keys.push_back(entry.first);
        std::set<std::pair<std::size_t, std::size_t>> expected;
        // Starting b at a puts in the pair of each cell with itself and keeps the smaller index
        // first.
        for (std::size_t a = 0; a < keys.size(); ++a)
            for (std::size_t b = a; b < keys.size(); ++b) {
                const auto [ax, ay, az] = keys[a];
                const auto [bx, by, bz] = keys[b];
                if (std::abs(ax - bx) <= 1 && std::abs(ay - by) <= 1 && std::abs(az - bz) <= 1)
                    expected.insert({a, b});
            }

        // Multisets keep repeats. Comparing as sets finds missing or surplus pairs, and comparing
        // sizes afterwards finds pairs met twice.
        std::multiset<std::pair<std::size_t, std::size_t>> swept, walked;
        grid.VisitNeighbourCellPairs([&](std::size_t a, std::size_t b) {
            // The offset runs from a to b and must match the difference of the real coordinates,
            // also where the vast span makes the grid renumber its cells.
            const std::array<int, 3> d = grid.CellOffset(a, b);
            const auto [ax, ay, az] = keys[a];
            const auto [bx, by, bz] = keys[b];
            EXPECT_EQ(d[0], bx - ax);
            EXPECT_EQ(d[1], by - ay);
            EXPECT_EQ(d[2], bz - az);
            // Either cell of a pair may be reported first, so pairs are put in ascending order
            // before they are compared.
            swept.insert({std::min(a, b), std::max(a, b)});
        });
        grid.VisitCellsAtOffsets(walkOffsets, [&](std::size_t a, std::size_t b) { walked.insert({std::min(a, b), std::max(a, b)}); });
        EXPECT_EQ(std::set(swept.begin(), swept.end()), expected);
        EXPECT_EQ(swept.size(), expected.size());
        EXPECT_EQ(std::set(walked.begin(), walked.end()), expected);
        EXPECT_EQ(walked.size(), expected.size());

        // A sample of every 37th point is enough here, since each one is compared with all cells.
        for (std::size_t i = 0; i < points.size(); i += 37) {
            SpatialGrid::CellKey k;
            if (!grid.CellOf(points[i], k))
                continue;
            std::set<std::size_t> around;
            grid.VisitCellsAround(points[i], [&](std::size_t cell) {
                around.insert(cell);
                return false;
            });
            std::set<std::size_t> neighbours;
            for (std::size_t c = 0; c < keys.size(); ++c) {
                const auto [x, y, z] = keys[c];
                if (std::abs(x - k.x) <= 1 && std::abs(y - k.y) <= 1 && std::abs(z - k.z) <= 1)
                    neighbours.insert(c);
            }
            EXPECT_EQ(around, neighbours);
        }
    }
}

} // namespace
