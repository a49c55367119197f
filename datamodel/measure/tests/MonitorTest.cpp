// Monitor and geometry-monitor bookkeeping: item callbacks, self-deletion, copies, loading,
// point extraction and the recalculation protocol, on the distance monitor.
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::AddChain;
using StructureTest::MakeHolder;
using structuretest::DestroyNode;

// A monitor that never deletes itself and exposes the protected bookkeeping.
class KeepingMonitor : public DistanceMonitor {
public:
    using DistanceMonitor::DistanceMonitor;
    using DistanceMonitor::NeedsRecalc;
    // With this answer a deleted item just leaves the list. The tests can then inspect the monitor
    // afterwards, where a plain DistanceMonitor would have deleted itself.
    bool ShouldDeleteMonitor() const override { return false; }
};

OrdCollection Selection(std::initializer_list<Object*> objects)
{
    OrdCollection selection;
    for (Object* o : objects)
        selection.Add(o);
    return selection;
}

// A distance has no meaning with one end, so losing either atom must remove the monitor. Both
// positions are tried because the items are registered one by one.
TEST(MonitorTest, DeletingEitherAtomDeletesTheMonitor)
{
    for (int gone = 0; gone < 2; ++gone) {
        auto holder = MakeHolder();
        auto atoms = AddChain(holder.get(), 2);
        auto* monitor = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
        // Taken beforehand, since the pointer dangles after the deletion. Looking the identifier
        // up tells whether the object is gone without touching it.
        const uint32_t oid = monitor->GetOID();
        DestroyNode(atoms[gone]);
        EXPECT_EQ(Object::GetObject(oid), nullptr);
        // The survivor had callbacks from the monitor and from the bond. Zero means that both took
        // theirs back when they went.
        EXPECT_EQ(atoms[1 - gone]->GetNumRegistrations(), 0) << "the bond went with the atom";
    }
}

TEST(MonitorTest, DeletingTheMonitorFirstLeavesNoCallback)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    auto* monitor = new DistanceMonitor(holder.get(), a, b);
    // Two per watched atom, one for changes and one for deletion. These atoms are added without a
    // bond, so nothing else contributes.
    EXPECT_EQ(a->GetNumRegistrations(), 2);
    DestroyNode(monitor);
    EXPECT_EQ(a->GetNumRegistrations(), 0);
    EXPECT_EQ(b->GetNumRegistrations(), 0);
    a->SetXYZ(Point3d(2, 0, 0)); // reaches no freed monitor
}

// Deleting the molecule deletes its atoms, whose callbacks ask the monitors to delete themselves
// while the parent is already taking its children down. Each monitor can thus be reached both as a
// child and through its items.
TEST(MonitorTest, DeletingAMoleculeWithAtomsAndMonitorDeletesTheMonitorOnce)
{
    ChemDoc doc;
    auto* molecule = new Object(doc.GetTreeRoot());
    auto atoms = AddChain(molecule, 3);
    new DistanceMonitor(molecule, atoms[0], atoms[2]);
    // Puts a second monitor one level deeper, in a group beside the atoms it watches, so that the
    // callback crosses from one subtree into another.
    auto* first = new Object(molecule);
    new DistanceMonitor(first, atoms[1], atoms[2]);
    DestroyNode(molecule); // no double deletion under ASan
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 0);
}

TEST(MonitorTest, AnItemAddedTwiceLeavesNoEntryWhenDeleted)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1, 0, 0));
    auto* monitor = new KeepingMonitor(holder.get(), a, b);
    // The list is now a, b, a. Deleting the atom must remove both of its entries, or the one left
    // over would point to freed memory: three items become one.
    monitor->AddMonitoredItem(a);
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 3);
    DestroyNode(a);
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 1);
    EXPECT_EQ(monitor->GetItem(0), b);
    EXPECT_FALSE(monitor->IsMonitoring(a));
}

TEST(MonitorTest, ItemOperationsKeepOrderAndIgnoreStrangers)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4);
    auto* monitor = new KeepingMonitor(holder.get(), atoms[0], atoms[1]);
    // Further items are accepted even though a distance is built from two, so the base list sets
    // no limit here.
    monitor->AddMonitoredItem(atoms[2]);
    monitor->AddMonitoredItem(nullptr);
    monitor->AddMonitoredItem(new Object(holder.get())); // not Geometric
    monitor->RemoveMonitoredItem(atoms[3]);              // not an item
    monitor->RemoveMonitoredItem(nullptr);
    // Three, because the null and the plain object were not added, and removing a stranger or null
    // took nothing away.
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 3);
    monitor->RemoveMonitoredItem(atoms[1]);
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 2);
    EXPECT_EQ(monitor->GetItem(0), atoms[0]);
    EXPECT_EQ(monitor->GetItem(1), atoms[2]);
    // An index below zero or at the size gives null, so callers may probe without checking the
    // range first.
    EXPECT_EQ(monitor->GetItem(-1), nullptr);
    EXPECT_EQ(monitor->GetItem(2), nullptr);
    // A middle atom of the chain has two bonds with one callback each. The monitor's own two must
    // have gone when the item was removed.
    EXPECT_EQ(atoms[1]->GetNumRegistrations(), 2) << "its two bonds' callbacks only";
}

// Null constructor arguments leave the list empty. Over no items, "any" is false and "all" is
// true, so a caller that needs at least one item must test for that separately.
TEST(MonitorTest, CheckAnyAndAllOnAnEmptyMonitor)
{
    auto holder = MakeHolder();
    auto* monitor = new KeepingMonitor(holder.get(), nullptr, nullptr);
    EXPECT_FALSE(monitor->CheckAnyObject(&Object::CheckDisplayed));
    EXPECT_TRUE(monitor->CheckAllObjects(&Object::CheckDisplayed));
    // With no pair to measure the distance is zero, not a stale or undefined value.
    EXPECT_EQ(monitor->GetDistance(), 0.0f);
    monitor->SetDistance(3.0); // moves nothing, does not crash
}

TEST(MonitorTest, ObjectsTextIsThePathOfEachItem)
{
    ChemDoc doc;
    auto* molecule = new Object(doc.GetTreeRoot());
    Atom3d* a = AddAtom(molecule, "C");
    AddAtom(molecule, "C", Point3d(1, 0, 0));
    Atom3d* c = AddAtom(molecule, "C", Point3d(2, 0, 0));
    auto* monitor = new DistanceMonitor(molecule, a, c);
    // A path lists child indices from the root down, and every path ends with a space. The
    // molecule is child 0, and the third atom is its child 2 because AddAtom put no bonds in
    // between.
    EXPECT_EQ(monitor->GetPropertyAsString("objects"), "/0/0/ /0/2/ ");
    EXPECT_EQ(monitor->GetPropertyAsString(""), "");
}

TEST(MonitorTest, TreeCopyWithAllItemsGivesAMonitorOnTheCopies)
{
    auto holder = MakeHolder();
    auto* molecule = new Object(holder.get());
    auto atoms = AddChain(molecule, 2);
    // The items are given in reverse order of the children, so a copy that rebuilt its list in
    // tree order would fail the comparison below.
    new DistanceMonitor(molecule, atoms[1], atoms[0]);
    // TreeCopy returns a tree without an owner; the smart pointer takes it over.
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    ASSERT_NE(copy, nullptr);
    DistanceMonitor* monitorCopy = nullptr;
    for (int i = 0; i < copy->GetNumChildren(); ++i) {
        if (copy->GetChild(i)->IsA(DistanceMonitor::classType))
            monitorCopy = static_cast<DistanceMonitor*>(copy->GetChild(i));
    }
    ASSERT_NE(monitorCopy, nullptr);
    ASSERT_EQ(monitorCopy->GetNumItemsMonitoring(), 2);
    // Item 0 is the copy of the second atom and item 1 that of the first: references are mapped to
    // the copies and keep their order.
    EXPECT_EQ(monitorCopy->GetItem(0), copy->GetChild(1));
    EXPECT_EQ(monitorCopy->GetItem(1), copy->GetChild(0));
    // The copy watches the copies: deleting one deletes the copied monitor only.
    const int before = copy->GetNumChildren();
    DestroyNode(copy->GetChild(0));
    // The copy starts with two atoms, a bond and a monitor. Deleting one atom takes three of these
    // four and leaves the other atom.
    EXPECT_EQ(copy->GetNumChildren(), before - 3) << "the atom, its bond and the monitor";
    // The original keeps its four children, which shows that the copied monitor holds no callbacks
    // on the original atoms.
    EXPECT_EQ(molecule->GetNumChildren(), 4) << "two atoms, a bond and the monitor";
}

TEST(MonitorTest, TreeCopyLackingAnItemGivesNoMonitorAndDragsNothing)
{
    auto holder = MakeHolder();
    Atom3d* outside = AddAtom(holder.get(), "C");
    auto* group = new Object(holder.get());
    Atom3d* inside = AddAtom(group, "C", Point3d(1, 0, 0));
    // One item lies inside the copied group and one outside it. A monitor on a copy and an
    // original would tie the two trees together, so the copy gets none, and the outside atom is
    // not pulled in.
    new DistanceMonitor(group, inside, outside);
    std::unique_ptr<Object> copy(group->TreeCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNumChildren(), 1) << "the atom only";
    EXPECT_EQ(holder->GetNumChildren(), 2);
}

TEST(MonitorTest, DocumentRoundTripKeepsItemsCallbacksAndBytes)
{
    ChemDoc doc;
    auto* molecule = new Object(doc.GetTreeRoot());
    auto atoms = AddChain(molecule, 3);
    new DistanceMonitor(molecule, atoms[2], atoms[0]);
    const std::vector<uint8_t> bytes = structuretest::SaveDocument(doc);
    std::unique_ptr<ChemDoc> loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    // Records carry the objects' live identifiers, which differ from load to load: the two
    // writings agree in length and everywhere else.
    const std::vector<uint8_t> again = structuretest::SaveDocument(*loaded);
    // Must hold before the byte loop, which indexes both vectors with the length of the first.
    ASSERT_EQ(again.size(), bytes.size());
    int differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        differing += bytes[i] != again[i] ? 1 : 0;
    // A bound and not an exact count, because how many bytes of the identifiers differ depends on
    // their values in this run.
    EXPECT_LT(differing, 40);
    Object* top = loaded->GetTreeRoot()->GetChild(0);
    ASSERT_NE(top, nullptr);
    DistanceMonitor* monitor = nullptr;
    for (int i = 0; i < top->GetNumChildren(); ++i) {
        if (top->GetChild(i)->IsA(DistanceMonitor::classType))
            monitor = static_cast<DistanceMonitor*>(top->GetChild(i));
    }
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->GetNumItemsMonitoring(), 2);
    // The item order survives although it runs against the tree order: the last atom of the chain
    // comes first.
    EXPECT_EQ(monitor->GetItem(0), top->GetChild(3)); // atoms, bonds: a, b, ab, c, bc
    EXPECT_EQ(monitor->GetItem(1), top->GetChild(0));
    // Two chain steps of 1.5 along x put the atoms at 0 and 3. Moving the first to -1 then gives
    // 4.00, which a monitor loaded without its callback would miss.
    EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "3.00");
    static_cast<Atom3d*>(top->GetChild(0))->SetXYZ(Point3d(-1, 0, 0));
    EXPECT_EQ(monitor->GetPropertyAsString("Distance"), "4.00") << "the change callback is hung";
    const uint32_t oid = monitor->GetOID();
    DestroyNode(top->GetChild(3));
    EXPECT_EQ(Object::GetObject(oid), nullptr) << "the deletion callback is hung";
}

// Point extraction: a table of selections and the points they give.
TEST(MonitorTest, ExtractObjectsTable)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4);
    // Bonds stand for their two atoms, so they let the table mix objects that are points with
    // objects that expand into points.
    Bond* b01 = atoms[0]->FindBond(atoms[1]);
    Bond* b12 = atoms[1]->FindBond(atoms[2]);
    auto* group = new Object(holder.get()); // not Geometric
    auto* placed = new structuretest::TestMarker(holder.get());
    struct Case {
        std::vector<Object*> selection;
        // The largest number of points allowed; 0 means no limit. With four atoms and a limit of 3
        // the call fails, yet the four points are still in the output.
        int limit;
        bool ok;
        // Expected even when the call fails. Bonds b01 and b12 share an atom, which appears once,
        // giving three points. A plain object is skipped without failure, while a null slot ends
        // the extraction and leaves the points found before it.
        std::vector<Object*> points;
    };
    const std::vector<Case> cases = {
        {{b01}, 3, true, {atoms[0], atoms[1]}},
        {{b01, atoms[1]}, 3, true, {atoms[0], atoms[1]}},
        {{b01, b12}, 3, true, {atoms[0], atoms[1], atoms[2]}},
        {{atoms[0], group, atoms[3]}, 3, true, {atoms[0], atoms[3]}},
        {{placed, atoms[2]}, 3, true, {placed, atoms[2]}},
        {{atoms[0], atoms[1], atoms[2], atoms[3]}, 3, false, {atoms[0], atoms[1], atoms[2], atoms[3]}},
        {{atoms[0], atoms[1], atoms[2], atoms[3]}, 0, true, {atoms[0], atoms[1], atoms[2], atoms[3]}},
        {{atoms[0], nullptr, atoms[1]}, 0, false, {atoms[0]}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        OrdCollection selection;
        for (Object* o : cases[i].selection)
            selection.Add(o);
        // The row with the null is rebuilt by index, so the empty slot sits in the middle whatever
        // Add does with a null pointer.
        if (cases[i].selection.size() == 3 && cases[i].selection[1] == nullptr) {
            selection.SetSize(3, 0);
            selection.SetAt(0, atoms[0]);
            selection.SetAt(1, nullptr);
            selection.SetAt(2, atoms[1]);
        }
        OrdCollection points;
        EXPECT_EQ(GeometryMonitor::ExtractObjects(selection, points, cases[i].limit), cases[i].ok) << i;
        // Stops the test on a size mismatch, since the loop below indexes the expected points by
        // the actual size.
        ASSERT_EQ(points.GetSize(), static_cast<int>(cases[i].points.size())) << i;
        for (int k = 0; k < points.GetSize(); ++k)
            EXPECT_EQ(points.GetAt(k), cases[i].points[static_cast<std::size_t>(k)]) << i << " " << k;
    }
    // A distance needs exactly two points: one bond gives two and passes, one atom gives too few,
    // and two joined bonds give three.
    EXPECT_TRUE(DistanceMonitor::CanCreate(Selection({b01})));
    EXPECT_FALSE(DistanceMonitor::CanCreate(Selection({atoms[0]})));
    EXPECT_FALSE(DistanceMonitor::CanCreate(Selection({b01, b12})));
}

// At file scope because the callback is a plain function and has no object in which to keep a
// count. The test resets it before counting.
int g_recalculations = 0;
void CountRecalculation(Event&)
{
    ++g_recalculations;
}

TEST(MonitorTest, MovingSetsTheFlagAndReadingAnnouncesOnce)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 2);
    auto* monitor = new KeepingMonitor(holder.get(), atoms[0], atoms[1]);
    monitor->RegisterEvent(GeometryMonitor::classType, GeometryMonitor::Recalculated, &CountRecalculation, false,
                           nullptr, nullptr);
    // This first read settles the calculation still due from construction. The counter is reset
    // after it, so it counts just what the move causes.
    monitor->GetDistance();
    g_recalculations = 0;
    EXPECT_FALSE(monitor->NeedsRecalc());
    atoms[1]->SetXYZ(Point3d(2, 0, 0));
    // Asked before the distance is read, because the read clears the flag. A move marks the value
    // as out of date and the next read brings it up to date.
    EXPECT_TRUE(monitor->NeedsRecalc());
    EXPECT_FLOAT_EQ(monitor->GetDistance(), 2.0f);
    EXPECT_EQ(g_recalculations, 1);
    monitor->GetDistance();
    // Nothing has moved since the last read, so the stored value is returned and no second event
    // goes out.
    EXPECT_EQ(g_recalculations, 1);
}

TEST(MonitorTest, AnnotationAnchorIsBesideThePosition)
{
    auto holder = MakeHolder();
    auto* monitor = new KeepingMonitor(holder.get(), nullptr, nullptr);
    // Without items nothing derives the position, so the one set here stays and the anchor can be
    // checked against it.
    monitor->SetXYZ(Point3d(1, 2, 3));
    const Point3d anchor = monitor->GetAnnotationXYZ();
    // The anchor is shifted by 0.05 along x alone: 1 becomes 1.05, while y and z stay equal to the
    // position.
    EXPECT_NEAR(anchor.GetX(), 1.05, 1e-6);
    EXPECT_FLOAT_EQ(anchor.GetY(), 2.0f);
    EXPECT_FLOAT_EQ(anchor.GetZ(), 3.0f);
}

// A damaged document can hang an item below the monitor that watches it: when the tree goes,
// that item's deletion reaches the monitor from inside the item's destruction, and the monitor
// must not delete itself (and the item's parent with it) from under it.
TEST(MonitorTest, AnItemBelowTheMonitorGoesWithTheTree)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* outside = StructureTest::AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* below = StructureTest::AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    auto* monitor = new DistanceMonitor(holder.get(), outside, below);
    // Makes the monitor the parent of an atom it watches, a shape that ordinary construction does
    // not give.
    below->SetParent(monitor);
    // If the move were refused, the teardown below would run on an ordinary tree and the test
    // would pass without covering the case.
    ASSERT_EQ(below->GetParent(), monitor);
    holder.reset(); // checked by ASan and UBSan: nothing is used after it is gone
}

} // namespace
} // namespace Halcyne
