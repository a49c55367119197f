// The crystal build's tree-free searches: wrapping, repeated own atoms, operator images that
// coincide modulo the lattice (orbit sizes over every setting of the tables) and fragments.
#include "datamodel/structure/crystal/CrystalBuildGeometry.h"

#include "core/tests/CoreTestHelpers.h"
#include "datamodel/structure/crystal/CellUtil.h"
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>

namespace Halcyne {
namespace {

namespace G = CrystalBuildGeometry;
using testing::ExpectNear;

Matrix3x3 FracToCart(double a, double b, double c, double alpha, double beta, double gamma)
{
    Matrix3x3 m;
    CellUtil::MakeCellMatrix(a, b, c, alpha, beta, gamma, m, CellUtil::OrientationAAlongX);
    return m.Transpose();
}

Matrix3x3 Inverse(Matrix3x3 m)
{
    return m.Invert();
}

TEST(CrystalBuildGeometry, WrapIntoTheHomeCell)
{
    ExpectNear(G::Wrap(Point3d(-0.25, 1.5, 3.0)), 0.75, 0.5, 0.0);
    // A tiny negative value would round to 1 in single precision: it wraps to 0.
    EXPECT_EQ(G::Wrap(Point3d(-1e-9, 0, 0)).GetX(), 0.0f);
    EXPECT_EQ(G::RoundToLatticeStep(-0.5), 0);
    EXPECT_EQ(G::RoundToLatticeStep(-0.51), -1);
    EXPECT_EQ(G::RoundToLatticeStep(1e12), 32767);
    EXPECT_EQ(G::RoundToLatticeStep(std::nan("")), 0);
}

TEST(CrystalBuildGeometry, RepeatedOwnAtoms)
{
    const Matrix3x3 cube = FracToCart(10, 10, 10, 90, 90, 90);
    const Matrix3x3 oblique = FracToCart(10, 10, 10, 90, 120, 90);
    struct Case {
        const char* what;
        Matrix3x3 cell;
        std::vector<Point3d> frac;
        std::vector<uint8_t> repeated;
    };
    const Case cases[] = {
        {"0.01 A apart: the second goes", cube, {Point3d(0.5, 0.5, 0.5), Point3d(0.501, 0.5, 0.5)}, {0, 1}},
        {"near 1 and near 0: the one near 1 goes", cube, {Point3d(0.9999, 0.2, 0.3), Point3d(0.0, 0.2, 0.3)}, {1, 0}},
        {"the same in the other order", cube, {Point3d(0.0, 0.2, 0.3), Point3d(0.9999, 0.2, 0.3)}, {0, 1}},
        {"across two faces in opposite senses", cube, {Point3d(0.0, 0.9999, 0.3), Point3d(0.9999, 0.0, 0.3)}, {0, 1}},
        {"a lattice vector away", cube, {Point3d(0.1, 0.2, 0.3), Point3d(2.1, -0.8, 0.3)}, {0, 1}},
        {"three at one place: the first stays", cube,
         {Point3d(0.3, 0.3, 0.3), Point3d(0.3, 0.3, 0.3), Point3d(0.3, 0.3, 0.3001)}, {0, 1, 1}},
        {"0.1 A apart stay", cube, {Point3d(0.5, 0.5, 0.5), Point3d(0.51, 0.5, 0.5)}, {0, 0}},
        // 0.045 A apart across the face x = 0 of a cell whose faces are 8.66 A apart.
        {"oblique cell, across a face", oblique, {Point3d(0.0051, 0.5, 0.5), Point3d(0.99990, 0.5, 0.49740)}, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::FindRepeatedAtoms(c.frac, c.cell, 0.05), c.repeated) << c.what;
}

TEST(CrystalBuildGeometry, PeriodicPointSetFindsTheSmallestIndex)
{
    const Matrix3x3 f = FracToCart(10, 12, 14, 90, 90, 90);
    G::PeriodicPointSet set(f, Inverse(f), 0.05);
    EXPECT_EQ(set.FindFirst(Point3d(0.5, 0.5, 0.5)), -1);
    set.Add(Point3d(0.9999, 0.5, 0.0));
    set.Add(Point3d(0.5, 0.5, 0.5));
    set.Add(Point3d(0.0, 0.5, 0.9999));
    EXPECT_EQ(set.FindFirst(Point3d(0.5, 0.5, 0.5)), 1);
    EXPECT_EQ(set.FindFirst(Point3d(0.0, 0.5, 0.0)), 0); // both stored points match across faces
    EXPECT_EQ(set.FindFirst(Point3d(0.001, 0.5, 0.001)), 0);
    EXPECT_EQ(set.FindFirst(Point3d(0.01, 0.5, 0.01)), -1);

    // In an oblique cell a point 0.0051 from the face x = 0 (in fractions of a = 10 A) can lie
    // within 0.05 A of a point beyond that face.
    const Matrix3x3 oblique = FracToCart(10, 10, 10, 90, 120, 90);
    G::PeriodicPointSet slanted(oblique, Inverse(oblique), 0.05);
    slanted.Add(Point3d(0.99990, 0.5, 0.49740));
    EXPECT_EQ(slanted.FindFirst(Point3d(0.0051, 0.5, 0.5)), 0);
}

// Every setting of the tables: the images that match no earlier one are exactly the orbit,
// for points on special positions (coordinates in 48ths, written with four decimals as
// files give them).
TEST(CrystalBuildGeometry, UnmatchedImagesAreTheOrbit)
{
    const double values[] = {0.0, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 5.0 / 48};
    std::vector<std::array<double, 3>> points;
    for (double x : values)
        for (double y : values)
            for (double z : values)
                points.push_back({x, y, z});

    std::vector<Point3d> images;
    std::vector<int> earlier;
    std::vector<LatticeOffset> offsets;
    for (int s = 1; s < kSpaceGroupSettingCount; ++s) {
        const SpaceGroupSetting& setting = SpaceGroupSettings[s];
        const std::vector<BuiltOperator> ops = SpaceGroupBuilder::BuildOperators(setting);
        const bool hexagonal = setting.number >= 143 && setting.number <= 194 &&
                               std::string(setting.qualifier) != "Rhombohedral";
        const Matrix3x3 f = hexagonal ? FracToCart(10, 10, 12, 90, 90, 120)
                                      : (setting.number <= 2 ? FracToCart(9, 10, 11, 80, 85, 95)
                                                             : FracToCart(10, 10, 10, 90, 90, 90));
        const Matrix3x3 toFrac = Inverse(f);
        for (const auto& p : points) {
            std::set<std::array<int, 3>> orbit;
            images.clear();
            for (const BuiltOperator& op : ops) {
                double q[3];
                for (int i = 0; i < 3; ++i)
                    q[i] = op.matrix[i][0] * p[0] + op.matrix[i][1] * p[1] + op.matrix[i][2] * p[2] + op.matrix[i][3];
                std::array<int, 3> key;
                for (int i = 0; i < 3; ++i)
                    key[i] = ((static_cast<int>(std::lround(q[i] * 48)) % 48) + 48) % 48;
                orbit.insert(key);
                double r[3];
                for (int i = 0; i < 3; ++i)
                    r[i] = std::round(p[i] * 1e4) / 1e4;
                images.emplace_back(
                    op.matrix[0][0] * r[0] + op.matrix[0][1] * r[1] + op.matrix[0][2] * r[2] + op.matrix[0][3],
                    op.matrix[1][0] * r[0] + op.matrix[1][1] * r[1] + op.matrix[1][2] * r[2] + op.matrix[1][3],
                    op.matrix[2][0] * r[0] + op.matrix[2][1] * r[1] + op.matrix[2][2] * r[2] + op.matrix[2][3]);
            }
            G::MatchEarlierImages(images, f, toFrac, 0.05, earlier, offsets);
            const auto unmatched = std::count(earlier.begin(), earlier.end(), -1);
            ASSERT_EQ(static_cast<std::size_t>(unmatched), orbit.size())
                << "setting " << s << " (" << setting.shortSymbol << ") point " << p[0] << " " << p[1] << " " << p[2];
            for (std::size_t k = 0; k < images.size(); ++k) {
                if (earlier[k] < 0)
                    continue;
                // The matched image is the earlier one moved by the offset.
                const Point3d& m = images[earlier[k]];
                for (int i = 0; i < 3; ++i)
                    ASSERT_NEAR(images[k][i], m[i] + offsets[k].GetAt(i), 1e-3) << s;
            }
        }
    }
}

G::LatticeGraph GraphOf(int n, const std::vector<std::array<int, 5>>& bonds)
{
    // Each bond (i, k, oa, ob, oc) is listed at both ends, in the order given.
    std::vector<std::vector<std::pair<int, LatticeOffset>>> rows(n);
    for (const auto& b : bonds) {
        rows[b[0]].push_back({b[1], LatticeOffset(b[2], b[3], b[4])});
        rows[b[1]].push_back({b[0], LatticeOffset(-b[2], -b[3], -b[4])});
    }
    G::LatticeGraph g;
    for (const auto& row : rows) {
        for (const auto& [k, o] : row)
            g.AddNeighbour(k, o);
        g.EndEntry();
    }
    return g;
}

TEST(CrystalBuildGeometry, FragmentsOfMoleculesAndPolymers)
{
    // Two molecules (0-1-2 with 2 bonded across the a face; 3-4) and a chain 5-6 that repeats
    // along b: 6 is bonded to 5 of the next cell.
    const G::LatticeGraph g = GraphOf(7, {{0, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {3, 4, 0, 0, -1}, {5, 6, 0, 0, 0},
                                          {6, 5, 0, 1, 0}});
    G::FragmentLabels labels;
    G::LabelFragments(g, labels);
    EXPECT_EQ(labels.fragment, (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_TRUE(labels.offset[2].IsSame(LatticeOffset(1, 0, 0)));
    EXPECT_TRUE(labels.offset[4].IsSame(LatticeOffset(0, 0, -1)));
    EXPECT_EQ(labels.closes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 2, 2}));
    EXPECT_EQ(labels.count, 3);

    // A neighbour outside the list is ignored.
    G::LatticeGraph outside;
    outside.AddNeighbour(-1, LatticeOffset());
    outside.EndEntry();
    G::LabelFragments(outside, labels);
    EXPECT_EQ(labels.fragment, (std::vector<int>{0}));
}

TEST(CrystalBuildGeometry, FragmentOffsetsStayConsistentInAnyOrder)
{
    // A random tree of entries in a random order forces joins and merges of every kind: every
    // bond must end up between offsets that differ by the bond's own lattice step.
    std::mt19937 random(7);
    const int n = 2000;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::array<int, 5>> bonds;
    std::uniform_int_distribution<int> step(-1, 1);
    for (int i = 1; i < n; ++i) {
        const int parent = std::uniform_int_distribution<int>(0, i - 1)(random);
        bonds.push_back({order[i], order[parent], step(random), step(random), step(random)});
    }
    const G::LatticeGraph g = GraphOf(n, bonds);
    G::FragmentLabels labels;
    G::LabelFragments(g, labels);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(labels.fragment[i], labels.fragment[0]);
    for (const auto& b : bonds) {
        const LatticeOffset o(b[2], b[3], b[4]);
        ASSERT_TRUE((labels.offset[b[0]] + o).IsSame(labels.offset[b[1]]));
    }
    EXPECT_TRUE(std::all_of(labels.closes.begin(), labels.closes.end(), [](uint8_t c) { return c == 0; }));
}

} // namespace
} // namespace Halcyne
