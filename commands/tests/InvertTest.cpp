// Stereo inversion of molecules, double bonds and centres, and requested chiralities.
#include "chemistry/RingPerception.h"
#include "commands/InvertCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The tests build a small document, select something in it, run CmdInvert or CmdStereochemistry,
// and compare coordinates and labels with values saved beforehand. The selection decides what is
// inverted: a centre, a double bond or a whole molecule. Saved values must be copies taken before
// Do, because the command moves the atoms in place. Looking atoms up by label relies on the name
// belonging to an atom, as the cast isn't checked.
Atom3d* InvertNamed(const ChemDoc& doc, const char* label)
{
    return static_cast<Atom3d*>(Find(doc, label));
}

// Bromochlorofluoromethane: a stereo centre with three heavy neighbours and a hydrogen.
Atom3d* InvertAddCentre(ChemDoc& doc)
{
    auto* molecule = new Molecule(doc.GetTreeRoot());
    molecule->SetLabel("CHFClBr");
    Atom3d* c = realistic::AddAtom(molecule, "C", "Centre", Point3d(0, 0, 0));
    // The signs follow alternate corners of a cube, (+,+,+), (-,-,+), (-,+,-) and (+,-,-), which
    // gives a near tetrahedral centre. The lengths are realistic too: 0.78 times the square root
    // of 3 is about 1.35 for C-F, and C-Br comes to about 1.91.
    const std::pair<const char*, Point3d> around[] = {{"F", Point3d(0.78, 0.78, 0.78)},
                                                      {"Cl", Point3d(-1.0, -1.0, 1.0)},
                                                      {"Br", Point3d(-1.1, 1.1, -1.1)},
                                                      {"H", Point3d(0.63, -0.63, -0.63)}};
    for (const auto& [symbol, at] : around)
        c->MakeBond(realistic::AddAtom(molecule, symbol, symbol, at), Bond::Single);
    c->SetHybridization(Atom::Sp3);
    return c;
}

TEST(Invert, AStereoCentreTurnsToTheOppositeLabel)
{
    ChemDoc doc;
    Atom3d* centre = InvertAddCentre(doc);
    // Which of R or S the geometry gives doesn't matter; the expected result is derived from this
    // value.
    const Atom::Chirality before = centre->GetChirality(true);
    ASSERT_TRUE(before == Atom::ChiralityR || before == Atom::ChiralityS);
    const double bondBefore = Distance(centre->GetXYZ(), InvertNamed(doc, "Br")->GetXYZ());
    CmdSelect(centre, 0, 0).Do(&doc);
    CmdInvert invert;
    EXPECT_EQ(invert.GetMenuName(&doc), "&Invert Atom(s)");
    EXPECT_TRUE(invert.IsSuitable(&doc));
    ASSERT_TRUE(invert.Do(&doc));
    EXPECT_EQ(centre->GetChirality(true), before == Atom::ChiralityR ? Atom::ChiralityS : Atom::ChiralityR);
    // A changed label alone could come from distorted geometry, so the bond to bromine must also
    // keep its length within 0.05.
    EXPECT_NEAR(Distance(centre->GetXYZ(), InvertNamed(doc, "Br")->GetXYZ()), bondBefore, 0.05);
}

TEST(Invert, TwoHeavyNeighboursAreNoCentre)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    // C2 is made sp3 so that its hybridization can't be the reason it is turned down.
    InvertNamed(doc, "C2")->SetHybridization(Atom::Sp3);
    CmdSelect(InvertNamed(doc, "C2"), 0, 0).Do(&doc);
    EXPECT_FALSE(CmdInvert().CheckForAtoms(&doc));
}

TEST(Invert, AMoleculeWinsOverABondAndIsMirroredInZ)
{
    ChemDoc doc;
    BuildEditFixture(doc, EditFixture::Ligand);
    OrdCollection both;
    both.Add(Find(doc, "EtOH"));
    both.Add(InvertNamed(doc, "C1")->FindBond(InvertNamed(doc, "C2")));
    CmdSelect(both, 0, 0).Do(&doc);
    // The mirror plane passes through the molecule's centre, so its height is read before the
    // atoms move.
    const double z = static_cast<Molecule*>(Find(doc, "EtOH"))->CalculateCenter().GetZ();
    const Point3d h2 = InvertNamed(doc, "H2")->GetXYZ();
    ASSERT_TRUE(CmdInvert().Do(&doc));
    // Reflection sends z to 2c - z: with the centre at 1.0, an atom at 1.5 lands at 0.5. x must
    // stay as it was, which tells a mirroring from a rotation about an axis in the plane.
    EXPECT_NEAR(InvertNamed(doc, "H2")->GetXYZ().GetZ(), 2 * z - h2.GetZ(), 1e-5);
    EXPECT_NEAR(InvertNamed(doc, "H2")->GetXYZ().GetX(), h2.GetX(), 1e-6);
}

TEST(Invert, OnlyNonRingDoubleBondsFlip)
{
    struct Case {
        Bond::BondType type;
        bool flips;
    };
    const Case cases[] = {{Bond::Double, true}, {Bond::Single, false}, {Bond::Triple, false}};
    for (const Case& c : cases) {
        ChemDoc doc;
        TreeRoot* root = doc.GetTreeRoot();
        // F-CH=CH-CH3 laid flat: the fluorine side is the smaller one.
        Atom3d* a = realistic::AddAtom(root, "C", "A", Point3d(0, 0, 0));
        Atom3d* b = realistic::AddAtom(root, "C", "B", Point3d(1.34, 0, 0));
        // The A side holds A and F, the B side B, M and X, so F is the one to move. A half turn
        // about the bond, which lies on the x axis, takes F from y = 1.1 to -1.1, a shift of 2.2
        // and well over the 1.0 tested below.
        Atom3d* f = realistic::AddAtom(root, "F", "F", Point3d(-0.7, 1.1, 0));
        Atom3d* m = realistic::AddAtom(root, "C", "M", Point3d(2.1, 1.2, 0));
        Atom3d* x = realistic::AddAtom(root, "C", "X", Point3d(2.9, 2.4, 0));
        Bond* ab = a->MakeBond(b, c.type);
        a->MakeBond(f, Bond::Single);
        b->MakeBond(m, Bond::Single);
        m->MakeBond(x, Bond::Single);
        CmdSelect(ab, 0, 0).Do(&doc);
        const Point3d fBefore = f->GetXYZ();
        const Point3d mBefore = m->GetXYZ();
        // Do succeeds for the single and triple bonds as well, where F must not move by more than
        // 1.0.
        ASSERT_TRUE(CmdInvert().Do(&doc));
        EXPECT_EQ(Distance(f->GetXYZ(), fBefore) > 1.0, c.flips) << c.type;
        EXPECT_NEAR(Distance(m->GetXYZ(), mBefore), 0.0, 1e-6);
    }
}

TEST(Invert, ABridgeheadIsPushedThroughAndNoHelperAtomStays)
{
    ChemDoc doc;
    Molecule* bicycle = AddBicycle(doc.GetTreeRoot());
    RingPerception rings(bicycle);
    // The bicycle is built by hand, so ring perception runs and is applied to it before the
    // command is tried on a ring atom.
    rings.SetApplyPerception(true);
    rings.Perceive();
    Atom3d* head = InvertNamed(doc, "B1");
    head->SetHybridization(Atom::Sp3);
    ASSERT_EQ(head->GetNumBonds(), 3);
    // The bridgehead has just three bonds. Atom count and bond count are compared before and
    // after, so a temporary fourth neighbour left behind would show in either.
    const int atoms = doc.GetTreeRoot()->GetNumDescendents(Atom::classType);
    const Point3d before = head->GetXYZ();
    CmdSelect(head, 0, 0).Do(&doc);
    ASSERT_TRUE(CmdInvert().Do(&doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumDescendents(Atom::classType), atoms);
    EXPECT_EQ(head->GetNumBonds(), 3);
    EXPECT_GT(Distance(head->GetXYZ(), before), 0.1);
}

TEST(Stereochemistry, MarksAndOnlyOppositeLabelsInvert)
{
    struct Case {
        const char* name;
        Atom::Chirality requested;
        bool inverts;
    };
    const Case cases[] = {{"star mark", Atom::ChiralityMarkStar, false},
                          {"undetermined", Atom::ChiralityUndetermined, false},
                          {"not a centre", Atom::NotStereoCenter, false},
                          {"ProR", Atom::ChiralityProR, false},
                          {"opposite", Atom::ChiralityR, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        Atom3d* centre = InvertAddCentre(doc);
        const Atom::Chirality now = centre->GetChirality(true);
        // The requested value in the "opposite" row is only a filler: the real request is worked
        // out from the centre's present label, so the row holds whichever label the geometry
        // gives.
        const Atom::Chirality requested =
            c.inverts ? (now == Atom::ChiralityR ? Atom::ChiralityS : Atom::ChiralityR) : c.requested;
        centre->SetChiralityExt(Atom::ChiralityMarkQuery);
        CmdSelect(centre, 0, 0).Do(&doc);
        const Point3d f = InvertNamed(doc, "F")->GetXYZ();
        ASSERT_TRUE(CmdStereochemistry(requested).Do(&doc));
        // Either a shifted fluorine or a changed label counts as an inversion, so the rows that
        // shouldn't invert must show neither.
        EXPECT_EQ(Distance(InvertNamed(doc, "F")->GetXYZ(), f) > 0.1 || centre->GetChirality(true) != now, c.inverts);
        // The property is expected in two of the five rows, the star mark and the opposite label.
        EXPECT_EQ(centre->HasProperty("ChiralityPlus"), requested == Atom::ChiralityMarkStar || c.inverts);
    }
}

} // namespace
} // namespace commandtest
