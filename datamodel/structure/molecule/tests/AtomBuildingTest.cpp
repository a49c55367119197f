// Structure building (sprouting, chains, rings) and R/S perception on built molecules.
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Tests growth of molecules atom by atom and as whole chains and rings, then R/S perception on
// amino acids assembled by hand. The chain and ring cases reuse one pair of collections, which the
// builders refill on each call, and read the atoms back through BuiltAtom. Its cast is unchecked,
// so the collection must hold atoms only and the index must be in range. The chirality cases share
// BuildLAminoAcid, which fixes the geometry and varies just the side chain.
Atom3d* BuiltAtom(const OrdCollection& c, int i)
{
    return static_cast<Atom3d*>(c.GetAt(i));
}

TEST(AtomBuilding, SproutAtomAtAPosition)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    // A style set before sprouting, so that the check below can see the new atom take it over.
    c->SetDisplayStyle(3);
    Atom3d* o = c->SproutAtom(Point3d(1.2, 0, 0), "O", Bond::Double, false, false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetParent(), holder.get());
    EXPECT_EQ(o->GetElementSymbol(), "O");
    EXPECT_EQ(o->GetXYZ(), Point3d(1.2, 0, 0));
    EXPECT_EQ(o->GetDisplayStyle(), 3);
    EXPECT_EQ(c->FindBond(o)->GetType(), Bond::Double);
    EXPECT_EQ(c->GetHybridization(), Atom::Sp2);
    EXPECT_EQ(o->GetHybridization(), Atom::Sp2); // the double bond perceives both ends
}

TEST(AtomBuilding, SproutAtomFromAHydrogenReplacesIt)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    c->UpdateHydrogens(Atom::AllHydrogens, true);
    ASSERT_EQ(c->GetNumHydrogens(), 4);
    // The carbon has only hydrogens at this point, so whichever comes first is one.
    Atom3d* h = static_cast<Atom3d*>(c->GetAttached(0));
    // Taken before the sprout, since the hydrogen is replaced and must not be used afterwards.
    const Point3d direction = Normalize(h->GetXYZ() - c->GetXYZ());

    Atom3d* n = h->SproutAtom("N", Bond::Single, true, false);
    ASSERT_NE(n, nullptr);
    // The new atom lies on the old hydrogen's line, but at 2 * 0.77 = 1.54 from the carbon.
    EXPECT_TRUE(n->GetXYZ().Compare(c->GetXYZ() + direction * (2 * 0.77), 1e-5));
    EXPECT_EQ(c->GetNumBonds(), 4);
    EXPECT_EQ(c->GetNumHydrogens(), 3);
    // The third argument asked for hydrogens: nitrogen has three valences and the bond to carbon
    // uses one.
    EXPECT_EQ(n->GetNumHydrogens(), 2);

    EXPECT_EQ(c->SproutAtom("O", Bond::Single, false, false), nullptr); // four neighbours
    Atom3d* lone = AddAtom(holder.get(), "O", Point3d(9, 9, 9));
    // Without a position, an atom with no neighbour is refused, whereas the overload taking a
    // point sprouted from a lone carbon in the test above.
    EXPECT_EQ(lone->SproutAtom("O", Bond::Single, false, false), nullptr);
}

TEST(AtomBuilding, SproutedAtomClosesARingWhenItOverlaps)
{
    // Cyclopropane-like: a chain of three carbons bent so that sprouting from the last lands
    // next to the first.
    auto holder = MakeHolder();
    // The six positions used here make a hexagon with sides of about 1.5. The last one, (-0.75,
    // 1.3), is sqrt(0.75 * 0.75 + 1.3 * 1.3) = 1.50 from a, one bond length and not a coincidence
    // of points.
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    Atom3d* c = AddAtom(holder.get(), "C", Point3d(2.25, 1.3, 0));
    a->MakeBond(b, Bond::Single);
    b->MakeBond(c, Bond::Single);
    // The first three carbons are saturated before the ring closes, so the closure has to take a
    // hydrogen off a: it goes from three to two.
    for (Atom3d* x : {a, b, c})
        x->UpdateHydrogens(Atom::AllHydrogens, true);
    Atom3d* d = c->SproutAtom(Point3d(1.5, 2.6, 0), "C", Bond::Single, true, false);
    Atom3d* e = d->SproutAtom(Point3d(0.0, 2.6, 0), "C", Bond::Single, true, false);
    // The last argument is true only for this sprout, the one expected to bond to an atom that is
    // already there.
    Atom3d* f = e->SproutAtom(Point3d(-0.75, 1.3, 0), "C", Bond::Single, true, true);
    EXPECT_NE(f->FindBond(a), nullptr);
    EXPECT_EQ(f->GetNumHydrogens(), 2);
    EXPECT_EQ(a->GetNumHydrogens(), 2);
}

TEST(AtomBuilding, ChainsAndRingsWithIdealCoordinates)
{
    auto holder = MakeHolder();
    OrdCollection atoms, bonds;
    Atom3d::CreateChain(holder.get(), 4, 1.54, Point3d(1, 2, 3), Point3d(0, 0, 0), false, atoms, bonds);
    ASSERT_EQ(atoms.GetSize(), 4);
    ASSERT_EQ(bonds.GetSize(), 3);
    // With a zero direction the zigzag stays along +x. One step is 0.866 * 1.54 = 1.33364 in x and
    // 1.54 / 2 = 0.77 in y; three steps give 4.00092.
    EXPECT_TRUE(BuiltAtom(atoms, 1)->GetXYZ().Compare(Point3d(1 + 1.33364, 2 + 0.77, 3), 1e-5));
    EXPECT_TRUE(BuiltAtom(atoms, 3)->GetXYZ().Compare(Point3d(1 + 4.00092, 2 + 0.77, 3), 1e-5));
    // Bond i runs from atom i to atom i + 1, so the last of three bonds ends at atom 3.
    EXPECT_EQ(static_cast<Bond*>(bonds.GetAt(2))->GetAtom2(), BuiltAtom(atoms, 3));

    // The flag mirrors the zigzag: the first step now goes towards -y.
    Atom3d::CreateChain(holder.get(), 3, 1.54, Point3d(0, 0, 0), Point3d(0, 0, 0), true, atoms, bonds);
    EXPECT_TRUE(BuiltAtom(atoms, 1)->GetXYZ().Compare(Point3d(1.33364, -0.77, 0), 1e-5));
    // The direction has length 2, yet the advance along it is still 1.33364, so only its
    // orientation counts.
    Atom3d::CreateChain(holder.get(), 2, 1.54, Point3d(0, 0, 0), Point3d(0, 2, 0), false, atoms, bonds);
    EXPECT_NEAR(BuiltAtom(atoms, 1)->GetXYZ().GetY(), 1.33364, 1e-5); // along the direction

    for (const bool aromatic : {false, true}) {
        Atom3d::CreateRing(holder.get(), 6, 1.4, Point3d(5, 5, 5), Point3d(1, 0, 0), aromatic, atoms, bonds);
        ASSERT_EQ(atoms.GetSize(), 6);
        ASSERT_EQ(bonds.GetSize(), 6);
        for (int i = 0; i < 6; ++i) {
            const Bond* bond = static_cast<Bond*>(bonds.GetAt(i));
            EXPECT_TRUE(bond->IsInRing());
            EXPECT_EQ(bond->GetType(), aromatic ? Bond::Aromatic : Bond::Single);
            // In a regular hexagon the radius equals the side, so the bond length 1.4 is also the
            // distance to the centre.
            EXPECT_NEAR(Distance(BuiltAtom(atoms, i)->GetXYZ(), Point3d(5, 5, 5)), 1.4, 1e-5);
            EXPECT_NEAR(BuiltAtom(atoms, i)->GetXYZ().GetX(), 5, 1e-5); // in the plane normal to x
        }
        // The closing bond wraps round from atom 5 to atom 0.
        EXPECT_EQ(static_cast<Bond*>(bonds.GetAt(5))->GetAtom2(), BuiltAtom(atoms, 0));
    }

    // Rings of one and two atoms: a lone point, and a single bond.
    Atom3d::CreateRing(holder.get(), 1, 1.4, Point3d(0, 0, 0), Point3d(0, 0, 1), false, atoms, bonds);
    // Six atoms and six bonds were in the collections before this call, so the counts also show
    // that old contents are dropped.
    EXPECT_EQ(atoms.GetSize(), 1);
    EXPECT_EQ(bonds.GetSize(), 0);
    EXPECT_EQ(BuiltAtom(atoms, 0)->GetXYZ(), Point3d(0, 0, 0));
    Atom3d::CreateRing(holder.get(), 2, 1.4, Point3d(0, 0, 0), Point3d(0, 0, 1), false, atoms, bonds);
    // Wrapping round two atoms would join the same pair twice; one bond is expected.
    EXPECT_EQ(bonds.GetSize(), 1);
    EXPECT_EQ(BuiltAtom(atoms, 0)->GetNumBonds(), 1);
}

// An amino acid with explicit hydrogens, in the L configuration: seen with the alpha hydrogen
// towards the viewer, carboxyl, side chain and amino group run clockwise.
struct AminoAcidAtom {
    const char* symbol;
    int parent; // index in the side chain, -1 for the alpha carbon
    Bond::BondType type;
};

Atom3d* BuildLAminoAcid(Object* holder, const std::vector<AminoAcidAtom>& sideChain)
{
    Atom3d* ca = AddAtom(holder, "C");
    // The three directions are 120 degrees apart in the xy plane and tilted slightly to -z,
    // opposite the hydrogen at +z. Seen from +z they lie at 90, -30 and -150 degrees, which is
    // clockwise.
    const Point3d toCarboxyl(0, 1, -0.33), toSide(0.866, -0.5, -0.33), toAmino(-0.866, -0.5, -0.33);
    Atom3d* h = AddAtom(holder, "H", Point3d(0, 0, 1));
    Atom3d* c = AddAtom(holder, "C", toCarboxyl * 1.5);
    Atom3d* n = AddAtom(holder, "N", toAmino * 1.5);
    ca->MakeBond(n, Bond::Single);
    ca->MakeBond(h, Bond::Single);
    ca->MakeBond(c, Bond::Single);
    c->MakeBond(AddAtom(holder, "O", toCarboxyl * 2.5), Bond::Double);
    Atom3d* oh = AddAtom(holder, "O", toCarboxyl * 2.5 + Point3d(1, 0, 0));
    c->MakeBond(oh, Bond::Single);
    oh->MakeBond(AddAtom(holder, "H", toCarboxyl * 3.5), Bond::Single);
    // The z offset k keeps the two amino hydrogens from sharing one point.
    for (int k = 0; k < 2; ++k)
        n->MakeBond(AddAtom(holder, "H", toAmino * 2.5 + Point3d(0, 0, k)), Bond::Single);
    std::vector<Atom3d*> side;
    for (std::size_t i = 0; i < sideChain.size(); ++i) {
        // Side-chain atoms are strung along one line at 1.5, 2.5 and so on. Only the first sets
        // the geometry at the alpha carbon; the others matter through their bonds.
        Atom3d* atom = AddAtom(holder, sideChain[i].symbol, toSide * (1.5 + static_cast<double>(i)));
        // A parent index must name an earlier entry, because side holds only the atoms made so
        // far.
        Atom3d* parent = sideChain[i].parent < 0 ? ca : side[static_cast<std::size_t>(sideChain[i].parent)];
        parent->MakeBond(atom, sideChain[i].type);
        side.push_back(atom);
    }
    return ca;
}

TEST(AtomChirality, AlphaCarbonOfLAminoAcidsIsSExceptCysteine)
{
    const auto s = Bond::Single;
    // Nitrogen ranks first throughout. The carboxyl carbon, with (O, O, O), outranks side-chain
    // carbons such as serine's (O, H, H), but cysteine's (S, H, H) wins at the first comparison.
    // That swaps two ranks in an unchanged geometry and turns S into R. Glycine has two hydrogens,
    // so it has no stereocentre.
    struct Case {
        const char* name;
        std::vector<AminoAcidAtom> sideChain;
        Atom::Chirality expected;
    } cases[] = {
        {"alanine", {{"C", -1, s}, {"H", 0, s}, {"H", 0, s}, {"H", 0, s}}, Atom::ChiralityS},
        {"serine", {{"C", -1, s}, {"H", 0, s}, {"H", 0, s}, {"O", 0, s}, {"H", 3, s}}, Atom::ChiralityS},
        {"cysteine", {{"C", -1, s}, {"H", 0, s}, {"H", 0, s}, {"S", 0, s}, {"H", 3, s}}, Atom::ChiralityR},
        {"valine",
         {{"C", -1, s}, {"H", 0, s}, {"C", 0, s}, {"C", 0, s}, {"H", 2, s}, {"H", 2, s}, {"H", 2, s}, {"H", 3, s},
          {"H", 3, s}, {"H", 3, s}},
         Atom::ChiralityS},
        {"threonine",
         {{"C", -1, s}, {"H", 0, s}, {"O", 0, s}, {"C", 0, s}, {"H", 2, s}, {"H", 3, s}, {"H", 3, s}, {"H", 3, s}},
         Atom::ChiralityS},
        {"aspartate",
         {{"C", -1, s}, {"H", 0, s}, {"H", 0, s}, {"C", 0, s}, {"O", 3, Bond::Double}, {"O", 3, s}, {"H", 5, s}},
         Atom::ChiralityS},
        {"glycine", {{"H", -1, s}}, Atom::NotStereoCenter},
    };
    // Each case gets its own holder, so atoms of one molecule cannot mix with the next.
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        Atom3d* ca = BuildLAminoAcid(holder.get(), c.sideChain);
        EXPECT_EQ(ca->GetChirality(true), c.expected) << c.name;
    }
}

TEST(AtomChirality, TwoEqualSubstituentsAndMissingNeighbours)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    // Four neighbours in a proper spatial arrangement, so the two equal chlorines are what rules
    // out a stereocentre.
    c->MakeBond(AddAtom(holder.get(), "Cl", Point3d(1, 0, 0.3)), Bond::Single);
    c->MakeBond(AddAtom(holder.get(), "Cl", Point3d(-0.5, 0.8, 0.3)), Bond::Single);
    c->MakeBond(AddAtom(holder.get(), "F", Point3d(-0.5, -0.8, 0.3)), Bond::Single);
    c->MakeBond(AddAtom(holder.get(), "Br", Point3d(0, 0, -1)), Bond::Single);
    EXPECT_EQ(c->GetChirality(true), Atom::NotStereoCenter);
    EXPECT_EQ(c->GetChiralityAsString(), "");
}

} // namespace
} // namespace Halcyne
