// Bond lists, neighbours, fragments with barriers, paths and destruction of bondable objects.
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Builds small chains, rings and stars of atoms under a holder and checks the bond queries, the
// fragment walk and the clean-up when an atom is deleted. GetFragment fills one set with atoms and
// one with bonds. Members turns such a set into a vector in the order of the given candidates, so
// a comparison does not depend on the order in which the walk found them. Bonds are children of
// the holder next to the atoms, which the child counts rely on.
std::vector<const Object*> Members(const SetCollection& set, const std::vector<const Object*>& candidates)
{
    std::vector<const Object*> in;
    for (const Object* o : candidates)
        if (set.IsMember(o))
            in.push_back(o);
    return in;
}

TEST(Bondable, AnObjectWithoutBondsIsAloneAndTerminal)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    EXPECT_TRUE(a->IsTerminal());
    EXPECT_FALSE(a->IsInRing());
    EXPECT_TRUE(a->HasNoVisibleBonds());
    const Bondable* out[4];
    EXPECT_EQ(a->GetAttached(out, 4), 0);
    // An atom is not its own neighbour, so the position is -1, although the fragment below does
    // contain the atom it starts from.
    EXPECT_EQ(a->GetAttachedPosition(a), -1);
    SetCollection atoms(47, 50), bonds(47, 50);
    a->GetFragment(&atoms, &bonds, nullptr, nullptr, false);
    EXPECT_EQ(atoms.GetSize(), 1);
    EXPECT_TRUE(atoms.IsMember(a));
    EXPECT_EQ(bonds.GetSize(), 0);
}

TEST(Bondable, MakeBondReusesTheExistingBond)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "O");
    Bond* single = a->MakeBond(b, Bond::Single);
    // Asked from the other end and with another type, MakeBond hands back the same bond and
    // changes its type, so neither atom gains a second entry.
    Bond* again = b->MakeBond(a, Bond::Double);
    EXPECT_EQ(single, again);
    EXPECT_EQ(single->GetType(), Bond::Double);
    EXPECT_EQ(a->GetNumBonds(), 1);
    EXPECT_EQ(b->GetNumBonds(), 1);
    EXPECT_EQ(single->GetParent(), holder.get());
    EXPECT_EQ(a->GetAttached(0), b);
    EXPECT_EQ(b->GetAttachedPosition(a), 0);
    EXPECT_TRUE(a->IsBonded(b));
}

TEST(Bondable, ThreeRingFragmentHoldsEveryBondOnce)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 3);
    atoms[2]->MakeBond(atoms[0], Bond::Single);
    SetCollection found(47, 50), bonds(47, 50);
    // The walk meets the closing bond between two atoms it can already have found; that bond still
    // has to be collected, and not twice.
    atoms[0]->GetFragment(&found, &bonds, nullptr, nullptr, false);
    EXPECT_EQ(found.GetSize(), 3);
    EXPECT_EQ(bonds.GetSize(), 3);
}

TEST(Bondable, BarriersStopTheFragmentWalk)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4); // A-B-C-D
    Atom3d *a = atoms[0], *b = atoms[1], *c = atoms[2];
    Bond* ab = a->FindBond(b);
    Bond* bc = b->FindBond(c);
    const std::vector<const Object*> all = {atoms[0], atoms[1], atoms[2], atoms[3], ab, bc, c->FindBond(atoms[3])};

    SetCollection stopC(47, 50), stopBC(47, 50);
    stopC.Add(c);
    stopBC.Add(bc);
    // With C as barrier, bond bc is collected either way and include decides whether C itself
    // joins. With bc as barrier, include decides about bc itself, and C stays out in both cases.
    const struct {
        const SetCollection* atomBarrier;
        const SetCollection* bondBarrier;
        bool include;
        std::vector<const Object*> atoms;
        std::vector<const Object*> bonds;
    } cases[] = {
        {&stopC, nullptr, false, {a, b}, {ab, bc}},
        {&stopC, nullptr, true, {a, b, c}, {ab, bc}},
        {nullptr, &stopBC, true, {a, b}, {ab, bc}},
        {nullptr, &stopBC, false, {a, b}, {ab}},
    };
    for (const auto& t : cases) {
        SetCollection found(47, 50), bonds(47, 50);
        a->GetFragment(&found, &bonds, t.atomBarrier, t.bondBarrier, t.include);
        EXPECT_EQ(Members(found, all), t.atoms);
        EXPECT_EQ(Members(bonds, all), t.bonds);
        // Members reports just the listed candidates; comparing the size as well catches an
        // unexpected extra entry.
        EXPECT_EQ(found.GetSize(), static_cast<int>(t.atoms.size()));
    }

    SetCollection stopA(47, 50), found(47, 50), bonds(47, 50);
    stopA.Add(a);
    // A barrier also holds for the starting atom: with include off, the walk yields nothing at
    // all.
    a->GetFragment(&found, &bonds, &stopA, nullptr, false);
    EXPECT_EQ(found.GetSize(), 0);
    EXPECT_EQ(bonds.GetSize(), 0);
}

TEST(Bondable, PathsCountAtoms)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 3); // A-B-C
    Atom3d *a = atoms[0], *b = atoms[1], *c = atoms[2];
    // Lengths count atoms, not bonds: A to C in A-B-C is 3. With shorter set, a length of 5 also
    // accepts the two-atom path from A to B.
    const struct {
        const Bondable* from;
        const Bondable* to;
        int length;
        bool shorter;
        bool expected;
    } cases[] = {
        {a, a, 1, false, true}, {a, a, 0, false, true}, {a, c, 3, false, true}, {a, c, 2, false, false},
        {a, b, 5, true, true},  {b, c, 4, false, true}, {a, b, 4, false, false},
    };
    for (const auto& t : cases)
        EXPECT_EQ(t.from->HasPathOfLength(t.to, t.length, t.shorter), t.expected)
            << t.length << " " << t.shorter;
}

TEST(Bondable, RingTestNeedsTwoBonds)
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 3);
    // The flag is set by hand on a chain without a ring. Atom 0 has this one bond and stays
    // outside, while atom 1 has two bonds and one flagged bond is enough.
    atoms[0]->FindBond(atoms[1])->SetIsInRing(true);
    EXPECT_FALSE(atoms[0]->IsInRing());
    EXPECT_TRUE(atoms[1]->IsInRing());
}

TEST(Bondable, DestroyingAnAtomTakesItsBondsAlong)
{
    auto holder = MakeHolder();
    Atom3d* centre = AddAtom(holder.get(), "C");
    std::vector<Atom3d*> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(AddAtom(holder.get(), "H"));
        centre->MakeBond(others.back(), Bond::Single);
    }
    // The centre, three hydrogens and three bonds make 7 children. Deleting the centre removes it
    // and the bonds, which leaves 3.
    EXPECT_EQ(holder->GetNumChildren(), 7);
    delete centre;
    EXPECT_EQ(holder->GetNumChildren(), 3);
    for (Atom3d* o : others)
        EXPECT_EQ(o->GetNumBonds(), 0);
}

TEST(Bondable, LongPolymerWalksWithoutDeepRecursion)
{
    auto holder = MakeHolder();
    // A walk that nested one call per atom would need hundreds of thousands of stack frames here.
    // Starting at the middle atom makes it spread both ways.
    const int n = 300000;
    auto atoms = AddChain(holder.get(), n);
    EXPECT_TRUE(atoms.front()->IsInSameFragment(atoms.back()));
    SetCollection found(47, 50), bonds(47, 50);
    atoms[n / 2]->GetFragment(&found, &bonds, nullptr, nullptr, false);
    EXPECT_EQ(found.GetSize(), n);
    EXPECT_EQ(bonds.GetSize(), n - 1);
    // A length change moves the whole far side of the bond.
    atoms[0]->FindBond(atoms[1])->SetLength(2.0);
    EXPECT_NEAR(atoms[1]->GetXYZ().GetX(), 2.0, 1e-5);
    // The bond grows from 1.5 to 2.0, so the last atom shifts by 0.5 as well. Its coordinate is
    // near 450000, hence the wider tolerance.
    EXPECT_NEAR(atoms[n - 1]->GetXYZ().GetX(), 1.5 * (n - 1) + 0.5, 1e-1);
}

} // namespace
} // namespace Halcyne
