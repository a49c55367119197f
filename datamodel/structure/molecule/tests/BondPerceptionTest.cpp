// Bond perception from coordinates: the pair rule, numbering in the grid's order, agreement
// with a brute-force search and with the neighbour grid's own walk, and the atoms it refuses.
#include "core/NeighborList.h"
#include "core/RandomSequence.h"
#include "datamodel/structure/molecule/BondingPairs.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace Halcyne {
namespace {

using namespace StructureTest;

// Every bond below the holder as (lower atom index, higher atom index) -> (identifier, whether
// the lower atom is the bond's first atom).
std::map<std::pair<int, int>, std::pair<int, bool>> PerceivedBonds(const std::vector<Atom3d*>& atoms)
{
    std::map<const Bondable*, int> index;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        index[atoms[i]] = static_cast<int>(i);
    std::map<std::pair<int, int>, std::pair<int, bool>> bonds;
    for (const Atom3d* atom : atoms) {
        for (int b = 0; b < atom->GetNumBonds(); ++b) {
            const Bond* bond = atom->GetBond(b);
            const int i = index[bond->GetAtom1()];
            const int j = index[bond->GetAtom2()];
            bonds[{std::min(i, j), std::max(i, j)}] = {bond->GetID(), i < j};
        }
    }
    return bonds;
}

// Every pair within bonding distance, by brute force over all pairs.
std::set<std::pair<int, int>> PairsWithinBondingDistance(const std::vector<Atom3d*>& atoms)
{
    std::set<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        for (std::size_t j = i + 1; j < atoms.size(); ++j)
            if (BondingPairs::IsWithinBondingDistance(atoms[i]->GetBondingRadius(), atoms[j]->GetBondingRadius(),
                                                      Distance2(atoms[i]->GetXYZ(), atoms[j]->GetXYZ())))
                pairs.insert({static_cast<int>(i), static_cast<int>(j)});
    return pairs;
}

// The numbers bond perception gives the pairs that it is to bond (toBond), in the order in
// which its neighbour grid's walk over the atoms meets them.
std::map<std::pair<int, int>, int> GridWalkOrder(const std::vector<Atom3d*>& atoms,
                                                 const std::set<std::pair<int, int>>& toBond)
{
    double cellSize = 0;
    for (const Atom3d* a : atoms)
        cellSize = std::max(cellSize, 2.0 * a->GetBondingRadius());
    NeighborList grid(cellSize, 1003);
    for (const Atom3d* a : atoms)
        grid.Add(a->GetXYZ());
    std::map<std::pair<int, int>, int> walkOrder;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        std::vector<int> near;
        grid.GetNeighbors(atoms[i]->GetXYZ(), near);
        for (const int j : near) {
            const std::pair<int, int> pair{std::min<int>(static_cast<int>(i), j), std::max<int>(static_cast<int>(i), j)};
            if (j != static_cast<int>(i) && toBond.count(pair) != 0 && walkOrder.count(pair) == 0) {
                const int id = static_cast<int>(walkOrder.size()) + 1;
                walkOrder[pair] = id;
            }
        }
    }
    return walkOrder;
}

TEST(BondPerception, PairRuleByDistanceAndBondingRadii)
{
    struct Case {
        const char* a;
        const char* b;
        double distance;
        bool bonded;
    } cases[] = {
        {"C", "C", 1.5, true},   {"C", "C", 1.8, false}, {"O", "H", 0.96, true}, {"C", "H", 1.09, true},
        {"Na", "Cl", 1.1, true}, // sodium's bonding radius is 0: chlorine's alone counts
        {"Na", "Cl", 1.2, false}, {"Na", "Na", 0.3, false}, {"S", "S", 2.05, true},
    };
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        AddAtom(holder.get(), c.a, Point3d(0, 0, 0));
        AddAtom(holder.get(), c.b, Point3d(c.distance, 0, 0));
        EXPECT_EQ(Atom::ConstructBonds(holder.get()), c.bonded ? 1 : 0) << c.a << "-" << c.b << " " << c.distance;
    }
}

TEST(BondPerception, PairExactlyAtTheSumOfRadiiIsBonded)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    const float sum = a->GetBondingRadius() + a->GetBondingRadius();
    Atom3d* b = AddAtom(holder.get(), "C", Point3d(sum, 0, 0));
    ASSERT_EQ(Distance2(a->GetXYZ(), b->GetXYZ()), static_cast<double>(sum) * sum);
    EXPECT_EQ(Atom::ConstructBonds(holder.get()), 1);
}

// Atoms closer than 0.4 are the same atom read twice: neither perception nor the one-pair test
// bonds them, whatever their radii; from 0.4 on the radii decide as before.
TEST(BondPerception, AtomsCloserThanFourTenthsAreNotBonded)
{
    struct Case {
        const char* a;
        const char* b;
        double distance;
        bool bonded;
    } cases[] = {
        {"C", "C", 0.0, false}, {"C", "C", 0.05, false}, {"C", "C", 0.39, false}, {"C", "H", 0.2, false},
        {"H", "H", 0.39, false}, {"C", "C", 0.4, true},  {"C", "C", 0.41, true},  {"H", "H", 0.41, true},
        {"I", "I", 0.399, false}, {"I", "I", 0.41, true},
    };
    for (const Case& c : cases) {
        auto holder = MakeHolder();
        AddAtom(holder.get(), c.a, Point3d(0, 0, 0));
        AddAtom(holder.get(), c.b, Point3d(c.distance, 0, 0));
        EXPECT_EQ(Atom::ConstructBonds(holder.get()), c.bonded ? 1 : 0) << c.a << "-" << c.b << " " << c.distance;
        auto single = MakeHolder();
        Atom3d* p = AddAtom(single.get(), c.a, Point3d(0, 0, 0));
        Atom3d* q = AddAtom(single.get(), c.b, Point3d(c.distance, 0, 0));
        EXPECT_EQ(p->ConditionalBondAtoms(q) != nullptr, c.bonded) << c.a << "-" << c.b << " " << c.distance;
    }
}

TEST(BondPerception, NumbersBondsFromOneAndASecondRunMakesNone)
{
    auto holder = MakeHolder();
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 6; ++i)
        atoms.push_back(AddAtom(holder.get(), "C", Point3d(1.5 * i, 0.1 * (i % 2), 0)));
    EXPECT_EQ(Atom::ConstructBonds(holder.get()), 5);
    std::set<int> ids;
    for (const auto& [pair, bond] : PerceivedBonds(atoms)) {
        ids.insert(bond.first);
        EXPECT_TRUE(bond.second) << "the earlier atom is the first atom";
        EXPECT_EQ(pair.second, pair.first + 1);
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Atom::ConstructBonds(holder.get()), 0);
    EXPECT_EQ(atoms[0]->GetNumBonds(), 1);
}

TEST(BondPerception, NothingToBondWithoutAtomsOrWithoutBondingRadius)
{
    EXPECT_EQ(Atom::ConstructBonds(nullptr), 0);
    auto empty = MakeHolder();
    EXPECT_EQ(Atom::ConstructBonds(empty.get()), 0);

    // A metal crystal: every bonding radius is 0, even coincident atoms stay apart.
    auto metal = MakeHolder();
    for (const char* symbol : {"Na", "Ca", "Na", "La"})
        AddAtom(metal.get(), symbol, Point3d(0, 0, 0));
    EXPECT_EQ(Atom::ConstructBonds(metal.get()), 0);
}

TEST(BondPerception, AtomWithoutFinitePositionBondsToNothing)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C", Point3d(0, 0, 0));
    Atom3d* lost = AddAtom(holder.get(), "C", Point3d(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    AddAtom(holder.get(), "C", Point3d(1.5, 0, 0));
    EXPECT_EQ(Atom::ConstructBonds(holder.get()), 1);
    EXPECT_EQ(lost->GetNumBonds(), 0);
    EXPECT_EQ(a->ConditionalBondAtoms(lost), nullptr);
}

TEST(BondPerception, ConditionalBondAtomsNeverDoublesOrSelfBonds)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* b = AddAtom(holder.get(), "O", Point3d(1.2, 0, 0));
    EXPECT_EQ(a->ConditionalBondAtoms(a), nullptr);
    Bond* bond = a->ConditionalBondAtoms(b);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetAtom1(), a);
    EXPECT_EQ(bond->GetType(), Bond::Single);
    EXPECT_EQ(b->ConditionalBondAtoms(a), nullptr);
    EXPECT_EQ(a->GetNumBonds(), 1);
}

// Random clouds of mixed elements: the bonds are exactly the brute-force pairs of the rule,
// numbered in the order of the neighbour grid's walk over the atoms, also far from the origin.
TEST(BondPerception, RandomCloudsMatchBruteForceAndTheGridWalk)
{
    const char* symbols[] = {"C", "C", "N", "O", "H", "H", "S", "Na", "P"};
    for (const double offset : {0.0, 1.0e4, -1.0e4}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            auto holder = MakeHolder();
            RandomInteger generator(seed);
            UniformRandomSequence coordinate(generator, -6, 6);
            std::vector<Atom3d*> atoms;
            for (int i = 0; i < 400; ++i) {
                const char* symbol = symbols[generator() % 9];
                atoms.push_back(AddAtom(holder.get(), symbol,
                                        Point3d(offset + coordinate(), -offset + coordinate(), offset + coordinate())));
            }

            // Brute force of the rule, and the grid walk of bond perception with NeighborList.
            const std::set<std::pair<int, int>> expected = PairsWithinBondingDistance(atoms);
            std::map<std::pair<int, int>, int> walkOrder = GridWalkOrder(atoms, expected);

            const int made = Atom::ConstructBonds(holder.get());
            EXPECT_EQ(made, static_cast<int>(expected.size()));
            const auto bonds = PerceivedBonds(atoms);
            ASSERT_EQ(bonds.size(), expected.size()) << offset << " " << seed;
            for (const auto& [pair, bond] : bonds) {
                EXPECT_EQ(expected.count(pair), 1u);
                EXPECT_EQ(bond.first, walkOrder[pair]) << pair.first << "-" << pair.second;
                EXPECT_TRUE(bond.second);
            }
        }
    }
}

// Copies of a file read over each other put hundreds of atoms within bonding distance of each
// other. Some pairs are bonded beforehand, from either end (as connectivity records do): the
// rest are bonded once each, numbered in the grid walk's order, and none is doubled.
TEST(BondPerception, CrowdedSpotWithBondsMadeBefore)
{
    const char* symbols[] = {"C", "C", "N", "O", "H", "H"};
    for (uint32_t seed : {4u, 5u}) {
        auto holder = MakeHolder();
        RandomInteger generator(seed);
        UniformRandomSequence coordinate(generator, -1.2, 1.2);
        std::vector<Atom3d*> atoms;
        for (int i = 0; i < 300; ++i)
            atoms.push_back(AddAtom(holder.get(), symbols[generator() % 6], Point3d(coordinate(), coordinate(), coordinate())));
        const std::set<std::pair<int, int>> expected = PairsWithinBondingDistance(atoms);
        std::set<std::pair<int, int>> before;
        int k = 0;
        for (const auto& [i, j] : expected) {
            if (k++ % 7 != 0)
                continue;
            Atom3d* from = k % 2 == 0 ? atoms[static_cast<std::size_t>(i)] : atoms[static_cast<std::size_t>(j)];
            Atom3d* to = k % 2 == 0 ? atoms[static_cast<std::size_t>(j)] : atoms[static_cast<std::size_t>(i)];
            ASSERT_NE(from->ConditionalBondAtoms(to), nullptr);
            before.insert({i, j});
        }

        std::set<std::pair<int, int>> rest;
        std::set_difference(expected.begin(), expected.end(), before.begin(), before.end(), std::inserter(rest, rest.end()));
        std::map<std::pair<int, int>, int> walkOrder = GridWalkOrder(atoms, rest);

        EXPECT_EQ(Atom::ConstructBonds(holder.get()), static_cast<int>(expected.size() - before.size()));
        std::size_t listed = 0;
        for (const Atom3d* a : atoms) {
            std::set<const Bondable*> others;
            for (int b = 0; b < a->GetNumBonds(); ++b)
                others.insert(a->GetAttached(b));
            EXPECT_EQ(others.size(), static_cast<std::size_t>(a->GetNumBonds())) << "a pair bonded twice";
            listed += others.size();
        }
        EXPECT_EQ(listed, 2 * expected.size());
        EXPECT_GT(listed / atoms.size(), 40u) << "the spot is crowded";
        for (const auto& [pair, bond] : PerceivedBonds(atoms)) {
            ASSERT_EQ(expected.count(pair), 1u);
            if (before.count(pair) != 0) {
                EXPECT_EQ(bond.first, 0) << "a bond made before keeps its identifier";
                continue;
            }
            EXPECT_EQ(bond.first, walkOrder[pair]) << pair.first << "-" << pair.second;
            EXPECT_TRUE(bond.second);
        }
    }
}

TEST(BondPerception, PairsOfCellsSpreadOverAVastRangeStayApart)
{
    // Coordinates far beyond any grid: cells are renumbered, neighbours remain neighbours.
    Point3d::Array positions = {Point3d(-3e30, 0, 0), Point3d(-3e30, 0, 1.5), Point3d(3e30, 0, 0),
                                Point3d(3e30, 1.5, 0), Point3d(0, 0, 0), Point3d(0, 0, 2.5)};
    const std::vector<float> radii(positions.size(), 0.8855f);
    const auto pairs = BondingPairs::Find(positions, radii, 2 * 0.8855);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, 0);
    EXPECT_EQ(pairs[0].second, 1);
    EXPECT_EQ(pairs[1].first, 2);
    EXPECT_EQ(pairs[1].second, 3);
}

} // namespace
} // namespace Halcyne
