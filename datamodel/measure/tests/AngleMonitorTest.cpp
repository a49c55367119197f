// Angle monitor: point order, value and position, arc drawing, orientation texts and setting
// the angle.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/AngleMonitor.h"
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

// A bent chain a-b-c (b the vertex, |ab| = 1 < |bc| = 2) at 90 degrees, with d bonded to c.
struct Bent {
    // The holder must stay the first member: members are initialised in the order they are
    // declared, and each AddAtom call below already uses it.
    std::unique_ptr<Object> holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    Atom3d* d = AddAtom(holder.get(), "C", Point3d(0, 3, 0));
    Bent()
    {
        // Only b is bonded to both other atoms of the trio a, b, c, which is what marks it as the
        // vertex whatever the selection order. The atom d hangs on c alone, so it shows whether a
        // turn of c takes the rest of the chain along.
        a->MakeBond(b, Bond::Single);
        b->MakeBond(c, Bond::Single);
        c->MakeBond(d, Bond::Single);
    }
};

TEST(AngleMonitorTest, AnySelectionOrderGivesEndVertexEndNearerFirst)
{
    Bent m;
    std::vector<Object*> atoms = {m.a, m.b, m.c};
    // next_permutation stops after the highest order, so starting from the sorted one is what
    // makes the loop run through all six. Without the sort, some orders would be skipped without
    // notice.
    std::sort(atoms.begin(), atoms.end());
    do {
        OrdCollection selection;
        for (Object* o : atoms)
            selection.Add(o);
        ASSERT_TRUE(AngleMonitor::CanCreate(selection));
        auto* monitor = new AngleMonitor(m.holder.get(), selection);
        // The ends are ordered by their distance to the vertex: a is 1 away and c is 2 away, so a
        // comes first in each of the six orders.
        EXPECT_EQ(monitor->GetItem(0), m.a);
        EXPECT_EQ(monitor->GetItem(1), m.b);
        EXPECT_EQ(monitor->GetItem(2), m.c);
        EXPECT_EQ(monitor->GetPropertyAsString("Angle"), "90.0");
    } while (std::next_permutation(atoms.begin(), atoms.end()));
}

// With no bonds to point out a vertex, the second selected atom keeps that place. The ends are
// still sorted by distance: z is 1 from y and x is 3 from it, so they change places and z becomes
// item 0.
TEST(AngleMonitorTest, UnbondedAtomsKeepTheMiddleAsVertex)
{
    auto holder = MakeHolder();
    Atom3d* x = AddAtom(holder.get(), "C", Point3d(0, 3, 0));
    Atom3d* y = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* z = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    OrdCollection selection;
    selection.Add(x);
    selection.Add(y);
    selection.Add(z);
    auto* monitor = new AngleMonitor(holder.get(), selection);
    EXPECT_EQ(monitor->GetItem(0), z);
    EXPECT_EQ(monitor->GetItem(1), y);
    EXPECT_EQ(monitor->GetItem(2), x);
}

TEST(AngleMonitorTest, ArcPiecesFollowTheAngle)
{
    struct Case {
        Point3d end;
        int pieces;
    };
    // The counts fit one piece per 4 degrees with the fraction dropped, and at least one piece:
    // 180 / 4 = 45, 90 / 4 = 22.5 gives 22, and 2 / 4 = 0.5 gives 1 rather than an empty arc.
    const Case cases[] = {{Point3d(-2, 0, 0), 45}, {Point3d(0, 2, 0), 22},
                          {Point3d(2 * std::cos(2 * M_PI / 180), 2 * std::sin(2 * M_PI / 180), 0), 1}};
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
        Atom3d* v = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
        Atom3d* b = AddAtom(holder.get(), "C", c.end);
        auto* monitor = new AngleMonitor(holder.get(), a, v, b);
        DisplayList3D list;
        monitor->Display(list);
        // Two lines and one arc are expected at each of the angles, the very small and the
        // straight one included; only the number of pieces varies. The arc count is asserted
        // because GetArc(0) is read next.
        EXPECT_EQ(list.GetNumLines(), 2);
        ASSERT_EQ(list.GetNumArcs(), 1);
        EXPECT_EQ(list.GetArc(0).GetNumSegments(), c.pieces);
    }
}

// The unit directions from the vertex to the ends are (1, 0, 0) and (-1, 0, 0). They cancel, so no
// direction between them exists to place the monitor along, and the position expected is the
// vertex itself.
TEST(AngleMonitorTest, StraightAngleSitsAtTheVertex)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    Atom3d* v = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(-2, 0, 0));
    auto* monitor = new AngleMonitor(holder.get(), a, v, b);
    EXPECT_NEAR(monitor->GetAngle(), 180.0, 1e-4);
    EXPECT_NEAR(monitor->GetXYZ().Length(), 0.0, 1e-6);
}

TEST(AngleMonitorTest, OrientationTexts)
{
    struct Case {
        const char* text;
        AngleMonitor::Orientation orientation;
        const char* shown;
    };
    // Matching ignores case and does not need the whole text: "THIRDLY" selects the third angle. A
    // text that names no angle is still accepted and selects the first one, and what is read back
    // is the full standard name, not the text given.
    const Case cases[] = {{"Second Angle", AngleMonitor::SecondAngle, "Second Angle"},
                          {"THIRDLY", AngleMonitor::ThirdAngle, "Third Angle"},
                          {"first", AngleMonitor::FirstAngle, "First Angle"},
                          {"whatever", AngleMonitor::FirstAngle, "First Angle"},
                          {"", AngleMonitor::FirstAngle, "First Angle"}};
    for (const Case& c : cases) {
        Bent m;
        auto* monitor = new AngleMonitor(m.holder.get(), m.a, m.b, m.c);
        // Starting from the third angle makes the rows that expect the first one prove a real
        // change and not just a default left in place.
        monitor->SetMeasuredAngle(AngleMonitor::ThirdAngle);
        EXPECT_TRUE(monitor->SetPropertyFromString("orientation", c.text)) << c.text;
        EXPECT_EQ(monitor->GetMeasuredAngle(), c.orientation) << c.text;
        EXPECT_EQ(monitor->GetPropertyAsString("Orientation"), c.shown) << c.text;
    }
    Bent m;
    auto* monitor = new AngleMonitor(m.holder.get(), m.a, m.b, m.c);
    EXPECT_TRUE(monitor->SetPropertyFromString("Orientation", "Second Angle"));
    // With the second angle the corner is c at (0, 2, 0). From there b lies at (0, -2, 0) and a at
    // (1, -2, 0), so the angle is atan(1 / 2) = 26.57 degrees, shown as 26.6.
    EXPECT_EQ(monitor->GetPropertyAsString("Angle"), "26.6") << "item 2 is the vertex";
}

TEST(AngleMonitorTest, AngleTexts)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Both ends of the range -360 to 360 are included. The "nan" row needs its own care:
    // comparisons with a NaN are false, so a check that only asks whether the value is below -360
    // or above 360 would let it pass.
    const Case cases[] = {{"361", false}, {"-361", false}, {"nan", false}, {"inf", false},
                          {"abc", false}, {"", false},     {"360", true},  {"-360", true}, {"100", true}};
    for (const Case& c : cases) {
        // Each text gets new atoms, because an accepted angle moves them.
        Bent m;
        auto* monitor = new AngleMonitor(m.holder.get(), m.a, m.b, m.c);
        EXPECT_EQ(monitor->SetPropertyFromString("Angle", c.text), c.accepted) << c.text;
    }
}

TEST(AngleMonitorTest, SettingTurnsItemTwosSide)
{
    Bent m;
    auto* monitor = new AngleMonitor(m.holder.get(), m.a, m.b, m.c);
    // Going from 90 to 120 degrees turns c about b, from (0, 2, 0) to a point 2 away from b at 120
    // degrees from a. Items 0 and 1 keep their places, and the length of b-c must not change.
    EXPECT_TRUE(monitor->SetPropertyFromString("Angle", "120"));
    EXPECT_EQ(monitor->GetPropertyAsString("Angle"), "120.0");
    EXPECT_NEAR(Distance(m.a->GetXYZ(), Point3d(1, 0, 0)), 0.0, 1e-6) << "item 0 stays";
    EXPECT_NEAR(Distance(m.b->GetXYZ(), Point3d(0, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(Distance(m.c->GetXYZ(), m.b->GetXYZ()), 2.0, 1e-5);
    // The atom d started on the line through b and c, so after a rigid turn its own angle at b
    // must again equal that of c. Had it stayed behind, this would still read 90.
    EXPECT_NEAR(Angle(m.a->GetXYZ(), m.b->GetXYZ(), m.d->GetXYZ()), 120.0, 1e-3) << "d turned with c";
}

// Here item 2 has no bond to the vertex; it belongs to a separate piece, b-e. That whole piece
// turns about the vertex, and since e lies on the line through v and b, it must end at the same 45
// degrees.
TEST(AngleMonitorTest, DisconnectedItemTwoTurnsItsFragment)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    Atom3d* v = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    a->MakeBond(v, Bond::Single);
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    Atom3d* e = AddAtom(holder.get(), "C", Point3d(0, 3, 0));
    b->MakeBond(e, Bond::Single);
    auto* monitor = new AngleMonitor(holder.get(), a, v, b);
    EXPECT_TRUE(monitor->SetPropertyFromString("Angle", "45"));
    EXPECT_EQ(monitor->GetPropertyAsString("Angle"), "45.0");
    EXPECT_NEAR(Angle(a->GetXYZ(), v->GetXYZ(), e->GetXYZ()), 45.0, 1e-3);
}

TEST(AngleMonitorTest, NothingMovedStillShowsTheMeasuredAngle)
{
    // Item 2 bonded to item 0 only: nothing turns, and the value stays the measured one.
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    Atom3d* v = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    a->MakeBond(b, Bond::Single);
    auto* monitor = new AngleMonitor(holder.get(), a, v, b);
    // Turning what is bonded to item 2 would carry item 0 along and leave the angle at 90. The
    // call still returns true, so a true result means that the text was accepted, not that an atom
    // moved.
    EXPECT_TRUE(monitor->SetPropertyFromString("Angle", "100"));
    EXPECT_EQ(monitor->GetPropertyAsString("Angle"), "90.0");
}

TEST(AngleMonitorTest, FewerThanThreeItemsReadZeroAndDrawNothing)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    // One real atom beside two nulls is not kept as a partial set: the monitor ends up with no
    // items. Reading then gives 0, setting an angle is accepted without effect on the drawing, and
    // no arc appears.
    auto* monitor = new AngleMonitor(holder.get(), a, nullptr, nullptr);
    EXPECT_EQ(monitor->GetNumItemsMonitoring(), 0);
    EXPECT_EQ(monitor->GetAngle(), 0.0);
    EXPECT_TRUE(monitor->SetPropertyFromString("Angle", "30"));
    DisplayList3D list;
    monitor->Display(list);
    EXPECT_EQ(list.GetNumArcs(), 0);
}

} // namespace
} // namespace Halcyne
