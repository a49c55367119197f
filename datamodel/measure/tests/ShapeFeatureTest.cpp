// The shape feature: spheres from atoms and their radii, the collected transforms and the
// position they give, the surface of one sphere, drawing, and damaged blocks.
#include "datamodel/measure/ShapeFeature.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"
#include "datamodel/surface/SolidSurfaceMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Halcyne {
namespace {

using geomtest::ExpectPointNear;
using StructureTest::AddAtom;

// Makes the protected surface rebuild reachable.
class TestShape : public ShapeFeature {
public:
    using ShapeFeature::ShapeFeature;
    using ShapeFeature::Regenerate;
};

// The eight expected radii come from eleven selected atoms and one bond. They follow the order of
// selection: the methyl carbon, the hydroxyl hydrogen, then the six table elements.
TEST(ShapeFeatureTest, RadiiFollowTheElementTable)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* methyl = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    OrdCollection selection;
    selection.Add(methyl);
    // These hydrogens are selected as well, yet they get no sphere of their own. A hydrogen bonded
    // to carbon shows up as a larger carbon radius instead.
    for (int i = 0; i < 3; ++i) {
        Atom3d* h = AddAtom(holder.get(), "H", Point3d(1, i, 0));
        methyl->MakeBond(h, Bond::Single);
        selection.Add(h);
    }
    // The oxygen itself stays out of the selection; it is here so that the hydrogen has a bond
    // partner other than carbon. Such a hydrogen keeps its own sphere, of radius 1.2.
    Atom3d* oxygen = AddAtom(holder.get(), "O", Point3d(0, 0, 3));
    Atom3d* hydroxyl = AddAtom(holder.get(), "H", Point3d(0, 0, 4));
    oxygen->MakeBond(hydroxyl, Bond::Single);
    struct Case {
        const char* symbol;
        float radius;
    };
    const Case table[] = {{"S", 2.0f}, {"Fe", 2.27f}, {"N", 1.83f}, {"I", 2.075f}, {"Ca", 2.75f}, {"Xe", 2.0f}};
    selection.Add(hydroxyl);
    for (const Case& c : table)
        selection.Add(AddAtom(holder.get(), c.symbol));
    selection.Add(methyl->GetBond(0)); // not an atom: nothing
    ShapeFeature shape(holder.get(), selection);
    const std::vector<float>& radii = shape.GetRadii();
    // An assertion rather than an expectation, because the lines below index up to radii[7] and
    // must not run on a shorter list.
    ASSERT_EQ(radii.size(), 2u + std::size(table));
    // With three hydrogens the carbon's radius is 1.949 + 0.08 * 3 = 2.189. The sum is made in
    // double and narrowed once, to compare with the stored float.
    EXPECT_FLOAT_EQ(radii[0], static_cast<float>(1.949 + 0.08 * methyl->GetNumHydrogens()));
    EXPECT_FLOAT_EQ(radii[1], 1.2f);
    for (std::size_t i = 0; i < std::size(table); ++i)
        EXPECT_FLOAT_EQ(radii[2 + i], table[i].radius) << table[i].symbol;
    EXPECT_EQ(shape.GetLabel(), "Shape");
    EXPECT_EQ(shape.GetDisplayStyle(), 1);
    // Nothing has been moved yet, so nothing is pending. The position reads as the origin although
    // the hydroxyl centre lies at z = 4, so building a shape does not by itself set the position
    // to the mean of its centres.
    EXPECT_FALSE(shape.IsTransformPending());
    ExpectPointNear(shape.GetXYZ(), Point3d::origin);
    EXPECT_TRUE(shape.IsA(QueryFeature::classType));
}

// Moves are collected first and applied to the centres when the shape is read. The order of calls
// matters here: the pending flag has to be checked before GetXYZ, because that read clears it.
TEST(ShapeFeatureTest, TransformsCollectUntilTheShapeIsRead)
{
    auto holder = StructureTest::MakeHolder();
    // The mean of these centres is ((0 + 2 + 1) / 3, (0 + 0 + 3) / 3, 0) = (1, 1, 0), which
    // differs from each of them, so a position taken from a single centre would be noticed.
    const Point3d::Array centres = {Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(1, 3, 0)};
    ShapeFeature shape(holder.get(), centres, {1.5f, 1.5f, 1.5f});
    shape.Translate(Point3d(1, 0, 0));
    shape.Translate(Point3d(0, 0, 2));
    EXPECT_TRUE(shape.IsTransformPending());
    // The position is the mean of the centres before the moves.
    ExpectPointNear(shape.GetXYZ(), Point3d(1, 1, 0));
    EXPECT_FALSE(shape.IsTransformPending());
    // The two translations add up to (1, 0, 2), and each centre has moved by that sum exactly
    // once, although GetXYZ above has already applied the pending transform.
    for (std::size_t i = 0; i < centres.size(); ++i)
        ExpectPointNear(shape.GetPositions()[i], centres[i] + Point3d(1, 0, 2));

    // A rotation, then a translation, applied in that order.
    shape.Rotate(Point3d::kVector, 90);
    // Centre 1 stands at (3, 0, 2) after the first moves. A quarter turn about the z axis through
    // the origin takes it to (0, 3, 2), and the translation then to (10, 3, 2). In the opposite
    // order it would end at (0, 13, 2).
    shape.Translate(Point3d(10, 0, 0));
    ExpectPointNear(shape.GetPositions()[1], Point3d(10, 3, 2));

    // With no centres there is no mean to take, so the position has to stay at the origin and must
    // become neither the translation nor a division by zero.
    ShapeFeature empty(holder.get(), Point3d::Array{}, {});
    empty.Translate(Point3d(4, 4, 4));
    ExpectPointNear(empty.GetXYZ(), Point3d::origin);
}

TEST(ShapeFeatureTest, OneSphereMeshesJustOutsideItsRadius)
{
    // The quality is set through a free function, not on a shape, and has to match the 1 passed to
    // GetSurfaceGridSpacing below. Otherwise the tolerance would belong to a different grid from
    // the one that was meshed.
    SetSurfaceMeshQuality(1);
    auto holder = StructureTest::MakeHolder();
    for (const float r : {1.2f, 2.0f}) {
        TestShape shape(holder.get(), Point3d::Array{Point3d(1, -2, 3)}, {r});
        DisplayList3D list;
        shape.Display(list);
        ASSERT_EQ(list.GetNumTransparentTriangleMeshes(), 1);
        const TriangleMeshPrimitive& mesh = list.GetTransparentTriangleMesh(0);
        // Guards the vertex loop, which would pass without checking anything on an empty mesh.
        ASSERT_GT(mesh.GetNumVertices(), 100);
        float spacing = 0;
        GetSurfaceGridSpacing(1, spacing);
        // The surface lies where the squared distance exceeds the squared radius by 0.2. For r =
        // 1.2 that is sqrt(1.64), about 1.281, and for r = 2.0 it is sqrt(4.2), about 2.049.
        // Vertices may miss this by half a grid step.
        const double expected = std::sqrt(double(r) * r + 0.2);
        for (int i = 0; i < mesh.GetNumVertices(); ++i) {
            const VertexNormal& v = mesh.GetVertexAt(i);
            EXPECT_NEAR(Distance(v.GetPoint(), Point3d(1, -2, 3)), expected, spacing / 2);
            EXPECT_EQ(v.GetColor().GetA(), 127);
            // Normals point outwards.
            EXPECT_GT(v.GetNormal().Dot(v.GetPoint() - Point3d(1, -2, 3)), 0);
        }
        // The mesh carries the object's id, so a drawn surface can be traced back to its shape.
        EXPECT_EQ(mesh.GetID(), shape.GetOID());
    }
}

TEST(ShapeFeatureTest, DrawingColoursAndFastDots)
{
    auto holder = StructureTest::MakeHolder();
    ShapeFeature shape(holder.get(), Point3d::Array{Point3d(0, 0, 0)}, {1.0f});
    // The argument does not mean "deselect": after this call the surface is expected in the
    // selection colour. Alpha is left out of the comparison below, which looks at red, green and
    // blue.
    shape.Select(false);
    DisplayList3D list;
    shape.Display(list);
    ASSERT_EQ(list.GetNumTransparentTriangleMeshes(), 1);
    const TriangleMeshPrimitive& mesh = list.GetTransparentTriangleMesh(0);
    const Color selected = Color::Selected();
    for (int i = 0; i < mesh.GetNumVertices(); ++i) {
        const Color c = mesh.GetVertexAt(i).GetColor();
        EXPECT_TRUE(c.GetR() == selected.GetR() && c.GetG() == selected.GetG() && c.GetB() == selected.GetB());
    }
    // Fast mode replaces the mesh by dots at vertices 0, 6, 12 and so on. The count is therefore
    // rounded up: 13 vertices would give (13 + 5) / 6 = 3 dots. The mesh reference still points
    // into the first list, so that list has to stay alive and unchanged.
    DisplayList3D fast;
    fast.SetRenderMode(DisplayList3D::Fast);
    shape.Display(fast);
    EXPECT_EQ(fast.GetNumTransparentTriangleMeshes() + fast.GetNumOpaqueTriangleMeshes(), 0);
    EXPECT_EQ(fast.GetNumDots(), (mesh.GetNumVertices() + 5) / 6);
    EXPECT_EQ(fast.GetDot(1).GetCoord(), mesh.GetVertexAt(6).GetPoint());
}

// Each case goes through the mesh builder directly and then through a whole shape. The builder has
// to reject numbers it cannot grid, while the shape has to keep its data as given and get through
// a draw.
TEST(ShapeFeatureTest, DamagedSpheresGiveNoSurface)
{
    auto holder = StructureTest::MakeHolder();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Point3d::Array positions;
        std::vector<float> radii;
        bool meshed;
    };
    // Two spheres 2,000,000 apart are valid one by one, but their common extent is too large and
    // gives no mesh. Lists of unequal length still mesh, since both of those cases hold at least
    // one complete pair of centre and radius.
    const Case cases[] = {
        {"no spheres", {}, {}, false},
        {"a NaN radius", {Point3d(0, 0, 0)}, {nan}, false},
        {"a NaN centre", {Point3d(nan, 0, 0)}, {1.0f}, false},
        {"far apart", {Point3d(-1e6f, 0, 0), Point3d(1e6f, 0, 0)}, {1.0f, 1.0f}, false},
        {"more centres than radii", {Point3d(0, 0, 0), Point3d(50, 0, 0)}, {1.0f}, true},
        {"more radii than centres", {Point3d(0, 0, 0)}, {1.0f, 3.0f}, true},
    };
    for (const Case& c : cases) {
        TriangleMeshPrimitive mesh;
        BuildShapeMesh(c.positions, c.radii, mesh);
        EXPECT_EQ(mesh.GetNumVertices() > 0, c.meshed) << c.what;
        ShapeFeature shape(holder.get(), c.positions, c.radii);
        DisplayList3D list;
        shape.Display(list);
        // The lists are not trimmed to a common length: two centres with one radius read back as
        // two and one. Code that walks both lists must not assume equal sizes.
        EXPECT_EQ(shape.GetPositions().size(), c.positions.size()) << c.what;
        EXPECT_EQ(shape.GetRadii().size(), c.radii.size()) << c.what;
    }
}

TEST(ShapeFeatureTest, ToleranceTextDoesNotRebuild)
{
    auto holder = StructureTest::MakeHolder();
    ShapeFeature shape(holder.get(), Point3d::Array{Point3d(0, 0, 0)}, {1.0f});
    struct Case {
        const char* text;
        bool accepted;
        const char* reads;
    };
    // The cases run in order on one shape. "word" is accepted and read as zero, replacing 0.75,
    // and the refused texts after it still read 0.00. Values that are not finite are refused,
    // including 1e999, which overflows. In "2.5e0x" the leading number counts and the rest is
    // ignored.
    const Case cases[] = {{"0.75", true, "0.75"}, {"word", true, "0.00"}, {"nan", false, "0.00"},
                          {"inf", false, "0.00"}, {"1e999", false, "0.00"}, {"2.5e0x", true, "2.50"}};
    for (const Case& c : cases) {
        EXPECT_EQ(shape.SetPropertyFromString("Similarity Tolerance", c.text), c.accepted) << c.text;
        // The name is written in lower case here and in capitals when setting, so property names
        // have to match regardless of case.
        EXPECT_EQ(shape.GetPropertyAsString("similarity tolerance"), c.reads) << c.text;
    }
    // One atom is too few to create a shape; adding the second makes the same selection valid.
    OrdCollection selection;
    auto atoms = StructureTest::AddChain(holder.get(), 2);
    selection.Add(atoms[0]);
    EXPECT_FALSE(ShapeFeature::CanCreate(selection));
    selection.Add(atoms[1]);
    EXPECT_TRUE(ShapeFeature::CanCreate(selection));
}

} // namespace
} // namespace Halcyne
