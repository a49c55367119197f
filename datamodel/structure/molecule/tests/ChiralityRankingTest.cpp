// The simplified priority ranking and R/S decision over a small stand-alone graph.
#include "datamodel/structure/molecule/ChiralityRanking.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Halcyne::Point3d;

// Checks RankChirality and the PriorityBranch it is tested along with on graphs built by hand,
// without any molecule objects. RankingGraph supplies the node type and the four queries through
// which the ranking reads neighbours, atomic numbers, bond types and positions. A test adds the
// centre first, hangs substituents on it in a chosen order and place, and then compares the
// result: 1 for no stereocentre, 2 for clockwise priorities seen with the lowest at the back, 3
// for the opposite sense.
struct RankingGraph {
    using Node = int;
    struct Neighbor {
        int atom, type;
    };
    // The three vectors run in parallel and a node is the index into them, so an atom has to be
    // added to all three at once.
    std::vector<int> numbers;
    std::vector<Point3d> positions;
    std::vector<std::vector<Neighbor>> bonds;

    int AddAtom(int z, const Point3d& p)
    {
        numbers.push_back(z);
        positions.push_back(p);
        bonds.emplace_back();
        return static_cast<int>(numbers.size()) - 1;
    }
    void Bond(int a, int b, int type = 1)
    {
        // The bond is entered at both ends, so neighbours and bond type can be asked from either
        // atom.
        bonds[static_cast<std::size_t>(a)].push_back({b, type});
        bonds[static_cast<std::size_t>(b)].push_back({a, type});
    }
    int AddSubstituent(int on, int z, const Point3d& p, int type = 1)
    {
        const int a = AddAtom(z, p);
        Bond(on, a, type);
        // The index is returned so that further atoms can be hung on the new one, as with the
        // hydrogens of a methyl group.
        return a;
    }

    // The caller provides room for eight entries; further neighbours are dropped and not counted.
    // They come in the order in which they were bonded, which lets a test choose the input order.
    int GetAttached(Node n, Node out[8]) const
    {
        int count = 0;
        for (const Neighbor& b : bonds[static_cast<std::size_t>(n)])
            if (count < 8)
                out[count++] = b.atom;
        return count;
    }
    int GetAtomicNumber(Node n) const { return numbers[static_cast<std::size_t>(n)]; }
    int GetBondType(Node a, Node b) const
    {
        for (const Neighbor& x : bonds[static_cast<std::size_t>(a)])
            if (x.atom == b)
                return x.type;
        // -1 tells that the two atoms are not bonded.
        return -1;
    }
    Point3d GetPosition(Node n) const { return positions[static_cast<std::size_t>(n)]; }
};

// Directions of the first three substituents, clockwise seen from +z, the fourth down -z.
const Point3d rankingUp[4] = {Point3d(1, 0, 0.33), Point3d(-0.5, -0.866, 0.33), Point3d(-0.5, 0.866, 0.33),
                              Point3d(0, 0, -1)};

// Flipping z alone reverses the handedness: the fourth substituent then points up, and seen from
// below the other three run anticlockwise.
Point3d MirrorZ(const Point3d& p) { return Point3d(p.GetX(), p.GetY(), -p.GetZ()); }

TEST(ChiralityRankingTest, HalogensRankAtFirstLevelAndMirrorImageFlips)
{
    for (bool mirror : {false, true}) {
        RankingGraph g;
        const int c = g.AddAtom(6, Point3d::origin);
        // Attached in the order H, F, Cl, Br; Br, Cl, F clockwise from +z, H at the back.
        g.AddSubstituent(c, 1, mirror ? MirrorZ(rankingUp[3]) : rankingUp[3]);
        g.AddSubstituent(c, 9, mirror ? MirrorZ(rankingUp[2]) : rankingUp[2]);
        g.AddSubstituent(c, 17, mirror ? MirrorZ(rankingUp[1]) : rankingUp[1]);
        g.AddSubstituent(c, 35, mirror ? MirrorZ(rankingUp[0]) : rankingUp[0]);
        EXPECT_EQ(Halcyne::RankChirality(g, c), mirror ? 3 : 2);
    }
}

TEST(ChiralityRankingTest, TwoMethylGroupsAreNoStereocentre)
{
    RankingGraph g;
    const int c = g.AddAtom(6, Point3d::origin);
    for (int k = 0; k < 2; ++k) {
        // Both carbons carry three hydrogens, so their branches tie at every level and the centre
        // has no ranking of four different substituents.
        const int methyl = g.AddSubstituent(c, 6, rankingUp[k]);
        for (int h = 0; h < 3; ++h)
            g.AddSubstituent(methyl, 1, rankingUp[k] * 2 + Point3d(h, 1, 0));
    }
    g.AddSubstituent(c, 9, rankingUp[2]);
    g.AddSubstituent(c, 1, rankingUp[3]);
    EXPECT_EQ(Halcyne::RankChirality(g, c), 1);
}

TEST(ChiralityRankingTest, FormylOutranksHydroxymethyl)
{
    for (bool swapPlaces : {false, true}) {
        RankingGraph g;
        const int c = g.AddAtom(6, Point3d::origin);
        // The two groups trade places while hydroxymethyl is still attached first, so the result
        // must follow the ranking and the geometry, not the order of attachment.
        const Point3d formylAt = swapPlaces ? rankingUp[1] : rankingUp[0];
        const Point3d hydroxyAt = swapPlaces ? rankingUp[0] : rankingUp[1];
        const int ch2oh = g.AddSubstituent(c, 6, hydroxyAt);
        const int o = g.AddSubstituent(ch2oh, 8, hydroxyAt * 2);
        g.AddSubstituent(o, 1, hydroxyAt * 3);
        g.AddSubstituent(ch2oh, 1, hydroxyAt * 2 + Point3d(0, 0, 1));
        g.AddSubstituent(ch2oh, 1, hydroxyAt * 2 + Point3d(0, 0, -1));
        const int cho = g.AddSubstituent(c, 6, formylAt);
        // This bond has type 4 instead of the default 1. By neighbours alone formyl offers 8 and 1
        // against 8, 1 and 1 for hydroxymethyl, so the bond type has to tip the ranking.
        g.AddSubstituent(cho, 8, formylAt * 2, 4);
        g.AddSubstituent(cho, 1, formylAt * 2 + Point3d(0, 0, 1));
        const int methyl = g.AddSubstituent(c, 6, rankingUp[2]);
        for (int h = 0; h < 3; ++h)
            g.AddSubstituent(methyl, 1, rankingUp[2] * 2 + Point3d(0, h, 1));
        g.AddSubstituent(c, 1, rankingUp[3]);
        // Formyl, hydroxymethyl, methyl: clockwise when formyl holds the first place.
        EXPECT_EQ(Halcyne::RankChirality(g, c), swapPlaces ? 3 : 2);
    }
}

TEST(ChiralityRankingTest, PlanarCentreReadsS)
{
    RankingGraph g;
    const int c = g.AddAtom(6, Point3d::origin);
    // With every z at 0 the four directions span no volume and have no handedness. The ranking is
    // still unique, so the answer is 3 and not 1.
    g.AddSubstituent(c, 35, Point3d(1, 0, 0));
    g.AddSubstituent(c, 17, Point3d(0, 1, 0));
    g.AddSubstituent(c, 9, Point3d(-1, 0, 0));
    g.AddSubstituent(c, 1, Point3d(0, -1, 0));
    EXPECT_EQ(Halcyne::RankChirality(g, c), 3);
}

TEST(ChiralityRankingTest, BranchAddsRingClosureOnceAsTerminal)
{
    // Cyclopropane ring X-A-B-X walked from X through A.
    Halcyne::PriorityBranch<int> branch;
    // The arguments are the atom, the index of its parent within the branch and the atomic number;
    // the root names itself as parent.
    EXPECT_TRUE(branch.Add(0, 0, 6)); // X
    EXPECT_TRUE(branch.Add(1, 0, 6)); // A
    EXPECT_FALSE(branch.Add(0, 1, 6)); // back to X
    EXPECT_TRUE(branch.Add(2, 1, 6)); // B
    EXPECT_FALSE(branch.Add(1, 2, 6)); // back to A
    // X is not the parent of B, so it is not refused as a step back. It is already in the branch,
    // though, and enters as a terminal copy at index 3.
    EXPECT_TRUE(branch.Add(0, 2, 6)); // X again: ring closure
    EXPECT_TRUE(branch[3].terminal);
    EXPECT_FALSE(branch.Add(5, 3, 1)); // nothing grows from a terminal node
    EXPECT_EQ(branch[1].sum, 12);
    // Depth counts steps from the root: X 0, A 1, B 2, X again 3.
    EXPECT_EQ(branch[3].depth, 3);
}

TEST(ChiralityRankingTest, SortOrdersSiblingsBySumAndMovesChildrenWithParents)
{
    Halcyne::PriorityBranch<int> branch;
    branch.Add(0, 0, 6);
    branch.Add(1, 0, 6);  // node 1
    branch.Add(2, 1, 1);  // node 2: H
    branch.Add(3, 1, 8);  // node 3: O
    branch.Add(4, 3, 1);  // node 4: H on O
    branch.Sort();
    EXPECT_EQ(branch[2].atomicNumber, 8);
    EXPECT_EQ(branch[3].atomicNumber, 1);
    // Oxygen and hydrogen swap the indices 2 and 3, so the parent index of the last hydrogen must
    // change from 3 to 2 to keep it on the oxygen.
    EXPECT_EQ(branch[4].parent, 2);

    Halcyne::PriorityBranch<int> shorter;
    shorter.Add(0, 0, 6);
    shorter.Add(1, 0, 6);
    // The shorter branch has the same first two atoms and then ends, which ranks it lower. The
    // reverse comparison must be false for the order to be usable.
    EXPECT_TRUE(shorter.IsLess(branch));
    EXPECT_FALSE(branch.IsLess(shorter));
    EXPECT_FALSE(shorter == branch);
}

} // namespace
