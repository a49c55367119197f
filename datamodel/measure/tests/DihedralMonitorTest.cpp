// Dihedral monitor: chain order of any selection order, outer neighbours of a bond, the signed
// value, arc geometry, label anchor and the degenerate outer atom.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// The order of the list is kept. It matters here, because the order of selection can decide which
// end of the chain becomes item 0.
OrdCollection Of(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

void ExpectPoint(const Point3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.GetX(), x, 1e-5);
    EXPECT_NEAR(p.GetY(), y, 1e-5);
    EXPECT_NEAR(p.GetZ(), z, 1e-5);
}

// Chain a-b-c-d at the positions that give +90.
struct TorsionFourAtoms {
    // Built before the constructor body runs, so the atoms have a parent to go under. It owns
    // them, and the four pointers are good only as long as this struct lives.
    std::unique_ptr<Object> holder = MakeHolder();
    Atom3d* a;
    Atom3d* b;
    Atom3d* c;
    Atom3d* d;
    // The axis b to c runs along +z and a lies on +x, so the position of the last atom around z
    // sets the angle. (0, 1, 1) gives 90, (0, -1, 1) gives -90, (-1, 0, 1) gives 180, and (0, 0,
    // 2) lies on the axis and has no direction around it.
    explicit TorsionFourAtoms(const Point3d& last = Point3d(0, 1, 1))
    {
        a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
        b = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
        c = AddAtom(holder.get(), "C", Point3d(0, 0, 1));
        d = AddAtom(holder.get(), "C", last);
        a->MakeBond(b, Bond::Single);
        b->MakeBond(c, Bond::Single);
        c->MakeBond(d, Bond::Single);
    }
};

TEST(DihedralMonitorTest, AllTwentyFourOrdersComeOutInChainOrder)
{
    TorsionFourAtoms m;
    std::vector<Object*> atoms = {m.a, m.b, m.c, m.d};
    // next_permutation visits every order only when it starts from the sorted one, so the pointers
    // are sorted by value first.
    std::sort(atoms.begin(), atoms.end());
    int orders = 0;
    do {
        OrdCollection selection;
        for (Object* o : atoms)
            selection.Add(o);
        auto* monitor = new DihedralMonitor(m.holder.get(), selection);
        ASSERT_EQ(monitor->GetNumItemsMonitoring(), 4);
        // Reading a chain from either end gives the same dihedral, so both directions are accepted
        // for all orders. The two cases after the loop pin the direction.
        const bool forward = monitor->GetItem(0) == m.a && monitor->GetItem(1) == m.b &&
                             monitor->GetItem(2) == m.c && monitor->GetItem(3) == m.d;
        const bool backward = monitor->GetItem(0) == m.d && monitor->GetItem(1) == m.c &&
                              monitor->GetItem(2) == m.b && monitor->GetItem(3) == m.a;
        EXPECT_TRUE(forward || backward) << orders;
        ++orders;
    } while (std::next_permutation(atoms.begin(), atoms.end()));
    // Four factorial. It guards against a loop that ended early and checked only some orders.
    EXPECT_EQ(orders, 24);
    // The atom order comes from the bonds and the direction from the selection. Here d is named
    // before a, so the result is d, c, b, a. In the next case a is named before d, so it starts at
    // a.
    auto* dbca = new DihedralMonitor(m.holder.get(), Of({m.d, m.b, m.c, m.a}));
    EXPECT_EQ(dbca->GetItem(0), m.d);
    EXPECT_EQ(dbca->GetItem(1), m.c);
    auto* bacd = new DihedralMonitor(m.holder.get(), Of({m.b, m.a, m.c, m.d}));
    EXPECT_EQ(bacd->GetItem(0), m.a);
    EXPECT_EQ(bacd->GetItem(3), m.d);
}

TEST(DihedralMonitorTest, ABondGivesItsOuterNeighbours)
{
    TorsionFourAtoms m;
    Atom3d* extra = AddAtom(m.holder.get(), "C", Point3d(-1, 0, 0));
    m.b->MakeBond(extra, Bond::Single);
    Atom3d* h = AddAtom(m.holder.get(), "H", Point3d(-1, -1, 0));
    // Both a and extra are bonded to b. With the hydrogen a has two bonds and extra has one.
    m.a->MakeBond(h, Bond::Single); // a has more bonds than extra: a is chosen
    auto* monitor = new DihedralMonitor(m.holder.get(), Of({m.b->FindBond(m.c)}));
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 4);
    EXPECT_EQ(monitor->GetItem(0), m.a);
    EXPECT_EQ(monitor->GetItem(1), m.b);
    EXPECT_EQ(monitor->GetItem(2), m.c);
    EXPECT_EQ(monitor->GetItem(3), m.d);
    // The measured bond is the central one, the same that was selected.
    EXPECT_EQ(monitor->GetMeasuredBond(), m.b->FindBond(m.c));
}

TEST(DihedralMonitorTest, RefusedSelections)
{
    TorsionFourAtoms m;
    Atom3d* loose = AddAtom(m.holder.get(), "C", Point3d(5, 5, 5));
    Atom3d* end = AddAtom(m.holder.get(), "C", Point3d(6, 5, 5));
    loose->MakeBond(end, Bond::Single);
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({loose, end})));     // no further neighbours
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({m.a, m.c})));       // not bonded
    // One, three and five atoms are all refused: a selection of atoms must have two or four.
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({m.a})));
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({m.a, m.b, m.c})));
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({m.a, m.b, m.c, m.d, loose})));
    // Four atoms are accepted even though these form no chain. The bonding demanded of a pair is
    // not demanded here.
    EXPECT_TRUE(DihedralMonitor::CanCreate(Of({m.a, loose, m.c, end})));
    // A three-membered ring: both ends pick the third atom.
    auto ring = MakeHolder();
    Atom3d* x = AddAtom(ring.get(), "C", Point3d(0, 0, 0));
    Atom3d* y = AddAtom(ring.get(), "C", Point3d(1, 0, 0));
    Atom3d* z = AddAtom(ring.get(), "C", Point3d(0, 1, 0));
    x->MakeBond(y, Bond::Single);
    y->MakeBond(z, Bond::Single);
    z->MakeBond(x, Bond::Single);
    // With z as the outer neighbour of both x and y, items 0 and 3 would be the same atom.
    EXPECT_FALSE(DihedralMonitor::CanCreate(Of({x->FindBond(y)})));
}

TEST(DihedralMonitorTest, PlusNinetyDrawsItsArcAndMirroredIsMinusNinety)
{
    {
        TorsionFourAtoms m;
        auto* monitor = new DihedralMonitor(m.holder.get(), m.a, m.b, m.c, m.d);
        EXPECT_NEAR(monitor->GetAngle(), 90.0, 1e-4);
        DisplayList3D list;
        monitor->Display(list);
        // Both ends of the arc lie at z = 0.5, halfway along the central bond, and 0.5 away from
        // it, one towards a and the other towards d.
        ExpectPoint(monitor->GetEndPoint1(), 0.5, 0, 0.5);
        ExpectPoint(monitor->GetEndPoint2(), 0, 0.5, 0.5);
        ASSERT_EQ(list.GetNumArcs(), 1);
        // Fits one piece for every four degrees, cut to a whole number: 90 / 4 is 22.5 and gives
        // 22, while the straight angle in a later test gives 45.
        EXPECT_EQ(list.GetArc(0).GetNumSegments(), 22);
        EXPECT_NEAR(list.GetArc(0).GetAngle(), 90.0, 1e-4);
        // The normal follows the axis from b to c for a positive angle. The mirrored case below
        // flips it, so the arc always turns from a towards d.
        ExpectPoint(list.GetArc(0).GetNormal(), 0, 0, 1);
        EXPECT_EQ(list.GetNumLines(), 4);
        EXPECT_EQ(monitor->GetPropertyAsString("angle"), "90.0");
        // The angle is a result of the atom positions and cannot be set through its property.
        EXPECT_FALSE(monitor->SetPropertyFromString("angle", "10"));
    }
    {
        TorsionFourAtoms m(Point3d(0, -1, 1));
        auto* monitor = new DihedralMonitor(m.holder.get(), m.a, m.b, m.c, m.d);
        EXPECT_NEAR(monitor->GetAngle(), -90.0, 1e-4);
        DisplayList3D list;
        monitor->Display(list);
        ASSERT_EQ(list.GetNumArcs(), 1);
        ExpectPoint(list.GetArc(0).GetNormal(), 0, 0, -1);
    }
}

TEST(DihedralMonitorTest, StraightDihedralDrawsFortyFivePiecesAndAnchorsAtItemOne)
{
    TorsionFourAtoms m(Point3d(-1, 0, 1));
    auto* monitor = new DihedralMonitor(m.holder.get(), m.a, m.b, m.c, m.d);
    DisplayList3D list;
    monitor->Display(list);
    // At a half turn the sign hangs on rounding, so only the size is compared.
    EXPECT_NEAR(std::fabs(monitor->GetAngle()), 180.0, 1e-4);
    ASSERT_EQ(list.GetNumArcs(), 1);
    EXPECT_EQ(list.GetArc(0).GetNumSegments(), 45);
    // Items count from zero, so item one is b at the origin. The label stands 0.05 beside it along
    // x.
    ExpectPoint(monitor->GetAnnotationXYZ(), 0.05, 0, 0);
}

TEST(DihedralMonitorTest, OuterAtomOnTheCentralLineGivesNoConnectingLineAndNoNaN)
{
    TorsionFourAtoms m(Point3d(0, 0, 2)); // d on the line of b-c
    auto* monitor = new DihedralMonitor(m.holder.get(), m.a, m.b, m.c, m.d);
    // An atom on the axis has no perpendicular part, and normalising a vector of zero length would
    // bring in a NaN. The angle and each drawn end point must stay finite.
    EXPECT_TRUE(std::isfinite(monitor->GetAngle()));
    DisplayList3D list;
    monitor->Display(list);
    for (int i = 0; i < list.GetNumLines(); ++i) {
        for (const Point3d& p : {list.GetLine(i).GetEnd1(), list.GetLine(i).GetEnd2()})
            EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ())) << i;
    }
    // One fewer than the four lines of the regular case above.
    EXPECT_EQ(list.GetNumLines(), 3) << "no line to the outer atom on the axis";
}

TEST(DihedralMonitorTest, HiddenItemDrawsNothing)
{
    TorsionFourAtoms m;
    auto* monitor = new DihedralMonitor(m.holder.get(), m.a, m.b, m.c, m.d);
    // Only one of the four atoms is hidden, yet the arc and all lines go, not just the parts that
    // touch it.
    m.d->SetInvisible(false);
    DisplayList3D list;
    monitor->Display(list);
    EXPECT_EQ(list.GetNumArcs(), 0);
    EXPECT_EQ(list.GetNumLines(), 0);
}

} // namespace
} // namespace Halcyne
