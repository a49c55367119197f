// Conformations: snapshots, stored values, applying and drawing, bond torsions, invalidation,
// copies and documents.
#include "datamodel/structure/dynamics/Conformation.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/dynamics/ReferenceRecord.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Halcyne::conformationtest {

using structuretest::DestroyNode;

// Tests stored sets of atom positions, occupancies and displacements against a small chain of
// bonded carbons. Chain builds the atoms A to E and four bonds below an object M; a test makes a
// conformation over M, changes its values and checks whether the atoms, the drawing, a copy or a
// loaded document follow. A new conformation hangs below its reference and is destroyed when a
// covered atom is, so several tests count the conformations below M or search again with
// FindConformation. Near allows a difference of 1e-4 per coordinate, for positions that went
// through rotations.
bool Near(const Point3d& a, const Point3d& b)
{
    return std::fabs(a.GetX() - b.GetX()) < 1e-4 && std::fabs(a.GetY() - b.GetY()) < 1e-4 &&
           std::fabs(a.GetZ() - b.GetZ()) < 1e-4;
}

// A chain of five carbons A-B-C-D-E along a zigzag, under a molecule-like object M; atoms get
// occupancies and displacements of their own.
struct Chain {
    // The root and M are initialised from the document, so it has to be declared before them.
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    Object* m = new Object(root);
    std::vector<Atom3d*> atoms;
    std::vector<Bond*> bonds;

    Chain()
    {
        m->SetLabel("M");
        const Point3d at[5] = {{0, 0, 0}, {1.5, 0.9, 0}, {3, 0, 0}, {4.5, 0.9, 0}, {6, 0, 0.5}};
        for (int i = 0; i < 5; ++i) {
            auto* atom = new Atom3d(m, ElementCarbon);
            // The labels run from A to E and let tests match an atom with its copy, whose pointer
            // differs.
            atom->SetLabel(std::string(1, char('A' + i)));
            atom->SetXYZ(at[i]);
            atoms.push_back(atom);
        }
        // B and C get values other than the defaults of 1 and 0, so a lost value shows up. Both
        // are exact in binary, which permits comparison without a tolerance.
        atoms[1]->SetOccupancy(0.5f);
        atoms[2]->SetIsotropicDisplacement(2.25f);
        // The bond at index i joins the atoms i and i + 1, so index 2 is the bond C-D.
        for (int i = 0; i + 1 < 5; ++i)
            bonds.push_back(atoms[i]->MakeBond(atoms[i + 1], Bond::Single));
    }
};

// A molecule has a 2-D drawing when a direct child conformation is 2-D; a 3-D one, one lower
// down, or the molecule's own 2-D mark do not count.
TEST(ConformationTest, MoleculeHas2DExactlyWithADirectTwoDConformation)
{
    struct Case {
        const char* what;
        bool twoD;
        // Tells whether the conformation is made over the molecule itself or over the group below
        // it.
        bool direct;
        bool has2D;
    };
    const Case cases[] = {{"2-D child", true, true, true},
                          {"3-D child", false, true, false},
                          {"2-D grandchild", true, false, false}};
    for (const Case& c : cases) {
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        // The molecule's own mark is set in each case, to show that it has no influence on the
        // result.
        molecule->Set2D(true);
        auto* group = new Molecule(molecule);
        // A conformation becomes a child of its reference, so choosing the group puts it one level
        // too low to count for the molecule.
        Object* reference = c.direct ? static_cast<Object*>(molecule) : group;
        new Atom3d(reference, "C");
        EXPECT_FALSE(molecule->Has2D()) << c.what << ": no conformation yet";
        new Conformation(reference, c.twoD);
        EXPECT_EQ(molecule->Has2D(), c.has2D) << c.what;
    }
}

TEST(ConformationTest, ANewConformationIsASnapshotOfItsReference)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    EXPECT_EQ(conformation->GetParent(), chain.m);
    EXPECT_EQ(conformation->GetReference(), chain.m);
    ASSERT_EQ(conformation->GetAtomCount(), 5);
    EXPECT_EQ(conformation->GetBondCount(), 4);
    for (int i = 0; i < 5; ++i) {
        // Atoms are numbered in the order in which they were made, and the index lookup is the
        // inverse of GetAtom.
        EXPECT_EQ(conformation->GetAtom(i), chain.atoms[static_cast<std::size_t>(i)]);
        EXPECT_EQ(conformation->GetAtomIndex(chain.atoms[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(conformation->GetPosition(i), chain.atoms[static_cast<std::size_t>(i)]->GetXYZ());
    }
    EXPECT_EQ(conformation->GetBondIndex(chain.bonds[3]), 3);
    EXPECT_DOUBLE_EQ(conformation->GetOccupancy(1), 0.5);
    // A was given no occupancy, so the snapshot holds the default of a new atom; the same goes for
    // the displacement of D below.
    EXPECT_DOUBLE_EQ(conformation->GetOccupancy(0), 1.0);
    EXPECT_DOUBLE_EQ(conformation->GetIsotropicDisplacement(2), 2.25);
    EXPECT_DOUBLE_EQ(conformation->GetIsotropicDisplacement(3), 0.0);
    EXPECT_EQ(conformation->GetDisplayStyle(), 1);
    EXPECT_FALSE(conformation->Is2D());
}

TEST(ConformationTest, IndicesOutsideTheValuesGiveDefaults)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    // With five atoms the valid indices are 0 to 4, which makes the count the first index past the
    // end.
    const int count = conformation->GetAtomCount();
    EXPECT_EQ(conformation->GetPosition(-1), Point3d(0, 0, 0));
    EXPECT_EQ(conformation->GetPosition(count), Point3d(0, 0, 0));
    // The cast selects the overload that takes an atom.
    EXPECT_EQ(conformation->GetPosition(static_cast<const Atom*>(nullptr)), Point3d(0, 0, 0));
    // A missing occupancy reads as 1, the value of a fully occupied atom, while missing positions
    // and displacements read as zero.
    EXPECT_DOUBLE_EQ(conformation->GetOccupancy(-1), 1.0);
    EXPECT_DOUBLE_EQ(conformation->GetIsotropicDisplacement(count), 0.0);
    // Setters ignore what lies outside, so this neither fails nor lengthens the array.
    conformation->SetIsotropicDisplacement(count, 2.5);
    conformation->SetPosition(-1, Point3d(9, 9, 9));
    conformation->SetOccupancy(static_cast<const Atom*>(nullptr), 0.1);
    EXPECT_DOUBLE_EQ(conformation->GetIsotropicDisplacement(count), 0.0);
    // A stands at the origin from the start; the write to index -1 must not have reached it.
    EXPECT_EQ(conformation->GetPosition(0), Point3d(0, 0, 0));

    // An atom outside the reference is not covered.
    auto* stranger = new Atom3d(chain.root, ElementOxygen);
    EXPECT_EQ(conformation->GetAtomIndex(stranger), -1);
    conformation->SetPosition(stranger, Point3d(1, 1, 1));
    EXPECT_EQ(conformation->GetPosition(stranger), Point3d(0, 0, 0));

    // Without a reference nothing is covered.
    auto* loose = new Conformation(nullptr, false);
    // It has no parent to belong to, so the test takes ownership.
    std::unique_ptr<Conformation> owned(loose);
    EXPECT_EQ(loose->GetAtomCount(), 0);
    EXPECT_EQ(loose->GetAtom(0), nullptr);
    EXPECT_EQ(loose->GetReference(), nullptr);
    EXPECT_FALSE(loose->IsBondRotatable(0));
}

TEST(ConformationTest, ApplyingWritesTheValuesIntoTheAtoms)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    conformation->SetPosition(chain.atoms[4], Point3d(7, 1, 2));
    conformation->SetOccupancy(0, 0.25);
    // Zero is a value like others: it has to replace the atom's 2.25 and not be taken for a
    // missing entry.
    conformation->SetIsotropicDisplacement(2, 0.0);
    conformation->ApplyConformationToReference();
    EXPECT_EQ(chain.atoms[4]->GetXYZ(), Point3d(7, 1, 2));
    EXPECT_FLOAT_EQ(chain.atoms[0]->GetOccupancy(), 0.25f);
    EXPECT_FLOAT_EQ(chain.atoms[2]->GetIsotropicDisplacement(), 0.0f);
    // B was not changed in the conformation, so applying writes back the 0.5 of the snapshot.
    EXPECT_FLOAT_EQ(chain.atoms[1]->GetOccupancy(), 0.5f);
}

// The positions at which the atoms of a drawing stand, by atom.
std::vector<Point3d> DrawnAtomPositions(DisplayList3D& list, const std::vector<Atom3d*>& atoms)
{
    DisplayList3D::DotArray dots;
    list.GetPickDots(dots);
    // The maximum point marks an atom for which no dot was found, so an atom that was not drawn
    // fails the comparison.
    std::vector<Point3d> found(atoms.size(), Point3d::maximum);
    // Dots are matched to atoms by identifier. The first dot of an atom counts and later ones with
    // the same identifier are passed over.
    for (const DotPrimitive& dot : dots)
        for (std::size_t i = 0; i < atoms.size(); ++i)
            if (dot.GetID() == atoms[i]->GetOID() && found[i] == Point3d::maximum)
                found[i] = dot.GetCoord();
    return found;
}

TEST(ConformationTest, DrawingLeavesTheReferenceAsItWas)
{
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected conformation" : "unselected conformation");
        Chain chain;
        auto* conformation = new Conformation(chain.m, false);
        // All stored positions get y = 10, far from the atoms' own, so a dot tells clearly which
        // of the two was drawn.
        for (int i = 0; i < 5; ++i)
            conformation->SetPosition(i, Point3d(i, 10, 0));
        // The atom itself keeps 0.5, so a value left behind by the drawing would be noticed below.
        conformation->SetOccupancy(1, 0.75);
        // One hidden atom, one selected atom and one selected bond give the drawing a mixed state
        // to restore.
        chain.atoms[3]->SetInvisible(false);
        chain.atoms[1]->Select(false);
        chain.bonds[0]->Select(false);
        if (selected)
            conformation->Select(false);
        // The atoms' positions are recorded before the drawing, because the expected result is
        // exactly these values.
        std::vector<Point3d> before;
        for (Atom3d* atom : chain.atoms)
            before.push_back(atom->GetXYZ());

        DisplayList3D list;
        conformation->Display(list);
        const std::vector<Point3d> drawn = DrawnAtomPositions(list, chain.atoms);
        EXPECT_EQ(drawn[0], Point3d(0, 10, 0));
        EXPECT_EQ(drawn[3], Point3d(3, 10, 0)); // hidden atoms are drawn too
        EXPECT_EQ(drawn[4], Point3d(4, 10, 0));

        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(chain.atoms[i]->GetXYZ(), before[i]);
        EXPECT_FLOAT_EQ(chain.atoms[1]->GetOccupancy(), 0.5f);
        EXPECT_FALSE(chain.atoms[3]->IsVisible());
        EXPECT_TRUE(chain.atoms[0]->IsVisible());
        EXPECT_TRUE(chain.atoms[1]->IsSelected());
        EXPECT_TRUE(chain.bonds[0]->IsSelected());
        // A and M were not selected before; a restore that selected too much would show here.
        EXPECT_FALSE(chain.atoms[0]->IsSelected());
        EXPECT_FALSE(chain.m->IsSelected());
        EXPECT_EQ(conformation->IsSelected(), selected);
        // Notification has to be on after the drawing: left off, it would keep later deletions and
        // changes from being heard.
        EXPECT_TRUE(TreeNode::GetEventNotify());
    }
}

TEST(ConformationTest, DrawingKeepsTheSelectionOfTheReferenceAndAbove)
{
    Chain chain;
    auto* group = new Object(chain.root);
    // M moves below a group so that there is a level above the reference whose selection can be
    // lost.
    chain.m->SetParent(group);
    auto* conformation = new Conformation(chain.m, false);
    group->Select(true);
    conformation->UnSelect(false); // unselects M and the group as well
    // Selecting M and the group again gives a state in which the conformation is the unselected
    // child of a selected parent. The drawing has to return to exactly this.
    chain.m->Select(false);
    group->Select(false);
    DisplayList3D list;
    conformation->Display(list);
    EXPECT_TRUE(group->IsSelected());
    EXPECT_TRUE(chain.m->IsSelected());
    EXPECT_TRUE(chain.bonds[2]->IsSelected());
    EXPECT_TRUE(chain.atoms[2]->IsSelected());
    EXPECT_FALSE(conformation->IsSelected());
}

TEST(ConformationTest, TurningABondThreeTimesByAThirdRestoresThePositions)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    EXPECT_FALSE(conformation->IsBondRotatable(0)); // to the terminal atom A
    EXPECT_FALSE(conformation->IsBondRotatable(3)); // to the terminal atom E
    ASSERT_TRUE(conformation->IsBondRotatable(1));  // B-C
    ASSERT_TRUE(conformation->IsBondRotatable(2));  // C-D

    Point3d::Array start;
    conformation->GetPositions(start);
    // Bond 2 is C-D and 120 is a third of a full turn in degrees. D and E are on the moving side,
    // but D lies on the axis, so E is the one that changes place.
    conformation->IncrementBondTorsion(2, 120);
    Point3d::Array turned;
    conformation->GetPositions(turned);
    EXPECT_EQ(turned[2], start[2]);       // the fixed end
    EXPECT_TRUE(Near(turned[3], start[3])); // the first moving atom, on the axis
    EXPECT_FALSE(Near(turned[4], start[4]));
    // The side turns as a rigid body, so the length of D-E has to survive.
    EXPECT_NEAR(Distance(turned[4], turned[3]), Distance(start[4], start[3]), 1e-5);
    conformation->IncrementBondTorsion(2, 120);
    // Three turns of 120 make 360 degrees. The positions are compared with Near, since each turn
    // rounds.
    conformation->IncrementBondTorsion(2, 120);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(conformation->GetPosition(i), start[static_cast<std::size_t>(i)])) << i;
    EXPECT_EQ(chain.atoms[4]->GetXYZ(), start[4]); // the reference does not move
}

TEST(ConformationTest, RingBondsDoNotTurn)
{
    Chain chain;
    // The bond E-A closes a ring of five, and turning any of its bonds would tear the ring.
    chain.bonds.push_back(chain.atoms[4]->MakeBond(chain.atoms[0], Bond::Single));
    auto* tail = new Atom3d(chain.m, ElementHydrogen);
    tail->SetXYZ(Point3d(-1, -1, 0));
    // This bond is kept out of the bonds vector, whose five entries are then exactly the ring.
    Bond* tailBond = chain.atoms[0]->MakeBond(tail, Bond::Single);
    // The conformation is made last, so that it covers the closing bond and the tail.
    auto* conformation = new Conformation(chain.m, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(conformation->IsBondRotatable(conformation->GetBondIndex(chain.bonds[static_cast<std::size_t>(i)])));
    // The tail bond is in no ring, but ends in a terminal atom and does not turn for that reason.
    EXPECT_FALSE(conformation->IsBondRotatable(conformation->GetBondIndex(tailBond)));
}

TEST(ConformationTest, DestroyingACoveredAtomDestroysEveryConformationOfTheReference)
{
    Chain chain;
    new Conformation(chain.m, false);
    new Conformation(chain.m, false);
    // Both conformations share the record that is found by their reference, so one destroyed atom
    // reaches both.
    ASSERT_NE(ReferenceRecord::Find(chain.m), nullptr);
    EXPECT_EQ(chain.m->GetNumChildren(Conformation::classType), 2);
    DestroyNode(chain.atoms[2]);
    EXPECT_EQ(chain.m->GetNumChildren(Conformation::classType), 0);
    // The record goes with its last conformation.
    EXPECT_EQ(ReferenceRecord::Find(chain.m), nullptr);
    // Four of five atoms remain: the reference and its other atoms are not taken along.
    EXPECT_EQ(chain.m->GetNumChildren(Atom::classType), 4);
}

TEST(ConformationTest, ElementAndBondTypeChangesEndOnlyTwoDimensionalConformations)
{
    const struct {
        bool is2D;
        bool changeBond;
        // The number of conformations expected after the change: a 3-D one stays, a 2-D one goes.
        int left;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 1}, {true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.is2D ? "2-D " : "3-D ") + (c.changeBond ? "bond type" : "element"));
        Chain chain;
        new Conformation(chain.m, c.is2D);
        // One change is made per case, so that each kind of event is tested separately.
        if (c.changeBond)
            chain.bonds[1]->SetType(Bond::PartialDouble);
        else
            chain.atoms[1]->SetElement(ElementNitrogen);
        EXPECT_EQ(chain.m->GetNumChildren(Conformation::classType), c.left);
    }
}

TEST(ConformationTest, MembersDestroyedUnheardAreLeftAlone)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    for (int i = 0; i < 5; ++i)
        conformation->SetPosition(i, Point3d(i, 5, 5));
    // The deletion goes unheard, so the conformation stays, in contrast to the tests in which a
    // covered atom is destroyed with notification on.
    TreeNode::SetEventNotify(false);
    DestroyNode(chain.atoms[4]);
    TreeNode::SetEventNotify(true);
    auto* newcomer = new Atom3d(chain.root, ElementCarbon); // may take the freed address
    // The slot of the destroyed atom stays empty instead of closing up, so indices 0 to 3 keep
    // their meaning.
    EXPECT_EQ(conformation->GetAtom(4), nullptr);
    EXPECT_EQ(conformation->GetAtomIndex(newcomer), -1);
    conformation->ApplyConformationToReference();
    EXPECT_EQ(chain.atoms[3]->GetXYZ(), Point3d(3, 5, 5));
    // The stored value for index 4 is (4, 5, 5). It must not end up in the new atom, even if that
    // has the old address.
    EXPECT_EQ(newcomer->GetXYZ(), Point3d(0, 0, 0));
    DisplayList3D list;
    conformation->Display(list);
    // Bond 3 led to the destroyed atom E.
    EXPECT_FALSE(conformation->IsBondRotatable(3));
}

TEST(ConformationTest, CopiesFollowTheCopiedAtoms)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    conformation->SetPosition(2, Point3d(1, 2, 3));
    conformation->ApplyColor(true);
    // The copy has no parent, so the test owns it.
    const std::unique_ptr<TreeNode> copy(chain.m->TreeCopy());
    ASSERT_NE(copy, nullptr);
    Conformation* copied = nullptr;
    for (int i = 0; i < copy->GetNumChildren(); ++i)
        if (copy->GetChild(i)->IsA(Conformation::classType))
            copied = static_cast<Conformation*>(copy->GetChild(i));
    ASSERT_NE(copied, nullptr);
    // The reference is M itself, the top of what is copied, so the new conformation has to point
    // to the new top.
    EXPECT_EQ(copied->GetReference(), copy.get());
    ASSERT_EQ(copied->GetAtomCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Each atom has to be another object below the copied M, in the same order, as the labels
        // show.
        EXPECT_NE(copied->GetAtom(i), chain.atoms[static_cast<std::size_t>(i)]);
        EXPECT_EQ(copied->GetAtom(i)->GetParent(), copy.get());
        EXPECT_EQ(copied->GetAtom(i)->GetLabel(), chain.atoms[static_cast<std::size_t>(i)]->GetLabel());
    }
    EXPECT_EQ(copied->GetPosition(2), Point3d(1, 2, 3));
    // The original's record still refers to its own atoms.
    EXPECT_EQ(conformation->GetAtom(0), chain.atoms[0]);

    // The conformation alone: its reference lies outside what is copied.
    EXPECT_EQ(conformation->TreeCopy(), nullptr);

    // Destroying a copied atom ends the copy's conformations only.
    DestroyNode(copied->GetAtom(0));
    // The pointer to the copied conformation is dead from here on, so both sides are checked by
    // counting children of M and of its copy.
    EXPECT_EQ(copy->GetNumChildren(Conformation::classType), 0);
    EXPECT_EQ(chain.m->GetNumChildren(Conformation::classType), 1);
}

// A conformation over a bond that the copy leaves out (its other end lies outside) would come
// out without a record, and a copy of that copy would drop it: it leaves the first copy too.
TEST(ConformationTest, ACopyWithoutItsReferenceIsLeftOut)
{
    Chain chain;
    auto* outside = new Atom3d(chain.root, ElementOxygen);
    // The bond runs from A to an atom beside M. It is placed below M next, so that it lies inside
    // the copied subtree while one of its ends does not.
    Bond* crossing = chain.atoms[0]->MakeBond(outside, Bond::Single);
    crossing->SetParent(chain.m);
    auto* overBond = new Conformation(crossing, false);
    // The conformation moves from the bond to M, which makes it a direct child that the counts
    // below include.
    overBond->SetParent(chain.m);
    new Conformation(chain.m, false);
    ASSERT_EQ(chain.m->GetNumChildren(Conformation::classType), 2);

    const std::unique_ptr<TreeNode> copy(chain.m->TreeCopy());
    ASSERT_NE(copy, nullptr);
    // The conformation over M itself remains, since its reference is copied with it.
    EXPECT_EQ(copy->GetNumChildren(Conformation::classType), 1);
    const std::unique_ptr<TreeNode> again(copy->TreeCopy());
    ASSERT_NE(again, nullptr);
    // Equal numbers of nodes show that the second copy had nothing further to leave out.
    EXPECT_EQ(again->GetNumDescendents(), copy->GetNumDescendents());
    EXPECT_EQ(chain.m->GetNumChildren(Conformation::classType), 2);
}

// Gives the first conformation directly below the object labelled M, or null if there is no M or
// none is left. Tests also call it to show that a conformation has gone.
Conformation* FindConformation(Object* top)
{
    Object* m = top->FindDescendent("M");
    if (m == nullptr)
        return nullptr;
    for (int i = 0; i < m->GetNumChildren(); ++i)
        if (m->GetChild(i)->IsA(Conformation::classType))
            return static_cast<Conformation*>(m->GetChild(i));
    return nullptr;
}

TEST(ConformationTest, ADocumentKeepsTheValues)
{
    Chain chain;
    // This one is 2-D, because the last check relies on an element change ending it.
    auto* conformation = new Conformation(chain.m, true);
    conformation->SetPosition(3, Point3d(-1, 0.5f, 8));
    conformation->SetOccupancy(4, 0.125);
    conformation->ApplyDisplayStyle(true);
    const auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(chain.doc));
    Conformation* read = FindConformation(loaded->GetTreeRoot());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Is2D());
    ASSERT_EQ(read->GetAtomCount(), 5);
    EXPECT_EQ(read->GetPosition(3), Point3d(-1, 0.5f, 8));
    EXPECT_DOUBLE_EQ(read->GetOccupancy(4), 0.125);
    // The values of B and C come from the snapshot and were not set by the test, so they have to
    // be stored like the one set for E.
    EXPECT_DOUBLE_EQ(read->GetOccupancy(1), 0.5);
    EXPECT_DOUBLE_EQ(read->GetIsotropicDisplacement(2), 2.25);
    EXPECT_EQ(read->GetReference(), loaded->GetTreeRoot()->FindDescendent("M"));
    // The loaded 2-D record watches elements.
    static_cast<Atom3d*>(read->GetAtom(0))->SetElement(ElementOxygen);
    // The element change has destroyed the conformation, so the test searches again and does not
    // touch the old pointer.
    EXPECT_EQ(FindConformation(loaded->GetTreeRoot()), nullptr);
}

TEST(ConformationTest, DocumentsBeforeSchemaNineLoadWithDefaultOccupancyAndDisplacement)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    conformation->SetPosition(0, Point3d(4, 4, 4));
    std::vector<uint8_t> bytes = structuretest::SaveDocument(chain.doc);
    // The object schema word follows the header text and the version.
    const std::size_t at = 1 + std::string(ChemDoc::GetHeader()).size() + 4;
    // Confirms that the computed offset really hits the schema, which is 10 in what is written
    // now, before the byte is changed to 8.
    ASSERT_EQ(bytes[at], 10);
    bytes[at] = 8;
    const auto loaded = structuretest::LoadDocument(bytes);
    Conformation* read = FindConformation(loaded->GetTreeRoot());
    ASSERT_NE(read, nullptr);
    // Positions are read under the old schema as well; occupancy and displacement alone fall back.
    EXPECT_EQ(read->GetPosition(0), Point3d(4, 4, 4));
    for (int i = 0; i < 5; ++i) {
        // B was saved with 0.5 and C with a displacement of 2.25, so the defaults 1 and 0 prove
        // that those arrays were not taken from the document.
        EXPECT_DOUBLE_EQ(read->GetOccupancy(i), 1.0);
        EXPECT_DOUBLE_EQ(read->GetIsotropicDisplacement(i), 0.0);
    }
}

TEST(ConformationTest, ShortArraysTouchOnlyTheAtomsTheyHaveValuesFor)
{
    Chain chain;
    auto* conformation = new Conformation(chain.m, false);
    for (int i = 0; i < 5; ++i)
        conformation->SetPosition(i, Point3d(i, 20, 0));
    // An atom made later is not covered here, but is by the record of a loaded conformation,
    // which holds values for five atoms only.
    auto* f = new Atom3d(chain.m, ElementCarbon);
    f->SetLabel("F");
    f->SetXYZ(Point3d(-3, -3, -3));
    // Occupancy 0.3 and displacement 1.5 differ from the defaults, so writing a default into F
    // would be noticed.
    f->SetOccupancy(0.3f);
    f->SetIsotropicDisplacement(1.5f);
    // The bond E-F means that E is no longer terminal, which makes D-E able to turn in the last
    // step.
    chain.atoms[4]->MakeBond(f, Bond::Single);
    const auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(chain.doc));
    Conformation* read = FindConformation(loaded->GetTreeRoot());
    ASSERT_NE(read, nullptr);
    // The record is built anew from the loaded M and counts six atoms, while the stored arrays
    // still have five values.
    ASSERT_EQ(read->GetAtomCount(), 6);
    Atom* lf = read->GetAtom(5);
    ASSERT_NE(lf, nullptr);
    EXPECT_EQ(lf->GetLabel(), "F");
    // F stands at (-3, -3, -3), but without a stored value the conformation answers with the
    // default.
    EXPECT_EQ(read->GetPosition(5), Point3d(0, 0, 0));
    // Index 5 is a valid atom but lies past the end of the values, and the setter does not extend
    // them.
    read->SetPosition(5, Point3d(1, 1, 1));
    EXPECT_EQ(read->GetPosition(5), Point3d(0, 0, 0));

    read->ApplyConformationToReference();
    EXPECT_EQ(read->GetAtom(4)->GetXYZ(), Point3d(4, 20, 0));
    EXPECT_EQ(lf->GetXYZ(), Point3d(-3, -3, -3));
    EXPECT_FLOAT_EQ(lf->GetOccupancy(), 0.3f);
    EXPECT_FLOAT_EQ(lf->GetIsotropicDisplacement(), 1.5f);

    // The stored position now differs from the atom's, so the drawing has something to put back: E
    // must still be at y = 20 afterwards.
    read->SetPosition(4, Point3d(4, 30, 0));
    DisplayList3D list;
    read->Display(list);
    EXPECT_EQ(read->GetAtom(4)->GetXYZ(), Point3d(4, 20, 0));
    EXPECT_EQ(lf->GetXYZ(), Point3d(-3, -3, -3));
    ASSERT_TRUE(read->IsBondRotatable(3)); // D-E: E and F turn, F without a value
    read->IncrementBondTorsion(3, 90);
    // F is on the turning side, but no value is made for it.
    EXPECT_EQ(read->GetPosition(5), Point3d(0, 0, 0));
}

} // namespace Halcyne::conformationtest
