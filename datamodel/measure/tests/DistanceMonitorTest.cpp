// Distance monitor: value text, setting the distance (which side moves), refused values and the
// drawn line.
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::AddChain;
using StructureTest::MakeHolder;

// Compares with a tolerance of 1e-5, since moved coordinates are calculated. The checks are
// non-fatal, so one call reports every coordinate that is off.
void ExpectAt(const Geometric* g, double x, double y, double z)
{
    EXPECT_NEAR(g->GetXYZ().GetX(), x, 1e-5);
    EXPECT_NEAR(g->GetXYZ().GetY(), y, 1e-5);
    EXPECT_NEAR(g->GetXYZ().GetZ(), z, 1e-5);
}

// The selection holds just the bond, and the monitor replaces it with the bond's two atoms. Their
// order matters because setting a distance treats item zero and item one differently.
TEST(DistanceMonitorTest, SelectedBondGivesItsAtomsInOrder)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 2);
    OrdCollection selection;
    selection.Add(atoms[0]->FindBond(atoms[1]));
    auto* monitor = new DistanceMonitor(holder.get(), selection);
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 2);
    EXPECT_EQ(monitor->GetItem(0), atoms[0]);
    EXPECT_EQ(monitor->GetItem(1), atoms[1]);
}

// Going from 1.5 to 2.5 is a shift of +1 along the line from item zero to item one. Cutting the
// chain between the items leaves atoms 2 and 3 on item one's side, so they go from 3 to 4 and from
// 4.5 to 5.5, while atoms 0 and 1 stay.
TEST(DistanceMonitorTest, SettingMovesItemOnesSideOfAChain)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4); // 0, 1.5, 3, 4.5 along x
    auto* monitor = new DistanceMonitor(holder.get(), atoms[1], atoms[2]);
    EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "1.50");
    EXPECT_TRUE(monitor->SetPropertyFromString("distance", "2.5"));
    EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "2.50");
    ExpectAt(atoms[0], 0, 0, 0);
    ExpectAt(atoms[1], 1.5, 0, 0);
    ExpectAt(atoms[2], 4.0, 0, 0);
    ExpectAt(atoms[3], 5.5, 0, 0);
}

// In a ring the other atoms are joined to both items, so no side can be split off and moved. Item
// one and the rest stay, and item zero goes back along x from 0 to -1.5, which makes the distance
// 3.
TEST(DistanceMonitorTest, InARingOnlyItemZeroMoves)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4);
    atoms[3]->SetXYZ(Point3d(1.5, 1.5, 0));
    atoms[2]->SetXYZ(Point3d(0, 1.5, 0));
    atoms[3]->MakeBond(atoms[0], Bond::Single); // the ring 0-1-2-3
    auto* monitor = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
    monitor->SetDistance(3.0);
    ExpectAt(atoms[0], -1.5, 0, 0);
    ExpectAt(atoms[1], 1.5, 0, 0);
    ExpectAt(atoms[2], 0, 1.5, 0);
    ExpectAt(atoms[3], 1.5, 1.5, 0);
}

// The two fragments share no bond. The items are 2 apart along y, so setting 4 shifts item one's
// whole fragment by +2: its monitored atom goes from y = 2 to 4, and the atom bonded to it
// follows.
TEST(DistanceMonitorTest, DisconnectedItemsMoveItemOnesFragment)
{
    auto holder = MakeHolder();
    auto left = AddChain(holder.get(), 2);
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 2, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 2, 0));
    a->MakeBond(b, Bond::Single);
    auto* monitor = new DistanceMonitor(holder.get(), left[0], a);
    monitor->SetDistance(4.0);
    ExpectAt(left[0], 0, 0, 0);
    ExpectAt(left[1], 1.5, 0, 0);
    ExpectAt(a, 0, 4, 0);
    ExpectAt(b, 1, 4, 0);
}

// Item one is not an atom here, so the moving side is the other one: the marker stays at -1, and
// the atom with everything bonded to it shifts by +1, from 0 to 1 and from 1.5 to 2.5.
TEST(DistanceMonitorTest, AtomAndPlacedObjectMovesTheAtomsFragment)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 2);
    auto* marker = new structuretest::TestMarker(holder.get(), Point3d(-1, 0, 0));
    auto* monitor = new DistanceMonitor(holder.get(), atoms[0], marker);
    monitor->SetDistance(2.0);
    ExpectAt(marker, -1, 0, 0);
    ExpectAt(atoms[0], 1, 0, 0);
    ExpectAt(atoms[1], 2.5, 0, 0);
}

TEST(DistanceMonitorTest, ItemsAtOnePointMoveNothing)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(1, 1, 1));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 1, 1));
    auto* monitor = new DistanceMonitor(holder.get(), a, b);
    // The text is accepted although nothing moves: two coinciding points give no direction to move
    // along.
    EXPECT_TRUE(monitor->SetPropertyFromString("Distance", "2"));
    ExpectAt(a, 1, 1, 1);
    ExpectAt(b, 1, 1, 1);
}

TEST(DistanceMonitorTest, SettingTextsTable)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The accepted range is above zero and up to 100000 inclusive, with rows on both sides of each
    // end. A leading blank and a unit after the number are tolerated; values that are not finite
    // are refused.
    const Case cases[] = {{"0", false},      {"-1", false},   {"100000.01", false}, {"abc", false},
                          {"nan", false},    {"inf", false},  {"", false},          {"100000", true},
                          {" 2.0 Å", true}, {"0.001", true}};
    for (const Case& c : cases) {
        // Each row gets its own atoms, because an accepted text moves them. A refused one must
        // leave the initial 1.50.
        auto holder = MakeHolder();
        auto atoms = AddChain(holder.get(), 2);
        auto* monitor = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
        EXPECT_EQ(monitor->SetPropertyFromString("Distance", c.text), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "1.50") << c.text;
        }
    }
}

TEST(DistanceMonitorTest, PropertiesListDistanceAfterThoseOfGeometric)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 2);
    auto* monitor = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
    ObjectPropertyArray properties;
    const int count = monitor->GetProperties(properties);
    ASSERT_GT(count, 1);
    // The inherited properties are listed first and the monitor's own is appended, so it is found
    // at the back. The lookup by name below ignores case.
    EXPECT_EQ(properties.back().GetName(), "Distance");
    EXPECT_EQ(monitor->GetPropertyAsObjectProperty("DISTANCE").GetAccess(), 3);
    EXPECT_FALSE(monitor->SetPropertyFromString("", "1"));
}

TEST(DistanceMonitorTest, DrawsOneLineFromItemOneToItemZeroAndPlacesItself)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    auto* monitor = new DistanceMonitor(holder.get(), a, b);
    DisplayList3D list;
    monitor->Display(list);
    ASSERT_EQ(list.GetNumLines(), 1);
    const LinePrimitive& line = list.GetLine(0);
    // The line carries the monitor's identifier, not that of an atom, and runs from item one at x
    // = 2 to item zero at x = 0.
    EXPECT_EQ(line.GetID1(), monitor->GetOID());
    EXPECT_EQ(line.GetEnd1().GetX(), 2.0);
    EXPECT_EQ(line.GetEnd2().GetX(), 0.0);
    // Midpoint moved 0.2 along Normal(a - b) = Normal(-2, 0, 0).
    const Point3d expected = Point3d(1, 0, 0) + Point3d(-2, 0, 0).Normal() * 0.2;
    EXPECT_NEAR(Distance(monitor->GetXYZ(), expected), 0.0, 1e-6);
    // Hidden item: nothing drawn.
    b->SetInvisible(false);
    // A new list is needed: the first one already holds a line, so it could not show that nothing
    // was drawn this time.
    DisplayList3D hidden;
    monitor->Display(hidden);
    EXPECT_EQ(hidden.GetNumLines(), 0);
}

TEST(DistanceMonitorTest, FirstDrawMakesOneFixedLabelThatReadsTheDistance)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(2, 0, 0));
    auto* monitor = new DistanceMonitor(holder.get(), a, b);
    DisplayList3D list;
    monitor->Display(list);
    ASSERT_EQ(monitor->GetNumChildren(), 1);
    auto* label = static_cast<AnnotationProperty*>(monitor->GetChild(0));
    ASSERT_TRUE(label->IsA(AnnotationProperty::classType));
    EXPECT_EQ(label->GetPropertyAsString("Movable"), "False");
    EXPECT_NEAR(Distance(label->GetXYZ(), monitor->GetAnnotationXYZ()), 0.0, 1e-6);
    // Reusing the first list is fine here, as only the number of children is checked afterwards.
    monitor->Display(list);
    EXPECT_EQ(monitor->GetNumChildren(), 1) << "no second label";
    DisplayList3D texts;
    // DisplayAll reaches the label below the monitor as well, which is where the text comes from.
    // After it the label no longer sits at the annotation point checked above but at the monitor's
    // own position.
    monitor->DisplayAll(texts, false);
    ASSERT_EQ(texts.GetNumText3D(), 1);
    EXPECT_EQ(texts.GetText3D(0).GetText(), std::string("2.00"));
    EXPECT_NEAR(Distance(label->GetXYZ(), monitor->GetXYZ()), 0.0, 1e-6) << "follows the monitor once drawn";
    // A deleted label is not made again.
    structuretest::DestroyNode(label);
    // Having no children is therefore not the sign of a first drawing: the monitor has to remember
    // that it has made its label once.
    monitor->Display(list);
    EXPECT_EQ(monitor->GetNumChildren(), 0);
}

TEST(DistanceMonitorTest, LabelsAreNoPoints)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 2);
    Annotation* label = Annotation::Create(atoms[0], "a");
    OrdCollection selection;
    selection.Add(atoms[0]);
    selection.Add(label);
    selection.Add(atoms[1]);
    // The label between the two atoms neither counts nor blocks the selection: two points remain,
    // enough for a distance.
    EXPECT_TRUE(DistanceMonitor::CanCreate(selection));
    OrdCollection onlyLabel;
    onlyLabel.Add(label);
    OrdCollection points;
    // Success can come with an empty result, so the return value alone does not tell that points
    // were found; the size has to be checked too.
    EXPECT_TRUE(GeometryMonitor::ExtractObjects(onlyLabel, points, 3));
    EXPECT_EQ(points.GetSize(), 0);
}

} // namespace
} // namespace Halcyne
