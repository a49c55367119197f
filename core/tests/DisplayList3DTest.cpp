// The display list: filing, counts, combining, pick dots and identifier renumbering.
#include "core/DisplayList3D.h"
#include "core/NComponentVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Halcyne;

namespace {

// The fourth channel is transparency: 0 is opaque, and even 1, the smallest step, files a
// primitive as transparent.
const Color kOpaque(255, 0, 0, 0);
const Color kClear(255, 0, 0, 1);

// Only vertex 0 gets the given colour and the others are opaque, so a mesh filed as transparent
// shows that its first vertex decided. The mesh has no triangles, and numVertices may be 0.
TriangleMeshPrimitive MeshOf(int numVertices, const Color& first, unsigned id = 0)
{
    TriangleMeshPrimitive::VertexArray vertices;
    for (int i = 0; i < numVertices; ++i)
        vertices.emplace_back(Point3d(i, 0, 0), Point3d(0, 0, 1), i == 0 ? first : kOpaque);
    return TriangleMeshPrimitive(vertices, {}, id);
}

// The identifiers of the dots, in order.
std::vector<unsigned> DotIDs(const DisplayList3D::DotArray& dots)
{
    std::vector<unsigned> ids;
    for (const DotPrimitive& d : dots)
        ids.push_back(d.GetID());
    return ids;
}

// A grid box with the given geometry.
class TestGrid : public NComponentVolume<float> {
public:
    // Sets the geometry members directly, without any grid data. The far corner serves the
    // right-angled box, while the skewed box takes its edges from n * spacing. Only gamma is set,
    // so the other angles stay as the base class leaves them.
    TestGrid(Point3d origin, Point3d farCorner, int n, float spacing, float gamma)
    {
        for (int i = 0; i < 3; ++i) {
            m_origin[i] = origin[i];
            m_farCorner[i] = farCorner[i];
        }
        m_nx = m_ny = m_nz = n;
        m_dx = m_dy = m_dz = spacing;
        m_gamma = gamma;
    }
};

} // namespace

TEST(DisplayList3D, FilesByTheDecidingColour)
{
    DisplayList3D list;
    // Add returns the position within the list that took the primitive. The opaque spheres get 0
    // and 1, and the first transparent one starts again at 0.
    EXPECT_EQ(list.Add(SpherePrimitive(Point3d(), 1, kOpaque, 1)), 0);
    EXPECT_EQ(list.Add(SpherePrimitive(Point3d(), 1, kOpaque, 1)), 1);
    EXPECT_EQ(list.Add(SpherePrimitive(Point3d(), 1, kClear, 1)), 0);
    EXPECT_EQ(list.GetNumOpaqueSpheres(), 2);
    EXPECT_EQ(list.GetNumTransparentSpheres(), 1);

    // The colour at the first end decides for a cylinder: opaque to clear is filed as opaque,
    // clear to opaque as transparent.
    list.Add(CylinderPrimitive(Point3d(), kOpaque, Point3d(1, 0, 0), kClear, 1, 1));
    list.Add(CylinderPrimitive(Point3d(), kClear, Point3d(1, 0, 0), kOpaque, 1, 1));
    EXPECT_EQ(list.GetNumOpaqueCylinders(), 1);
    EXPECT_EQ(list.GetNumTransparentCylinders(), 1);

    // A mesh without vertices has no first colour to look at and is filed as opaque. The second
    // mesh is transparent through its first vertex alone.
    list.Add(MeshOf(0, kOpaque));
    list.Add(MeshOf(3, Color(0, 0, 0, 128)));
    list.Add(MeshOf(3, kOpaque));
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), 2);
    EXPECT_EQ(list.GetNumTransparentTriangleMeshes(), 1);

    TetrahedronPrimitive t;
    t.SetColor(kClear);
    list.Add(t);
    list.Add(EllipsoidPrimitive(Point3d(), Point3d(1, 1, 1), Matrix4x4(), kClear, 1));
    EXPECT_EQ(list.GetNumTransparentTetrahedrons(), 1);
    EXPECT_EQ(list.GetNumTransparentEllipsoids(), 1);
}

TEST(DisplayList3D, MeshesEnterWithoutCopyingTheirArrays)
{
    const TriangleMeshPrimitive mesh = MeshOf(4, kOpaque, 3);
    DisplayList3D list;
    list.Add(mesh);
    // Equal addresses mean that the list shares the vertex array with the caller's mesh. Whatever
    // changes a mesh inside the list must therefore take its own copy first, as the renumbering
    // tests below check.
    EXPECT_EQ(&list.GetOpaqueTriangleMesh(0).GetVertexArray(), &mesh.GetVertexArray());
}

TEST(DisplayList3D, CountsClearAndRenderMode)
{
    DisplayList3D list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetRenderMode(), DisplayList3D::Normal);
    // This list does hold one mesh, but with no vertices it adds nothing to the count, so IsEmpty
    // is true.
    list.Add(MeshOf(0, kOpaque));
    EXPECT_TRUE(list.IsEmpty()) << "meshes count by their vertices";

    DisplayList3D lines;
    // A line array counts as one primitive however many lines it holds, unlike a mesh.
    std::vector<LinePrimitive> ten(10, LinePrimitive(Point3d(), Point3d(1, 0, 0), kOpaque, 1, 1));
    lines.Add(LineArrayPrimitive(1.0f, ten));
    EXPECT_EQ(lines.GetNumPrim(), 1);

    DisplayList3D meshes;
    meshes.Add(MeshOf(8, kOpaque));
    meshes.Add(MeshOf(5, kClear));
    meshes.Add(MeshOf(5, kClear));
    meshes.Add(ConePrimitive());
    // 8 + 5 + 5 vertices and one cone make 19.
    EXPECT_EQ(meshes.GetNumPrim(), 19);

    // Clear removes the primitives but keeps the render mode.
    meshes.SetRenderMode(DisplayList3D::Fast);
    meshes.Clear();
    EXPECT_TRUE(meshes.IsEmpty());
    EXPECT_EQ(meshes.GetNumOpaqueTriangleMeshes(), 0);
    EXPECT_EQ(meshes.GetRenderMode(), DisplayList3D::Fast);
}

TEST(DisplayList3D, CopyingGivesAnEmptyListAndAddCombines)
{
    // With only a copy constructor this trait would be true, since a temporary binds to a const
    // reference. The move constructor therefore has to stay deleted, or a move would compile and
    // quietly give an empty list.
    static_assert(!std::is_move_constructible_v<DisplayList3D>, "a move would empty the list");
    DisplayList3D list;
    TetrahedronPrimitive opaque, clear;
    clear.SetColor(kClear);
    list.Add(clear);
    list.Add(clear);
    list.Add(opaque);
    list.Add(Text3DPrimitive("a", Point3d(), kOpaque, 2));
    list.SetRenderMode(DisplayList3D::Fast);

    // The copy takes over neither the primitives nor the render mode, so code that passes a list
    // by value gets an empty one.
    const DisplayList3D copy(list);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetRenderMode(), DisplayList3D::Normal);
    DisplayList3D target;
    target.Add(DotPrimitive());
    // Assignment leaves the target alone: its own dot stays and the text of the source does not
    // arrive.
    target = list;
    EXPECT_EQ(target.GetNumDots(), 1);
    EXPECT_EQ(target.GetNumText3D(), 0);

    // Add is the way to bring in the contents of another list. It appends every kind used here but
    // not the render mode, so the target stays Normal although the source is Fast.
    target.Add(list);
    EXPECT_EQ(target.GetNumTransparentTetrahedrons(), 2);
    EXPECT_EQ(target.GetNumOpaqueTetrahedrons(), 1);
    EXPECT_EQ(target.GetNumText3D(), 1);
    EXPECT_EQ(target.GetRenderMode(), DisplayList3D::Normal);

    // Adding a list to itself must work from the sizes it had at the start, or the loop would
    // chase its own growth. Each kind doubles exactly once: 2 tetrahedrons become 4 and 1 dot
    // becomes 2.
    target.Add(target);
    EXPECT_EQ(target.GetNumTransparentTetrahedrons(), 4);
    EXPECT_EQ(target.GetNumDots(), 2);
}

TEST(DisplayList3D, PickDotsOfLinesCylindersAndTexts)
{
    DisplayList3D list;
    list.Add(LinePrimitive(Point3d(1, 0, 0), Point3d(2, 0, 0), kOpaque, 1, 5, 0));
    list.Add(CylinderPrimitive(Point3d(0, 0, 0), kOpaque, Point3d(0, 0, 2), kOpaque, 1, 7, 0, 9));
    list.Add(DashedLinePrimitive(Point3d(0, 0, 0), Point3d(2, 0, 0), kOpaque, 1, 4, false, 3));
    list.Add(ConePrimitive(Point3d(), Point3d(1, 1, 1), kOpaque, 1, 8));
    Text3DPrimitive annotation("a", Point3d(4, 4, 0), kOpaque, 6);
    annotation.SetIsAnnotation(true);
    list.Add(annotation);
    list.Add(Text3DPrimitive("b", Point3d(5, 5, 5), kOpaque, 6));
    list.Add(SpherePrimitive(Point3d(1, 1, 1), 1, kOpaque, 0));

    // The array starts with three unrelated dots. The result of 8 shows that GetPickDots replaces
    // the contents and does not append.
    DisplayList3D::DotArray dots(3);
    EXPECT_EQ(list.GetPickDots(dots), 8);
    // The line gives only its end with identifier 5, as the other has 0. The dashed line gives 3
    // for both ends and the middle. The cylinder gives end, middle, end as 0, 7, 9, keeping the
    // end with 0. Only the text that is not an annotation gives 6. The cone and the sphere with
    // identifier 0 give nothing.
    EXPECT_EQ(DotIDs(dots), (std::vector<unsigned>{5, 3, 3, 3, 0, 7, 9, 6}));
    EXPECT_EQ(dots[0].GetCoord(), Point3d(1, 0, 0));
    EXPECT_EQ(dots[3].GetCoord(), Point3d(1, 0, 0)) << "dashed-line midpoint";
    EXPECT_EQ(dots[5].GetCoord(), Point3d(0, 0, 1)) << "cylinder midpoint";
    // Pick dots carry the default colour and width 1, not the look of the primitive they stand
    // for.
    EXPECT_EQ(dots[0].GetColor(), Color());
    EXPECT_EQ(dots[0].GetWidth(), 1);
}

TEST(DisplayList3D, PickDotsOfMeshes)
{
    TriangleMeshPrimitive::VertexArray vertices;
    // The vertices lie at x = 0, 3, 6 and 9.
    for (int i = 0; i < 4; ++i)
        vertices.emplace_back(Point3d(3 * i, 0, 0), Point3d(0, 0, 1), kOpaque);
    const TriangleMeshPrimitive::TriangleArray triangles = {TriangleIndex(0, 1, 2), TriangleIndex(0, 2, 3),
                                                            TriangleIndex(0, 1, 9)};
    DisplayList3D opaque;
    // Identifiers are per vertex. Triangle 0, 1, 2 has only zeros and is skipped; triangle 0, 2, 3
    // has one nonzero identifier, which is enough for all three corners and the centroid; vertex 9
    // does not exist.
    opaque.Add(TriangleMeshPrimitive(vertices, triangles, OIDArray{0, 0, 0, 4}));
    DisplayList3D::DotArray dots;
    EXPECT_EQ(opaque.GetPickDots(dots), 4) << "the all-zero and the invalid triangle add nothing";
    EXPECT_EQ(DotIDs(dots), (std::vector<unsigned>{0, 0, 4, 0}));
    // The corners at x = 0, 6 and 9 average to 5.
    EXPECT_EQ(dots[3].GetCoord(), Point3d(5, 0, 0)) << "centroid";

    // Too few identifiers: the mesh's own identifier stands for every vertex.
    DisplayList3D few;
    few.Add(TriangleMeshPrimitive(vertices, {TriangleIndex(0, 1, 2)}, 2));
    EXPECT_EQ(few.GetPickDots(dots), 4);
    EXPECT_EQ(DotIDs(dots), (std::vector<unsigned>{2, 2, 2, 2}));

    for (VertexNormal& v : vertices)
        v.SetColor(kClear);
    DisplayList3D clear;
    // A transparent mesh gives its dots in another way: the vertices with nonzero identifiers, 5
    // and 6, come first and two dots with 0 follow. The opaque mesh above kept a triangle's
    // corners together, zeros included.
    clear.Add(TriangleMeshPrimitive(vertices, triangles, OIDArray{0, 5, 0, 6}));
    EXPECT_EQ(clear.GetPickDots(dots), 4);
    EXPECT_EQ(DotIDs(dots), (std::vector<unsigned>{5, 6, 0, 0}));
}

TEST(DisplayList3D, PickDotsOfVolumeBoxes)
{
    // With gamma at 90 the box runs from the origin to the far corner. The cell count and spacing
    // would give edges of 1, not the 3, 4 and 5 expected below.
    const TestGrid orthogonal(Point3d(1, 2, 3), Point3d(4, 6, 8), 2, 0.5f, 90.0f);
    DisplayList3D list;
    list.Add(VolumePrimitive(&orthogonal, 0, 1, 0, 1, false, ColorArray(), 0.3f, BoolArray(), 4));
    list.Add(VolumePrimitive(nullptr, 0, 1, 0, 1, false, ColorArray(), 0.3f, BoolArray(), 4));
    list.Add(VolumePrimitive(&orthogonal, 0, 1, 0, 1, false, ColorArray(), 0.3f, BoolArray(), 0));
    DisplayList3D::DotArray dots;
    // Only the first volume counts. One without a grid has no box, and one with identifier 0
    // cannot be picked.
    ASSERT_EQ(list.GetPickDots(dots), 8);
    EXPECT_EQ(dots[0].GetCoord(), Point3d(1, 2, 3));
    // Corners 0 to 3 go round the bottom face: origin, along x, along x and y, along y. Corners 4
    // to 7 repeat this on the top face, so corner 6 is the far corner.
    EXPECT_EQ(dots[1].GetCoord(), Point3d(4, 2, 3));
    EXPECT_EQ(dots[2].GetCoord(), Point3d(4, 6, 3));
    EXPECT_EQ(dots[6].GetCoord(), Point3d(4, 6, 8));
    EXPECT_EQ(dots[7].GetCoord(), Point3d(1, 6, 8));

    // A skewed box at the origin: corner 1 runs along a, corner 3 along b at gamma from a.
    const TestGrid skewed(Point3d(0, 0, 0), Point3d(), 4, 0.5f, 120.0f);
    DisplayList3D skewedList;
    skewedList.Add(VolumePrimitive(&skewed, 0, 1, 0, 1, false, ColorArray(), 0.3f, BoolArray(), 4));
    ASSERT_EQ(skewedList.GetPickDots(dots), 8);
    EXPECT_LT(dots[0].GetCoord().Length(), 1e-5);
    // Each edge is 4 cells * 0.5 = 2 long. Corner 3 is therefore at 2 * cos 120 = -1 and 2 * sin
    // 120 = sqrt(3). The far corner passed in is the origin and plays no part.
    EXPECT_LT(dots[1].GetCoord().Distance(Point3d(2, 0, 0)), 1e-5);
    EXPECT_LT(dots[3].GetCoord().Distance(Point3d(-1, std::sqrt(3.0), 0)), 1e-5);
    // Only the length is checked, because the direction of the third edge depends on angles that
    // TestGrid does not set.
    EXPECT_NEAR(dots[4].GetCoord().Length(), 2.0, 1e-5);
}

// Dots walked one by one are those of GetPickDots, in its order.
static void ExpectTheDots(const std::vector<std::pair<Point3d, unsigned>>& walked, const DisplayList3D::DotArray& dots)
{
    // A failed ASSERT returns from this helper, so the loop never reads past the end of walked.
    // The calling test goes on.
    ASSERT_EQ(walked.size(), dots.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(walked[i].first, dots[i].GetCoord()) << i;
        EXPECT_EQ(walked[i].second, dots[i].GetID()) << i;
    }
}

TEST(DisplayList3D, ForEachPickDotWalksTheDotsOfGetPickDots)
{
    const TestGrid box(Point3d(1, 2, 3), Point3d(4, 6, 8), 2, 0.5f, 90.0f);
    TriangleMeshPrimitive::VertexArray vertices;
    for (int i = 0; i < 3; ++i)
        vertices.emplace_back(Point3d(3 * i, 1, 0), Point3d(0, 0, 1), kOpaque);
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(1, 1, 1), 1, kOpaque, 2));
    list.Add(LinePrimitive(Point3d(1, 0, 0), Point3d(2, 0, 0), kOpaque, 1, 5, 6));
    list.Add(CylinderPrimitive(Point3d(0, 0, 0), kOpaque, Point3d(0, 0, 2), kOpaque, 1, 7, 0, 9));
    list.Add(TriangleMeshPrimitive(vertices, {TriangleIndex(0, 1, 2)}, 3));
    list.Add(VolumePrimitive(&box, 0, 1, 0, 1, false, ColorArray(), 0.3f, BoolArray(), 4));
    list.Add(Text3DPrimitive("b", Point3d(5, 5, 5), kOpaque, 8));
    list.Add(LinePrimitive(Point3d(3, 0, 0), Point3d(4, 0, 0), kOpaque, 1, 10, 0));

    DisplayList3D::DotArray dots;
    ASSERT_EQ(list.GetPickDots(dots), 20);
    std::vector<std::pair<Point3d, unsigned>> walked;
    list.ForEachPickDot([&](const DotPrimitive& dot) { walked.emplace_back(dot.GetCoord(), dot.GetID()); });
    ExpectTheDots(walked, dots);
}

TEST(DisplayList3D, StreamedLinesAndTheRestGiveTheDotsOfGetPickDotsInOrder)
{
    // Lines between other kinds, lines of an added list, lines added before streaming began
    // and lines without identifiers (which give no dot).
    const auto fill = [](DisplayList3D& list, bool stream, std::vector<std::pair<Point3d, unsigned>>& streamed) {
        list.Add(LinePrimitive(Point3d(-1, 0, 0), Point3d(-2, 0, 0), kOpaque, 1, 20, 21));
        // Streaming starts after the first line is in. The dots of that line must be handed over
        // at once, since the list keeps no lines afterwards.
        if (stream)
            list.StreamLinePickDots([&](const DotPrimitive& dot) { streamed.emplace_back(dot.GetCoord(), dot.GetID()); });
        list.Add(SpherePrimitive(Point3d(1, 1, 1), 1, kOpaque, 2));
        // The returned index counts lines already streamed, so it is 1 in both modes although the
        // streaming list stores none.
        EXPECT_EQ(list.Add(LinePrimitive(Point3d(1, 0, 0), Point3d(2, 0, 0), kOpaque, 1, 5, 6)), 1);
        list.Add(DotPrimitive(Point3d(7, 7, 7), kOpaque, 1, 3));
        list.Add(LinePrimitive(Point3d(3, 0, 0), Point3d(4, 0, 0), kOpaque, 1, 0, 7));
        list.Add(LinePrimitive(Point3d(5, 0, 0), Point3d(6, 0, 0), kOpaque, 1, 0, 0));
        DisplayList3D own;
        own.Add(LinePrimitive(Point3d(8, 1, 0), Point3d(9, 1, 0), kOpaque, 1, 0, 0));
        own.Add(CylinderPrimitive(Point3d(0, 0, 0), kClear, Point3d(0, 0, 2), kClear, 1, 7, 8, 9));
        // This gives the first end of the line identifier 30 and leaves the second at 0. A line
        // that had no dot gets exactly one before it is added.
        own.SetOID(30);
        list.Add(own);
        list.Add(Text3DPrimitive("b", Point3d(5, 5, 5), kOpaque, 8));
        list.Add(LinePrimitive(Point3d(10, 0, 0), Point3d(11, 0, 0), kOpaque, 1, 10, 0));
    };
    DisplayList3D kept;
    std::vector<std::pair<Point3d, unsigned>> unused;
    fill(kept, false, unused);
    DisplayList3D::DotArray dots;
    kept.GetPickDots(dots);

    DisplayList3D streaming;
    std::vector<std::pair<Point3d, unsigned>> walked;
    fill(streaming, true, walked);
    EXPECT_EQ(streaming.GetNumLines(), 0);
    // The lines give, in order, 2, 2, 1, 0, 1 and 1 dots: the early line, 5 and 6, the end with 7,
    // none, the added list's 30, and 10.
    EXPECT_EQ(walked.size(), 7u); // the lines' dots, given as they came
    // Lines come first in GetPickDots, so appending the remaining dots to the streamed ones must
    // give the same order. A line kept by mistake would appear twice.
    streaming.ForEachPickDot([&](const DotPrimitive& dot) { walked.emplace_back(dot.GetCoord(), dot.GetID()); });
    ExpectTheDots(walked, dots);
}

TEST(DisplayList3D, PickDots2D)
{
    DisplayList3D list;
    list.Add(EllipsePrimitive(Point2d(3, 2), Point2d(10, 10), true, kOpaque, 1, false, kOpaque, 1));
    list.Add(RectanglePrimitive(Point2d(4, 2), Point2d(1, 1), true, kOpaque, 1, false, kOpaque, 2));
    list.Add(LineSegmentPrimitive(Point2d(1, 2), Point2d(3, 4), kOpaque, 1, 3));
    list.Add(TextBoxPrimitive(0, false, "t", Font(), Point2d(7, 8), true, kOpaque, 1, false, kOpaque, 0));
    Text3DPrimitive annotation("a", Point3d(4, 4, 0), kOpaque, 6);
    annotation.SetIsAnnotation(true);
    list.Add(annotation);
    DisplayList3D::DotArray dots;
    ASSERT_EQ(list.GetPickDots2D(dots), 11);
    // The order follows the kind, not the order of adding: annotation, segment, rectangle,
    // ellipse. The text box has identifier 0 and gives nothing, so 1 + 2 + 4 + 4 = 11.
    EXPECT_EQ(DotIDs(dots), (std::vector<unsigned>{6, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(dots[2].GetCoord(), Point3d(3, 4, 0));
    // The rectangle has size (4, 2) and starts at (1, 1), so its opposite corner is (5, 3).
    EXPECT_EQ(dots[5].GetCoord(), Point3d(5, 3, 0));
    // The ellipse gives the corners of its bounding box: centre (10, 10) plus and minus the half
    // axes 3 and 2.
    EXPECT_EQ(dots[7].GetCoord(), Point3d(13, 12, 0));
    EXPECT_EQ(dots[8].GetCoord(), Point3d(7, 12, 0));
    EXPECT_EQ(dots[9].GetCoord(), Point3d(7, 8, 0));
    EXPECT_EQ(dots[10].GetCoord(), Point3d(13, 8, 0));
}

TEST(DisplayList3D, TranslateOIDsAppliesOnce)
{
    DisplayList3D list;
    list.Add(Text3DPrimitive("a", Point3d(), kOpaque, 1));
    list.Add(LinePrimitive(Point3d(), Point3d(1, 0, 0), kOpaque, 1, 1, 2));
    list.Add(CylinderPrimitive(Point3d(), kOpaque, Point3d(1, 0, 0), kOpaque, 1, 1, 2, 4));
    list.Add(ConePrimitive(Point3d(), Point3d(1, 0, 0), kOpaque, 1, 1));
    TriangleMeshPrimitive::VertexArray vertices(4);
    const TriangleMeshPrimitive kept(vertices, {TriangleIndex(0, 1, 2), TriangleIndex(1, 2, 3), TriangleIndex(0, 2, 3)},
                                     OIDArray{1, 2, 2, 5});
    list.Add(kept);

    // The new identifiers of one entry are the old ones of the next. Each identifier must be
    // looked up once, from its old value: 1 becomes 2 and not 3. Identifiers absent from the map,
    // such as 4 and 5, stay.
    list.TranslateOIDs({{1, 2}, {2, 3}});
    EXPECT_EQ(list.GetText3D(0).GetID(), 2u);
    EXPECT_EQ(list.GetLine(0).GetID1(), 2u);
    EXPECT_EQ(list.GetLine(0).GetID2(), 3u);
    const CylinderPrimitive& c = list.GetOpaqueCylinder(0);
    EXPECT_EQ(c.GetID(), 2u);
    EXPECT_EQ(c.GetEnd1ID(), 3u);
    EXPECT_EQ(c.GetEnd2ID(), 4u);
    // Cones are left out of the renumbering, although 1 is in the map.
    EXPECT_EQ(list.GetCone(0).GetID(), 1u);
    const TriangleMeshPrimitive& mesh = list.GetOpaqueTriangleMesh(0);
    EXPECT_EQ((std::vector<unsigned>{mesh.GetOIDAt(0), mesh.GetOIDAt(1), mesh.GetOIDAt(2), mesh.GetOIDAt(3)}),
              (std::vector<unsigned>{2, 3, 3, 5}));
    EXPECT_EQ(kept.GetOIDAt(0), 1u) << "the kept mesh is not renumbered";

    // A map that changes nothing in the mesh leaves its record shared.
    DisplayList3D other;
    // The list shares the arrays of the kept mesh. Since neither 9 nor 10 occurs in it, no private
    // copy is made and the addresses stay equal.
    other.Add(kept);
    other.TranslateOIDs({{9, 10}});
    EXPECT_EQ(&other.GetOpaqueTriangleMesh(0).GetVertexArray(), &kept.GetVertexArray());
}

TEST(DisplayList3D, SetOIDLeavesConesAndSecondLineEnds)
{
    DisplayList3D list;
    list.Add(LinePrimitive(Point3d(), Point3d(1, 0, 0), kOpaque, 1, 1, 2));
    list.Add(CylinderPrimitive(Point3d(), kOpaque, Point3d(1, 0, 0), kOpaque, 1, 1, 2, 4));
    list.Add(ConePrimitive(Point3d(), Point3d(1, 0, 0), kOpaque, 1, 1));
    list.Add(SpherePrimitive(Point3d(), 1, kClear, 1));
    list.Add(TextCalloutPrimitive(1));
    TriangleMeshPrimitive::VertexArray vertices(2);
    // No triangles are needed, as the identifiers belong to the vertices.
    const TriangleMeshPrimitive kept(vertices, {}, OIDArray{1, 2});
    list.Add(kept);

    list.SetOID(5);
    EXPECT_EQ(list.GetLine(0).GetID1(), 5u);
    EXPECT_EQ(list.GetLine(0).GetID2(), 2u);
    // A cylinder takes the new identifier for itself and both ends, unlike a line, which changes
    // only its first.
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetEnd1ID(), 5u);
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetEnd2ID(), 5u);
    EXPECT_EQ(list.GetCone(0).GetID(), 1u);
    EXPECT_EQ(list.GetTransparentSphere(0).GetID(), 5u);
    EXPECT_EQ(list.GetTextCallout(0).GetID(), 5u);
    const TriangleMeshPrimitive& mesh = list.GetOpaqueTriangleMesh(0);
    EXPECT_EQ(mesh.GetID(), 5u);
    // The mesh's own identifier and those of its vertices are separate, and both have to change.
    EXPECT_EQ(mesh.GetOIDAt(0), 5u);
    EXPECT_EQ(mesh.GetOIDAt(1), 5u);
    EXPECT_EQ(kept.GetOIDAt(0), 1u) << "the kept mesh is not renumbered";
}
