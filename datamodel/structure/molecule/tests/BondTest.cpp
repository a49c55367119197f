// Bonds: types and orders, valence contributions, length, selection follow, clipping, labels,
// properties, copies and the stored forms.
#include "datamodel/object/Event.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using namespace StructureTest;

// A carbon at the origin and an oxygen 1.5 away along x, joined by a single bond whose first end
// is the carbon. The initialisers run in the order of declaration, so the holder must stay above
// the atoms and both atoms above the bond. Only the holder is an owning pointer; the others are
// plain pointers.
struct TwoAtoms {
    std::unique_ptr<Object> holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "O", Point3d(1.5, 0, 0));
    Bond* bond = a->MakeBond(b, Bond::Single);
};

TEST(Bond, TypeTableGivesOrderAndText)
{
    TwoAtoms m;
    const struct {
        Bond::BondType type;
        double order;
        const char* text;
    } cases[] = {
        {Bond::Ionic, 0.0, "Ionic"},           {Bond::Single, 1.0, "Single"},
        {Bond::PartialDouble, 1.5, "Partial double"}, {Bond::Aromatic, 1.5, "Aromatic"},
        {Bond::Double, 2.0, "Double"},         {Bond::PartialTriple, 2.5, "Partial Triple"},
        {Bond::Triple, 3.0, "Triple"},         {Bond::Quadruple, 4.0, "Quadruple"},
        {Bond::Dative, 1.0, "Dative"},         {Bond::DativeDouble, 2.0, "Dative"},
        {Bond::DativeTriple, 3.0, "Dative"},   {Bond::DativeQuadruple, 4.0, "Dative"},
    };
    // One bond goes through all rows, so each row also shows that nothing of the previous type's
    // order or text is left.
    for (const auto& c : cases) {
        m.bond->SetType(c.type);
        EXPECT_EQ(m.bond->GetOrder(), c.order) << c.text;
        // The four dative types share one text; only the order tells them apart.
        EXPECT_EQ(m.bond->GetOrderName(), c.text);
    }
    // Pi has a text but no order of its own, so the bond keeps the order it had. Setting Triple
    // first makes that visible: the last row left 4.0, and the 3.0 read below can only come from
    // Triple.
    m.bond->SetType(Bond::Triple);
    m.bond->SetType(Bond::Pi);
    EXPECT_EQ(m.bond->GetOrder(), 3.0);
    EXPECT_EQ(m.bond->GetOrderName(), "Pi");
    // A value outside the named types is stored all the same: it reads as "Unknown" and, like Pi,
    // leaves the order at 3.0.
    m.bond->SetType(static_cast<Bond::BondType>(8));
    EXPECT_EQ(m.bond->GetOrderName(), "Unknown");
    EXPECT_EQ(m.bond->GetOrder(), 3.0);
}

TEST(Bond, TypeFromTextIgnoresCase)
{
    TwoAtoms m;
    EXPECT_TRUE(m.bond->SetType(std::string("double")));
    EXPECT_EQ(m.bond->GetType(), Bond::Double);
    // The text read in is finer than the text given out: "Dative Triple" is understood here, while
    // GetOrderName gives just "Dative" for this type.
    EXPECT_TRUE(m.bond->SetType(std::string("DATIVE TRIPLE")));
    EXPECT_EQ(m.bond->GetType(), Bond::DativeTriple);
    // A shortened name does not match, nor does the text shown for unnamed types. Refused text
    // leaves the type as it was.
    EXPECT_FALSE(m.bond->SetType(std::string("Doubl")));
    EXPECT_FALSE(m.bond->SetType(std::string("Unknown")));
    EXPECT_EQ(m.bond->GetType(), Bond::DativeTriple);
}

TEST(Bond, DativeBondsGiveTheirFirstEndMore)
{
    TwoAtoms m;
    m.bond->SetType(Bond::Dative);
    // The first end counts twice the order of 1.0 and the second end nothing, so swapping the ends
    // of a dative bond would change both atoms' valences.
    EXPECT_EQ(m.bond->GetValenceContribution(m.a), 2.0);
    EXPECT_EQ(m.bond->GetValenceContribution(m.b), 0.0);
    m.bond->SetType(Bond::Double);
    EXPECT_EQ(m.bond->GetValenceContribution(m.b), 2.0);
}

TEST(Bond, StereochemistryAndOrderTexts)
{
    TwoAtoms m;
    const struct {
        Bond::BondType type;
        const char* stereo;
        const char* order;
    } cases[] = {
        {Bond::Double, "E/Z", "2.00"}, {Bond::Aromatic, "E/Z", "1.50"},
        {Bond::Single, "", "1.00"},    {Bond::PartialTriple, "", "2.50"},
    };
    for (const auto& c : cases) {
        m.bond->SetType(c.type);
        // Neither atom has another neighbour, so "E/Z" here follows from the bond type alone, not
        // from the geometry around it.
        EXPECT_EQ(m.bond->GetPropertyAsString("stereochemistry"), c.stereo);
        EXPECT_EQ(m.bond->GetPropertyAsString("Order"), c.order);
    }
    EXPECT_EQ(m.bond->GetPropertyAsString("Length"), "1.500");
    // Relies on the last row of the table having left the bond as PartialTriple.
    EXPECT_EQ(m.bond->GetPropertyAsString("Type"), "Partial Triple");
    EXPECT_EQ(m.bond->GetPropertyAsString(""), "");
}

TEST(Bond, LengthPropertyRefusesValuesOutsideRange)
{
    TwoAtoms m;
    // Zero is already outside the range, and 100001 is just past its upper end. "nan" needs its
    // own refusal, as it compares false with either limit.
    for (const char* text : {"0", "-1", "100001", "abc", "nan", "inf"}) {
        EXPECT_FALSE(m.bond->SetPropertyFromString("Length", text)) << text;
        EXPECT_DOUBLE_EQ(m.bond->GetLength(), 1.5);
    }
    // The upper limit itself is allowed, and the property's name is matched without regard to
    // case.
    EXPECT_TRUE(m.bond->SetPropertyFromString("length", "100000"));
    EXPECT_NEAR(m.bond->GetLength(), 100000.0, 1e-2);
    // Order and stereochemistry can be read as properties but not written; the type is the way to
    // change them.
    EXPECT_FALSE(m.bond->SetPropertyFromString("Order", "2"));
    EXPECT_FALSE(m.bond->SetPropertyFromString("Stereochemistry", "E/Z"));
    EXPECT_TRUE(m.bond->SetPropertyFromString("Type", "triple"));
    EXPECT_EQ(m.bond->GetType(), Bond::Triple);
    EXPECT_FALSE(m.bond->SetPropertyFromString("Type", "Sextuple"));
}

TEST(Bond, LengthMovesTheSecondSideOfAChain)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4);
    // The chain lies along x in steps of 1.5. Stretching the middle bond by 0.04 shifts everything
    // beyond its second end: 3.0 becomes 3.04 and 4.5 becomes 4.54, while the first two atoms
    // stay.
    EXPECT_TRUE(atoms[1]->FindBond(atoms[2])->SetPropertyFromString("Length", "1.54"));
    EXPECT_NEAR(atoms[0]->GetXYZ().GetX(), 0.0, 1e-6);
    EXPECT_NEAR(atoms[1]->GetXYZ().GetX(), 1.5, 1e-6);
    EXPECT_NEAR(atoms[2]->GetXYZ().GetX(), 3.04, 1e-5);
    EXPECT_NEAR(atoms[3]->GetXYZ().GetX(), 4.54, 1e-5);
}

TEST(Bond, LengthInARingMovesOnlyTheFirstEnd)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(0.75, 1.3, 0));
    Bond* ab = a->MakeBond(b, Bond::Single);
    b->MakeBond(c, Bond::Single);
    c->MakeBond(a, Bond::Single);
    // In a ring the second end is also reached through the third atom, so there is no separate
    // side to shift. The first end moves alone along the bond: going from 1.5 to 2.0 takes it from
    // 0 to -0.5.
    ab->SetLength(2.0);
    EXPECT_NEAR(Distance(a->GetXYZ(), Point3d(-0.5, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(Distance(b->GetXYZ(), Point3d(1.5, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(Distance(c->GetXYZ(), Point3d(0.75, 1.3, 0)), 0.0, 1e-6);
}

TEST(Bond, MidPointsAreValues)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 3);
    const Bond* first = atoms[0]->GetBond(0);
    const Bond* second = atoms[2]->GetBond(0);
    // Both midpoints are alive in one expression, 0.75 and 2.25. If they were references to one
    // shared buffer, the difference would come out as 0.
    const Point3d between = first->GetMidPoint() - second->GetMidPoint();
    EXPECT_NEAR(between.GetX(), -1.5, 1e-6);
}

TEST(Bond, SelectingBothEndsSelectsTheBond)
{
    TwoAtoms m;
    m.a->Select(false);
    EXPECT_FALSE(m.bond->IsSelected());
    m.b->Select(false);
    EXPECT_TRUE(m.bond->IsSelected());
    m.a->UnSelect(false);
    // Selection follows the ends one way only: unselecting an end does not unselect the bond.
    EXPECT_TRUE(m.bond->IsSelected());
}

TEST(Bond, ClippedOnlyWithBothEnds)
{
    TwoAtoms m;
    m.a->SetClipped(true);
    EXPECT_FALSE(m.bond->IsClipped());
    m.b->SetClipped(true);
    EXPECT_TRUE(m.bond->IsClipped());
    // Unlike selection, clipping is taken back as soon as one end is no longer clipped.
    m.a->SetClipped(false);
    EXPECT_FALSE(m.bond->IsClipped());
}

TEST(Bond, LabelsNameTheEndsAndTheirResidues)
{
    auto chain = MakeHolder("A");
    auto* r1 = new Object(chain.get());
    r1->SetLabel("R1");
    auto* r2 = new Object(chain.get());
    r2->SetLabel("R2");
    Atom3d* c = AddAtom(r1, "C");
    c->SetLabel("C");
    Atom3d* n = AddAtom(r2, "N");
    n->SetLabel("N");
    Bond* peptide = c->MakeBond(n, Bond::Single);
    // The ends sit in different residues, so the bond is placed under the chain that holds both.
    EXPECT_EQ(peptide->GetParent(), chain.get());
    EXPECT_EQ(peptide->GetLabel(), "R1:C - R2:N");
    peptide->SetLabel("link");
    EXPECT_EQ(peptide->GetLabel(), "link");

    auto molecule = MakeHolder();
    Atom3d* c1 = AddAtom(molecule.get(), "C");
    Atom3d* o2 = AddAtom(molecule.get(), "O");
    // Ends under the same parent are named without a residue prefix.
    EXPECT_EQ(c1->MakeBond(o2, Bond::Double)->GetLabel(), "C1 - O2");
}

TEST(Bond, CopiesKeepInternalBondsOnly)
{
    auto root = MakeHolder("root");
    auto* m1 = new Object(root.get());
    auto* m2 = new Object(root.get());
    auto a = AddChain(m1, 3);
    Atom3d* outside = AddAtom(m2, "N");
    // This bond leaves the subtree copied below, so the copy must drop it.
    a[2]->MakeBond(outside, Bond::Single);

    std::unique_ptr<TreeNode> copy(m1->TreeCopy());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetNumChildren(), 5); // three atoms, two bonds
    auto* ca0 = dynamic_cast<Atom3d*>(copy->GetChild(0));
    auto* ca1 = dynamic_cast<Atom3d*>(copy->GetChild(1));
    // Index 3, not 2: each bond of the chain is stored right after the atom that completes it, so
    // child 2 is the first bond.
    auto* ca2 = dynamic_cast<Atom3d*>(copy->GetChild(3));
    ASSERT_TRUE(ca0 && ca1 && ca2);
    EXPECT_EQ(ca0->GetNumBonds(), 1);
    EXPECT_EQ(ca1->GetNumBonds(), 2);
    EXPECT_EQ(ca2->GetNumBonds(), 1);
    EXPECT_EQ(ca0->GetAttached(0), ca1);
    // The copied atoms are joined by a bond of their own, not by the original one.
    EXPECT_NE(ca0->GetBond(0), a[0]->GetBond(0));
    EXPECT_EQ(a[2]->GetNumBonds(), 2);
    // The copies' bonds follow selection of their own ends.
    ca0->Select(false);
    ca1->Select(false);
    EXPECT_TRUE(ca0->GetBond(0)->IsSelected());
}

TEST(Bond, TypeChangesRaiseTheBondsOwnEvent)
{
    TwoAtoms m;
    int heard = 0;
    m.bond->RegisterEvent(Bond::classType, Bond::kTypeChangedEvent,
                          [](Event& e) { ++*static_cast<int*>(e.GetData()); }, false, &heard, nullptr);
    EXPECT_EQ(m.bond->GetEventMask(), 0); // the tree level's mask is untouched
    m.bond->SetType(Bond::Double);
    EXPECT_TRUE(m.bond->SetType(std::string("single")));
    EXPECT_FALSE(m.bond->SetType(std::string("none")));
    // Two changes of type went through, one by value and one by text; the refused text raised
    // nothing.
    EXPECT_EQ(heard, 2);
    // Setting the order or the wedge directly raises no type event, and the order may then differ
    // from the one the type gives: 2.5 on a single bond.
    m.bond->SetOrder(2.5);
    m.bond->SetWedge(Bond::Either);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(m.bond->GetOrder(), 2.5);
}

TEST(Bond, RegistryAndCopiesOutsideATreeCopy)
{
    EXPECT_EQ(Base::FindClassType("Atom"), Atom3d::classType);
    EXPECT_EQ(Base::FindClassType("bond"), Bond::classType);
    TwoAtoms m;
    // A copy that is not a tree copy takes no bonds along.
    std::unique_ptr<Base> atom(m.a->Copy());
    ASSERT_TRUE(atom);
    EXPECT_EQ(static_cast<Atom3d*>(atom.get())->GetNumBonds(), 0);
    // A bond cannot be copied by itself, so callers of Copy must be ready for null.
    EXPECT_EQ(m.bond->Copy(), nullptr);
    // A tree copy of one atom leaves its bond out.
    std::unique_ptr<TreeNode> one(m.a->TreeCopy());
    EXPECT_EQ(static_cast<Atom3d*>(one.get())->GetNumBonds(), 0);
    EXPECT_EQ(m.a->GetNumBonds(), 1);
}

} // namespace
} // namespace Halcyne
