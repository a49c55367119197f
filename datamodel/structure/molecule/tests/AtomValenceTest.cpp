// Valence counts, hybridization perception, lone pairs, valence directions and hydrogens of
// the concrete atom.
#include "core/Rational.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using namespace StructureTest;

// An atom with the given bonds to new neighbours, placed around it.
Atom3d* AtomWithBonds(Object* holder, const char* symbol, std::initializer_list<std::pair<const char*, Bond::BondType>> bonds)
{
    Atom3d* centre = AddAtom(holder, symbol);
    // The first four directions are roughly tetrahedral and the rest lie along the axes. The index
    // is not checked against the array, so a caller may pass at most seven bonds.
    const Point3d directions[] = {Point3d(1, 0, 0), Point3d(-0.33, 0.94, 0), Point3d(-0.33, -0.47, 0.82),
                                  Point3d(-0.33, -0.47, -0.82), Point3d(0, 0, 1), Point3d(0, 0, -1), Point3d(0, 1, 0)};
    int k = 0;
    // Bonds are made in the listed order, and tests rely on it: GetAttached(0) is the neighbour of
    // the first pair.
    for (const auto& [neighbor, type] : bonds)
        centre->MakeBond(AddAtom(holder, neighbor, directions[k++] * 1.1), type);
    return centre;
}

TEST(AtomValence, CountsOfTypicalAtoms)
{
    struct Case {
        const char* name;
        const char* symbol;
        std::vector<std::pair<const char*, Bond::BondType>> bonds;
        int formalCharge;
        bool nLP;
        // In the rows with bonds, except pyrrole, the lone pairs are four less the number of
        // neighbours and never below zero. They do not follow the used valence: nitrile and
        // hydroxyl each have one neighbour and three pairs, with 3 and 1 used.
        int used, toAdd, toDelete, lonePairs;
    } cases[] = {
        {"methane", "C", {{"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}}, 0, false, 4, 0, 0, 0},
        {"carbanion", "C", {{"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}}, -1, false, 3, 0, 0, 1},
        {"ammonium", "N", {{"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}}, 1, false, 4, 0, 0, 0},
        {"nitrile", "N", {{"C", Bond::Triple}}, 0, false, 3, 0, 0, 3},
        {"pyrrole", "N", {{"C", Bond::Aromatic}, {"C", Bond::Aromatic}, {"H", Bond::Single}}, 0, true, 4, 0, 0, 0},
        {"water", "O", {{"H", Bond::Single}, {"H", Bond::Single}}, 0, false, 2, 0, 0, 2},
        {"hydroxyl", "O", {{"C", Bond::Single}}, 0, false, 1, 1, 0, 3},
        {"bonded hydrogen", "H", {{"C", Bond::Single}}, 0, false, 1, 0, 0, 3},
        {"pentavalent carbon", "C", {{"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}}, 0, false, 5, 0, 1, 0},
        {"charge beyond two", "N", {}, 5, false, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        Atom3d* atom = AddAtom(holder.get(), c.symbol);
        for (std::size_t k = 0; k < c.bonds.size(); ++k)
            atom->MakeBond(AddAtom(holder.get(), c.bonds[k].first, Point3d(1.1, 0.3 * static_cast<double>(k), 0)), c.bonds[k].second);
        // The charge shifts the allowed valence: +1 lets the ammonium nitrogen keep four
        // hydrogens, and -1 makes three enough for the carbanion. The effect is capped, so a
        // charge of 5 on a bare nitrogen asks for five hydrogens, not eight.
        if (c.formalCharge != 0)
            atom->SetFormalCharge(c.formalCharge, 1);
        // Two aromatic bonds at 1.5 and one single use 4, one more than a neutral nitrogen's
        // three. The mark is what keeps the hydrogen from being counted as surplus.
        if (c.nLP)
            atom->SetProperty("nLP", int32_t{2}, 0);
        EXPECT_EQ(atom->GetValenceUsed(), c.used) << c.name;
        EXPECT_EQ(atom->GetNumHydrogensToAdd(), c.toAdd) << c.name;
        EXPECT_EQ(atom->GetNumHydrogensToDelete(), c.toDelete) << c.name;
        // Satisfied means that there is nothing to add and nothing to delete, so the expected
        // value is derived from those two columns.
        EXPECT_EQ(atom->IsValenceSatisfied(), c.toAdd == 0 && c.toDelete == 0) << c.name;
        EXPECT_EQ(atom->GetNumLonePairs(), c.lonePairs) << c.name;
    }
}

TEST(AtomValence, PyrroleNitrogenGetsItsHydrogenBack)
{
    auto holder = MakeHolder();
    Atom3d* n = AtomWithBonds(holder.get(), "N", {{"C", Bond::Aromatic}, {"C", Bond::Aromatic}});
    n->SetProperty("nLP", int32_t{2}, 0);
    EXPECT_EQ(n->GetHybridization(), Atom::Sp2);
    // The return value is the net change in hydrogens. After it the nitrogen uses 1.5 + 1.5 + 1 =
    // 4, and the last check makes sure that the next update would not take the new hydrogen away
    // again.
    EXPECT_EQ(n->UpdateHydrogens(Atom::AllHydrogens, true), 1);
    EXPECT_EQ(n->GetNumHydrogens(), 1);
    EXPECT_EQ(n->GetNumHydrogensToDelete(), 0);
}

TEST(AtomValence, PerceivedHybridization)
{
    struct Case {
        const char* name;
        const char* symbol;
        std::vector<Bond::BondType> bonds;
        Atom::HybridizationType expected;
    } cases[] = {
        {"one double", "C", {Bond::Double, Bond::Single}, Atom::Sp2},
        {"two doubles", "C", {Bond::Double, Bond::Double}, Atom::Sp},
        {"two doubles and more", "C", {Bond::Double, Bond::Double, Bond::Single}, Atom::Sp3},
        {"aromatic before triple", "C", {Bond::Aromatic, Bond::Triple}, Atom::Sp2},
        {"triple first", "C", {Bond::Triple, Bond::Aromatic}, Atom::Sp},
        {"five bonds", "P", {Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single}, Atom::TrigonalBipyramid},
        {"six bonds", "S", {Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single}, Atom::Octahedral},
        {"seven bonds", "I", {Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single, Bond::Single}, Atom::PentagonalBipyramid},
        {"no bonds", "C", {}, Atom::Sp3},
    };
    // The order of the bonds is part of each case: the first triple or aromatic bond decides, so
    // the same two bonds give Sp2 or Sp depending on which comes first. Two doubles give Sp only
    // when they are the only bonds.
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        Atom3d* atom = AddAtom(holder.get(), c.symbol);
        for (std::size_t k = 0; k < c.bonds.size(); ++k)
            atom->MakeBond(AddAtom(holder.get(), "C", Point3d(1.5, static_cast<double>(k), 0)), c.bonds[k]);
        EXPECT_EQ(atom->PerceiveHybridization(), c.expected) << c.name;
    }

    // A nitrogen next to an Sp2 carbon is Sp2 even with three single bonds.
    auto holder = MakeHolder();
    Atom3d* n = AtomWithBonds(holder.get(), "N", {{"C", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single}});
    EXPECT_EQ(n->PerceiveHybridization(), Atom::Sp3);
    // The carbon's own bond is single, so only its stored value makes it Sp2. The nitrogen's
    // answer changes while its own bonds do not, so for nitrogen a result remembered from the bond
    // list alone would go stale.
    static_cast<Atom3d*>(n->GetAttached(0))->SetHybridization(Atom::Sp2);
    EXPECT_EQ(n->PerceiveHybridization(), Atom::Sp2);
}

// The rule walked bond by bond, for an atom that is not nitrogen.
Atom::HybridizationType WalkedHybridization(const Atom3d* atom)
{
    // Doubles are only counted during the walk, since a later triple or aromatic bond still
    // overrules them.
    int doubles = 0;
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        switch (atom->GetBond(i)->GetType()) {
        case Bond::Triple: return Atom::Sp;
        case Bond::PartialDouble:
        case Bond::Aromatic: return Atom::Sp2;
        case Bond::Double: ++doubles; break;
        default: break;
        }
    }
    // One double bond settles the matter before the number of bonds is looked at, so an atom with
    // five bonds, one of them double, is Sp2 and not a bipyramid.
    if (doubles == 1)
        return Atom::Sp2;
    // With a third bond, two doubles fall through to the count below and give Sp3.
    if (doubles == 2 && atom->GetNumBonds() == 2)
        return Atom::Sp;
    switch (atom->GetNumBonds()) {
    case 5: return Atom::TrigonalBipyramid;
    case 6: return Atom::Octahedral;
    case 7: return Atom::PentagonalBipyramid;
    default: return Atom::Sp3;
    }
}

// Two hubs with lists of up to about a hundred bonds, grown, retyped, cut and rebuilt in a fixed
// pseudo-random order (atoms on a crowded spot, or a hub remade at the address of the old one):
// each perception after a change answers what the walk over the whole list answers.
TEST(AtomValence, PerceptionOfLongListsFollowsEveryChange)
{
    auto holder = MakeHolder();
    // Neither hub is nitrogen, because the walk does not look at the neighbours' hybridization as
    // the perception of a nitrogen does.
    Atom3d* hubs[2] = {AddAtom(holder.get(), "C"), AddAtom(holder.get(), "S", Point3d(0.5, 0, 0))};
    std::vector<Atom3d*> leaves;
    const Bond::BondType types[] = {Bond::Single, Bond::Double, Bond::Triple, Bond::Aromatic, Bond::PartialDouble,
                                    Bond::Ionic, Bond::Single, Bond::Single};
    // The fixed seed makes a failing step repeatable.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32, which this kind of generator relies on. The low
        // eight bits are dropped because they repeat with short periods. The first draw gives
        // state 87628868, shifted 342300, so next(2) is 0 and the first step works on the first
        // hub.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    int longest = 0;
    for (int step = 0; step < 4000; ++step) {
        // A reference to the array slot, so that the branch which rebuilds a hub also replaces the
        // pointer that later steps use.
        Atom3d*& hub = hubs[next(2)];
        const uint32_t op = next(20);
        const int n = hub->GetNumBonds();
        // About half the steps grow a list. An empty hub has to grow whatever was drawn, since the
        // other branches pick a bond with next(n), and n = 0 would divide by zero.
        if (op < 10 || n == 0) {
            Atom3d* leaf = AddAtom(holder.get(), "H", Point3d(1, 0.01 * step, 0));
            leaves.push_back(leaf);
            hub->MakeBond(leaf, op < 9 ? Bond::Single : types[next(8)]);
            // Now and then a leaf is bonded to both hubs, so removing it later changes two lists
            // in one step.
            if (op == 0)
                hubs[0] == hub ? hubs[1]->MakeBond(leaf, Bond::Single) : hubs[0]->MakeBond(leaf, Bond::Single);
        } else if (op < 13) {
            // Changes a type without changing the number of bonds, which a result remembered by
            // count alone would miss.
            hub->GetBond(static_cast<int>(next(static_cast<uint32_t>(n))))->SetType(types[next(8)]);
        } else if (op < 16) {
            // Only the bond goes; the leaf stays in the holder and in the leaves list without this
            // hub.
            RemoveNode(hub->GetBond(static_cast<int>(next(static_cast<uint32_t>(n)))));
        } else if (op < 18) {
            Atom3d* leaf = static_cast<Atom3d*>(hub->GetAttached(static_cast<int>(next(static_cast<uint32_t>(n)))));
            // Taken out of the list before the node is removed, so that no dangling pointer stays
            // behind. The search succeeds because hubs are bonded only to atoms recorded in
            // leaves.
            leaves.erase(std::find(leaves.begin(), leaves.end(), leaf));
            RemoveNode(leaf);
        } else if (op == 18 && n > 80) {
            // Cut to a few bonds, so that the list grows again from short.
            while (hub->GetNumBonds() > 3)
                RemoveNode(hub->GetBond(hub->GetNumBonds() - 1));
        } else if (op == 19) {
            // A new hub, most likely where the old one lived, bonded to every leaf the old had.
            std::vector<Atom3d*> bonded;
            // The neighbours are collected first, and the symbol copied, because both are read
            // through the hub that is about to be removed.
            for (int i = 0; i < n; ++i)
                bonded.push_back(static_cast<Atom3d*>(hub->GetAttached(i)));
            const std::string symbol = hub->GetElementSymbol();
            RemoveNode(hub);
            // The new hub has as many bonds as the old one but all of them single, so anything
            // remembered under the old address would give a wrong answer.
            hub = AddAtom(holder.get(), symbol.c_str());
            for (Atom3d* leaf : bonded)
                hub->MakeBond(leaf, Bond::Single);
        }
        // Both hubs are checked after each step, not just the one chosen, because shared leaves
        // let a change reach the other.
        for (const Atom3d* h : hubs) {
            ASSERT_EQ(h->PerceiveHybridization(), WalkedHybridization(h)) << "step " << step << ", " << h->GetNumBonds() << " bonds";
            longest = std::max(longest, h->GetNumBonds());
        }
    }
    // Guards the test itself: had the lists stayed short, the run would pass without having tried
    // long ones.
    EXPECT_GT(longest, 60);
}

TEST(AtomValence, ValenceFollowsStoredHybridization)
{
    struct Case {
        const char* symbol;
        Atom::HybridizationType hybridization;
        int valence;
    } cases[] = {{"C", Atom::Sp3, 4}, {"C", Atom::Sp2, 3}, {"C", Atom::Sp, 2}, {"N", Atom::Sp2, 3}, {"O", Atom::Sp, 0}};
    // The atoms have no bonds, so perception would call the carbon Sp3 each time; the valence has
    // to come from the stored value. For carbon it falls from 4 to 3 to 2 as the hybridization
    // goes from Sp3 to Sp.
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        Atom3d* atom = AddAtom(holder.get(), c.symbol);
        atom->SetHybridization(c.hybridization);
        EXPECT_EQ(atom->GetValence(), c.valence) << c.symbol << " " << c.hybridization;
    }
}

TEST(AtomValence, SproutVectorsOfTrigonalAndBareTetrahedralAtoms)
{
    auto holder = MakeHolder();
    Atom3d* c = AtomWithBonds(holder.get(), "C", {{"C", Bond::Double}, {"O", Bond::Single}});
    ASSERT_EQ(c->GetHybridization(), Atom::Sp2);
    Point3d::Array v;
    // The occupied directions come first, in bond order and at full bond length, followed by the
    // free ones. The assertion also protects the indexing below.
    ASSERT_EQ(c->GetValenceSproutVectors(v), 3);
    EXPECT_EQ(v[0], c->GetAttached(0)->GetXYZ() - c->GetXYZ());
    EXPECT_EQ(v[1], c->GetAttached(1)->GetXYZ() - c->GetXYZ());
    // Each bond vector is normalized first, so that a longer bond does not pull the free direction
    // to its side. With the helper's directions the result is about (-0.58, -0.82, 0).
    const Point3d away = -Normalize(Normalize(v[0]) + Normalize(v[1]));
    EXPECT_TRUE(v[2].Compare(away, 1e-6));

    Atom3d* bare = AddAtom(holder.get(), "C", Point3d(9, 9, 9));
    Point3d::Array first, second;
    ASSERT_EQ(bare->GetValenceSproutVectors(first), 4);
    bare->GetValenceSproutVectors(second);
    // With no neighbour to fix the orientation, two calls give differently turned tetrahedra, so
    // callers must not expect the same vectors twice.
    EXPECT_NE(first[0], second[0]);
    for (const Point3d& p : first)
        EXPECT_NEAR(p.Length(), 1.0, 1e-3);

    Atom3d* octahedral = AddAtom(holder.get(), "S", Point3d(-9, 9, 9));
    octahedral->SetHybridization(Atom::Octahedral);
    // Octahedral atoms get no directions at all, which is why UpdateHydrogens adds nothing to the
    // iron in the last test.
    EXPECT_EQ(octahedral->GetValenceSproutVectors(v), 0);
}

TEST(AtomValence, MethylHydrogensAtOneAngstromOneAnti)
{
    auto holder = MakeHolder();
    auto chain = AddChain(holder.get(), 3); // C0 - C1 - C2 along x
    // The chain starts out straight, and a dihedral angle about C0 - C1 is undefined while C2 lies
    // on the same line. Moving C2 aside gives the hydrogens something to be anti to.
    chain[2]->SetXYZ(Point3d(3.0, 1.2, 0.4));
    Atom3d* methyl = chain[0];
    EXPECT_EQ(methyl->UpdateHydrogens(Atom::AllHydrogens, true), 3);
    ASSERT_EQ(methyl->GetNumHydrogens(), 3);
    int anti = 0;
    // Starts at 1 because the first attached atom is the chain carbon.
    for (int i = 1; i < 4; ++i) {
        const Point3d h = methyl->GetAttached(i)->GetXYZ();
        EXPECT_NEAR(Distance(h, methyl->GetXYZ()), 1.0, 1e-4);
        EXPECT_NEAR(Angle(h, methyl->GetXYZ(), chain[1]->GetXYZ()), 109.5, 0.1);
        // The absolute value is taken because anti may come out as +180 or -180. With the three
        // hydrogens 120 degrees apart, only one can be there and the others lie near 60 on either
        // side.
        anti += std::fabs(Dihedral(h, methyl->GetXYZ(), chain[1]->GetXYZ(), chain[2]->GetXYZ())) > 179.5 ? 1 : 0;
    }
    EXPECT_EQ(anti, 1);
    // The new hydrogens live under the atom's parent and take its display style.
    EXPECT_EQ(methyl->GetAttached(1)->GetParent(), holder.get());
    EXPECT_EQ(methyl->GetAttached(1)->GetDisplayStyle(), methyl->GetDisplayStyle());
    // Nothing more to do a second time.
    EXPECT_EQ(methyl->UpdateHydrogens(Atom::AllHydrogens, true), 0);
    EXPECT_EQ(methyl->GetNumHydrogens(), 3);
}

TEST(AtomValence, HydrogenSetsChooseCarbonOrOtherAtoms)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    Atom3d* o = AddAtom(holder.get(), "O", Point3d(5, 0, 0));
    // The set is matched against the atom that would carry the hydrogens; a mismatch returns 0 and
    // leaves the atom alone.
    EXPECT_EQ(c->UpdateHydrogens(Atom::NonCarbonHydrogens, true), 0);
    EXPECT_EQ(o->UpdateHydrogens(Atom::CarbonHydrogens, true), 0);
    EXPECT_EQ(c->GetNumHydrogens() + o->GetNumHydrogens(), 0);
    EXPECT_EQ(c->UpdateHydrogens(Atom::CarbonHydrogens, true), 4);
    EXPECT_EQ(o->UpdateHydrogens(Atom::NonCarbonHydrogens, true), 2);
    // The set does not pick the atom here as it does for UpdateHydrogens: NonCarbonHydrogens still
    // strips the carbon, and CarbonHydrogens the oxygen.
    c->RemoveHydrogens(Atom::NonCarbonHydrogens);
    o->RemoveHydrogens(Atom::CarbonHydrogens);
    EXPECT_EQ(c->GetNumBonds() + o->GetNumBonds(), 0);
    // The six hydrogens have left the tree as well, not just lost their bonds; only the two heavy
    // atoms remain.
    EXPECT_EQ(holder->GetNumChildren(), 2);
}

TEST(AtomValence, SurplusHydrogensGoWithoutAddingAndAtMostTheSurplus)
{
    // A carbon with five hydrogens: add false still removes the surplus and re-places the rest.
    auto holder = MakeHolder();
    Atom3d* c = AtomWithBonds(holder.get(), "C", {{"H", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single},
                                                  {"H", Bond::Single}, {"H", Bond::Single}});
    ASSERT_EQ(c->GetHybridization(), Atom::TrigonalBipyramid); // perceived from five bonds
    // Without this, the five bonds would make the atom a bipyramid. As Sp3 it has a valence of 4,
    // so one of the five hydrogens is surplus, and four directions to place the rest along.
    c->SetHybridization(Atom::Sp3);
    EXPECT_EQ(c->UpdateHydrogens(Atom::AllHydrogens, false), -1);
    EXPECT_EQ(c->GetNumHydrogens(), 4);
    // The helper put the hydrogens about 1.1 away, so a distance of 1.0 shows that the kept ones
    // were placed anew.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Distance(c->GetAttached(i)->GetXYZ(), c->GetXYZ()), 1.0, 1e-4);

    // A stored Sp that disagrees with the single bonds: only the one surplus hydrogen goes, and
    // hydrogens beyond the two linear directions stay where they are.
    auto other = MakeHolder();
    Atom3d* d = AtomWithBonds(other.get(), "C", {{"C", Bond::Single}, {"H", Bond::Single}, {"H", Bond::Single},
                                                 {"H", Bond::Single}, {"H", Bond::Single}});
    d->SetHybridization(Atom::Sp);
    // Positions are copied before the update. That they are found again under the same indices
    // also shows that the surplus hydrogen came from the end of the list.
    const Point3d kept2 = d->GetAttached(2)->GetXYZ();
    const Point3d kept3 = d->GetAttached(3)->GetXYZ();
    EXPECT_EQ(d->UpdateHydrogens(Atom::AllHydrogens, true), -1);
    ASSERT_EQ(d->GetNumHydrogens(), 3);
    // The carbon takes one of the two linear directions and the first hydrogen the other, so only
    // that one moves from 1.1 to 1.0.
    EXPECT_NEAR(Distance(d->GetAttached(1)->GetXYZ(), d->GetXYZ()), 1.0, 1e-4);
    EXPECT_EQ(d->GetAttached(2)->GetXYZ(), kept2);
    EXPECT_EQ(d->GetAttached(3)->GetXYZ(), kept3);
}

TEST(AtomValence, HydrogenAtomsAndHybridizationsWithoutDirectionsAddNothing)
{
    auto holder = MakeHolder();
    Atom3d* h = AddAtom(holder.get(), "H");
    // A hydrogen atom is never given hydrogens of its own, even with no bond at all.
    EXPECT_EQ(h->UpdateHydrogens(Atom::AllHydrogens, true), 0);
    Atom3d* fe = AddAtom(holder.get(), "Fe", Point3d(4, 0, 0));
    fe->SetHybridization(Atom::Octahedral);
    EXPECT_EQ(fe->UpdateHydrogens(Atom::AllHydrogens, true), 0);
    EXPECT_EQ(holder->GetNumChildren(), 2);
}

} // namespace
} // namespace Halcyne
