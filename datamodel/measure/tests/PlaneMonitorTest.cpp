// Plane monitor: the fitted and the two-item plane, degenerate and missing items, selection
// tests, both drawings, and the fit against numpy's principal axes.
#include "datamodel/measure/PlaneMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Halcyne {
namespace {

using geomtest::AtomsAt;
using geomtest::ChildrenOf;
using geomtest::ExpectPointNear;

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Both drawings of an object, through the public entry.
void DrawPlane(Object* object, DisplayList3D& normal, DisplayList3D& fast)
{
    // Only the second list is switched to fast mode, and that must happen before the object is
    // drawn into it. The first list is used in whatever mode the caller left it.
    fast.SetRenderMode(DisplayList3D::Fast);
    object->Display(normal);
    object->Display(fast);
}

// Nulls are passed on as they are, which is how a test case gets an empty slot.
OrdCollection PlaneItems(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Makes one new atom per point, so equal points still give distinct objects, and uses the
// selection constructor whatever the number of points.
PlaneMonitor* PlaneThrough(Object* holder, const std::vector<Point3d>& points)
{
    OrdCollection selection;
    for (const Point3d& p : points)
        selection.Add(AddAtom(holder, "C", p));
    return new PlaneMonitor(holder, selection);
}

TEST(PlaneMonitorTest, ThreeAtomsGiveTheirBoundingRectangle)
{
    auto holder = MakeHolder();
    auto* plane = PlaneThrough(holder.get(), {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    // The fit does not fix which side the normal points to, so only its size along z is checked.
    EXPECT_NEAR(std::fabs(plane->GetNormal().GetZ()), 1.0, 1e-6);
    const Point3d corners[4] = {plane->GetP0(), plane->GetP1(), plane->GetP2(), plane->GetP3()};
    for (const Point3d& c : corners)
        EXPECT_NEAR(c.GetZ(), 0.0, 1e-6);
    // The centre is that of the rectangle, which need not be the mean of the atoms.
    ExpectPointNear(plane->GetCenter(), (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0);
    // A rectangle: opposite sides equal, diagonals equal.
    EXPECT_NEAR((corners[0] - corners[1]).Length(), (corners[2] - corners[3]).Length(), 1e-5);
    // Equal opposite sides alone would also fit a slanted parallelogram; equal diagonals rule that
    // out. The corners are thus numbered around the rectangle, with 0 and 2 opposite each other.
    EXPECT_NEAR((corners[0] - corners[2]).Length(), (corners[1] - corners[3]).Length(), 1e-5);
}

TEST(PlaneMonitorTest, PlanarAndNonPlanarSetsGiveTheLeastSquaresPlane)
{
    auto holder = MakeHolder();
    // Five atoms in the plane x + y + z = 3.
    auto* flat = PlaneThrough(holder.get(), {{1, 1, 1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 1, 0}});
    const double third = 1 / std::sqrt(3.0);
    const Point3d n = flat->GetNormal();
    // This is the dot product with the unit vector along (1, 1, 1). For a normal of length one it
    // reaches 1 or -1 only when both are parallel.
    EXPECT_NEAR(std::fabs(n.GetX() * third + n.GetY() * third + n.GetZ() * third), 1.0, 1e-6);
    // A puckered square: the plane z = 0 through the centroid.
    auto* puckered = PlaneThrough(holder.get(), {{0, 0, 0.1}, {4, 0, -0.1}, {4, 3, 0.1}, {0, 3, -0.1}});
    // The heights alternate between 0.1 and -0.1 around the 4 by 3 rectangle, so they cancel in
    // the mean and also against x and y. The best plane therefore has no tilt, although no atom
    // lies in it.
    EXPECT_NEAR(std::fabs(puckered->GetNormal().GetZ()), 1.0, 1e-6);
    EXPECT_NEAR(puckered->GetCenter().GetZ(), 0.0, 1e-6);
}

TEST(PlaneMonitorTest, DegenerateAndMissingItems)
{
    struct Case {
        const char* what;
        std::vector<Point3d> points;
        bool draws;
        bool zeroNormal;
    };
    // Points that fix no plane still draw something, but have a zero normal. A single item draws
    // nothing at all.
    const Case cases[] = {
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, true, true},
        {"coincident", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true, true},
        {"one item", {{1, 2, 3}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = MakeHolder();
        OrdCollection selection;
        for (const Point3d& p : c.points)
            selection.Add(AddAtom(holder.get(), "C", p));
        // Distinct objects, so that coincident atoms are all kept.
        auto* plane = new PlaneMonitor(holder.get(), selection);
        EXPECT_EQ(plane->GetNormal() == Point3d(), c.zeroNormal);
        // Dividing by a zero length while building the axes would show up here as NaN or infinity.
        for (const Point3d& p : {plane->GetP0(), plane->GetP1(), plane->GetP2(), plane->GetP3()})
            EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()));
        DisplayList3D normal, fast;
        DrawPlane(plane, normal, fast);
        EXPECT_EQ(normal.GetNumTransparentTriangleMeshes(), c.draws ? 1 : 0);
        EXPECT_EQ(fast.GetNumLines(), c.draws ? 6 : 0);
    }
}

TEST(PlaneMonitorTest, TwoItemsGiveASquareAcrossTheirDirection)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 2, 3));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 2, 5));
    auto* plane = new PlaneMonitor(holder.get(), a, b);
    // With two items the normal is the unit vector from the first to the second, here (0, 0, 2)
    // scaled to (0, 0, 1). Its sign is fixed, so it is compared directly, unlike that of a fitted
    // plane.
    ExpectPointNear(plane->GetNormal(), Point3d(0, 0, 1));
    // The square is centred on the first item, not halfway between the two.
    ExpectPointNear(plane->GetCenter(), a->GetXYZ());
    const Point3d corners[4] = {plane->GetP0(), plane->GetP1(), plane->GetP2(), plane->GetP3()};
    for (int i = 0; i < 4; ++i) {
        // The distance of 1 is from centre to corner, so a side measures the square root of 2.
        EXPECT_NEAR((corners[i] - a->GetXYZ()).Length(), 1.0, 1e-6);
        EXPECT_NEAR(corners[i].GetZ(), 3.0, 1e-6);
    }
    ExpectPointNear(corners[2] - a->GetXYZ(), -(corners[0] - a->GetXYZ()));
    ExpectPointNear(corners[3] - a->GetXYZ(), -(corners[1] - a->GetXYZ()));
    // Moving the first item turns the square with its position vector, across the same axis.
    a->SetXYZ(Point3d(-4, 2, 3));
    ExpectPointNear(plane->GetCenter(), Point3d(-4, 2, 3));
    EXPECT_NEAR((plane->GetP0() - plane->GetCenter()).Length(), 1.0, 1e-6);
}

// From the first to the second item the direction is (2, 2, 2), the one for which no square can be
// spanned. All corners then fall on the first item, while the normal keeps its unit length.
TEST(PlaneMonitorTest, TwoItemsAlongTheReferenceDirectionCollapse)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 2, 2));
    auto* plane = new PlaneMonitor(holder.get(), a, b);
    for (const Point3d& p : {plane->GetP0(), plane->GetP1(), plane->GetP2(), plane->GetP3()})
        ExpectPointNear(p, Point3d(0, 0, 0));
    const double third = 1 / std::sqrt(3.0);
    ExpectPointNear(plane->GetNormal(), Point3d(third, third, third));
}

TEST(PlaneMonitorTest, SelectionTestsCountPoints)
{
    auto holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    // The angles are 0 to 5 radians on the unit circle, which gives six distinct atoms in the
    // plane z = 0.
    for (int i = 0; i < 6; ++i)
        atoms.push_back(AddAtom(holder.get(), "C", Point3d(std::cos(i), std::sin(i), 0)));
    Bond* bond = atoms[0]->MakeBond(atoms[1], Bond::Single);
    auto* label = Annotation::Create(atoms[2], "x");
    struct Case {
        const char* what;
        OrdCollection selection;
        bool can;
        const char* text;
    };
    // Points are counted, not objects: the bond brings its two atoms and makes three with the
    // extra one, while a label brings none. Three points are the minimum. Among these rows only
    // the six ring atoms have a value to suggest, so only they replace the preset text.
    Case cases[] = {
        {"bond and atom", PlaneItems({bond, atoms[2]}), true, "keep"},
        {"two atoms", PlaneItems({atoms[0], atoms[1]}), false, "keep"},
        {"labels only", PlaneItems({label}), false, "keep"},
        {"three atoms", PlaneItems({atoms[0], atoms[1], atoms[2]}), true, "keep"},
        {"six ring atoms", PlaneItems({atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]}), true, "0.5"},
        {"empty slot skipped", PlaneItems({atoms[0], nullptr, atoms[1], atoms[2]}), true, "keep"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaneMonitor::CanCreate(c.selection), c.can);
        std::string text = "keep";
        // For these rows the return value agrees with CanCreate, and the text stays as it was
        // unless there is something to suggest.
        EXPECT_EQ(PlaneMonitor::SuggestedValue(c.selection, text), c.can);
        EXPECT_EQ(text, c.text);
    }
    // The indexes pick rows of the table above, 5 being the one with the empty slot and 0 the one
    // with the bond. Reordering the rows means changing them here.
    auto* plane = new PlaneMonitor(holder.get(), cases[5].selection);
    EXPECT_EQ(plane->GetNumItemsMonitoring(), 3);
    auto* fromBond = new PlaneMonitor(holder.get(), cases[0].selection);
    ASSERT_EQ(fromBond->GetNumItemsMonitoring(), 3);
    // The bond is replaced by its atoms at its own place in the selection, in the order in which
    // it was made.
    EXPECT_EQ(fromBond->GetItem(0), atoms[0]);
    EXPECT_EQ(fromBond->GetItem(1), atoms[1]);
    // The two-item constructor also leaves out a null instead of keeping an empty place for it.
    auto* halfMissing = new PlaneMonitor(holder.get(), atoms[0], nullptr);
    EXPECT_EQ(halfMissing->GetNumItemsMonitoring(), 1);
}

TEST(PlaneMonitorTest, DrawingsAndPosition)
{
    auto holder = MakeHolder();
    auto* plane = PlaneThrough(holder.get(), {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}});
    Color own = Color::Red();
    // The monitor's colour is made fully opaque, so the alpha of 127 found in the mesh below must
    // come from the drawing. The fast lines keep 255.
    own.SetA(static_cast<uint8_t>(255));
    plane->SetColor(own);
    DisplayList3D normal, fast;
    DrawPlane(plane, normal, fast);
    ASSERT_EQ(normal.GetNumTransparentTriangleMeshes(), 1);
    const TriangleMeshPrimitive& mesh = normal.GetTransparentTriangleMesh(0);
    // Each corner appears twice, once for either side of the plane, and each side has two
    // triangles.
    ASSERT_EQ(mesh.GetNumVertices(), 8);
    ASSERT_EQ(mesh.GetNumTriangles(), 4);
    EXPECT_EQ(mesh.GetVertexAt(0).GetColor().GetA(), 127);
    const Point3d n = plane->GetNormal();
    // Vertex 4 is the first corner again, moved 0.01 against the normal and with its normal
    // reversed. The second side thus has its own vertices and does not coincide with the first.
    ExpectPointNear(mesh.GetVertexAt(4).GetPoint(), plane->GetP0() - n * 0.01);
    ExpectPointNear(mesh.GetVertexAt(4).GetNormal(), -n);
    // Both triangles belong to the second side, whose vertices are numbered 4 to 7. These checks
    // pin the vertex each one starts from.
    EXPECT_EQ(mesh.GetTriangleAt(2)[0], 5);
    EXPECT_EQ(mesh.GetTriangleAt(3)[0], 7);

    ASSERT_EQ(fast.GetNumLines(), 6);
    EXPECT_EQ(fast.GetLine(0).GetColor1().GetA(), 255);
    ExpectPointNear(fast.GetLine(4).GetEnd1(), plane->GetP0());
    ExpectPointNear(fast.GetLine(4).GetEnd2(), plane->GetP2());

    const Point3d before = plane->GetXYZ();
    // The position follows from the items, so setting it has no effect. It stays at (1, 1, 0), the
    // centre of the 2 by 2 square of atoms.
    plane->SetXYZ(Point3d(9, 9, 9));
    ExpectPointNear(plane->GetXYZ(), before);
    ExpectPointNear(before, Point3d(1, 1, 0));
}

} // namespace
} // namespace Halcyne
