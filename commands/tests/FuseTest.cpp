// Fusing two fragments at two atoms or two bonds.
#include "chemistry/RingPerception.h"
#include "commands/FuseCommand.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <gtest/gtest.h>

#include <sstream>

namespace commandtest {
namespace {

using namespace Halcyne;

// Ethanol and the bicycle (a ring system), each its own molecule.
void FuseBuildTwo(ChemDoc& doc)
{
    AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "EtOH");
    // Perception has to be applied to the molecule, not just computed, because the fuse tests
    // depend on the bicycle's atoms being known as ring atoms.
    RingPerception rings(AddBicycle(doc.GetTreeRoot()));
    rings.SetApplyPerception(true);
    rings.Perceive();
}

// Turns a word of the test tables into an object: "C1" is the object with that label, "C1-C2" the
// bond between the two atoms.
Object* FusePick(const ChemDoc& doc, const std::string& label)
{
    const auto dash = label.find('-');
    if (dash == std::string::npos)
        return Find(doc, label);
    // The text is split at the first dash, so an atom label used here must not contain one.
    auto* a = static_cast<Bondable*>(Find(doc, label.substr(0, dash)));
    return a->FindBond(static_cast<Bondable*>(Find(doc, label.substr(dash + 1))));
}

// Takes labels separated by blanks, for example "C1-C2 B2-B3 B5" for two bonds and an atom, and
// selects them in one command.
void FuseSelectLabels(ChemDoc& doc, const char* labels)
{
    OrdCollection objects;
    std::istringstream words(labels);
    std::string label;
    while (words >> label)
        objects.Add(FusePick(doc, label));
    CmdSelect(objects, 0, 0).Do(&doc);
}

TEST(Fuse, OnlyTheThreeSelectionShapesOfTwoFragmentsFuse)
{
    struct Case {
        const char* selection;
        // Kept apart from the next field because the two answers differ for "H1 B2": the command
        // is not offered there, yet it works when it is run.
        bool suitable;
        bool fuses;
    };
    const Case cases[] = {
        {"C1 C2", false, false},          // one fragment
        {"C1 B1 B2", false, false},       // three atoms
        {"C1 B2 C1-C2", false, false},    // two atoms and one bond
        {"C1-C2", false, false},          // one bond
        {"C1-C2 B2-B3 B5", false, false}, // two bonds and one atom
        {"H1 B2", false, true},           // a hydrogen: not offered, but fused when asked
        {"C1 B7", true, true},
        {"C1-C2 B2-B3", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        ChemDoc doc;
        FuseBuildTwo(doc);
        FuseSelectLabels(doc, c.selection);
        // A refused fuse must not leave partial edits, so the whole document is dumped beforehand
        // and compared.
        const std::string before = DumpDocument(doc);
        CmdFuse fuse;
        EXPECT_EQ(fuse.IsSuitable(&doc), c.suitable);
        EXPECT_EQ(fuse.Do(&doc), c.fuses);
        if (!c.fuses) {
            EXPECT_EQ(DumpDocument(doc), before);
            continue;
        }
        // Two molecules went in, and a successful fuse leaves one that holds both fragments.
        EXPECT_EQ(doc.GetTreeRoot()->GetNumDescendents(Molecule::classType), 1);
    }
}

TEST(Fuse, TheRingAtomStaysAndTheFirstMoleculeKeepsEverything)
{
    ChemDoc doc;
    FuseBuildTwo(doc);
    // The pointer is used again after the fuse, which works only because B2 is the atom that
    // survives.
    auto* ringAtom = static_cast<Atom3d*>(Find(doc, "B2"));
    const Point3d ringAt = ringAtom->GetXYZ();
    const int atoms = doc.GetTreeRoot()->GetNumDescendents(Atom::classType);
    FuseSelectLabels(doc, "C1 B2"); // C1 first, but B2 is the ring atom
    CmdFuse fuse;
    EXPECT_EQ(fuse.GetMenuName(&doc), "&Fuse Atoms");
    ASSERT_TRUE(fuse.Do(&doc));
    // The ring fragment stays where it is, so it is the ethanol that has to move onto it, although
    // C1 comes first in the selection.
    EXPECT_NEAR(Distance(ringAtom->GetXYZ(), ringAt), 0.0, 1e-6);
    ASSERT_NE(Find(doc, "Bicycle"), nullptr);
    EXPECT_EQ(Find(doc, "EtOH"), nullptr);
    // The fused atoms no longer exist twice, so the total must drop. The exact number is left
    // open.
    EXPECT_LT(doc.GetTreeRoot()->GetNumDescendents(Atom::classType), atoms);
    EXPECT_EQ(ringAtom->GetParent(), Find(doc, "Bicycle"));
}

TEST(Fuse, BondObjectsMatchTheEndsThroughTheSelectedAtoms)
{
    ChemDoc doc;
    FuseBuildTwo(doc);
    // Besides the two bonds, one end of each is selected. These two atoms decide which ends are
    // laid on each other: C2 with B3.
    FuseSelectLabels(doc, "C1-C2 B2-B3 C2 B3");
    OrdCollection atoms, bonds;
    doc.GetTreeRoot()->GetSelectionSet(atoms, Atom::classType, TreeRoot::AllObjects);
    doc.GetTreeRoot()->GetSelectionSet(bonds, Bond::classType, TreeRoot::AllObjects);
    CmdFuse::BondObjects objects;
    // The pairing is tested directly, without running the fuse, from the same atom and bond sets
    // that the selection yields.
    ASSERT_TRUE(CmdFuse::GetBondObjects(atoms, bonds, objects));
    EXPECT_EQ(CmdFuse().GetMenuName(&doc), "&Fuse Bonds");
    // C2 is the first bond's second end, so the second bond's ends are swapped: B3 goes second.
    ASSERT_NE(objects.a1, nullptr);
    EXPECT_EQ(objects.a2, Find(doc, "B3"));
    EXPECT_EQ(objects.a3, nullptr);
}

} // namespace
} // namespace commandtest
