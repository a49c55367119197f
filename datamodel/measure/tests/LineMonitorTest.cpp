// Line monitor: fits through two, several and one item, the label anchor, selection tests,
// drawings, refits after a move, and a line without positioned items.
#include "datamodel/measure/LineMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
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

// The rod runs along the fitted direction from the outermost item on one side to the outermost on
// the other, plus one unit at both ends. Items at z 3 and 7 give ends at z 2 and 8. On the
// diagonal, one unit is sqrt(0.5) in x and in y, and the lowest item comes third in the list, so
// the ends must come from projections and not from list order. One item has no direction, and the
// rod shrinks to that point.
TEST(LineMonitorTest, RodReachesOneBeyondTheOutermostItems)
{
    struct Case {
        const char* what;
        std::vector<Point3d> points;
        Point3d end1, end2; // the rod's ends, in either order
    };
    const Case cases[] = {
        {"two items", {{1, 2, 3}, {1, 2, 7}}, {1, 2, 2}, {1, 2, 8}},
        {"collinear", {{0, 0, 0}, {2, 2, 0}, {-1, -1, 0}, {5, 5, 0}},
         {-1 - std::sqrt(0.5), -1 - std::sqrt(0.5), 0}, {5 + std::sqrt(0.5), 5 + std::sqrt(0.5), 0}},
        {"one item", {{4, 5, 6}}, {4, 5, 6}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = MakeHolder();
        auto* line = new LineMonitor(holder.get(), AtomsAt(holder.get(), c.points));
        // A fitted direction has no preferred sign, so P0 may be either end. The nearer expected
        // end decides the pairing; for one item both distances are equal and both ends are the
        // same point, so the choice does not matter.
        const bool inOrder = (line->GetP0() - c.end1).Length() < (line->GetP0() - c.end2).Length();
        ExpectPointNear(line->GetP0(), inOrder ? c.end1 : c.end2);
        ExpectPointNear(line->GetP1(), inOrder ? c.end2 : c.end1);
        // The position is the middle of the rod, not the mean of the items: the collinear case
        // expects x = 2, halfway between the ends, while its items average 1.5.
        ExpectPointNear(line->GetXYZ(), MidPoint(c.end1, c.end2));
        ExpectPointNear(line->GetCenter(), line->GetXYZ());
    }
}

TEST(LineMonitorTest, LabelStandsBesideTheMiddle)
{
    auto holder = MakeHolder();
    auto* single = new LineMonitor(holder.get(), AtomsAt(holder.get(), {{4, 5, 6}}));
    // Equal steps on three axes with a total length of 0.2, about 0.115 per axis. This is the
    // offset when one item gives no rod direction to stand beside.
    const double step = 0.2 / std::sqrt(3.0);
    ExpectPointNear(single->GetAnnotationXYZ(), Point3d(4 + step, 5 + step, 6 + step));
    auto* rod = new LineMonitor(holder.get(), AtomsAt(holder.get(), {{0, 0, 0}, {0, 0, 4}}));
    // For a real rod the offset is perpendicular to it. The rod lies along z, so the z part must
    // vanish while the length stays 0.2; which perpendicular is taken is left open.
    const Point3d offset = rod->GetAnnotationXYZ() - rod->GetXYZ();
    EXPECT_NEAR(offset.Length(), 0.2, 1e-6);
    EXPECT_NEAR(offset.GetZ(), 0.0, 1e-6);
    rod->SetLabel("axis");
    EXPECT_EQ(rod->GetAnnotation(), "axis");
}

// Two positioned objects are the least a line accepts. Plain objects and empty slots are passed
// over without spoiling the rest of the selection, so atom, null, atom still counts as two.
TEST(LineMonitorTest, SelectionTestsCountPositionedObjects)
{
    auto holder = MakeHolder();
    OrdCollection five = AtomsAt(holder.get(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // Has no position, so it must neither count towards the two nor become an item.
    Object plain(nullptr);
    struct Case {
        const char* what;
        std::vector<Object*> objects;
        bool can;
        const char* text;
    };
    const Case cases[] = {
        {"one atom", {five.GetAt(0)}, false, "keep"},
        {"atom and plain object", {five.GetAt(0), &plain}, false, "keep"},
        {"two atoms", {five.GetAt(0), five.GetAt(1)}, true, "keep"},
        {"five atoms", {five.GetAt(0), five.GetAt(1), five.GetAt(2), five.GetAt(3), five.GetAt(4)}, true, "0.5"},
        {"empty slot", {five.GetAt(0), nullptr, five.GetAt(1)}, true, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrdCollection selection;
        for (Object* o : c.objects)
            selection.Add(o);
        EXPECT_EQ(LineMonitor::CanCreate(selection), c.can);
        // A marker that shows whether the text was written. With two atoms the call returns true
        // and yet leaves it alone; among these cases it is replaced only for five atoms.
        std::string text = "keep";
        EXPECT_EQ(LineMonitor::SuggestedValue(selection, text), c.can);
        EXPECT_EQ(text, c.text);
    }
    // The constructor filters as the selection test does, but does not insist on two items: the
    // plain object is dropped and a line on one atom results.
    OrdCollection mixed;
    mixed.Add(five.GetAt(0));
    mixed.Add(&plain);
    auto* line = new LineMonitor(holder.get(), mixed);
    ASSERT_EQ(line->GetNumItemsMonitoring(), 1);
    EXPECT_EQ(line->GetItem(0), five.GetAt(0));
}

TEST(LineMonitorTest, DrawingsFollowMovesAndNeedAnItem)
{
    auto holder = MakeHolder();
    OrdCollection atoms = AtomsAt(holder.get(), {{0, 0, 0}, {2, 0, 0}});
    auto* line = new LineMonitor(holder.get(), atoms);
    // A position set from outside does not hold, because it is derived from the items: the middle
    // of x 0 and x 2 is read back.
    line->SetXYZ(Point3d(9, 9, 9));
    ExpectPointNear(line->GetXYZ(), Point3d(1, 0, 0));
    // The move turns the axis from x to y. Items at y 0 and 4 put the ends at -1 and 5, hence the
    // length of 6 below; the absolute value covers either order of the ends.
    static_cast<Atom3d*>(atoms.GetAt(1))->SetXYZ(Point3d(0, 4, 0));
    const double along = std::fabs(line->GetP0().GetY() - line->GetP1().GetY());
    EXPECT_NEAR(along, 6.0, 1e-5);
    // The same monitor draws into both lists: a cylinder in the normal mode, a plain line in the
    // fast one. Both must use the ends as refitted after the move.
    DisplayList3D normal, fast;
    fast.SetRenderMode(DisplayList3D::Fast);
    line->Display(normal);
    line->Display(fast);
    ASSERT_EQ(normal.GetNumOpaqueCylinders(), 1);
    EXPECT_FLOAT_EQ(normal.GetOpaqueCylinder(0).GetRadius(), 0.1f);
    ExpectPointNear(normal.GetOpaqueCylinder(0).GetEnd1(), line->GetP0());
    // The primitive carries the monitor's object identifier, which ties what is drawn back to the
    // object.
    EXPECT_EQ(normal.GetOpaqueCylinder(0).GetID(), line->GetOID());
    ASSERT_EQ(fast.GetNumLines(), 1);
    ExpectPointNear(fast.GetLine(0).GetEnd2(), line->GetP1());

    // No positioned item: nothing drawn, nothing non-finite.
    auto* empty = new LineMonitor(holder.get(), OrdCollection());
    DisplayList3D none;
    empty->Display(none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(std::isfinite(empty->GetAnnotationXYZ().GetX()));
}

} // namespace
} // namespace Halcyne
