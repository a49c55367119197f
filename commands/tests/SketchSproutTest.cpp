// Sketching atom by atom, and chains and rings drawn in drag steps that fold into one history
// entry and replay as they ran.
#include "commands/SelectionCommands.h"
#include "commands/SketchCommands.h"
#include "commands/SproutCommands.h"
#include "commands/ViewCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace commandtest {
namespace {

using namespace Halcyne;

// Drives the sketch and sprout commands on fixture documents and checks counts, parents, positions
// and the selection. Fixture atoms are looked up by label, while the atoms a command made are
// asked from the command, which needs the document it ran on. The tests of single commands call Do
// directly. The drag test goes through CommandHistory, feeds the atoms made by one step into the
// next, and compares dumps of the live document with those after undo and redo.
Atom3d* SketchNamed(const ChemDoc& doc, const char* label)
{
    return static_cast<Atom3d*>(Find(doc, label));
}

int SketchCount(const ChemDoc& doc, unsigned type)
{
    return doc.GetTreeRoot()->GetNumDescendents(type);
}

TEST(SketchAtom, BuildsOnAnAtomAndSelectsOnlyTheNewAtomAndBond)
{
    struct Case {
        const char* name;
        bool updateOption;
        bool hideHydrogens;
        int hydrogensOnNew; // active hydrogens on the new atom
        bool hydrogensShown;
    };
    const Case cases[] = {{"visible hydrogens", false, false, 3, true},
                          {"hidden hydrogens", false, true, 3, false},
                          {"option off, no hydrogens", false, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        doc.SetUpdateHydrogens(c.updateOption);
        Atom3d* parent = nullptr;
        // hydrogensOnNew also picks the document: 3 takes the ligand, whose C1 carries hydrogens,
        // and 0 takes a lone carbon without them. A carbon bonded once to its parent has room for
        // 4 - 1 = 3 hydrogens, but gets them here just when the parent has some.
        if (c.hydrogensOnNew > 0) {
            BuildEditFixture(doc, EditFixture::Ligand);
            parent = SketchNamed(doc, "C1");
            if (c.hideHydrogens) {
                for (const char* h : {"H1", "H2", "H3", "H4", "H5", "H6"})
                    SketchNamed(doc, h)->Deactivate();
            }
        } else {
            parent = realistic::AddAtom(doc.GetTreeRoot(), "C", "Lone", Point3d(0, 0, 0));
        }
        CmdSketchAtom sketch(parent, parent->GetXYZ() + Point3d(1.5, 0.2, 0), "C", Bond::Single);
        ASSERT_TRUE(sketch.Do(&doc));
        Atom3d* atom = sketch.GetCreatedAtom(&doc);
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(atom->GetNumHydrogens(), c.hydrogensOnNew);
        OrdCollection selected;
        doc.GetTreeRoot()->GetSelectionSet(selected, TreeRoot::AllObjects);
        // Two objects in total, and the checks below name both, so the parent and the added
        // hydrogens must be left unselected.
        ASSERT_EQ(selected.GetSize(), 2);
        EXPECT_TRUE(atom->IsSelected());
        EXPECT_TRUE(parent->FindBond(atom)->IsSelected());
        for (int i = 0; i < atom->GetNumBonds(); ++i) {
            Bondable* other = atom->GetAttached(i);
            if (other != parent) {
                EXPECT_EQ(other->IsObjectActive(), c.hydrogensShown);
            }
        }
    }
}

TEST(SketchBond, MergesMoleculesAndChainsButNeverTheRoot)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Everything);
    const int molecules = SketchCount(doc, Molecule::classType);
    // The atoms sit in two molecules. The first atom's molecule, EtOH, is emptied into the
    // second's and removed, so the count drops by one and C1 ends up under Bicycle.
    CmdSketchBond join(SketchNamed(doc, "C1"), SketchNamed(doc, "B2"), Bond::Single);
    ASSERT_TRUE(join.Do(&doc));
    EXPECT_EQ(SketchCount(doc, Molecule::classType), molecules - 1);
    EXPECT_EQ(Find(doc, "EtOH"), nullptr);
    EXPECT_EQ(SketchNamed(doc, "C1")->GetParent(), Find(doc, "Bicycle"));
    EXPECT_TRUE(SketchNamed(doc, "B2")->IsSelected());

    // A loose atom bonded into a molecule: it and its loose partner join it, the rest stays.
    TreeRoot* root = doc.GetTreeRoot();
    const int rootChildren = root->GetNumChildren();
    CmdSketchBond loose(SketchNamed(doc, "LC"), SketchNamed(doc, "MC"), Bond::Single);
    ASSERT_TRUE(loose.Do(&doc));
    // LC hangs directly under the root, so merging the parents as above would drag the whole
    // document into Marked. Just LC and what is bonded to it may move, and the root has to stay
    // the same object.
    EXPECT_EQ(doc.GetTreeRoot(), root);
    EXPECT_EQ(SketchNamed(doc, "LC")->GetParent(), Find(doc, "Marked"));
    EXPECT_EQ(SketchNamed(doc, "LN")->GetParent(), Find(doc, "Marked"));
    EXPECT_EQ(SketchNamed(doc, "LO")->GetParent(), root);
    EXPECT_EQ(root->GetNumChildren(), rootChildren - 3); // LC, LN and their bond
    EXPECT_NE(Find(doc, "Asm"), nullptr);

    // Two loose atoms: bonded where they are.
    CmdSketchBond both(SketchNamed(doc, "LO"), SketchNamed(doc, "LO") , Bond::Single);
    const std::string before = DumpDocument(doc);
    EXPECT_FALSE(both.Do(&doc)); // an atom to itself
    EXPECT_FALSE(CmdSketchBond(SketchNamed(doc, "MC"), SketchNamed(doc, "MO"), 9).Do(&doc));
    EXPECT_EQ(DumpDocument(doc), before);

    ChemDoc chains;
    auto* first = realistic::AddProteinChain(chains.GetTreeRoot(), 2);
    auto* second = realistic::AddProteinChain(chains.GetTreeRoot(), 2);
    second->SetLabel("B");
    const auto residueAtom = [](const Object* chain, int residue, int atom) {
        int seen = 0;
        for (int i = 0; i < chain->GetNumChildren(); ++i) {
            const TreeNode* child = chain->GetChild(i);
            // The && raises seen only when the child is a residue, so other children of the chain
            // do not shift the index. Residues count from 0, and too few of them give null.
            if (child->IsA(AminoAcid::classType) && seen++ == residue)
                return static_cast<Atom3d*>(child->GetChild(atom));
        }
        return static_cast<Atom3d*>(nullptr);
    };
    Atom3d* a = residueAtom(first, 1, 2);
    Atom3d* b = residueAtom(second, 0, 0);
    ASSERT_TRUE(CmdSketchBond(a, b, Bond::Single).Do(&chains));
    EXPECT_EQ(SketchCount(chains, AminoAcidChain::classType), 1);
    // The first atom's chain is the one that stays here, unlike with the molecules above, and it
    // holds 2 + 2 = 4 residues afterwards. The pointer first therefore still points to a live
    // chain.
    EXPECT_EQ(first->GetNumChildren(AminoAcid::classType), 4);
}

TEST(SketchReferences, GoneAtomsChangeNothing)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    Atom3d* c1 = SketchNamed(doc, "C1");
    // A successful sketch replaces the selection, so C1 is selected here to make a selection lost
    // by the refused sketch at the end show up in the dump.
    CmdSelect(c1, 0, 0).Do(&doc);
    CmdSketchAtom atom(c1, Point3d(0, 0, 3), "N", Bond::Single);
    CmdSproutAtom sprout(SketchNamed(doc, "H1"), "O", Bond::Single);
    ChemDoc other; // where the references lead nowhere
    for (Command* command : std::initializer_list<Command*>{&atom, &sprout}) {
        const std::string before = DumpDocument(other);
        EXPECT_FALSE(command->Do(&other));
        EXPECT_EQ(DumpDocument(other), before);
    }
    const std::string before = DumpDocument(doc);
    // Qq is not an element symbol, and the command has to find that out before it touches the
    // selection.
    EXPECT_FALSE(CmdSketchAtom(c1, Point3d(0, 0, 3), "Qq", Bond::Single).Do(&doc));
    EXPECT_EQ(DumpDocument(doc), before); // the selection too
}

TEST(SproutAtom, GrowsFromATerminalAtomOnly)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    Atom3d* c2 = SketchNamed(doc, "C2");
    // Do returns true even though no atom is added, so the result alone does not tell a grown atom
    // from a start atom that was merely selected.
    ASSERT_TRUE(CmdSproutAtom(c2, "N", Bond::Single).Do(&doc)); // three bonds: nothing grows
    EXPECT_TRUE(c2->IsSelected());
    // From a hydrogen: a nitrogen grows and is the selection.
    ASSERT_TRUE(CmdSproutAtom(SketchNamed(doc, "H1"), "N", Bond::Double).Do(&doc));
    OrdCollection selected;
    doc.GetTreeRoot()->GetSelectionSet(selected, TreeRoot::AllObjects);
    ASSERT_EQ(selected.GetSize(), 1);
    ASSERT_TRUE(selected.GetAt(0)->IsA(Atom::classType));
    EXPECT_EQ(static_cast<Atom*>(selected.GetAt(0))->GetElementType(), ElementNitrogen);
}

TEST(SproutChain, FromNothingFromAHydrogenAndFusedOntoTheAtom)
{
    const OrdCollection none;
    ChemDoc doc;
    CmdSproutChain chain(nullptr, none, Point3d(0, 0, 0), Point3d(1, 0, 0), 4, 0, 1, 0);
    ASSERT_TRUE(chain.Do(&doc));
    OrdCollection atoms;
    chain.GetCreatedAtoms(&doc, atoms);
    ASSERT_EQ(atoms.GetSize(), 4);
    EXPECT_EQ(SketchCount(doc, Molecule::classType), 1);
    EXPECT_EQ(SketchCount(doc, Bond::classType), 3);
    EXPECT_NEAR(Distance(static_cast<Atom3d*>(atoms.GetAt(0))->GetXYZ(), static_cast<Atom3d*>(atoms.GetAt(1))->GetXYZ()),
                1.54, 1e-4);

    ChemDoc ligand;
    BuildEditFixture(ligand, EditFixture::Ligand);
    Atom3d* h1 = SketchNamed(ligand, "H1");
    CmdSproutChain grow(h1, none, h1->GetXYZ(), Point3d(0, 1, 0), 3, 0, 1, 0);
    ASSERT_TRUE(grow.Do(&ligand));
    // The hydrogen itself is turned into the first carbon of the chain, so h1 stays valid and just
    // 3 - 1 = 2 atoms are new. The collection held four atoms before, so a size of 2 also shows
    // that GetCreatedAtoms replaces its contents.
    EXPECT_EQ(h1->GetElementType(), ElementCarbon);
    grow.GetCreatedAtoms(&ligand, atoms);
    EXPECT_EQ(atoms.GetSize(), 2); // the first chain atom merged into the start

    ChemDoc fused;
    BuildEditFixture(fused, EditFixture::Ligand);
    CmdSproutChain onto(SketchNamed(fused, "O"), none, Point3d(0, 0, 0), Point3d(0, 0, 0), 3, 0, 1, 0);
    ASSERT_TRUE(onto.Do(&fused));
    onto.GetCreatedAtoms(&fused, atoms);
    EXPECT_EQ(atoms.GetSize(), 2);
}

TEST(SproutRing, ReplacesALoneAtomAndTakesTheBondLengthOfABond)
{
    const OrdCollection none;
    ChemDoc doc;
    Atom3d* lone = realistic::AddAtom(doc.GetTreeRoot(), "C", "Lone", Point3d(2, 3, 4));
    CmdSproutRing ring(lone, none, Point3d(2, 3, 4), Point3d(0, 0, 1), 6, 0, 1);
    ASSERT_TRUE(ring.Do(&doc));
    // A lone atom is not built upon but removed, and the first ring atom takes its position, so
    // the six ring atoms are new.
    EXPECT_EQ(Find(doc, "Lone"), nullptr);
    OrdCollection atoms;
    ring.GetCreatedAtoms(&doc, atoms);
    ASSERT_EQ(atoms.GetSize(), 6);
    EXPECT_NEAR(Distance(static_cast<Atom3d*>(atoms.GetAt(0))->GetXYZ(), Point3d(2, 3, 4)), 0.0, 1e-5);

    ChemDoc bonded;
    Atom3d* a = realistic::AddAtom(bonded.GetTreeRoot(), "C", "A", Point3d(0, 0, 0));
    Atom3d* b = realistic::AddAtom(bonded.GetTreeRoot(), "C", "B", Point3d(1.4, 0, 0));
    Bond* ab = a->MakeBond(b, Bond::Single);
    CmdSproutRing onBond(ab, none, Point3d(0.7, 1, 0), Point3d(0, 0, 1), 5, 0, 1);
    ASSERT_TRUE(onBond.Do(&bonded));
    // A and B fill two of the five places, which leaves three new atoms and four new bonds next to
    // the one that was there.
    EXPECT_EQ(SketchCount(bonded, Atom::classType), 5);
    EXPECT_EQ(SketchCount(bonded, Bond::classType), 5);
    // Picks the ring neighbour of A that is not B. The new bond must follow the 1.4 of the bond it
    // grew from; the 1.54 seen in the chain test would be 0.14 off and miss the tolerance of 0.05.
    EXPECT_NEAR(Distance(a->GetXYZ(), static_cast<Atom3d*>(a->GetAttached(1) == b ? a->GetAttached(0) : a->GetAttached(1))->GetXYZ()),
                1.4, 0.05);
}

struct SproutDragCase {
    const char* name;
    // The start object in the document, or null for a new molecule.
    std::function<Object*(ChemDoc&)> start;
    bool ring;
};

TEST(SproutDrag, TwentyStepsAreOneEntryThatReplaysToTheLiveResult)
{
    const SproutDragCase cases[] = {
        {"chain from nothing", [](ChemDoc&) -> Object* { return nullptr; }, false},
        {"chain from an atom with hydrogens", [](ChemDoc& doc) -> Object* { return Find(doc, "C1"); }, false},
        {"chain from a hydrogen", [](ChemDoc& doc) -> Object* { return Find(doc, "H1"); }, false},
        {"ring from nothing", [](ChemDoc&) -> Object* { return nullptr; }, true},
        {"ring from an atom with hydrogens", [](ChemDoc& doc) -> Object* { return Find(doc, "C2"); }, true},
        {"ring onto a bond",
         [](ChemDoc& doc) -> Object* { return SketchNamed(doc, "B2")->FindBond(SketchNamed(doc, "B3")); }, true},
    };
    for (const SproutDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        doc.SetUpdateHydrogens(true);
        BuildEditFixture(doc, EditFixture::Everything);
        CommandHistory history(doc);
        const std::string before = DumpDocument(doc);
        Object* start = c.start(doc);
        OrdCollection previous;
        for (int step = 0; step < 20; ++step) {
            const double angle = 0.3 * step;
            const Point3d origin(1 + 0.1 * step, -2, 0.5);
            const Point3d direction(std::cos(angle), std::sin(angle), 0.2);
            std::unique_ptr<CmdSproutBase> command;
            // Sizes go up and then fall back, so a step may need fewer atoms than the one before:
            // rings run from 3 to 8 atoms and return to 3 at step 6, chains run from 2 to 6 and
            // return to 2 at step 5.
            if (c.ring)
                command = std::make_unique<CmdSproutRing>(start, previous, origin, direction, 3 + step % 6, step % 2, 1);
            else
                command = std::make_unique<CmdSproutChain>(start, previous, origin, direction, 2 + step % 5, step % 2, 1, 0);
            // The twenty runs with true leave one entry, while the CmdSelectAll below, run without
            // it, gets an entry of its own.
            ASSERT_TRUE(history.Run(*command, true));
            // The atoms of this step go into the next command, which is how it learns what the
            // drag has drawn so far.
            command->GetCreatedAtoms(&doc, previous);
            // The start may have moved among its siblings: the next step names it afresh.
            if (start != nullptr && Base::GetObject(start->GetOID()) != start)
                start = nullptr;
        }
        EXPECT_EQ(history.GetNumEntries(), 1);
        const std::string live = DumpDocument(doc);
        EXPECT_NE(live, before);
        // A further entry is needed so that undo can stop right after the drag; the document the
        // history then rebuilds must equal the live one.
        CmdSelectAll later;
        ASSERT_TRUE(history.Run(later));
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(DumpDocument(doc), live);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(DumpDocument(doc), before);
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(DumpDocument(doc), live);
    }
}

} // namespace
} // namespace commandtest
