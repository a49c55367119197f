// Ring perception: fundamental rings and their flags, the smallest-ring refinement, aromaticity
// with its lone-pair marks, and independence from the order in which atoms were made.
#include "chemistry/RingPerception.h"
#include "chemistry/tests/MoleculeSketch.h"

#include "datamodel/object/OrdCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <random>
#include <set>
#include <string>

namespace Halcyne {
namespace {

using ChemistryTest::Sketch;

struct Result {
    unsigned rings = 0;
    unsigned aromatic = 0;
    std::multiset<std::size_t> sizes;
};

Result Perceive(Sketch& s, bool smallest, bool aromaticity)
{
    RingPerception rp(s.molecule.get());
    rp.SetApplyPerception(true);
    rp.SetFindSmallestSetOfRings(smallest);
    rp.SetApplyAromaticity(aromaticity);
    rp.Perceive();
    Result r;
    r.rings = rp.GetNumRings();
    r.aromatic = rp.GetNumAromaticRings();
    for (unsigned i = 0; i < r.rings; ++i) {
        OrdCollection atoms;
        rp.GetRingAtoms(i, atoms);
        r.sizes.insert(static_cast<std::size_t>(atoms.GetNumItems()));
    }
    return r;
}

TEST(RingPerception, NothingToSearch)
{
    RingPerception none(nullptr);
    none.SetApplyPerception(true);
    none.Perceive();
    EXPECT_EQ(none.GetNumRings(), 0u);

    Sketch chain("C C C O", "0-1 1-2 2-3");
    EXPECT_EQ(Perceive(chain, true, true).rings, 0u);
    for (Bond* b : chain.bonds)
        EXPECT_FALSE(b->IsInRing());
}

// Rings, aromatic rings and ring sizes of small molecules drawn as chemists draw them.
TEST(RingPerception, KnownMolecules)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        bool smallest;
        unsigned rings, aromatic;
        std::multiset<std::size_t> sizes;
    } cases[] = {
        {"benzene", "C C C C C C", "0=1 1-2 2=3 3-4 4=5 5-0", false, 1, 1, {6}},
        {"benzene, aromatic bonds", "C C C C C C", "0:1 1:2 2:3 3:4 4:5 5:0", false, 1, 1, {6}},
        {"pyrrole", "N C C C C H", "0-1 1=2 2-3 3=4 4-0 0-5", false, 1, 1, {5}},
        {"cyclopentadiene", "C C C C C", "0-1 1=2 2-3 3=4 4-0", false, 1, 0, {5}},
        {"cyclohexane", "C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0", false, 1, 0, {6}},
        {"naphthalene", "C C C C C C C C C C", "0=1 1-2 2=3 3-4 4=5 5-0 4-6 6=7 7-8 8=9 9-5", false, 2, 2, {6, 6}},
        {"naphthalene, other Kekule form", "C C C C C C C C C C", "0-1 1=2 2-3 3=4 4-5 5=0 4-6 6=7 7-8 8=9 9-5", true, 2, 2, {6, 6}},
        {"two benzenes", "C C C C C C C C C C C C", "0=1 1-2 2=3 3-4 4=5 5-0 6=7 7-8 8=9 9-10 10=11 11-6", false, 2, 2, {6, 6}},
        {"terminal seed", "H C C C", "0-1 1-2 2-3 3-1", false, 1, 0, {3}},
        {"spiro", "C C C C C", "0-1 1-2 2-0 0-3 3-4 4-0", false, 2, 0, {3, 3}},
    };
    for (const Case& c : cases) {
        Sketch s(c.atoms, c.bonds);
        const Result r = Perceive(s, c.smallest, true);
        EXPECT_EQ(r.rings, c.rings) << c.name;
        EXPECT_EQ(r.aromatic, c.aromatic) << c.name;
        EXPECT_EQ(r.sizes, c.sizes) << c.name;
    }
}

TEST(RingPerception, BenzeneBondsBecomeAromaticRingBonds)
{
    Sketch s("C C C C C C H", "0=1 1-2 2=3 3-4 4=5 5-0 0-6");
    Perceive(s, false, true);
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(s.bonds[k]->IsInRing()) << k;
        EXPECT_EQ(s.bonds[k]->GetType(), Bond::Aromatic) << k;
    }
    EXPECT_FALSE(s.bonds[6]->IsInRing());
    EXPECT_EQ(s.bonds[6]->GetType(), Bond::Single);
}

TEST(RingPerception, LonePairMarksOnlyInAromaticRings)
{
    Sketch pyrrole("N C C C C H", "0-1 1=2 2-3 3=4 4-0 0-5");
    Perceive(pyrrole, false, true);
    int32_t nlp = 0;
    EXPECT_TRUE(pyrrole.atoms[0]->GetProperty("nLP", nlp));
    EXPECT_EQ(nlp, 2);

    // The aromatic-bond form keeps a mark that is there already.
    Sketch drawn("N C C C C H", "0:1 1:2 2:3 3:4 4:0 0-5");
    drawn.atoms[0]->SetProperty("nLP", int32_t{7}, 0);
    EXPECT_EQ(Perceive(drawn, false, true).aromatic, 1u);
    EXPECT_TRUE(drawn.atoms[0]->GetProperty("nLP", nlp));
    EXPECT_EQ(nlp, 7);

    // Piperidine's nitrogen has a lone pair but its ring is not aromatic: no phantom mark.
    Sketch piperidine("N C C C C C H", "0-1 1-2 2-3 3-4 4-5 5-0 0-6");
    EXPECT_EQ(Perceive(piperidine, false, true).aromatic, 0u);
    EXPECT_FALSE(piperidine.atoms[0]->HasProperty("nLP"));

    // Without the aromaticity search nothing is marked at all.
    Sketch plain("N C C C C H", "0-1 1=2 2-3 3=4 4-0 0-5");
    EXPECT_EQ(Perceive(plain, false, false).aromatic, 0u);
    EXPECT_FALSE(plain.atoms[0]->HasProperty("nLP"));
}

// Naphthalene drawn so that the seed's ring has its fusion double bond outside: the second ring
// becomes aromatic only through the first ring's bonds, in a later pass.
TEST(RingPerception, FusedRingTurnsAromaticInALaterPass)
{
    Sketch s("C C C C C C C C C C", "0-1 1=2 2-3 3=4 4-5 5=0 4-6 6=7 7-8 8=9 9-5");
    const Result r = Perceive(s, true, true);
    EXPECT_EQ(r.aromatic, 2u);
    for (Bond* b : s.bonds)
        EXPECT_EQ(b->GetType(), Bond::Aromatic);
}

// Indanone: a benzene ring fused to a cyclopentanone. The breadth-first rings can be the
// five-ring and the nine-atom envelope; the benzene ring must still be found aromatic.
TEST(RingPerception, AromaticRingInsideAnEnvelopeIsFound)
{
    const char* atoms = "C C C C C C C C C O";
    const char* bonds = "0=1 1-2 2=3 3-4 4=5 5-0 5-6 6-7 7-8 8-4 6=9";
    for (int order = 0; order < 24; ++order) {
        Sketch s(atoms, bonds, order);
        const Result r = Perceive(s, false, true);
        EXPECT_EQ(r.rings, 2u) << order;
        EXPECT_EQ(r.aromatic, 1u) << order;
        EXPECT_EQ(r.sizes, (std::multiset<std::size_t>{5, 6})) << order;
    }
}

// Fused systems perceived in many atom orders: every refined ring is a simple cycle of bonded
// atoms, and the sizes and aromatic bonds never depend on the order.
TEST(RingPerception, RefinedRingsAreSimpleAndIndependentOfAtomOrder)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        std::multiset<std::size_t> sizes;
        unsigned aromatic;
    } cases[] = {
        {"indole", "N C C C C C C C C H", "0-1 1=2 2-3 3=4 4-5 5=6 6-7 7=8 8-3 8-0 0-9", {5, 6}, 2},
        {"purine", "N C N C C C N C N H", "5=0 0-1 1=2 2-3 3=4 4-5 4-6 6=7 7-8 8-3 8-9", {5, 6}, 2},
        {"anthracene", "C C C C C C C C C C C C C C", "0=1 1-2 2=3 3-4 4=5 5-0 4-6 6=7 7-8 8=9 9-5 8-10 10=11 11-12 12=13 13-9", {6, 6, 6}, 3},
    };
    for (const Case& c : cases) {
        std::set<std::vector<int>> aromaticSets;
        for (int order = 0; order < 40; ++order) {
            Sketch s(c.atoms, c.bonds, order);
            RingPerception rp(s.molecule.get());
            rp.SetApplyPerception(true);
            rp.SetFindSmallestSetOfRings(true);
            rp.SetApplyAromaticity(true);
            rp.Perceive();
            std::multiset<std::size_t> sizes;
            for (unsigned i = 0; i < rp.GetNumRings(); ++i) {
                OrdCollection ring;
                rp.GetRingAtoms(i, ring);
                const int n = ring.GetNumItems();
                std::set<Object*> distinct;
                for (int k = 0; k < n; ++k) {
                    distinct.insert(ring.GetAt(k));
                    auto* u = static_cast<Bondable*>(ring.GetAt(k));
                    auto* v = static_cast<Bondable*>(ring.GetAt((k + 1) % n));
                    EXPECT_NE(u->FindBond(v), nullptr) << c.name << " order " << order;
                }
                EXPECT_EQ(distinct.size(), static_cast<std::size_t>(n)) << c.name << " order " << order;
                sizes.insert(static_cast<std::size_t>(n));
            }
            EXPECT_EQ(sizes, c.sizes) << c.name << " order " << order;
            EXPECT_EQ(rp.GetNumAromaticRings(), c.aromatic) << c.name << " order " << order;
            aromaticSets.insert(s.AromaticBondNumbers());
        }
        EXPECT_EQ(aromaticSets.size(), 1u) << c.name;
    }
}

// Without the refinement a fused pair can come out as a six-ring and the ten-atom perimeter;
// the refinement replaces the perimeter by the second six-ring.
TEST(RingPerception, RefinementReplacesThePerimeter)
{
    const char* atoms = "C C C C C C C C C C";
    const char* bonds = "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-9 9-5";
    bool perimeterSeen = false;
    for (int order = 0; order < 40; ++order) {
        Sketch plain(atoms, bonds, order);
        const Result r = Perceive(plain, false, false);
        perimeterSeen = perimeterSeen || r.sizes.count(10) > 0;
        Sketch refined(atoms, bonds, order);
        EXPECT_EQ(Perceive(refined, true, false).sizes, (std::multiset<std::size_t>{6, 6})) << order;
    }
    EXPECT_TRUE(perimeterSeen);
}

TEST(RingPerception, GettersCoverEveryRingAndRefuseBadIndices)
{
    Sketch s("C C C C C C C C C C", "0=1 1-2 2=3 3-4 4=5 5-0 4-6 6=7 7-8 8=9 9-5");
    RingPerception rp(s.molecule.get());
    rp.SetApplyPerception(true);
    rp.SetApplyAromaticity(true);
    rp.Perceive();
    OrdCollection all, one, bonds, aromatic;
    rp.GetRingAtoms(all);
    EXPECT_EQ(all.GetNumItems(), 12);
    rp.GetRingAtoms(rp.GetNumRings(), one);
    rp.GetRingBonds(rp.GetNumRings(), one);
    EXPECT_EQ(one.GetNumItems(), 0);
    rp.GetRingBonds(bonds);
    EXPECT_EQ(bonds.GetNumItems(), 12);
    rp.GetAromaticBonds(aromatic);
    EXPECT_EQ(aromatic.GetNumItems(), 11);
    for (int k = 1; k < aromatic.GetNumItems(); ++k)
        EXPECT_LT(aromatic.GetAt(k - 1)->GetOID(), aromatic.GetAt(k)->GetOID());

    RingPerception copy(nullptr);
    copy = rp;
    EXPECT_EQ(copy.GetNumRings(), 2u);
    EXPECT_EQ(copy.GetNumAromaticRings(), 2u);
}

// Atoms each bonded to dozens of others (copies read over each other and bonded by distance):
// every fundamental ring lists as many bonds as atoms, every bond of the crowd lies in a ring
// and the pendant bond does not; with the smallest-ring search on, the counts stay.
TEST(RingPerception, CrowdedAtomsGiveRingsWithAllTheirBonds)
{
    const int n = 30;
    std::string symbols, bonds;
    for (int i = 0; i <= n; ++i)
        symbols += i % 3 == 0 ? "N " : "C ";
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            bonds += std::to_string(i) + "-" + std::to_string(j) + " ";
    bonds += "0-" + std::to_string(n);
    for (const bool smallest : {false, true}) {
        Sketch s(symbols.c_str(), bonds.c_str(), 3);
        RingPerception rp(s.molecule.get());
        rp.SetApplyPerception(true);
        rp.SetFindSmallestSetOfRings(smallest);
        rp.Perceive();
        ASSERT_EQ(rp.GetNumRings(), static_cast<unsigned>(n * (n - 1) / 2 - n + 1));
        for (unsigned r = 0; r < rp.GetNumRings(); ++r) {
            OrdCollection atoms, ringBonds;
            rp.GetRingAtoms(r, atoms);
            rp.GetRingBonds(r, ringBonds);
            EXPECT_EQ(ringBonds.GetNumItems(), atoms.GetNumItems()) << "ring " << r;
        }
        for (std::size_t b = 0; b + 1 < s.bonds.size(); ++b)
            EXPECT_TRUE(s.bonds[b]->IsInRing()) << b;
        EXPECT_FALSE(s.bonds.back()->IsInRing());
    }
}

// The search numbers atoms in their scratch words while it runs; a caller's own words survive.
TEST(RingPerception, ScratchWordsAreGivenBack)
{
    Sketch s("C C C C C C N", "0=1 1-2 2=3 3-4 4=5 5-0 0-6");
    int mine[7] = {};
    for (int k = 0; k < 7; ++k)
        s.atoms[k]->SetTempData(&mine[k], false);
    Perceive(s, true, true);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(s.atoms[k]->GetTempData(), &mine[k]) << k;
}

// Random connected and disconnected graphs: the in-ring flags are exactly the bonds that are
// not bridges, and the ring count is bonds - atoms + fragments.
TEST(RingPerception, RingBondsAreTheNonBridgesOfRandomGraphs)
{
    std::mt19937 random(12345);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 2 + static_cast<int>(random() % 30);
        const int m = static_cast<int>(random() % (2 * n));
        std::set<std::pair<int, int>> edges;
        for (int k = 0; k < m; ++k) {
            int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
            if (a != b)
                edges.insert({std::min(a, b), std::max(a, b)});
        }
        std::string atoms, bonds;
        for (int i = 0; i < n; ++i)
            atoms += "C ";
        for (auto [a, b] : edges)
            bonds += std::to_string(a) + "-" + std::to_string(b) + " ";
        Sketch s(atoms.c_str(), bonds.c_str(), trial);
        const Result r = Perceive(s, trial % 2 == 0, false);

        const std::vector<std::pair<int, int>> list(edges.begin(), edges.end());
        const auto fragments = [&](int skip) {
            std::vector<int> root(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                root[i] = i;
            const auto find = [&](int x) {
                while (root[x] != x)
                    x = root[x] = root[root[x]];
                return x;
            };
            int count = n;
            for (int k = 0; k < static_cast<int>(list.size()); ++k) {
                if (k == skip)
                    continue;
                const int a = find(list[k].first), b = find(list[k].second);
                if (a != b) {
                    root[a] = b;
                    --count;
                }
            }
            return count;
        };
        const int whole = fragments(-1);
        EXPECT_EQ(r.rings, static_cast<unsigned>(static_cast<int>(list.size()) - n + whole)) << trial;
        for (int k = 0; k < static_cast<int>(list.size()); ++k) {
            const bool bridge = fragments(k) > whole;
            EXPECT_EQ(s.BondBetween(list[k].first, list[k].second)->IsInRing(), !bridge) << trial << " bond " << k;
        }
    }
}

} // namespace
} // namespace Halcyne

namespace Halcyne {
namespace {

// One molecule of the RDKit reference and what RDKit found in it.
struct ReferenceMolecule {
    std::string name;
    bool exocyclicDouble = false;
    unsigned rings = 0;
    std::vector<std::pair<std::string, int>> atoms; // symbol, formal charge
    struct Link {
        int a, b, order;
        bool inRing;
    };
    std::vector<Link> bonds;
    std::multiset<std::size_t> sizes;
    std::vector<int> aromatic;
};

std::vector<ReferenceMolecule> ReadReference()
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/ring_reference.txt");
    std::vector<ReferenceMolecule> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        if (tag == "M") {
            ReferenceMolecule m;
            int atoms = 0, bonds = 0, exo = 0;
            f >> m.name >> atoms >> bonds >> m.rings >> exo;
            m.exocyclicDouble = exo != 0;
            out.push_back(std::move(m));
        } else if (tag == "A") {
            std::string symbol;
            int charge = 0;
            f >> symbol >> charge;
            out.back().atoms.push_back({symbol, charge});
        } else if (tag == "B") {
            ReferenceMolecule::Link l{};
            int inRing = 0;
            f >> l.a >> l.b >> l.order >> inRing;
            l.inRing = inRing != 0;
            out.back().bonds.push_back(l);
        } else if (tag == "S") {
            for (std::size_t n; f >> n;)
                out.back().sizes.insert(n);
        } else if (tag == "R") {
            for (int k; f >> k;)
                out.back().aromatic.push_back(k);
        }
    }
    return out;
}

// 728 drug-like molecules (rdkit-data, written by make_ring_reference.py beside this file):
// ring counts and ring bonds equal RDKit's, refined ring sizes its smallest set of smallest
// rings, and aromatic atoms its own where no ring atom carries an exocyclic double bond (RDKit
// calls pyridones aromatic; the pi count of one ring does not). Atoms are made in two orders.
TEST(RingPerception, AgreesWithRdkitOnDrugLikeMolecules)
{
    const std::vector<ReferenceMolecule> molecules = ReadReference();
    ASSERT_EQ(molecules.size(), 728u);
    int compared = 0, aromaticCompared = 0;
    for (const ReferenceMolecule& ref : molecules) {
        for (int order : {0, 1}) {
            auto molecule = std::make_unique<Molecule>(nullptr);
            const std::size_t n = ref.atoms.size();
            std::vector<Atom3d*> atoms(n, nullptr);
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t i = order == 0 ? k : n - 1 - k;
                atoms[i] = new Atom3d(molecule.get(), ref.atoms[i].first.c_str());
                if (ref.atoms[i].second != 0)
                    atoms[i]->SetFormalCharge(ref.atoms[i].second, 1);
            }
            std::vector<Bond*> bonds;
            for (const auto& l : ref.bonds) {
                const Bond::BondType type = l.order == 2 ? Bond::Double : l.order == 3 ? Bond::Triple : Bond::Single;
                bonds.push_back(atoms[l.a]->MakeBond(atoms[l.b], type));
            }
            RingPerception rp(molecule.get());
            rp.SetApplyPerception(true);
            rp.SetFindSmallestSetOfRings(true);
            rp.SetApplyAromaticity(true);
            rp.Perceive();

            EXPECT_EQ(rp.GetNumRings(), ref.rings) << ref.name;
            for (std::size_t k = 0; k < bonds.size(); ++k)
                EXPECT_EQ(bonds[k]->IsInRing(), ref.bonds[k].inRing) << ref.name << " bond " << k;
            std::multiset<std::size_t> sizes;
            for (unsigned i = 0; i < rp.GetNumRings(); ++i) {
                OrdCollection ring;
                rp.GetRingAtoms(i, ring);
                sizes.insert(static_cast<std::size_t>(ring.GetNumItems()));
            }
            EXPECT_EQ(sizes, ref.sizes) << ref.name << " order " << order;
            ++compared;
            if (ref.exocyclicDouble)
                continue;
            std::vector<int> aromatic;
            for (std::size_t i = 0; i < n; ++i) {
                bool inAromaticBond = false;
                for (int b = 0; b < atoms[i]->GetNumBonds(); ++b)
                    inAromaticBond = inAromaticBond || atoms[i]->GetBond(b)->GetType() == Bond::Aromatic;
                if (inAromaticBond)
                    aromatic.push_back(static_cast<int>(i));
            }
            EXPECT_EQ(aromatic, ref.aromatic) << ref.name << " order " << order;
            ++aromaticCompared;
        }
    }
    EXPECT_EQ(compared, 2 * 728);
    EXPECT_GT(aromaticCompared, 2 * 500);
}

} // namespace
} // namespace Halcyne
