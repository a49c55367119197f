// Walks over bonded neighbours, overlaps, and the joining of atoms, chains, rings and fragments.
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/molecule/GraphIterator.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Covers walking the bond graph, finding overlapping atoms, and merging atoms, chains, rings and
// fragments into existing structure. WalkBondGraph drains an iterator until it returns null and
// keeps the visiting order. The fusing tests follow one pattern: build a piece away from its
// target, remember pointers or positions, fuse, then check bonds and geometry. Fusing removes
// merged atoms from the collection passed in, so whatever is needed later has to be saved
// beforehand.
std::vector<Object*> WalkBondGraph(Iterator& it)
{
    std::vector<Object*> seen;
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        seen.push_back(o);
    return seen;
}

// A - B - C - D with a branch B - E.
struct BranchedChainFixture {
    // Members are initialised in declaration order, and both chain and e need the holder, so it
    // must stay first. The branch bond is made last, which puts e after the chain neighbours in
    // B's bond list.
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> chain = AddChain(holder.get(), 4);
    Atom3d* e = AddAtom(holder.get(), "O", Point3d(1.5, 1.5, 0));
    BranchedChainFixture() { chain[1]->MakeBond(e, Bond::Single); }
};

TEST(GraphIterator, BreadthFirstOverBondsWithStopsAndDepth)
{
    BranchedChainFixture g;
    Atom3d *a = g.chain[0], *b = g.chain[1], *c = g.chain[2], *d = g.chain[3];
    BondGraphIterator<BreadthFirst> all(a);
    // Level by level: a, then b, then b's other neighbours c and e in bond order, and d last.
    EXPECT_EQ(WalkBondGraph(all), (std::vector<Object*>{a, b, c, g.e, d}));
    all.Reset();
    // Reset makes the walk start again from a, including the atoms already seen.
    EXPECT_EQ(WalkBondGraph(all).size(), 5u);

    SetCollection stops;
    stops.Add(c);
    // The last argument decides whether a stop atom is itself returned. In both cases the walk
    // does not go through c, so d is missing from both results.
    BondGraphIterator<BreadthFirst> stopped(a, &stops, false);
    EXPECT_EQ(WalkBondGraph(stopped), (std::vector<Object*>{a, b, g.e}));
    BondGraphIterator<BreadthFirst> included(a, &stops, true);
    EXPECT_EQ(WalkBondGraph(included), (std::vector<Object*>{a, b, c, g.e}));

    // The start counts as depth 0, so a limit of 1 gives only a and its direct neighbour.
    BondGraphIterator<DepthLimitedBreadthFirst> near(a, 1);
    EXPECT_EQ(WalkBondGraph(near), (std::vector<Object*>{a, b}));

    BondGraphIterator<BreadthFirst> copied(a);
    copied.GetNext();
    std::unique_ptr<Iterator> copy = copied.Copy();
    // The copy takes over the walk's progress: a was already consumed, so it goes on from b.
    EXPECT_EQ(WalkBondGraph(*copy), (std::vector<Object*>{b, c, g.e, d}));
}

TEST(AtomOverlaps, FindOverlapsStaysInTheFragmentBelowTheTolerance)
{
    auto holder = MakeHolder();
    auto chain = AddChain(holder.get(), 3);
    Atom3d* onTop = AddAtom(holder.get(), "C", Point3d(0.1, 0, 0)); // bonded to the chain's end
    chain[2]->MakeBond(onTop, Bond::Single);
    Atom3d* exactly = AddAtom(holder.get(), "C", Point3d(0.5, 0, 0));
    onTop->MakeBond(exactly, Bond::Single);
    AddAtom(holder.get(), "C", Point3d(0.05, 0, 0)); // another fragment
    OrdCollection found;
    // The atom at 0.5 equals the tolerance and is left out, so the comparison is strict. The one
    // at 0.05 is nearer than the hit but has no bond path to the chain.
    chain[0]->FindOverlaps(0.5, found);
    ASSERT_EQ(found.GetSize(), 1);
    EXPECT_EQ(found.GetAt(0), onTop);
}

TEST(AtomOverlaps, FuseOverlapsClosesARingWithinItsDepth)
{
    // Six carbons bent into a ring whose ends nearly meet, with hydrogens.
    auto holder = MakeHolder();
    Point3d::Array ring;
    // For six atoms the ring's radius equals its side, so atoms 0 and 5 are 1.5 apart, a normal
    // bond length. Only five bonds are made below, which leaves the ring open between them.
    Atom3d::GetRingCoords(1.5, 6, ring);
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 6; ++i) {
        atoms.push_back(AddAtom(holder.get(), "C", ring[static_cast<std::size_t>(i)]));
        if (i > 0)
            atoms[static_cast<std::size_t>(i - 1)]->MakeBond(atoms.back(), Bond::Single);
    }
    Atom3d* stranger = AddAtom(holder.get(), "C", ring[5] + Point3d(0, 0, 0.3)); // another fragment
    for (Atom3d* a : atoms)
        a->UpdateHydrogens(Atom::AllHydrogens, true);
    stranger->UpdateHydrogens(Atom::AllHydrogens, true);

    Atom3d* bare = AddAtom(holder.get(), "C", Point3d(50, 0, 0));
    // An atom without bonds has no fragment to search, so the call must leave it unbonded.
    bare->FuseOverlaps(Bond::Single, 8, true);
    EXPECT_EQ(bare->GetNumBonds(), 0);

    // Atom 0 is five bonds away along the chain, within the depth of 8.
    atoms[5]->FuseOverlaps(Bond::Double, 8, true);
    const Bond* closure = atoms[5]->FindBond(atoms[0]);
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->GetType(), Bond::Double);
    // The stranger is only 0.3 away, much closer than atom 0, but belongs to another fragment.
    EXPECT_EQ(atoms[5]->FindBond(stranger), nullptr);
    // Each end had three hydrogens. The double closure takes two valences and the chain bond one,
    // which leaves one hydrogen.
    EXPECT_EQ(atoms[0]->GetNumHydrogens(), 1);
    EXPECT_EQ(atoms[5]->GetNumHydrogens(), 1);
}

TEST(AtomFusing, FuseKeepsTypesAndRingFlagsAndReusesSharedBonds)
{
    auto holder = MakeHolder();
    Atom3d* survivor = AddAtom(holder.get(), "C");
    Atom3d* common = AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    survivor->MakeBond(common, Bond::Single);
    Atom3d* merged = AddAtom(holder.get(), "C", Point3d(0, 0.1, 0));
    Atom3d* x = AddAtom(holder.get(), "N", Point3d(-1.5, 0, 0));
    Atom3d* y = AddAtom(holder.get(), "O", Point3d(0, -1.5, 0));
    // Both atoms are bonded to common, once singly and once doubly. Merging must leave one bond
    // between the pair, and it takes the merged atom's type, double.
    merged->MakeBond(common, Bond::Double);
    merged->MakeBond(x, Bond::Triple)->SetIsInRing(true);
    merged->MakeBond(y, Bond::Single);
    // The id is read while the atom still exists; after the fuse the pointer dangles and only the
    // lookup by id can show that it is gone.
    const uint32_t mergedOid = merged->GetOID();

    survivor->Fuse(merged);
    EXPECT_EQ(Object::GetObject(mergedOid), nullptr);
    ASSERT_EQ(survivor->GetNumBonds(), 3);
    EXPECT_EQ(survivor->FindBond(common)->GetType(), Bond::Double);
    EXPECT_EQ(survivor->FindBond(x)->GetType(), Bond::Triple);
    EXPECT_TRUE(survivor->FindBond(x)->IsInRing());
    EXPECT_EQ(survivor->FindBond(y)->GetType(), Bond::Single);
    EXPECT_EQ(common->GetNumBonds(), 1);
    // Fusing an atom with itself must change nothing, in particular not delete it.
    survivor->Fuse(survivor);
    EXPECT_EQ(survivor->GetNumBonds(), 3);

    // Merging a neighbour leaves no bond to itself.
    survivor->Fuse(common);
    EXPECT_EQ(survivor->FindBond(survivor), nullptr);
    // common had no bond other than the one to survivor, so only x and y remain.
    EXPECT_EQ(survivor->GetNumBonds(), 2);
}

TEST(AtomFusing, FuseChainLaysTheChainOnTheFreeValence)
{
    auto holder = MakeHolder();
    // The single neighbour gives the anchor an existing bond from which its free directions
    // follow.
    Atom3d* neighbor = AddAtom(holder.get(), "C", Point3d(-1.54, 0, 0));
    Atom3d* anchor = AddAtom(holder.get(), "C");
    neighbor->MakeBond(anchor, Bond::Single);
    OrdCollection chain, bonds;
    // Built far off and along another axis, so the fuse has to both move and turn the chain.
    Atom3d::CreateChain(holder.get(), 3, 1.54, Point3d(20, 20, 20), Point3d(0, 0, 1), false, chain, bonds);
    Atom3d* second = static_cast<Atom3d*>(chain.GetAt(1));

    anchor->FuseChain(chain, 0, 0);
    // Chain atom 0 was merged into the anchor and left the collection, so the former atom 1 is now
    // at index 0.
    EXPECT_EQ(chain.GetSize(), 2);
    EXPECT_EQ(chain.GetAt(0), second);
    EXPECT_NE(anchor->FindBond(second), nullptr);
    EXPECT_NEAR(Distance(anchor->GetXYZ(), second->GetXYZ()), 1.54, 1e-4);
    // Along a free tetrahedral direction, away from the existing neighbour.
    EXPECT_NEAR(Angle(neighbor->GetXYZ(), anchor->GetXYZ(), second->GetXYZ()), 109.5, 0.5);
}

TEST(AtomFusing, FuseChainOntoOrFromAnAtomWithoutNeighboursOnlyTranslates)
{
    auto holder = MakeHolder();
    // With no bond on the anchor there is no free direction to align to. The chain keeps its
    // orientation and shifts by the anchor's position, (5, 5, 5).
    Atom3d* lonely = AddAtom(holder.get(), "C", Point3d(5, 5, 5));
    OrdCollection chain, bonds;
    Atom3d::CreateChain(holder.get(), 3, 1.54, Point3d(0, 0, 0), Point3d(0, 0, 0), false, chain, bonds);
    // Positions are saved under the old indices 1 and 2; after the fuse the same atoms are found
    // at 0 and 1.
    const Point3d before1 = static_cast<Atom3d*>(chain.GetAt(1))->GetXYZ();
    const Point3d before2 = static_cast<Atom3d*>(chain.GetAt(2))->GetXYZ();
    lonely->FuseChain(chain, 0, 0);
    ASSERT_EQ(chain.GetSize(), 2);
    EXPECT_TRUE(static_cast<Atom3d*>(chain.GetAt(0))->GetXYZ().Compare(before1 + Point3d(5, 5, 5), 1e-5));
    EXPECT_TRUE(static_cast<Atom3d*>(chain.GetAt(1))->GetXYZ().Compare(before2 + Point3d(5, 5, 5), 1e-5));
    EXPECT_EQ(lonely->GetNumBonds(), 1);

    // A chain atom without neighbours is moved onto the anchor and merged.
    Atom3d* single = AddAtom(holder.get(), "N", Point3d(9, 9, 9));
    OrdCollection one;
    one.Add(single);
    static_cast<Atom3d*>(chain.GetAt(1))->FuseChain(one, 0, 0);
    EXPECT_EQ(one.GetSize(), 0);
    // The surviving atom takes the element of the chain atom merged into it: the carbon has become
    // nitrogen.
    EXPECT_EQ(static_cast<Atom3d*>(chain.GetAt(1))->GetElementSymbol(), "N");
}

TEST(AtomFusing, FuseRingOntoAChainBondLeavesFourNewAtoms)
{
    for (const bool aromatic : {false, true}) {
        auto holder = MakeHolder();
        auto chain = AddChain(holder.get(), 4);
        // On a straight chain this atom would have no offset from the bond axis, and the side
        // check below would have nothing to compare with.
        chain[3]->SetXYZ(Point3d(4.5, 1.0, 0)); // the substituent beyond the fused bond
        Bond* bond = chain[1]->FindBond(chain[2]);
        OrdCollection ring, ringBonds;
        Atom3d::CreateRing(holder.get(), 6, 1.5, Point3d(10, 10, 10), Point3d(0, 0, 1), aromatic, ring, ringBonds);
        // The order is saved before the fuse, because the ring atoms at indices 0 and 1 leave the
        // collection and the others move down by two.
        std::vector<Object*> template_;
        for (int i = 0; i < 6; ++i)
            template_.push_back(ring.GetAt(i));

        bond->FuseRing(ring, 0.5, 0, 1);
        ASSERT_EQ(ring.GetSize(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ring.GetAt(i), template_[static_cast<std::size_t>(i + 2)]);
        // Each end of the fused bond keeps its two chain neighbours and gains one ring neighbour.
        EXPECT_EQ(chain[1]->GetNumBonds(), 3);
        EXPECT_EQ(chain[2]->GetNumBonds(), 3);
        // The existing bond object survives the fuse and takes the ring's bond type.
        EXPECT_EQ(bond->GetType(), aromatic ? Bond::Aromatic : Bond::Single);

        // The ring lies on the side of the bond away from its substituent (chain[3]).
        const Point3d p1 = chain[1]->GetXYZ(), p2 = chain[2]->GetXYZ();
        // Averages the four remaining ring atoms, hence the weight 0.25.
        Point3d centroid;
        for (int i = 0; i < 4; ++i)
            centroid += static_cast<Atom3d*>(ring.GetAt(i))->GetXYZ() * 0.25;
        const Point3d axis = Normalize(p1 - p2);
        // Removes the part along the bond and keeps the perpendicular offset. A negative dot
        // product of two such offsets means opposite sides.
        const auto across = [&](const Point3d& p) { return (p - p2) - axis * (p - p2).Dot(axis); };
        EXPECT_LT(across(centroid).Dot(across(chain[3]->GetXYZ())), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<Atom3d*>(ring.GetAt(i))->GetNumBonds(), 2);
    }
}

TEST(AtomFusing, FuseRingMergesTemplateAtomsThatFallOnExistingAtoms)
{
    // Where the template atom next to the first end lands, found on a first copy.
    const auto build = [](Object* holder, OrdCollection& ring) {
        auto chain = AddChain(holder, 3);
        OrdCollection ringBonds;
        Atom3d::CreateRing(holder, 6, 1.5, Point3d(10, 10, 10), Point3d(0, 0, 1), false, ring, ringBonds);
        return chain;
    };
    // The first pass fuses without an obstacle and records where ring atom 5 ends up. Both passes
    // build the same input, so the landing point holds for the second as well.
    Point3d landing;
    {
        auto holder = MakeHolder();
        OrdCollection ring;
        auto chain = build(holder.get(), ring);
        // Fetched before the fuse, since index 5 no longer exists afterwards.
        Object* last = ring.GetAt(5);
        chain[1]->FindBond(chain[2])->FuseRing(ring, 0.5, 0, 1);
        landing = static_cast<Atom3d*>(last)->GetXYZ();
    }
    auto holder = MakeHolder();
    OrdCollection ring;
    auto chain = build(holder.get(), ring);
    // The atom sits 0.2 from the landing point, within the 0.5 passed to FuseRing, and is then
    // bonded to chain[1] to belong to the same fragment.
    Atom3d* existing = AddAtom(holder.get(), "N", landing + Point3d(0.2, 0, 0));
    chain[1]->MakeBond(existing, Bond::Single);
    // Ring atom 4 is the neighbour of atom 5, so its bond must pass to the existing atom when 5 is
    // merged.
    Object* kept = ring.GetAt(4);
    chain[1]->FindBond(chain[2])->FuseRing(ring, 0.5, 0, 1);
    // Two ring atoms merge into the bond's ends and one into the existing atom: 6 - 2 - 1 = 3.
    EXPECT_EQ(ring.GetSize(), 3);
    // Here the existing atom keeps its element, although the ring atom merged into it was carbon.
    EXPECT_EQ(existing->GetElementSymbol(), "N");
    EXPECT_NE(existing->FindBond(static_cast<Bondable*>(kept)), nullptr);
    // One bond to chain[1] and one to the kept ring atom; the ring's own bond to chain[1] must not
    // appear as a second one.
    EXPECT_EQ(existing->GetNumBonds(), 2);
}

TEST(AtomFusing, AtomFuseRingGrowsAwayFromTheNeighbour)
{
    auto holder = MakeHolder();
    Atom3d* q = AddAtom(holder.get(), "C", Point3d(-1.5, 0, 0));
    Atom3d* p = AddAtom(holder.get(), "C");
    q->MakeBond(p, Bond::Single);
    OrdCollection ring, bonds;
    Atom3d::CreateRing(holder.get(), 6, 1.4, Point3d(7, 7, 7), Point3d(1, 1, 0), true, ring, bonds);
    // Marks the ring atom at the index that is fused, so the nitrogen found on p shows which atom
    // was merged.
    static_cast<Atom3d*>(ring.GetAt(2))->ChangeElement("N");
    p->FuseRing(ring, 2);
    EXPECT_EQ(ring.GetSize(), 5);
    EXPECT_EQ(p->GetElementSymbol(), "N");
    // The neighbour q plus the two ring neighbours of the merged atom.
    EXPECT_EQ(p->GetNumBonds(), 3);
    for (int i = 0; i < ring.GetSize(); ++i) {
        const Point3d at = static_cast<Atom3d*>(ring.GetAt(i))->GetXYZ();
        EXPECT_GT(at.GetX(), 0.0) << i; // beyond p, away from q
    }
}

TEST(AtomFusing, FuseFragmentMergesTheBondAtoms)
{
    auto holder = MakeHolder();
    OrdCollection base, baseBonds, fragment, fragmentBonds;
    Atom3d::CreateRing(holder.get(), 6, 1.4, Point3d(0, 0, 0), Point3d(0, 0, 1), true, base, baseBonds);
    // This ring's plane is normal to y while the base ring's is normal to z, so a shift alone
    // could not bring the bonds together.
    Atom3d::CreateRing(holder.get(), 6, 1.4, Point3d(10, 0, 0), Point3d(0, 1, 0), true, fragment, fragmentBonds);
    Atom3d* e1 = static_cast<Atom3d*>(base.GetAt(0));
    Atom3d* e2 = static_cast<Atom3d*>(base.GetAt(1));
    Object* f1 = fragment.GetAt(0);
    Object* f2 = fragment.GetAt(1);
    // Saved before the fuse, as the first two fragment atoms disappear into e1 and e2.
    std::vector<Object*> others;
    for (int i = 2; i < 6; ++i)
        others.push_back(fragment.GetAt(i));

    e1->FindBond(e2)->FuseFragment(fragment, 0);
    ASSERT_EQ(fragment.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fragment.GetAt(i), others[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(fragment.GetAt(0) == f1 || fragment.GetAt(0) == f2);
    // Two neighbours in the base ring and one from the fragment; the shared bond is counted once.
    EXPECT_EQ(e1->GetNumBonds(), 3);
    EXPECT_EQ(e2->GetNumBonds(), 3);
    // Fragment atom 2 was next to atom 1 and atom 5 next to atom 0, so these bonds show the
    // pairing: 1 went into e2 and 0 into e1.
    EXPECT_NE(e2->FindBond(static_cast<Bondable*>(others[0])), nullptr);
    EXPECT_NE(e1->FindBond(static_cast<Bondable*>(others[3])), nullptr);
    // The fragment's bond lies on the base bond: its old neighbours sit one bond away.
    EXPECT_NEAR(Distance(e2->GetXYZ(), static_cast<Atom3d*>(others[0])->GetXYZ()), 1.4, 1e-3);
    EXPECT_NEAR(Distance(e1->GetXYZ(), static_cast<Atom3d*>(others[3])->GetXYZ()), 1.4, 1e-3);
    // The hexagon's inner angle is unchanged, so the fragment was moved as a rigid body.
    EXPECT_NEAR(Angle(e1->GetXYZ(), e2->GetXYZ(), static_cast<Atom3d*>(others[0])->GetXYZ()), 120, 0.01);
}

} // namespace
} // namespace Halcyne
