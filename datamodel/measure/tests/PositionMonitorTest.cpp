// Position monitor: following the atom, the label of its coordinates, showing and hiding with
// the atom, the stored create-label flag and deletion with the atom.
#include "datamodel/measure/PositionMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;

// Returns the first annotation child, or null when the monitor has none. The type test has to come
// before the static cast, which checks nothing itself.
AnnotationProperty* PositionLabelOf(const Object* monitor)
{
    for (int i = 0; i < monitor->GetNumChildren(); ++i) {
        if (monitor->GetChild(i)->IsA(AnnotationProperty::classType))
            return static_cast<AnnotationProperty*>(monitor->GetChild(i));
    }
    return nullptr;
}

TEST(PositionMonitorTest, FollowsTheAtomAndLabelsItsCoordinates)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* atom = AddAtom(holder.get(), "C", Point3d(1, 2, 3));
    auto* monitor = new PositionMonitor(holder.get(), atom);
    EXPECT_TRUE(monitor->GetCreateLabel());
    EXPECT_EQ(monitor->GetXYZ(), Point3d()) << "placed by the first move only";
    DisplayList3D list;
    // The first Display puts nothing in the list but adds the label as a child of the monitor. It
    // also clears the create-label flag, so the second Display below finds nothing left to make.
    monitor->Display(list);
    EXPECT_TRUE(list.IsEmpty());
    AnnotationProperty* label = PositionLabelOf(monitor);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->GetUpdatePosition());
    EXPECT_FALSE(monitor->GetCreateLabel());
    monitor->Display(list);
    EXPECT_EQ(monitor->GetNumChildren(), 1) << "made once";

    atom->SetXYZ(Point3d(1.5, -2, 0.25));
    EXPECT_EQ(monitor->GetXYZ(), Point3d(1.5, -2, 0.25));
    // Each coordinate is written with four decimals, padded with zeros and separated by one blank.
    EXPECT_EQ(monitor->GetPropertyAsString("XYZ"), "1.5000 -2.0000 0.2500");
    // Any difference from the item is undone at the next update.
    monitor->SetXYZ(Point3d(7, 7, 7));
    monitor->UpdatePosition();
    EXPECT_EQ(monitor->GetXYZ(), Point3d(1.5, -2, 0.25));
}

TEST(PositionMonitorTest, LabelHidesAndShowsWithTheAtom)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* atom = AddAtom(holder.get(), "C", Point3d(1, 2, 3));
    auto* monitor = new PositionMonitor(holder.get(), atom);
    DisplayList3D list;
    monitor->Display(list);
    AnnotationProperty* label = PositionLabelOf(monitor);
    ASSERT_NE(label, nullptr);
    atom->SetInvisible(false);
    // A Display follows each change to the atom before the label is checked, so the test does not
    // require the label to react any sooner.
    monitor->Display(list);
    EXPECT_FALSE(label->IsVisible());
    atom->SetVisible(false);
    monitor->Display(list);
    EXPECT_TRUE(label->IsVisible());
}

// Saved before any drawing, the monitor comes back with its flag set and no label. Saved after a
// drawing, it comes back with the flag cleared and the label as its child. In both cases one
// Display after loading must leave exactly one label.
TEST(PositionMonitorTest, StoredFlagDecidesTheLabelAndDeletionFollowsTheAtom)
{
    for (const bool drawnBefore : {false, true}) {
        SCOPED_TRACE(drawnBefore);
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        Atom3d* atom = AddAtom(molecule, "C", Point3d(1, 2, 3));
        auto* monitor = new PositionMonitor(molecule, atom);
        if (drawnBefore) {
            DisplayList3D list;
            monitor->Display(list);
        }
        const auto bytes = structuretest::SaveDocument(doc);
        // Only one pass writes the seed, so the document saved before drawing is the one kept.
        if (!drawnBefore)
            structuretest::WritePropertyStreamSeed("document_position_monitor", bytes);
        auto loaded = structuretest::LoadDocument(bytes);
        ASSERT_NE(loaded, nullptr);
        // The molecule is the only node this test adds under the tree root, and it is expected
        // back as the first child.
        Object* top = loaded->GetTreeRoot()->GetChild(0);
        PositionMonitor* again = nullptr;
        for (int i = 0; i < top->GetNumChildren() && again == nullptr; ++i) {
            if (top->GetChild(i)->IsA(PositionMonitor::classType))
                again = static_cast<PositionMonitor*>(top->GetChild(i));
        }
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetCreateLabel(), !drawnBefore);
        EXPECT_EQ(PositionLabelOf(again) != nullptr, drawnBefore) << "a label made before comes back as a child";
        DisplayList3D list;
        again->Display(list);
        EXPECT_NE(PositionLabelOf(again), nullptr);
        // A flag that came back set beside a stored label would give a second child here.
        EXPECT_EQ(again->GetNumChildren(), 1);
        // Deleting the atom deletes the monitor.
        const int before = top->GetNumChildren();
        structuretest::DestroyNode(again->GetItem(0));
        // Two children go, the atom and the monitor that followed it. From here on the pointer to
        // the monitor must not be used.
        EXPECT_EQ(top->GetNumChildren(), before - 2);
    }
}

TEST(PositionMonitorTest, NullObjectAndCopies)
{
    auto holder = StructureTest::MakeHolder();
    auto* lonely = new PositionMonitor(holder.get(), nullptr);
    EXPECT_EQ(lonely->GetNumItemsMonitoring(), 0);
    // With no item to follow, the update must leave the position at its default.
    lonely->UpdatePosition();
    EXPECT_EQ(lonely->GetXYZ(), Point3d());
    auto* molecule = new Object(holder.get());
    // The atom is added before the monitor, which makes it child 0 of the parent and also of the
    // copy.
    Atom3d* atom = AddAtom(molecule, "C", Point3d(1, 2, 3));
    new PositionMonitor(molecule, atom);
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    ASSERT_NE(copy, nullptr);
    PositionMonitor* copied = nullptr;
    for (int i = 0; i < copy->GetNumChildren(); ++i) {
        if (copy->GetChild(i)->IsA(PositionMonitor::classType))
            copied = static_cast<PositionMonitor*>(copy->GetChild(i));
    }
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetNumItemsMonitoring(), 1);
    // The copied monitor must follow the atom in the copy, not the original one.
    EXPECT_EQ(copied->GetItem(0), copy->GetChild(0));
    // The original was never drawn, so its flag is still set and is carried over.
    EXPECT_TRUE(copied->GetCreateLabel());
}

} // namespace
} // namespace Halcyne
