// Delete, group, expand and contract: what each takes away or adds, and what it leaves alone.
#include "commands/DeleteGroupCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// Counts the objects of one class below the root. The tests compare such counts before and after a
// command to see what it took away or left alone.
int DeleteCount(const ChemDoc& doc, unsigned type)
{
    return doc.GetTreeRoot()->GetNumDescendents(type);
}

Atom3d* DeleteAtomNamed(const ChemDoc& doc, const char* label)
{
    // The cast is unchecked, so the label has to belong to an Atom3d; an unknown label gives null.
    return static_cast<Atom3d*>(Find(doc, label));
}

void DeleteSelectOnly(ChemDoc& doc, Object* o)
{
    // A failed ASSERT returns only from this helper, not from the test that called it, which then
    // carries on without the selection.
    ASSERT_NE(o, nullptr);
    // Runs directly on the document with no history, as these tests check results and not undo.
    CmdSelect(o, 0, 0).Do(&doc);
}

// Every child knows its place after a batch removal.
void ExpectIndicesConsistent(const TreeNode* node)
{
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        // A stale index would survive if removing a child did not renumber the siblings behind it.
        // A mismatch ends the check at this level only; callers further up continue with their
        // other children.
        ASSERT_EQ(node->GetChild(i)->GetIndex(), i);
        ExpectIndicesConsistent(node->GetChild(i));
    }
}

TEST(Delete, NothingSelectedEmptiesTheDocumentButNotTheRoot)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Everything);
    CmdDelete command;
    // With nothing selected the command reports itself unsuitable, yet Do still works and clears
    // the whole tree. The two answers are separate, and callers can't take one for the other.
    EXPECT_FALSE(command.IsSuitable(&doc));
    ASSERT_TRUE(command.Do(&doc));
    ASSERT_NE(doc.GetTreeRoot(), nullptr);
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 0);
}

TEST(Delete, ACarbonTakesItsTerminalHydrogensButNotABridgingOne)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    Atom3d* c1 = DeleteAtomNamed(doc, "C1");
    Atom3d* c2 = DeleteAtomNamed(doc, "C2");
    // H4 also bonded to C1: two bonds, so it stays when C2 goes.
    c1->MakeBond(DeleteAtomNamed(doc, "H4"), Bond::Single);
    DeleteSelectOnly(doc, c2);
    ASSERT_TRUE(CmdDelete().Do(&doc));
    // The checks look atoms up again by label instead of using c2, whose object was just deleted.
    // H5 had C2 as its only partner and goes with it.
    EXPECT_EQ(Find(doc, "C2"), nullptr);
    EXPECT_EQ(Find(doc, "H5"), nullptr);
    EXPECT_NE(Find(doc, "H4"), nullptr);
    EXPECT_NE(Find(doc, "C1"), nullptr);
    EXPECT_NE(Find(doc, "O"), nullptr);
    EXPECT_NE(Find(doc, "H6"), nullptr); // O's hydrogen: O was not deleted
    ExpectIndicesConsistent(doc.GetTreeRoot());
}

TEST(Delete, ByClassTakesTheSelectedOfThatClassElseAll)
{
    struct Case {
        const char* name;
        const char* selected; // "" for nothing
        int labelsLeft;
    };
    const Case cases[] = {{"none selected", "", 0}, {"one label's atom selected", "hydroxyl", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        // Two labels on different atoms make it possible to tell deleting the selected one from
        // deleting the whole class.
        Annotation::Create(DeleteAtomNamed(doc, "O"), "hydroxyl");
        Annotation::Create(DeleteAtomNamed(doc, "C1"), "methyl");
        const int atoms = DeleteCount(doc, Atom::classType);
        if (*c.selected != '\0')
            DeleteSelectOnly(doc, Find(doc, c.selected));
        CmdDelete command(Annotation::classType);
        EXPECT_TRUE(command.IsSuitable(&doc));
        ASSERT_TRUE(command.Do(&doc));
        // With nothing selected both labels go and 0 remain; with "hydroxyl" selected only that
        // one goes and 1 remains.
        EXPECT_EQ(DeleteCount(doc, Annotation::classType), *c.selected != '\0' ? 1 : 0);
        // Deleting a label must not take the atom it was created on.
        EXPECT_EQ(DeleteCount(doc, Atom::classType), atoms);
    }
}

TEST(Delete, GivenObjectsTakeOnlyWhatResolves)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Everything);
    // The selection is there as bait: a command given objects explicitly must not fall back to
    // deleting what is selected, even when its objects come to nothing.
    DeleteSelectOnly(doc, Find(doc, "EtOH"));
    const std::string before = DumpDocument(doc);
    const OrdCollection none;
    OrdCollection rootOnly;
    rootOnly.Add(doc.GetTreeRoot());
    // Null, an empty collection and the root alone each leave nothing to delete, and Do still
    // reports success. The cast picks the object constructor, since a bare nullptr would also fit
    // the one taking a collection.
    for (CmdDelete command : {CmdDelete(static_cast<const Object*>(nullptr)), CmdDelete(&none), CmdDelete(&rootOnly)}) {
        ASSERT_TRUE(command.Do(&doc));
        EXPECT_EQ(DumpDocument(doc), before);
    }
    // The loose carbon goes with its bond; the nitrogen it was bonded to stays.
    CmdDelete loose(Find(doc, "LC"));
    ASSERT_TRUE(loose.Do(&doc));
    EXPECT_EQ(Find(doc, "LC"), nullptr);
    ASSERT_NE(Find(doc, "LN"), nullptr);
    EXPECT_EQ(DeleteAtomNamed(doc, "LN")->GetNumBonds(), 0);
    // The molecule is still selected at this point and survives the explicit delete as well.
    EXPECT_NE(Find(doc, "EtOH"), nullptr);
}

TEST(Delete, EveryOtherResidueLeavesAConsistentChain)
{
    ChemDoc doc;
    auto* chain = realistic::AddProteinChain(doc.GetTreeRoot(), 12);
    OrdCollection residues;
    DescendentIterator all(chain, AminoAcid::classType, false);
    // Residues are collected first and deleted afterwards, so the iterator never walks a tree that
    // is changing. Indices 0, 2, 4, 6, 8 and 10 are taken, which leaves six of the twelve.
    for (int i = 0; Object* residue = all.GetNext(); ++i) {
        if (i % 2 == 0)
            residues.Add(residue);
    }
    const int bondsBefore = DeleteCount(doc, Bond::classType);
    ASSERT_TRUE(CmdDelete(&residues).Do(&doc));
    EXPECT_EQ(chain->GetNumChildren(AminoAcid::classType), 6);
    // Each link joins neighbours i and i + 1, one of which has an even index, so every link loses
    // an end and no bond remains directly under the chain.
    EXPECT_EQ(chain->GetNumChildren(Bond::classType), 0);
    ExpectIndicesConsistent(doc.GetTreeRoot());
    // Each remaining residue keeps its 5 (or 6 with H) own bonds; no peptide bond survives.
    int own = 0;
    DescendentIterator it(doc.GetTreeRoot(), Bond::classType, false);
    while (Object* o = it.GetNext()) {
        auto* bond = static_cast<Bond*>(o);
        // Both atoms under one parent means that the bond lies inside a residue and does not cross
        // between two.
        EXPECT_EQ(bond->GetAtom1()->GetParent(), bond->GetAtom2()->GetParent());
        ++own;
    }
    // With 5 own bonds in each residue and 11 links there are 71 bonds before, and half of that
    // rounds down to 35. The six remaining residues keep 30, so the strict comparison holds only
    // if the links are gone.
    EXPECT_LT(own, bondsBefore / 2);
}

TEST(Group, TextFormReadsANameAndAnActionWord)
{
    struct Case {
        const char* text;
        bool made;
        bool create;
    };
    // The action word is read without regard to case. A different word, or none, means create,
    // while text without a name makes no command at all.
    const Case cases[] = {{"Site1 DELETE", true, false}, {"Site1 delete", true, false}, {"Site1 keep", true, true},
                          {"Site1", true, true},         {"", false, false},             {"   ", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<CmdGroup> command = CmdGroup::Create(c.text);
        ASSERT_EQ(command != nullptr, c.made);
        // Rows expected to give null have nothing further to check.
        if (command) {
            EXPECT_EQ(command->GetGroupName(), "Site1");
            EXPECT_EQ(command->GetCreate(), c.create);
        }
    }
}

TEST(Group, CreateReplacesTheGroupAndRemoveNeedsOne)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    CmdGroup create("Site1", true);
    EXPECT_FALSE(create.IsSuitable(&doc));
    EXPECT_FALSE(create.Do(&doc)); // nothing selected
    DeleteSelectOnly(doc, Find(doc, "C1"));
    ASSERT_TRUE(create.Do(&doc));
    // The same command object runs twice with different selections. The second run must replace
    // the members, not add to them: one group is left, holding O and no longer C1.
    DeleteSelectOnly(doc, Find(doc, "O"));
    ASSERT_TRUE(create.Do(&doc));
    EXPECT_EQ(DeleteCount(doc, NamedCollection::classType), 1);
    NamedCollection* group = doc.GetTreeRoot()->FindNamedCollection("Site1");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsMember(Find(doc, "O")));
    EXPECT_FALSE(group->IsMember(Find(doc, "C1")));
    CmdGroup remove("Site1", false);
    EXPECT_TRUE(remove.Do(&doc));
    // The first removal took the group away, so a second one finds nothing to remove and fails.
    EXPECT_FALSE(remove.Do(&doc));
    EXPECT_EQ(DeleteCount(doc, NamedCollection::classType), 0);
}

TEST(Expand, AHydrogenBecomesACarbonAndACarbonBondGetsOneInTheMiddle)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    Atom3d* c1 = DeleteAtomNamed(doc, "C1");
    Atom3d* h1 = DeleteAtomNamed(doc, "H1");
    // Expand acts on the selected bond, so the bond is selected here and not one of its atoms.
    DeleteSelectOnly(doc, c1->FindBond(h1));
    CmdExpand expand;
    EXPECT_TRUE(expand.IsSuitable(&doc));
    ASSERT_TRUE(expand.Do(&doc));
    EXPECT_EQ(h1->GetElementType(), ElementCarbon);
    EXPECT_EQ(h1->GetNumBonds(), 4); // C1 and three new hydrogens

    ChemDoc chain;
    Atom3d* a = realistic::AddAtom(chain.GetTreeRoot(), "C", "A", Point3d(0, 0, 0));
    Atom3d* b = realistic::AddAtom(chain.GetTreeRoot(), "C", "B", Point3d(1.54, 0, 0));
    // The bond starts as double so that the checks below can tell two new single bonds from an old
    // one whose type was kept.
    DeleteSelectOnly(chain, a->MakeBond(b, Bond::Double));
    ASSERT_TRUE(CmdExpand().Do(&chain));
    EXPECT_EQ(a->FindBond(b), nullptr);
    // Has to hold before attached atom 0 is read below.
    ASSERT_EQ(a->GetNumBonds(), 1);
    Atom3d* middle = static_cast<Atom3d*>(a->GetAttached(0));
    EXPECT_EQ(middle->GetElementType(), ElementCarbon);
    // Just A and B: unlike the converted hydrogen above, the inserted carbon gets no hydrogens in
    // this bare pair.
    EXPECT_EQ(middle->GetNumBonds(), 2);
    EXPECT_EQ(a->GetBond(0)->GetType(), Bond::Single);
    EXPECT_EQ(middle->FindBond(b)->GetType(), Bond::Single);
    // One of the new bonds is selected afterwards, although the bond selected before no longer
    // exists.
    EXPECT_TRUE(a->GetBond(0)->IsSelected());
}

TEST(Contract, TheAtomWithMoreBondsStaysAndHydrogenBondsAreLeft)
{
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    Atom3d* two = realistic::AddAtom(root, "C", "Two", Point3d(0, 0, 0));
    Atom3d* three = realistic::AddAtom(root, "C", "Three", Point3d(1.5, 0, 0));
    two->MakeBond(three, Bond::Single);
    two->MakeBond(realistic::AddAtom(root, "C", "X", Point3d(-1.5, 0, 0)), Bond::Single);
    three->MakeBond(realistic::AddAtom(root, "C", "Y", Point3d(2, 1.4, 0)), Bond::Single);
    three->MakeBond(realistic::AddAtom(root, "C", "Z", Point3d(2, -1.4, 0)), Bond::Single);
    // At this point Two has 2 bonds, to Three and X, and Three has 3, to Two, Y and Z, so Two is
    // the one to go.
    DeleteSelectOnly(doc, two->FindBond(three));
    ASSERT_TRUE(CmdContract().Do(&doc));
    EXPECT_EQ(Find(doc, "Two"), nullptr);
    // Three loses its bond to Two and takes over the one to X, which makes 3 again: X, Y and Z.
    EXPECT_EQ(three->GetNumBonds(), 3);
    EXPECT_TRUE(three->IsBonded(DeleteAtomNamed(doc, "X")));

    ChemDoc ligand;
    BuildEditFixture(ligand, EditFixture::Ligand);
    DeleteSelectOnly(ligand, DeleteAtomNamed(ligand, "C1")->FindBond(DeleteAtomNamed(ligand, "H1")));
    const std::string before = DumpDocument(ligand);
    // A bond to a hydrogen is refused, and the equal dumps show that the failed Do changed
    // nothing, the selection included.
    EXPECT_FALSE(CmdContract().Do(&ligand));
    EXPECT_EQ(DumpDocument(ligand), before);
}

} // namespace
} // namespace commandtest
