// Clean-up by force field and alignment along tethers, as commands.
#include "commands/CleanAlignCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// Neither a missing label nor another kind of object is checked for: callers pass the label of an
// atom they know is in the fixture and use the result directly.
Atom3d* CleanNamed(const ChemDoc& doc, const char* label)
{
    return static_cast<Atom3d*>(Find(doc, label));
}

// The heavy atoms' positions (the clean-up places hydrogens on carbon afresh).
std::vector<Point3d> CleanPositions(const ChemDoc& doc)
{
    // Points are in tree order, so two snapshots can be compared index by index as long as no
    // heavy atom is added or removed between them.
    std::vector<Point3d> points;
    DescendentIterator it(doc.GetTreeRoot(), Atom3d::classType, false);
    while (Object* o = it.GetNext()) {
        if (static_cast<Atom3d*>(o)->GetElementType() != ElementHydrogen)
            points.push_back(static_cast<Atom3d*>(o)->GetXYZ());
    }
    return points;
}

// The first document is cleaned as a whole; the second has the option that limits the clean-up to
// selected atoms.
TEST(Clean, EachMoleculeOnItsOwnOrOnlyTheSelectedAtoms)
{
    ChemDoc doc;
    doc.SetUpdateHydrogens(false);
    BuildEditFixture(doc, EditFixture::Ligand);
    Atom3d* c1 = CleanNamed(doc, "C1");
    Atom3d* c2 = CleanNamed(doc, "C2");
    // C2 is put 2.2 from C1, and the clean-up has to bring the pair back to about 1.53, the usual
    // length of a carbon-carbon single bond.
    c2->SetXYZ(c1->GetXYZ() + Point3d(2.2, 0, 0)); // a stretched bond
    CmdClean clean(200);
    EXPECT_TRUE(clean.IsSuitable(&doc));
    EXPECT_FALSE(clean.DisplayWaitCursor(&doc));
    EXPECT_EQ(clean.WantsCheckpoint(), Command::NeedsCheckpoint);
    // The temporary that Copy returns lives until the end of the full expression, so the reference
    // into it is still valid when the cycles are read.
    EXPECT_EQ(static_cast<const CmdClean&>(*clean.Copy()).GetCycles(), 200);
    ASSERT_TRUE(clean.Do(&doc));
    EXPECT_NEAR(Distance(c1->GetXYZ(), c2->GetXYZ()), 1.53, 0.1);

    ChemDoc only;
    only.SetUpdateHydrogens(false);
    DataModelOptions options;
    // The options are filled into a local object, so the change takes effect in the document once
    // SetOptions hands it back.
    only.GetOptions(options);
    options.SetCleanSelectedAtoms(true);
    only.SetOptions(options);
    BuildEditFixture(only, EditFixture::Ligand);
    CleanNamed(only, "C2")->SetXYZ(CleanNamed(only, "C1")->GetXYZ() + Point3d(2.2, 0, 0));
    OrdCollection two;
    two.Add(CleanNamed(only, "C2"));
    two.Add(CleanNamed(only, "O"));
    CmdSelect(two, 0, 0).Do(&only);
    const std::vector<Point3d> before = CleanPositions(only);
    ASSERT_TRUE(CmdClean(200).Do(&only));
    const std::vector<Point3d> after = CleanPositions(only);
    // Counts the heavy atoms that moved at all. Exactly two may: the selected C2 and O. C1 is
    // unselected and has to hold still although its bond is the stretched one.
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        moved += Distance(before[i], after[i]) > 1e-6 ? 1 : 0;
    EXPECT_EQ(moved, 2);
}

TEST(Clean, KeepChargesAndTheWaitCursorThreshold)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    auto* molecule = static_cast<Molecule*>(Find(doc, "EtOH"));
    // The property is set on the molecule and governs the charges of its atoms, so the charge
    // given to O has to come through the clean-up unchanged.
    molecule->SetProperty("KeepCharges");
    CleanNamed(doc, "O")->SetCharge(-0.75);
    ASSERT_TRUE(CmdClean(20).Do(&doc));
    EXPECT_DOUBLE_EQ(CleanNamed(doc, "O")->GetCharge(), -0.75);

    // The limit itself is still without a wait cursor: 150 atoms give false, 151 give true. The
    // clean-up is not run here, just asked.
    for (const int n : {150, 151}) {
        ChemDoc big;
        auto* holder = new Molecule(big.GetTreeRoot());
        OrdCollection atoms;
        for (int i = 0; i < n; ++i)
            atoms.Add(realistic::AddAtom(holder, "C", "C", Point3d(1.5 * i, 0, 0)));
        CmdSelect(atoms, 0, 0).Do(&big);
        EXPECT_EQ(CmdClean().DisplayWaitCursor(&big), n > 150) << n;
    }
}

TEST(Align, ATetheredMovedCopyLandsOnTheOriginalAndNoTetherChangesNothing)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    const std::string before = DumpDocument(doc);
    CmdAlign align;
    // Without a tether the command reports itself unsuitable, yet Do still succeeds and leaves the
    // document alone.
    EXPECT_FALSE(align.IsSuitable(&doc));
    ASSERT_TRUE(align.Do(&doc));
    EXPECT_EQ(DumpDocument(doc), before);
    EXPECT_EQ(static_cast<int>(align.GetUpdateHint()), 255);

    Molecule* copy = AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "Copy");
    copy->RotateTree(Point3d(0.3, 1, 0.2), Point3d(1, 1, 1), 70);
    copy->TranslateTree(Point3d(5, -3, 2));
    const char* labels[] = {"C1", "C2", "O"};
    std::vector<std::pair<Atom3d*, Atom3d*>> pairs;
    for (const char* label : labels) {
        Atom3d* mine = CleanNamed(doc, label);
        // Both molecules use the same labels, so the copy's atom is searched for below the copy
        // and not in the whole document.
        Atom3d* theirs = static_cast<Atom3d*>(copy->FindDescendent(std::string(label)));
        ASSERT_NE(theirs, nullptr);
        OrdCollection ends;
        ends.Add(mine);
        ends.Add(theirs);
        // Each tether joins an atom to its counterpart. Three pairs that are not in one line fix a
        // rigid placement; two would leave the molecule free to turn about the line through them.
        new TupleMonitor(doc.GetTreeRoot(), ends);
        pairs.emplace_back(mine, theirs);
    }
    EXPECT_TRUE(align.IsSuitable(&doc));
    CommandHistory history(doc);
    ASSERT_TRUE(history.Run(align));
    for (const auto& [mine, theirs] : pairs)
        EXPECT_NEAR(Distance(mine->GetXYZ(), theirs->GetXYZ()), 0.0, 1e-4);
}

} // namespace
} // namespace commandtest
