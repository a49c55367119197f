// Isosurface builder: the case table's rule, the smallest cases, shared vertices, boxes off the
// grid, and closed sphere meshes against the analytic area and volume.
#include "datamodel/surface/IsoSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace Halcyne {
namespace {

// Each row gives the two corners joined by one cube edge. The index here starts at 0, while the
// case table numbers edges from 1, so row 8, {0, 4}, is the table's edge 9. Corners 0, 1, 3 and 4
// sit at the origin and one step along x, y and z.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
constexpr double kIsoPi = 3.14159265358979323846;

using Triangle = std::array<int, 3>;

// A triangle up to rotation: the smallest edge first.
Triangle Canonical(Triangle t)
{
    // Rotation keeps the cyclic order, so two triangles with opposite winding stay different. {9,
    // 4, 1} becomes {4, 1, 9} and then {1, 9, 4}, where the loop stops. The strict comparisons
    // also end the loop when edges are equal.
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

std::multiset<Triangle> RowTriangles(int c)
{
    const auto& row = IsoSurface::CaseTable()[static_cast<std::size_t>(c)];
    // A multiset ignores the order in which a row lists its triangles but still counts a triangle
    // that is listed twice.
    std::multiset<Triangle> out;
    for (int t = 0; t < row.count; ++t)
        out.insert(Canonical({row.edges[t * 3], row.edges[t * 3 + 1], row.edges[t * 3 + 2]}));
    return out;
}

TEST(IsoSurfaceTest, CaseTableFollowsTheRule)
{
    int total = 0;
    for (int c = 0; c < 256; ++c) {
        const auto& row = IsoSurface::CaseTable()[static_cast<std::size_t>(c)];
        total += row.count;
        ASSERT_LE(row.count, 5) << c;
        // The edges named by the row must be exactly those whose two corners lie on different
        // sides of the surface. For c = 1 only corner 0 is inside, which cuts edges 1, 4 and 9.
        // Set equality also rejects edge numbers outside 1 to 12.
        std::set<int> used;
        for (int i = 0; i < row.count * 3; ++i)
            used.insert(row.edges[static_cast<std::size_t>(i)]);
        std::set<int> crossed;
        for (int e = 0; e < 12; ++e)
            if (((c >> kEdgeCorners[e][0]) & 1) != ((c >> kEdgeCorners[e][1]) & 1))
                crossed.insert(e + 1);
        EXPECT_EQ(used, crossed) << c;
    }
    // The sum over all 256 rows catches a row with a missing or extra triangle that still uses the
    // right set of edges, which the comparison in the loop can't see.
    EXPECT_EQ(total, 820);
    EXPECT_EQ(IsoSurface::CaseTable()[0].count, 0);
    EXPECT_EQ(IsoSurface::CaseTable()[255].count, 0);
    // These rows pin what the crossing rule leaves open: the winding, and how a polygon is split.
    // In case 3 the four crossings are split along the diagonal from edge 9 to edge 2. In case 5
    // the inside corners 0 and 2 are diagonal on one face, and each keeps its own triangle.
    const std::map<int, std::multiset<Triangle>> given = {
        {1, {Canonical({9, 4, 1})}},
        {2, {Canonical({10, 1, 2})}},
        {3, {Canonical({9, 2, 10}), Canonical({9, 4, 2})}},
        {4, {Canonical({12, 2, 3})}},
        {5, {Canonical({1, 9, 4}), Canonical({2, 3, 12})}},
        {6, {Canonical({10, 3, 12}), Canonical({10, 1, 3})}},
        {7, {Canonical({12, 10, 9}), Canonical({3, 12, 9}), Canonical({3, 9, 4})}},
    };
    for (const auto& [c, triangles] : given)
        EXPECT_EQ(RowTriangles(c), triangles) << "case " << c;
}

// A grid of n^3 points over [0, n-1] with the values of f.
template <class F>
NComponentVolume<float> MakeGrid(int n, float spacing, const float origin[3], F f)
{
    NComponentVolume<float> grid(1);
    // SetDimensions takes the number of cells, one less than the number of points on each axis.
    // Passing n would leave a layer of points that the loops below don't fill.
    grid.SetDimensions(n - 1, n - 1, n - 1, origin, spacing, spacing, spacing);
    // The values are requested with k running fastest. A functor with state, such as the random
    // one in NoisyFieldsStayClosedAndFinite, gives a different field if the loops change places.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] =
                    f(origin[0] + i * spacing, origin[1] + j * spacing, origin[2] + k * spacing);
    return grid;
}

TEST(IsoSurfaceTest, OneInsideCornerGivesOneTriangleTowardsIt)
{
    const float origin[3] = {0, 0, 0};
    // Only the point at the origin has a coordinate sum of zero, so it alone gets 1 and the other
    // seven corners get 0. With an isovalue of 0.5 each cut then lies at the exact middle of its
    // edge, which is why the points can be compared without a tolerance.
    auto grid = MakeGrid(2, 1.0f, origin, [](double x, double y, double z) { return x + y + z == 0 ? 1.0f : 0.0f; });
    for (const bool flip : {false, true}) {
        IsoSurface builder(0.5f, grid, flip);
        EXPECT_EQ(builder.GetInsideCount(), 1);
        std::vector<VertexNormal> vertices;
        std::vector<TriangleIndex> triangles;
        builder.BuildTriangleMesh(vertices, triangles);
        ASSERT_EQ(vertices.size(), 3u);
        ASSERT_EQ(triangles.size(), 1u);
        std::set<std::tuple<double, double, double>> points;
        for (const auto& v : vertices) {
            points.insert({v.GetPoint().GetX(), v.GetPoint().GetY(), v.GetPoint().GetZ()});
            // (-1, -1, -1) points from the triangle to the inside corner. Without the flip the
            // normals face the higher values; with it they face away from them.
            const double towardsCorner = v.GetNormal().Dot(Point3d(-1, -1, -1));
            EXPECT_EQ(towardsCorner > 0, !flip);
        }
        EXPECT_EQ(points, (std::set<std::tuple<double, double, double>>{{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}}));
        const Point3d a = vertices[static_cast<std::size_t>(triangles[0][0])].GetPoint();
        const Point3d b = vertices[static_cast<std::size_t>(triangles[0][1])].GetPoint();
        const Point3d c = vertices[static_cast<std::size_t>(triangles[0][2])].GetPoint();
        // Unflipped, b - a = (0, 0.5, -0.5) and c - a = (0.5, 0, -0.5). Their cross product is
        // (-0.25, -0.25, -0.25) and the dot product is 0.75, so the front face looks at the inside
        // corner. Exchanging two vertices changes the sign.
        const double winding = (b - a).Cross(c - a).Dot(Point3d(-1, -1, -1));
        EXPECT_EQ(winding > 0, !flip) << "the winding agrees with the normals";
        if (!flip) {
            // edges 9, 4, 1 in the table's order
            EXPECT_EQ(a, Point3d(0, 0, 0.5));
            EXPECT_EQ(b, Point3d(0, 0.5, 0));
            EXPECT_EQ(c, Point3d(0.5, 0, 0));
        } else {
            EXPECT_EQ(a, Point3d(0.5, 0, 0)) << "first and third exchanged";
        }
    }
}

TEST(IsoSurfaceTest, UniformGridsBuildNothingAndEqualValuesCountInside)
{
    const float origin[3] = {0, 0, 0};
    for (const float value : {0.0f, 1.0f}) {
        auto grid = MakeGrid(4, 1.0f, origin, [&](double, double, double) { return value; });
        IsoSurface builder(1.0f, grid, true);
        // A value equal to the isovalue counts as inside, so the grid of ones has all 4 * 4 * 4 =
        // 64 points inside. Neither grid has an edge with ends on different sides.
        EXPECT_EQ(builder.GetInsideCount(), value == 1.0f ? 64 : 0);
        // The arrays start with entries in them, so a build that clears its output when there is
        // no surface fails the size checks below.
        std::vector<VertexNormal> vertices(2);
        std::vector<TriangleIndex> triangles(1);
        builder.BuildTriangleMesh(vertices, triangles);
        EXPECT_EQ(vertices.size(), 2u) << "left untouched";
        EXPECT_EQ(triangles.size(), 1u);
    }
}

// Closed, consistently wound: every undirected edge is used twice, once in each direction.
void ExpectClosedAndConsistent(const std::vector<TriangleIndex>& triangles)
{
    // Edges are keyed by vertex index, not by position. Two vertices at the same place with
    // different indices therefore count as an open edge, and the check also proves that
    // neighbouring cells share their vertices.
    std::map<std::pair<int, int>, int> directed;
    for (const auto& t : triangles)
        for (int v = 0; v < 3; ++v)
            ++directed[{t[v], t[(v + 1) % 3]}];
    for (const auto& [edge, count] : directed) {
        // If one triangle runs 3 to 5, its neighbour must run 5 to 3. A count of 2 means that two
        // neighbours are wound in opposite senses or that a triangle is doubled. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(count, 1) << edge.first << "-" << edge.second;
        ASSERT_EQ(directed.count({edge.second, edge.first}), 1u) << "open edge";
    }
}

struct Measures {
    double area = 0;
    double volume = 0; // by the divergence theorem over the triangles
};

Measures Measure(const std::vector<VertexNormal>& vertices, const std::vector<TriangleIndex>& triangles)
{
    Measures m;
    for (const auto& t : triangles) {
        const Point3d a = vertices[static_cast<std::size_t>(t[0])].GetPoint();
        const Point3d b = vertices[static_cast<std::size_t>(t[1])].GetPoint();
        const Point3d c = vertices[static_cast<std::size_t>(t[2])].GetPoint();
        const Point3d u = b - a, w = c - a; // plain cross product (core's never answers zero)
        m.area += 0.5 * std::sqrt(std::pow(u.GetY() * w.GetZ() - u.GetZ() * w.GetY(), 2) +
                                  std::pow(u.GetZ() * w.GetX() - u.GetX() * w.GetZ(), 2) +
                                  std::pow(u.GetX() * w.GetY() - u.GetY() * w.GetX(), 2));
        // This is the signed volume of the tetrahedron from the origin to the triangle. The sum is
        // the enclosed volume only for a closed mesh with one winding, and it turns negative when
        // the triangles face inwards.
        m.volume += a.Dot(b.Cross(c)) / 6.0;
    }
    return m;
}

TEST(IsoSurfaceTest, SphereIsClosedWithTheAnalyticAreaAndVolume)
{
    const float origin[3] = {-3, -3, -3};
    const double r = 2.0;
    // The field is the negated distance from the centre, so values rise inwards and the points
    // with a distance of at most 2 are inside the level -2. The 61 points run from -3 to 3 in
    // steps of 0.1, which keeps the sphere clear of the grid's border.
    auto grid = MakeGrid(61, 0.1f, origin, [](double x, double y, double z) {
        return static_cast<float>(-std::sqrt(x * x + y * y + z * z));
    });
    IsoSurface builder(static_cast<float>(-r), grid, true);
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    builder.BuildTriangleMesh(vertices, triangles);
    ASSERT_FALSE(triangles.empty());
    ExpectClosedAndConsistent(triangles);
    // The builder gives positions relative to the grid's first point. Adding the origin puts the
    // centre of the sphere at zero, which the length and normal checks below depend on.
    for (auto& v : vertices)
        v.SetPoint(v.GetPoint() + Point3d(origin[0], origin[1], origin[2]));
    const Measures m = Measure(vertices, triangles);
    EXPECT_NEAR(m.area, 4 * kIsoPi * r * r, 0.01 * 4 * kIsoPi * r * r);
    // Flipped: outward winding gives a positive volume.
    EXPECT_NEAR(m.volume, 4.0 / 3.0 * kIsoPi * r * r * r, 0.01 * 4.0 / 3.0 * kIsoPi * r * r * r);
    for (const auto& v : vertices) {
        const Point3d p = v.GetPoint();
        ASSERT_NEAR(p.Length(), r, 0.01);
        // For a vertex at distance r, a unit normal gives r times the cosine of its angle to the
        // radius. The bound of 0.99 * r allows about 8 degrees, and an inward normal would give a
        // negative product.
        ASSERT_GT(v.GetNormal().Dot(p), 0.99 * r) << "outward unit normals";
    }
    // One vertex per crossed edge.
    int crossedEdges = 0;
    const auto& values = grid.GetComponent(0);
    // This must be the same test as the builder's, with equal values inside, or the two counts
    // differ where a grid point lies on the surface.
    auto inside = [&](int i, int j, int k) { return values[static_cast<std::size_t>(grid.Index(i, j, k))] >= -r; };
    for (int i = 0; i < 61; ++i)
        for (int j = 0; j < 61; ++j)
            for (int k = 0; k < 61; ++k) {
                // An edge is counted once, from its lower end. The range test comes first so that
                // the neighbour past the last point is never read.
                crossedEdges += i + 1 < 61 && inside(i, j, k) != inside(i + 1, j, k);
                crossedEdges += j + 1 < 61 && inside(i, j, k) != inside(i, j + 1, k);
                crossedEdges += k + 1 < 61 && inside(i, j, k) != inside(i, j, k + 1);
            }
    EXPECT_EQ(static_cast<int>(vertices.size()), crossedEdges);
}

// skimage's marching cubes (method "lorensen") on the same field, made once by
// make_isosurface_reference.py.
struct Reference {
    // The grid is made with one component and gets its dimensions in ReadReference, once the
    // number of points is known.
    NComponentVolume<float> grid{1};
    float level = 0;
    std::vector<Point3d> vertices;
    int triangles = 0;
    double area = 0;
};

Reference ReadReference(const char* name)
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/isosurface_" + name + ".bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    // Fields are copied out one after another in the machine's byte order, and the order of the
    // calls is the file format. A missing file gives an empty buffer, so the first call throws and
    // the test fails with that message.
    auto take = [&](void* out, std::size_t n) {
        if (at + n > bytes.size())
            throw std::runtime_error("short reference file");
        std::memcpy(out, bytes.data() + at, n);
        at += n;
    };
    Reference r;
    int32_t n = 0;
    take(&n, 4);
    take(&r.level, 4);
    const float origin[3] = {0, 0, 0};
    r.grid.SetDimensions(n - 1, n - 1, n - 1, origin, 1, 1, 1);
    // The values go straight into the component's array, so the file must hold them in the order
    // of Index. SetDimensions has to come first because it sizes that array.
    take(r.grid.GetComponent(0).data(), static_cast<std::size_t>(n) * n * n * 4);
    int32_t v = 0;
    take(&v, 4);
    for (int32_t i = 0; i < v; ++i) {
        float xyz[3];
        take(xyz, 12);
        r.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    int32_t f = 0;
    take(&f, 4);
    r.triangles = f;
    take(&r.area, 8);
    return r;
}

// The two meshes may number their vertices differently. Sorting by x, then y, then z lets them be
// compared entry by entry.
std::vector<std::array<double, 3>> Sorted(const std::vector<Point3d>& points)
{
    std::vector<std::array<double, 3>> out;
    for (const Point3d& p : points)
        out.push_back({p.GetX(), p.GetY(), p.GetZ()});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(IsoSurfaceTest, MatchesSkimageLorensenOnGaussianFields)
{
    for (const char* name : {"smooth", "noisy"}) {
        const Reference ref = ReadReference(name);
        IsoSurface builder(ref.level, ref.grid, true);
        std::vector<VertexNormal> vertices;
        std::vector<TriangleIndex> triangles;
        builder.BuildTriangleMesh(vertices, triangles);
        // This has to be a fatal check: the loop below runs over our vertices and reads the
        // reference at the same index.
        ASSERT_EQ(vertices.size(), ref.vertices.size()) << name;
        EXPECT_EQ(static_cast<int>(triangles.size()), ref.triangles) << name;
        std::vector<Point3d> ours;
        for (const VertexNormal& v : vertices)
            ours.push_back(v.GetPoint());
        const auto a = Sorted(ours);
        const auto b = Sorted(ref.vertices);
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(a[i][static_cast<std::size_t>(k)], b[i][static_cast<std::size_t>(k)], 1e-5) << name << " " << i;
        if (std::string(name) == "smooth") {
            ExpectClosedAndConsistent(triangles);
            EXPECT_NEAR(Measure(vertices, triangles).area, ref.area, 0.005 * ref.area);
        }
    }
}

TEST(IsoSurfaceTest, NoisyFieldsStayClosedAndFinite)
{
    const float origin[3] = {0, 0, 0};
    unsigned seed = 12345;
    auto grid = MakeGrid(24, 1.0f, origin, [&](double, double, double) {
        // Unsigned overflow wraps by definition, so the fixed seed gives the same field on each
        // run. Fifteen bits divided by 32768 give values from 0 up to but not including 1, on both
        // sides of the 0.5 level.
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;
    });
    // Close the surface: the outer shell is outside.
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            for (int k = 0; k < 24; ++k)
                if (i == 0 || j == 0 || k == 0 || i == 23 || j == 23 || k == 23)
                    grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] = 0;
    // The three special values are put in after the shell is cleared and lie inside it, so the
    // surface can still close. Plain interpolation starting from an infinite end would compute
    // infinity over infinity, which is NaN; the checks below demand finite vertices.
    grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(5, 5, 5))] = std::nanf("");
    grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(9, 9, 9))] = std::numeric_limits<float>::infinity();
    grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(12, 9, 9))] = -std::numeric_limits<float>::infinity();
    IsoSurface builder(0.5f, grid, true);
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    builder.BuildTriangleMesh(vertices, triangles);
    ExpectClosedAndConsistent(triangles);
    for (const auto& v : vertices) {
        ASSERT_TRUE(std::isfinite(v.GetPoint().GetX()) && std::isfinite(v.GetPoint().GetY()) &&
                    std::isfinite(v.GetPoint().GetZ()));
        ASSERT_TRUE(std::isfinite(v.GetNormal().GetX()));
    }
}

TEST(IsoSurfaceTest, BoxesOffTheGridAreClampedOrEmpty)
{
    const float origin[3] = {0, 0, 0};
    auto grid = MakeGrid(8, 1.0f, origin, [](double x, double, double) { return static_cast<float>(x); });
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    IsoSurface clamped(3.5f, grid, Point3d(-100, -100, -100), Point3d(100, 100, 100), true);
    // The value is x itself, so the planes x = 4, 5, 6 and 7 are inside, with 8 * 8 = 64 points
    // each. Box corners far outside the grid are cut back to it and add no points.
    EXPECT_EQ(clamped.GetInsideCount(), 4 * 64);
    clamped.BuildTriangleMesh(vertices, triangles);
    // The surface is the plane x = 3.5. It crosses one layer of 7 * 7 cells with two triangles in
    // each.
    EXPECT_EQ(triangles.size(), 2u * 49);
    IsoSurface inverted(3.5f, grid, Point3d(5, 5, 5), Point3d(1, 1, 1), true);
    EXPECT_TRUE(inverted.IsEmpty());
    EXPECT_EQ(inverted.GetInsideCount(), 0);
    IsoSurface beyond(3.5f, grid, Point3d(50, 50, 50), Point3d(60, 60, 60), true);
    // A separate array is needed because the other one still holds the 98 triangles of the clamped
    // box.
    std::vector<TriangleIndex> none;
    beyond.BuildTriangleMesh(vertices, none);
    EXPECT_TRUE(none.empty());
}

TEST(IsoSurfaceTest, DiagonalFaceGivesThreeContourSegments)
{
    NComponentVolume<float> grid(1);
    const float origin[3] = {0, 0, 0};
    grid.SetDimensions(1, 1, 1, origin, 1, 1, 1);
    // Only two of the eight points are set. The exact midpoints expected below need the others to
    // be 0 after SetDimensions.
    auto set = [&](int i, int j, int k, float v) { grid.GetComponent(0)[static_cast<std::size_t>(grid.Index(i, j, k))] = v; };
    set(0, 0, 0, 1); // A
    set(1, 0, 1, 1); // C
    IsoSurface builder(0.5f, grid, false);
    std::vector<LinePrimitive> lines;
    builder.BuildContourLines(lines);
    ASSERT_EQ(lines.size(), 3u);
    // A and C are opposite corners of the face y = 0, so all four of its edges are cut. The
    // expected ends go round the face from (0.5, 0, 0) to (0, 0, 0.5), and no fourth segment
    // closes the loop.
    EXPECT_EQ(lines[0].GetEnd1(), Point3d(0.5, 0, 0));
    EXPECT_EQ(lines[0].GetEnd2(), Point3d(1, 0, 0.5));
    EXPECT_EQ(lines[1].GetEnd2(), Point3d(0.5, 0, 1));
    EXPECT_EQ(lines[2].GetEnd2(), Point3d(0, 0, 0.5));
    EXPECT_EQ(lines[0].GetColor1(), Color(0, 0, 255, 0));
}

} // namespace
} // namespace Halcyne
