// Chirality monitor: which carbons get a label, hidden atoms, the "Chiral atoms" count,
// deleting labelled atoms and fragments, a monitor on the root, edits heard after loading, and
// copies.
#include "datamodel/measure/ChiralityMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;

// A carbon with four neighbours at the corners of a tetrahedron; "-" leaves a corner empty.
Atom3d* AddStereoCentre(Object* parent, const Point3d& at, const std::vector<const char*>& neighbours)
{
    Atom3d* carbon = AddAtom(parent, "C", at);
    // Four alternate corners of a cube, which point from its centre at equal angles to one
    // another. Scaled by 0.63 their length becomes 0.63 * sqrt(3) = 1.09.
    const Point3d corners[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (std::size_t i = 0; i < neighbours.size() && i < 4; ++i) {
        // A skipped entry keeps its corner free, so the neighbours after it stay at their own
        // corners.
        if (std::string(neighbours[i]) == "-")
            continue;
        // The neighbours are added under the same parent as the carbon, not under the carbon, so
        // deleting the carbon alone leaves them in place.
        carbon->MakeBond(AddAtom(parent, neighbours[i], at + corners[i] * 0.63), Bond::Single);
    }
    return carbon;
}

// Draws the monitor and returns the number of labels; the texts are collected only when a list is
// given. Each call also checks that the monitor's own count agrees with the drawing. That check
// has to be an EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
int CountChiralityLabels(ChiralityMonitor* monitor, std::vector<std::string>* texts = nullptr)
{
    DisplayList3D list;
    monitor->Display(list);
    for (int i = 0; texts != nullptr && i < list.GetNumText3D(); ++i)
        texts->push_back(list.GetText3D(i).GetText());
    EXPECT_EQ(list.GetNumText3D(), monitor->GetNumberOfChiralAtoms());
    return list.GetNumText3D();
}

TEST(ChiralityMonitorTest, WhichCarbonsAreLabelled)
{
    struct Case {
        const char* what;
        std::vector<const char*> neighbours;
        int labels;
    };
    // A label needs four neighbours that are really there and all different. Three different ones
    // with the fourth only implied are not enough, and two alike of any element, hydrogen or
    // fluorine, rule the carbon out.
    const Case cases[] = {
        {"four different neighbours", {"F", "Cl", "Br", "H"}, 1},
        {"two hydrogens", {"F", "Cl", "H", "H"}, 0},
        {"implicit fourth neighbour", {"F", "Cl", "Br", "-"}, 0},
        {"two alike", {"F", "F", "Br", "H"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = StructureTest::MakeHolder();
        Atom3d* carbon = AddStereoCentre(holder.get(), Point3d(1, 2, 3), c.neighbours);
        auto* monitor = new ChiralityMonitor(holder.get());
        // The count is a result of the drawing, not of making the monitor, so it reads 0 even
        // where a label is about to appear.
        EXPECT_EQ(monitor->GetPropertyAsString("Chiral atoms"), "0") << "before the first drawing";
        std::vector<std::string> texts;
        DisplayList3D list;
        monitor->Display(list);
        // Asserted because the row with one label goes on to read the first text.
        ASSERT_EQ(list.GetNumText3D(), c.labels);
        EXPECT_EQ(monitor->GetPropertyAsString("chiral ATOMS"), std::to_string(c.labels));
        if (c.labels == 1) {
            const std::string text = list.GetText3D(0).GetText();
            // Either letter will do: this test decides only whether a carbon is labelled, not
            // which hand it has.
            EXPECT_TRUE(text == "R" || text == "S") << text;
            EXPECT_EQ(list.GetText3D(0).GetPosition(), carbon->GetXYZ());
            // The label carries the identifier of the monitor, not that of the carbon it stands
            // on.
            EXPECT_EQ(list.GetText3D(0).GetID(), monitor->GetOID());
        }
    }
}

TEST(ChiralityMonitorTest, CountAndHiddenAtoms)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* first = AddStereoCentre(holder.get(), Point3d(0, 0, 0), {"F", "Cl", "Br", "H"});
    AddStereoCentre(holder.get(), Point3d(5, 0, 0), {"F", "Cl", "I", "H"});
    auto* monitor = new ChiralityMonitor(holder.get());
    EXPECT_EQ(CountChiralityLabels(monitor), 2);
    // The test expects the label of this atom to be gone after the call, so the argument false
    // does not mean that the atom stays visible.
    first->SetInvisible(false);
    EXPECT_EQ(CountChiralityLabels(monitor), 1);
    first->SetVisible(false);
    first->SetDisplayStyle(0);
    EXPECT_EQ(CountChiralityLabels(monitor), 1);
    // Two numbers must be kept apart: the set still holds both stereo centres, while the count and
    // the labels leave out the hidden one.
    EXPECT_EQ(monitor->GetChiralAtoms().size(), 2u) << "hidden atoms stay in the set";
    // The count is calculated, so a text for it is refused; the property describes itself with
    // access 1 to match.
    EXPECT_FALSE(monitor->SetPropertyFromString("Chiral atoms", "5"));
    const ObjectProperty described = monitor->GetPropertyAsObjectProperty("Chiral atoms");
    EXPECT_EQ(described.GetAccess(), 1);
    ObjectPropertyArray all;
    monitor->GetProperties(all);
    // The monitor's own property comes after those it inherits, at the end of the list.
    EXPECT_EQ(all.back().GetName(), "Chiral atoms");
}

TEST(ChiralityMonitorTest, DeletingLabelledAtomsAndFragments)
{
    ChemDoc doc;
    auto* first = new Molecule(doc.GetTreeRoot());
    auto* second = new Molecule(doc.GetTreeRoot());
    Atom3d* lost = AddStereoCentre(first, Point3d(0, 0, 0), {"F", "Cl", "Br", "H"});
    AddStereoCentre(second, Point3d(5, 0, 0), {"F", "Cl", "I", "H"});
    // On the root: every molecule's centres.
    auto* monitor = new ChiralityMonitor(doc.GetTreeRoot());
    EXPECT_EQ(CountChiralityLabels(monitor), 2);
    // A labelled atom deleted without the monitor hearing of it: its identifier no longer
    // resolves (clean under ASan).
    structuretest::DestroyNode(lost);
    // Only the carbon was removed. Its former neighbours remain as atoms but no longer surround a
    // centre, which leaves the one in the second molecule.
    EXPECT_EQ(CountChiralityLabels(monitor), 1);
    // A whole fragment that was an item: the monitor stays and labels what is left.
    Atom3d* again = AddStereoCentre(first, Point3d(0, 0, 0), {"F", "Cl", "Br", "H"});
    (void)again;
    EXPECT_EQ(CountChiralityLabels(monitor), 2);
    structuretest::DestroyNode(first);
    // This has to be checked before the monitor is used again. If the monitor were deleted along
    // with the molecule it was watching, the pointer in the next line would no longer be valid.
    ASSERT_EQ(doc.GetTreeRoot()->GetNumDescendents(ChiralityMonitor::classType), 1);
    EXPECT_EQ(CountChiralityLabels(monitor), 1);
}

TEST(ChiralityMonitorTest, LoadedMonitorHearsEditsAndCopiesCarryIt)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    AddStereoCentre(molecule, Point3d(0, 0, 0), {"F", "Cl", "Br", "H"});
    auto* monitor = new ChiralityMonitor(molecule);
    EXPECT_EQ(CountChiralityLabels(monitor), 1);
    const auto bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_chirality_monitor", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    Object* top = loaded->GetTreeRoot()->GetChild(0);
    // The monitor is looked up by its type, because the atoms were added to the molecule before it
    // and its index would change with the way the centre is built.
    ChiralityMonitor* restored = nullptr;
    for (int i = 0; i < top->GetNumChildren(); ++i) {
        if (top->GetChild(i)->IsA(ChiralityMonitor::classType))
            restored = static_cast<ChiralityMonitor*>(top->GetChild(i));
    }
    ASSERT_NE(restored, nullptr);
    // The loaded monitor must still be one that watches the tree; otherwise the centre added below
    // would not reach it.
    EXPECT_TRUE(restored->GetTreeMonitor());
    EXPECT_EQ(CountChiralityLabels(restored), 1);
    // A new stereo centre after loading is labelled at the next drawing.
    AddStereoCentre(top, Point3d(6, 0, 0), {"F", "Cl", "I", "H"});
    EXPECT_EQ(CountChiralityLabels(restored), 2);

    // TreeCopy hands back a bare pointer and the test takes ownership of it. The copy is made from
    // the first molecule, not from the loaded one, so it has one centre although the loaded one
    // now has two.
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    ASSERT_NE(copy, nullptr);
    ChiralityMonitor* copied = nullptr;
    for (int i = 0; i < copy->GetNumChildren(); ++i) {
        if (copy->GetChild(i)->IsA(ChiralityMonitor::classType))
            copied = static_cast<ChiralityMonitor*>(copy->GetChild(i));
    }
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(CountChiralityLabels(copied), 1);
    ASSERT_EQ(copied->GetChiralAtoms().size(), 1u);
    // A count of 1 would also come out if the copied monitor still pointed at the original atom.
    // Checking the parent proves that it labels the carbon inside the copy.
    EXPECT_EQ(copied->GetChiralAtoms()[0]->GetParent(), copy.get());
}

} // namespace
} // namespace Halcyne
