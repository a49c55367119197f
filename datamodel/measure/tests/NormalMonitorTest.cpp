// Normal monitor: foot and tip over a plane, lengths (zero, negative, refused), the "Length"
// texts, selection tests, missing or mistyped items, and a plane with a zero normal.
#include "datamodel/measure/NormalMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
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

// Common setup for the tests below. The nodes are created under holder and the scene deletes none
// of them itself, so the raw pointers are good only while holder lives.
struct NormalScene {
    std::unique_ptr<Object> holder = MakeHolder();
    PlaneMonitor* plane = nullptr;
    Atom3d* point = nullptr;
    NormalMonitor* normal = nullptr;

    // The default atoms all have z = 0, so the plane is z = 0 and the point (1, 1, 5) has its foot
    // at (1, 1, 0). Other tests pass atoms of their own, such as three on a line, to get a plane
    // without a usable normal.
    explicit NormalScene(std::vector<Point3d> planeAtoms = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}})
    {
        OrdCollection atoms;
        for (const Point3d& p : planeAtoms)
            atoms.Add(AddAtom(holder.get(), "C", p));
        // Plane and point must exist before the normal monitor, which takes both.
        plane = new PlaneMonitor(holder.get(), atoms);
        point = AddAtom(holder.get(), "O", Point3d(1, 1, 5));
        normal = new NormalMonitor(holder.get(), plane, point);
    }
    // The plane's normal points up or down; the expected tip follows it.
    double Up() const { return plane->GetNormal().GetZ() > 0 ? 1.0 : -1.0; }
};

// The tip depends on the foot and the signed length, not on how far the atom is from the plane.
// With the normal pointing up, a length of 2.5 puts the tip at (1, 1, 2.5) and -1.5 puts it at (1,
// 1, -1.5), although the atom itself is at z = 5.
TEST(NormalMonitorTest, TipStandsOnTheFootAtTheLength)
{
    struct Case {
        const char* what;
        float length;
    };
    const Case cases[] = {{"default", 1.0f}, {"longer", 2.5f}, {"zero", 0.0f}, {"negative", -1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps a length set earlier from carrying over.
        NormalScene s;
        s.normal->SetNormalLength(c.length);
        ExpectPointNear(s.normal->GetXYZ(), Point3d(1, 1, s.Up() * c.length));
        DisplayList3D list;
        s.normal->Display(list);
        // The cylinder is expected even for the zero length, where its two ends coincide at the
        // foot.
        ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
        ExpectPointNear(list.GetOpaqueCylinder(0).GetEnd1(), Point3d(1, 1, 0));
        ExpectPointNear(list.GetOpaqueCylinder(0).GetEnd2(), s.normal->GetXYZ());
        ASSERT_EQ(list.GetNumOpaqueSpheres(), 1);
        // The expected value has to stay a float literal. Widened to double it is about
        // 0.200000003, which is much further from the double 0.2 than the few units in the last
        // place this macro tolerates.
        EXPECT_DOUBLE_EQ(list.GetOpaqueSphere(0).GetRadius(), 0.2f);
        DisplayList3D fast;
        // The mode has to be set before Display. In fast mode a line is expected for the shaft,
        // while the sphere stays.
        fast.SetRenderMode(DisplayList3D::Fast);
        s.normal->Display(fast);
        EXPECT_EQ(fast.GetNumLines(), 1);
        EXPECT_EQ(fast.GetNumOpaqueSpheres(), 1);
        // The label stands 0.2 beyond the tip (at the tip for a zero length).
        const double gap = c.length == 0 ? 0.0 : 0.2 * (c.length > 0 ? 1 : -1);
        // The gap has the sign of the length, so the label is beyond the tip on either side. For
        // -1.5 with the normal up, the tip is at z = -1.5 and the label at -1.7.
        ExpectPointNear(s.normal->GetAnnotationXYZ(), s.normal->GetXYZ() + Point3d(0, 0, s.Up() * gap));
    }
}

TEST(NormalMonitorTest, LengthTexts)
{
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        float length; // afterwards
    };
    // The property name matches in any case, and the number may have leading blanks and trailing
    // words, so "  -3 apples" is read as -3. Text without a finite number is refused. The rows 1e6
    // and 1e7 bracket the upper limit: the first is still accepted, the second is not. A refused
    // row expects the default length 1.0 to survive.
    const Case cases[] = {
        {"length", "2.5", true, 2.5f},
        {"LENGTH", "  -3 apples", true, -3.0f},
        {"Length", "abc", false, 1.0f},
        {"Length", "nan", false, 1.0f},
        {"Length", "inf", false, 1.0f},
        {"Length", "1e7", false, 1.0f},
        {"Length", "1e6", true, 1e6f},
        {"", "2", false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // The scene must be new for each row, because the refused rows compare with the untouched
        // default.
        NormalScene s;
        EXPECT_EQ(s.normal->SetPropertyFromString(c.name, c.text), c.accepted);
        EXPECT_FLOAT_EQ(s.normal->GetNormalLength(), c.length);
    }
    NormalScene s;
    s.normal->SetPropertyFromString("Length", "2.5");
    EXPECT_EQ(s.normal->GetPropertyAsString("length"), "2.5");
    // The description carries the name spelled "Length", while the text lookup just above also
    // works with the lower-case name.
    const ObjectProperty described = s.normal->GetPropertyAsObjectProperty("Length");
    EXPECT_EQ(described.GetName(), "Length");
    EXPECT_EQ(described.GetAccess(), 3);
    ObjectPropertyArray all;
    const int count = s.normal->GetProperties(all);
    // This has to abort the test on failure, since back() on an empty array is undefined.
    ASSERT_GT(count, 0);
    EXPECT_EQ(all.back().GetName(), "Length");
    // Programmatic lengths are vetted alike.
    s.normal->SetNormalLength(std::nanf(""));
    // The 2.5 comes from the text set above. A stored NaN would fail here, because NaN compares
    // equal to nothing.
    EXPECT_FLOAT_EQ(s.normal->GetNormalLength(), 2.5f);
}

TEST(NormalMonitorTest, SelectionTestsAndConstructor)
{
    NormalScene s;
    // The second scene supplies a different plane for the "two planes" case.
    NormalScene other;
    Atom3d* atom = s.point;
    Atom3d* second = AddAtom(s.holder.get(), "N", Point3d(0, 0, 1));
    struct Case {
        const char* what;
        std::vector<Object*> objects;
        bool can;
    };
    // Exactly one plane and one atom are accepted, in either order. A null does not stand in for
    // the missing atom, and a surplus atom makes the selection invalid.
    const Case cases[] = {
        {"plane and atom", {s.plane, atom}, true},
        {"atom and plane", {atom, s.plane}, true},
        {"two planes", {s.plane, other.plane}, false},
        {"two atoms", {atom, second}, false},
        {"three objects", {s.plane, atom, second}, false},
        {"plane and empty slot", {s.plane, nullptr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrdCollection selection;
        for (Object* o : c.objects)
            selection.Add(o);
        EXPECT_EQ(NormalMonitor::CanCreate(selection), c.can);
        // The preset text shows whether SuggestedValue writes to it. It is expected to return true
        // and leave the text alone even for selections that CanCreate refuses.
        std::string text = "keep";
        EXPECT_TRUE(NormalMonitor::SuggestedValue(selection, text));
        EXPECT_EQ(text, "keep");
    }
    // The selection constructor takes the plane first, whatever the order; nulls are skipped.
    OrdCollection reversed;
    reversed.Add(atom);
    reversed.Add(nullptr);
    reversed.Add(s.plane);
    auto* built = new NormalMonitor(s.holder.get(), reversed);
    // The count is asserted first because the items are then read by index.
    ASSERT_EQ(built->GetNumItemsMonitoring(), 2);
    EXPECT_EQ(built->GetItem(0), s.plane);
    EXPECT_EQ(built->GetItem(1), atom);
    // Only a point: it is registered, and nothing is drawn.
    OrdCollection onlyPoint;
    onlyPoint.Add(atom);
    auto* partial = new NormalMonitor(s.holder.get(), onlyPoint);
    EXPECT_EQ(partial->GetNumItemsMonitoring(), 1);
    DisplayList3D list;
    partial->Display(list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(NormalMonitorTest, MistypedItemsDrawNothing)
{
    NormalScene s;
    Atom3d* other = AddAtom(s.holder.get(), "N", Point3d(0, 0, 1));
    // An atom where the plane belongs: the selection form registers it as the point only, so
    // build the wrong order item by item.
    auto* wrong = new NormalMonitor(s.holder.get(), nullptr, s.point);
    // The null plane is not registered, so the scene's atom is the first item and this one becomes
    // the second. The count is then right for a complete monitor while neither item is a plane.
    wrong->AddMonitoredItem(other);
    ASSERT_EQ(wrong->GetNumItemsMonitoring(), 2);
    DisplayList3D list;
    wrong->Display(list);
    EXPECT_TRUE(list.IsEmpty());
    // Without a plane the normal is the default point, and the label position must still be
    // finite.
    EXPECT_EQ(wrong->GetNormal(), Point3d());
    EXPECT_TRUE(std::isfinite(wrong->GetAnnotationXYZ().GetX()));
}

TEST(NormalMonitorTest, FollowsThePlaneAndThePoint)
{
    NormalScene s;
    s.point->SetXYZ(Point3d(2, 0.5, -4));
    // The atom is now below the plane, yet the tip stays on the side the plane's normal points to.
    // The foot is (2, 0.5, 0) and the default length 1 is added along the normal.
    ExpectPointNear(s.normal->GetXYZ(), Point3d(2, 0.5, s.Up()));
    // Tilting the plane: the normal is read again from it.
    static_cast<Atom3d*>(s.plane->GetItem(2))->SetXYZ(Point3d(0, 0, 3));
    // The plane's atoms are now (0, 0, 0), (3, 0, 0) and (0, 0, 3), all with y = 0, so the normal
    // lies along the y axis. Its sign is left open, hence the absolute value.
    EXPECT_NEAR(std::fabs(s.normal->GetNormal().GetY()), 1.0, 1e-6);
    // The position is derived from plane and point, so one set from outside must not stick.
    s.normal->SetXYZ(Point3d(9, 9, 9));
    EXPECT_NE(s.normal->GetXYZ(), Point3d(9, 9, 9));
}

TEST(NormalMonitorTest, RemovedPlaneForgetsTheMonitor)
{
    NormalScene s;
    // This monitor starts without a plane so that the plane is both added and removed through the
    // item calls before the monitor is destroyed.
    auto* other = new NormalMonitor(s.holder.get(), nullptr, s.point);
    other->AddMonitoredItem(s.plane);
    other->RemoveMonitoredItem(s.plane);
    structuretest::DestroyNode(other);
    // The plane recalculates with no callback left to the destroyed monitor (clean under ASan).
    static_cast<Atom3d*>(s.plane->GetItem(0))->SetXYZ(Point3d(0, 0, 1));
    // The scene's own monitor still follows the plane and must give a usable position after the
    // change.
    EXPECT_TRUE(std::isfinite(s.normal->GetXYZ().GetX()));
}

TEST(NormalMonitorTest, ZeroNormalLeavesTheTipAtThePoint)
{
    // Three atoms on the x axis fix no single plane, so the normal is zero and there is no
    // direction to project along. The tip is then the atom's own position, not a foot at z = 0.
    NormalScene s({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(s.normal->GetNormal(), Point3d());
    ExpectPointNear(s.normal->GetXYZ(), Point3d(1, 1, 5));
}

} // namespace
} // namespace Halcyne
