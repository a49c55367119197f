// Tube, ring and arrow geometry: counts, positions, colours and identifiers of what is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/DisplayList3D.h"
#include "core/Spline.h"
#include "datamodel/structure/biopolymer/ChainGeometry.h"

using namespace Halcyne;

namespace {

// A display list in a render mode: 1 normal, 2 fast, others drawn by nothing.
struct ModeList : DisplayList3D {
    explicit ModeList(int mode) { SetRenderMode(static_cast<DisplayList3D::RenderMode>(mode)); }
};

ColorArray Colors(std::initializer_list<Color> colors)
{
    ColorArray array;
    array.assign(colors.begin(), colors.end());
    return array;
}

// Corners run counterclockwise in the plane z = 0 around the origin, starting at (radius, 0, 0).
// The slab test relies on both the plane and the centre.
Point3d::Array Hexagon(double radius)
{
    Point3d::Array ring;
    for (int i = 0; i < 6; ++i) {
        const double angle = i * std::numbers::pi / 3;
        ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    return ring;
}

// False for NaN or infinity in any coordinate, as a division by a zero length would leave.
bool IsFinite(const Point3d& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }

TEST(ChainGeometry, ConnectorFollowsTheRenderMode)
{
    const Point3d a(0, 0, 0), b(1, 0, 0);
    ModeList normal(1);
    DisplayConnector(a, Color::Red(), b, Color::Blue(), 0.3, 7, normal);
    ASSERT_EQ(normal.GetNumOpaqueCylinders(), 1);
    // The double 0.3 is compared as a float, since that is how the primitive returns it; against
    // 0.3 as a double the equality would fail.
    EXPECT_EQ(normal.GetOpaqueCylinder(0).GetRadius(), 0.3f);
    EXPECT_EQ(normal.GetOpaqueCylinder(0).GetColor2(), Color::Blue());

    ModeList fast(2);
    DisplayConnector(a, Color::Red(), b, Color::Blue(), 0.3, 7, fast);
    ASSERT_EQ(fast.GetNumLines(), 1);
    EXPECT_EQ(fast.GetLine(0).GetWidth(), 2);
    EXPECT_EQ(fast.GetLine(0).GetColor1(), Color::Red());
    EXPECT_EQ(fast.GetLine(0).GetColor2(), Color::Blue());
    EXPECT_EQ(fast.GetLine(0).GetID1(), 7u);

    // Mode 3 is neither normal nor fast, so the connector must add nothing at all.
    ModeList other(3);
    DisplayConnector(a, Color::Red(), b, Color::Blue(), 0.3, 7, other);
    EXPECT_TRUE(other.IsEmpty());
}

TEST(ChainGeometry, RingSlabIsAPlateAroundTheRing)
{
    const auto ring = Hexagon(1.4);
    ModeList list(1);
    DisplayRingSlab(ring, 6, 0.3, Color::Green(), 5, list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 2);
    const auto& top = list.GetOpaqueTriangleMesh(0);
    const auto& bottom = list.GetOpaqueTriangleMesh(1);
    // Seven vertices are the six rim corners followed by the centre at index 6, which give six
    // triangles per plate.
    ASSERT_EQ(top.GetNumVertices(), 7);
    ASSERT_EQ(bottom.GetNumVertices(), 7);
    EXPECT_EQ(top.GetNumTriangles(), 6);
    // Only the size of z is fixed, not its sign, because either plate may come first. The plates
    // lie 0.3 to each side of the ring, so the slab is 0.6 thick.
    const double topZ = top.GetVertexAt(6).GetPoint().GetZ();
    EXPECT_NEAR(std::abs(topZ), 0.3, 1e-5);
    for (int i = 0; i < 7; ++i) {
        const auto& up = top.GetVertexAt(i);
        const auto& down = bottom.GetVertexAt(i);
        EXPECT_NEAR(up.GetPoint().GetZ(), topZ, 1e-5);
        EXPECT_NEAR(down.GetPoint().GetZ(), -topZ, 1e-5);
        EXPECT_NEAR(up.GetNormal().Dot(down.GetNormal()), -1.0, 1e-5);
        EXPECT_EQ(up.GetColor(), Color::Green());
        if (i < 6) {
            const Point3d flat(up.GetPoint().GetX(), up.GetPoint().GetY(), 0);
            // The rim stands 0.15 outside the ring atoms, at radius 1.55; the centre vertex has no
            // such distance and is left out.
            EXPECT_NEAR(flat.Length(), 1.4 + 0.15, 1e-5);
        }
    }
    // Two triangles for each of the six side walls.
    ASSERT_EQ(list.GetNumTriangles(), 12);
    for (int i = 0; i < 12; ++i) {
        const auto& side = list.GetTriangle(i);
        const Point3d middle = (side.GetEnd1() + side.GetEnd2() + side.GetEnd3()) * (1.0 / 3);
        // The ring is centred on the origin, so a wall faces outward when its normal has a
        // positive product with its own middle point.
        EXPECT_GT(side.GetNormal().Dot(middle), 0) << i;
        EXPECT_EQ(side.GetID(), 5u);
    }

    ModeList fast(2);
    DisplayRingSlab(ring, 6, 0.3, Color::Green(), 5, fast);
    // The fast mode draws three lines per ring corner and no mesh.
    ASSERT_EQ(fast.GetNumLines(), 18);
    EXPECT_EQ(fast.GetLine(0).GetWidth(), 1);
    EXPECT_EQ(fast.GetNumOpaqueTriangleMeshes(), 0);
}

TEST(ChainGeometry, SplineTubeHasRingsAndCaps)
{
    // Two points and four points per interval: the sampler gives four samples.
    Point3d::Array points = {Point3d(0, 0, 0), Point3d(4, 0, 0)};
    const ColorArray colors = Colors({Color::Red(), Color::Blue()});
    ModeList list(1);
    DisplaySplineTube(points, colors, 2, nullptr, nullptr, 4, 4, 0.5, 2.6, 0, 9, OIDArray(), list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    const auto& mesh = list.GetOpaqueTriangleMesh(0);
    // Four samples and two caps with rings of their own, four vertices each: 6 * 4 = 24. The three
    // tube sections take 3 * 8 = 24 triangles and each cap two more, 28 in all.
    EXPECT_EQ(mesh.GetNumVertices(), 24);
    EXPECT_EQ(mesh.GetNumTriangles(), 28);
    EXPECT_EQ(mesh.GetID(), 9u);
    // With an empty identifier array the mesh carries only its single identifier, here 9.
    EXPECT_EQ(mesh.GetNumOIDs(), 0);
    // The first 16 vertices are the tube wall. The tube runs along x, so the distance in y and z
    // alone must equal the radius.
    for (int v = 0; v < 16; ++v)
        EXPECT_NEAR(Point3d(0, mesh.GetVertexAt(v).GetPoint().GetY(), mesh.GetVertexAt(v).GetPoint().GetZ()).Length(),
                    0.5, 1e-5);
}

TEST(ChainGeometry, SplineTubeColoursRingsByNearestPoint)
{
    Point3d::Array points = {Point3d(0, 0, 0), Point3d(3, 1, 0), Point3d(6, 0, 1)};
    const ColorArray colors = Colors({Color::Red(), Color::Green(), Color::Blue()});
    const OIDArray ids = {11, 12, 13};
    const int sides = 5;
    ModeList list(1);
    DisplaySplineTube(points, colors, 3, nullptr, nullptr, 6, sides, 0.7, 2.6, 0, 9, ids, list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    const auto& mesh = list.GetOpaqueTriangleMesh(0);
    // Neighbouring intervals share their end sample, so three points at six per interval give 2 *
    // 5 + 1 = 11 rings.
    const int m = 11;
    ASSERT_EQ(mesh.GetNumVertices(), (m + 2) * sides);
    // Ten sections of 2 * 5 triangles and two caps of three: 106, the same as 2 * 5 * 11 - 4.
    EXPECT_EQ(mesh.GetNumTriangles(), 2 * sides * m - 4);
    ASSERT_EQ(mesh.GetNumOIDs(), (m + 2) * sides);
    for (int ring = 0; ring < m; ++ring) {
        // The three points fall on rings 0, 5 and 10. Ring 2 is two steps from the first and three
        // from the second, so it keeps the first colour; ring 3 is the first to change, and ring 8
        // the next.
        const int point = ring <= 2 ? 0 : ring <= 7 ? 1 : 2;
        EXPECT_EQ(mesh.GetVertexAt(ring * sides).GetColor(), colors[point]) << ring;
        EXPECT_EQ(mesh.GetOIDAt(ring * sides + sides - 1), ids[point]) << ring;
    }
    // The cap rings follow the wall, the start cap from vertex 55 and the end cap from vertex 60,
    // and take the colour and identifier of the first and last point.
    EXPECT_EQ(mesh.GetVertexAt(m * sides).GetColor(), Color::Red());
    EXPECT_EQ(mesh.GetVertexAt((m + 1) * sides).GetColor(), Color::Blue());
    EXPECT_EQ(mesh.GetOIDAt(m * sides), 11u);
    EXPECT_EQ(mesh.GetOIDAt((m + 1) * sides + 1), 13u);
}

TEST(ChainGeometry, SplineTubeNeedsTwoPoints)
{
    // One point has no direction to sweep along, so nothing may be drawn, not even a cap.
    Point3d::Array points = {Point3d(0, 0, 0)};
    ModeList list(1);
    DisplaySplineTube(points, Colors({Color::Red()}), 1, nullptr, nullptr, 6, 6, 0.7, 2.6, 0, 9, OIDArray(), list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), 0);
}

// Builds a new array on each call, so a test whose points get smoothed cannot affect another.
Point3d::Array ThreeArrowPoints() { return {Point3d(0, 0, 0), Point3d(3, 1, 0), Point3d(6, 0, 0)}; }

TEST(ChainGeometry, ArrowOfThreePointsHasEightSamples)
{
    auto points = ThreeArrowPoints();
    ModeList list(1);
    ArrowVertexArray vertices;
    ArrowTriangleArray triangles;
    BuildArrowGeometry(points, ArrowShape{3, 6.0, 2.2, 1.1, 0.4, 5, 0, Color::White(), 4}, list, vertices, triangles);
    // Samples 0 to 3 belong to the shaft and 4 to 7 to the head. The vertex count is 8 * 8 + 12 =
    // 76.
    const int M = 8;
    ASSERT_EQ(vertices.size(), 76u);
    EXPECT_EQ(triangles.size(), static_cast<std::size_t>(8 * M - 6));
    // In the normal mode the builder only fills the two arrays; adding the mesh to the list is
    // left to its caller.
    EXPECT_TRUE(list.IsEmpty());

    // The centre of a sample is the mean of its four corners.
    auto centre = [&](int s) {
        // The first 4 * M vertices are four corner rows of M samples, so corner c of sample s is
        // at s + c * M.
        Point3d sum;
        for (int c = 0; c < 4; ++c)
            sum += vertices[s + c * M].GetPoint();
        return sum * 0.25;
    };
    // The expected shaft is a Hermite curve with tangents of length 6. The one at the middle point
    // follows the chord from the first point to the last.
    const Point3d T0 = Normalize(points[1] - points[0]) * 6.0;
    const Point3d T1 = Normalize(points[2] - points[0]) * 6.0;
    // The last shaft sample stops at 0.99, just short of the middle point, where sample 4 opens
    // the head.
    const double shaftU[] = {0.0, 1.0 / 3, 2.0 / 3, 0.99};
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(centre(j).Compare(Spline::HermiteSingle(points[0], points[1], T0, T1, shaftU[j]), 1e-4)) << j;
    EXPECT_TRUE(centre(4).Compare(points[1], 1e-5));
    EXPECT_TRUE(centre(7).Compare(points[2], 1e-5));
    // The tip has width 0: its corners differ only across the thickness.
    EXPECT_TRUE(vertices[7].GetPoint().Compare(vertices[7 + M].GetPoint(), 1e-5));
    // The head is 2·2.2 wide at its base.
    EXPECT_NEAR(vertices[4].GetPoint().Distance(vertices[4 + M].GetPoint()), 4.4, 1e-4);
    // An index beyond the vertex array would make the mesh read foreign memory, so each corner is
    // checked.
    for (const auto& t : triangles)
        for (int corner : {t[0], t[1], t[2]})
            ASSERT_LT(static_cast<std::size_t>(corner), vertices.size());
}

TEST(ChainGeometry, ArrowOfTwoPointsIsAHeadWithoutUnsetVertices)
{
    Point3d::Array points = {Point3d(0, 0, 0), Point3d(4, 0, 0)};
    ModeList list(1);
    ArrowVertexArray vertices;
    ArrowTriangleArray triangles;
    BuildArrowGeometry(points, ArrowShape{2, 6.0, 2.2, 1.1, 0.4, 5, 0, Color::White(), 4}, list, vertices, triangles);
    // With two points there is no shaft interval, which leaves the four head samples and 8 * 4 +
    // 12 = 44 vertices.
    const int M = 4;
    ASSERT_EQ(vertices.size(), static_cast<std::size_t>(8 * M + 12));
    // The loop includes the cap vertices. A slot that was never filled would show up here as a
    // normal without unit length or a point outside x = 0 to 4.
    for (const auto& v : vertices) {
        EXPECT_TRUE(IsFinite(v.GetPoint()));
        EXPECT_NEAR(v.GetNormal().Length(), 1.0, 1e-5);
        EXPECT_LE(v.GetPoint().GetX(), 4.0 + 1e-5);
        EXPECT_GE(v.GetPoint().GetX(), -1e-5);
    }
    // The shoulder caps lie on the base of the head.
    for (int k = 0; k < 2; ++k)
        for (int o = 0; o < 2; ++o)
            EXPECT_EQ(vertices[8 * M + 4 + o + 4 * k].GetPoint(), vertices[8 * M + 6 + o + 4 * k].GetPoint());
    EXPECT_NEAR(vertices[0].GetPoint().Distance(vertices[M].GetPoint()), 4.4, 1e-4);

    ModeList fast(2);
    Point3d::Array again = {Point3d(0, 0, 0), Point3d(4, 0, 0)};
    BuildArrowGeometry(again, ArrowShape{2, 6.0, 2.2, 1.1, 0.4, 5, 0, Color::White(), 4}, fast, vertices, triangles);
    // The array still held the 44 vertices of the normal build, so this also proves that the fast
    // mode clears it.
    EXPECT_TRUE(vertices.empty());
    ASSERT_EQ(fast.GetNumLines(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(IsFinite(fast.GetLine(i).GetEnd1()) && IsFinite(fast.GetLine(i).GetEnd2()));
}

TEST(ChainGeometry, ArrowOutlineInTheFastList)
{
    auto points = ThreeArrowPoints();
    ModeList list(2);
    ArrowVertexArray vertices;
    ArrowTriangleArray triangles;
    BuildArrowGeometry(points, ArrowShape{3, 6.0, 2.2, 1.1, 0.4, 5, 0, Color::Cyan(), 4}, list, vertices, triangles);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(triangles.empty());
    // Four lines more than the eight of the two-point arrow, which has no shaft.
    ASSERT_EQ(list.GetNumLines(), 12);
    EXPECT_EQ(list.GetLine(0).GetWidth(), 2);
    EXPECT_EQ(list.GetLine(0).GetColor1(), Color::Cyan());
    EXPECT_EQ(list.GetLine(0).GetID1(), 4u);
}

TEST(ChainGeometry, ArrowSmoothingRewritesTheCallersPoints)
{
    for (int passes : {0, 3}) {
        auto points = ThreeArrowPoints();
        const auto before = points;
        ModeList list(1);
        DisplayArrow(points, 3, 6.0, 2.2, 1.1, 0.4, 5, passes, Color::Red(), 4, list);
        // The end points must stay exactly in place whatever the number of passes; only the middle
        // point may move.
        EXPECT_EQ(points[0], before[0]);
        EXPECT_EQ(points[2], before[2]);
        // Compares two truth values: the middle point is unchanged with 0 passes and must differ
        // after 3.
        EXPECT_EQ(points[1] == before[1], passes == 0) << passes;
        ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
        const auto& mesh = list.GetOpaqueTriangleMesh(0);
        EXPECT_EQ(mesh.GetNumVertices(), 76);
        EXPECT_EQ(mesh.GetVertexAt(40).GetColor(), Color::Red());
        EXPECT_EQ(mesh.GetID(), 4u);
    }
}

TEST(ChainGeometry, MultiColourArrowTakesTheColourOfNearbyPoints)
{
    // Points at least 20 apart keep the 3.75 neighbourhoods from overlapping and leave stretches
    // of shaft close to none of them.
    Point3d::Array points = {Point3d(0, 0, 0), Point3d(20, 1, 0), Point3d(40, 0, 0)};
    const ColorArray colors = Colors({Color::Red(), Color::Green(), Color::Blue()});
    const OIDArray ids = {21, 22, 23};
    ModeList list(1);
    DisplayMultiColorArrow(points, 3, 6.0, 2.2, 1.1, 0.4, 5, 0, colors, 3, ids, list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    const auto& mesh = list.GetOpaqueTriangleMesh(0);
    ASSERT_EQ(mesh.GetNumVertices(), 76);
    ASSERT_EQ(mesh.GetNumOIDs(), 76);
    int white = 0;
    for (int v = 0; v < mesh.GetNumVertices(); ++v) {
        const Point3d& p = mesh.GetVertexAt(v).GetPoint();
        int nearest = -1;
        for (int j = 0; j < 3; ++j)
            if (p.Distance(points[j]) < 3.75)
                nearest = j;  // later points win
        // Vertices near no point keep white and identifier 0.
        if (nearest < 0) {
            ++white;
            EXPECT_EQ(mesh.GetVertexAt(v).GetColor(), Color::White());
            EXPECT_EQ(mesh.GetOIDAt(v), 0u);
        } else {
            EXPECT_EQ(mesh.GetVertexAt(v).GetColor(), colors[nearest]);
            EXPECT_EQ(mesh.GetOIDAt(v), ids[nearest]);
        }
    }
    // Makes sure the white branch was really reached; with points closer together the loop could
    // pass without testing it.
    EXPECT_GT(white, 0);
}

}  // namespace
