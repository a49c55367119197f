// Hydrogen-bond energies and the structure letters of backbones and hand-made bond tables.
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/tests/BackboneTestGeometry.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>

using namespace Halcyne;
using namespace Halcyne::Protein;

namespace assignment_test {

// Uniform numbers in [0, 1) from a fixed seed.
class Draws {
public:
    // The seed fixes the sequence, so a failing round comes back on every run with the same
    // standard library.
    explicit Draws(unsigned seed) : m_engine(seed) {}
    double Next() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937 m_engine;
};

// A table of n residues whose only bonds are the given (acceptor, donor) pairs.
HydrogenBondTable BondsOf(std::size_t n, const std::vector<std::pair<int, int>>& pairs, double energy = -2.0)
{
    HydrogenBondTable bonds;
    bonds.Reset(n);
    for (const auto& [a, d] : pairs) {
        const auto i = static_cast<std::size_t>(d);
        // An energy of 0 marks a free slot. A donor's first pair fills slot 1 and its second slot
        // 2; a third would overwrite the second, so list each donor at most twice.
        if (bonds.energy1[i] == 0.0) {
            bonds.acceptor1[i] = a;
            bonds.energy1[i] = energy;
        } else {
            bonds.acceptor2[i] = a;
            bonds.energy2[i] = energy;
        }
    }
    return bonds;
}

// Every donor against every acceptor in index order, as the grid must reproduce.
HydrogenBondTable AllPairBonds(const std::vector<BackboneResidue>& residues)
{
    HydrogenBondTable bonds;
    bonds.Reset(residues.size());
    // Residue 0 has no residue before it from which to place an amide hydrogen, so it is not tried
    // as a donor.
    for (std::size_t i = 1; i < residues.size(); ++i) {
        const BackboneResidue& d = residues[i];
        if (d.isProline || !d.hasCAlpha || !d.hasNitrogen || !d.hasHydrogen)
            continue;
        for (std::size_t j = 0; j < residues.size(); ++j) {
            const BackboneResidue& a = residues[j];
            // The residue itself and the one before it, whose carbonyl shares the peptide bond
            // with this NH, do not count as acceptors. Alpha carbons exactly 8 apart are already
            // too far.
            if (j == i || j + 1 == i || !a.hasCAlpha || !a.hasOxygen || !a.hasCarbon ||
                Distance(a.cAlpha, d.cAlpha) >= 8.0)
                continue;
            const double E = 27.888 * (1 / Distance(a.oxygen, d.nitrogen) + 1 / Distance(a.carbon, d.hydrogen) -
                                       1 / Distance(a.oxygen, d.hydrogen) - 1 / Distance(a.carbon, d.nitrogen));
            if (E < bonds.energy1[i]) {
                // The old best moves down to second place before it is overwritten. At the start
                // both energies are 0, so the test fails and no blank entry is copied. Energies of
                // -1, then -3, then -2 end as -3 first and -2 second.
                if (bonds.energy1[i] < bonds.energy2[i]) {
                    bonds.energy2[i] = bonds.energy1[i];
                    bonds.acceptor2[i] = bonds.acceptor1[i];
                }
                bonds.acceptor1[i] = static_cast<int>(j);
                bonds.energy1[i] = E;
            } else if (E < bonds.energy2[i]) {
                bonds.acceptor2[i] = static_cast<int>(j);
                bonds.energy2[i] = E;
            }
        }
    }
    return bonds;
}

std::string Letters(const std::vector<SecondaryStructure>& s)
{
    std::string out;
    // The lookup relies on the enumerators running Coil, Helix, Sheet, Turn from 0 up.
    for (const SecondaryStructure e : s)
        out += "CHET"[e];
    return out;
}

} // namespace assignment_test

using namespace assignment_test;

TEST(AmideHydrogen, LiesOnTheBisectorAwayFromBothNeighbours)
{
    // The unit vectors to the two neighbours add up to (1, 1, 0); the hydrogen goes one unit the
    // other way, to -1 / sqrt(2) in x and y.
    const Point3d h = PlaceAmideHydrogen(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0));
    EXPECT_NEAR(h.GetX(), -0.70710678, 1e-6);
    EXPECT_NEAR(h.GetY(), -0.70710678, 1e-6);
    EXPECT_EQ(h.GetZ(), 0.0);
}

TEST(StructureLetters, IdealAlphaHelixPatternGivesHelixFromResidueOne)
{
    // Bonds from each residue i to i - 4 make 4-turns starting at 0 to 7. Two consecutive turns
    // begin a helix one residue after the first turn's start, so residue 0 stays coil.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 4; i <= 11; ++i)
        pairs.emplace_back(i - 4, i);
    EXPECT_EQ(AssignStructureLetters(BondsOf(12, pairs)), "CHHHHHHHHHHH");
}

TEST(StructureLetters, EnergyOfExactlyMinusHalfIsNoBond)
{
    std::vector<std::pair<int, int>> pairs;
    for (int i = 4; i <= 11; ++i)
        pairs.emplace_back(i - 4, i);
    EXPECT_EQ(AssignStructureLetters(BondsOf(12, pairs, -0.5)), "CCCCCCCCCCCC");
    EXPECT_EQ(AssignStructureLetters(BondsOf(12, pairs, -0.5000001)), "CHHHHHHHHHHH");
}

TEST(StructureLetters, TurnsThreeTenHelicesAndShortRuns)
{
    struct Case {
        std::size_t n;
        std::vector<std::pair<int, int>> bonds;
        std::string letters;
    };
    const Case cases[] = {
        // one 3-turn: its inner residues are a turn
        {8, {{1, 4}}, "CCTTCCCC"},
        // two consecutive 3-turns: a 3-10 helix of three residues
        {8, {{1, 4}, {2, 5}}, "CCGGGCCC"},
        // a run still open at the end of the chain reaches its last residue
        {8, {{3, 6}, {4, 7}}, "CCCCGGGG"},
        // an alpha helix cuts a 3-10 run to two residues, which become turns
        {10, {{1, 4}, {2, 5}, {3, 7}, {4, 8}}, "CCTTHHHHCC"},
        // two consecutive 5-turns: a pi helix of five residues
        {9, {{0, 5}, {1, 6}}, "CIIIIICCC"},
        // the same at the end of the chain
        {9, {{4, 7}, {5, 8}, {2, 6}, {3, 7}}, "CCCHHHHTT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignStructureLetters(BondsOf(c.n, c.bonds)), c.letters) << c.letters;
}

// In the first case four bonds give three bridges: (2, 14) and (4, 12) are bonded both ways, and
// (3, 13) follows from the bonds 2-14 and 12-4 on either side of it.
TEST(StructureLetters, LaddersAndIsolatedBridges)
{
    // Antiparallel pairs (2,14), (3,13), (4,12): three consecutive bridges make a ladder.
    EXPECT_EQ(AssignStructureLetters(BondsOf(20, {{2, 14}, {14, 2}, {4, 12}, {12, 4}})), "CCEEECCCCCCCEEECCCCC");
    // One isolated bridge is not marked.
    EXPECT_EQ(AssignStructureLetters(BondsOf(20, {{2, 14}, {14, 2}})), std::string(20, 'C'));
    // Parallel: Hbond(i-1, j) and Hbond(j, i+1) for i = 3, 4 and j = 12, 13.
    EXPECT_EQ(AssignStructureLetters(BondsOf(20, {{2, 12}, {12, 4}, {3, 13}, {13, 5}})), "CCCEECCCCCCCEECCCCCC");
}

TEST(StructureLetters, BulgeJoinsBridgesTwoApart)
{
    // Antiparallel bridges at 2 and 4 (partners 14 and 11, three apart), each isolated.
    const std::string letters = AssignStructureLetters(BondsOf(20, {{2, 14}, {14, 2}, {4, 11}, {11, 4}}));
    // Residues 3, 12 and 13 have no bridge of their own; they are marked because the bulge joins
    // the two bridges into one ladder.
    EXPECT_EQ(letters, "CCEEECCCCCCEEEECCCCC");
}

TEST(FindBridges, PartnersFromTheBondsMatchTheWalkOverAllPairs)
{
    Draws random(7);
    for (int round = 0; round < 200; ++round) {
        const int n = 12 + static_cast<int>(random.Next() * 40);
        HydrogenBondTable bonds;
        bonds.Reset(static_cast<std::size_t>(n));
        for (int d = 0; d < n; ++d) {
            const auto i = static_cast<std::size_t>(d);
            bonds.acceptor1[i] = static_cast<int>(random.Next() * n);
            bonds.acceptor2[i] = static_cast<int>(random.Next() * n);
            // Acceptors are filled in even when the energy is 0, so the search must look at the
            // energy and not just the index. An acceptor may also turn out to be the donor itself.
            bonds.energy1[i] = random.Next() < 0.7 ? -1.0 : 0.0;
            bonds.energy2[i] = random.Next() < 0.5 ? -1.0 : 0.0;
        }
        BridgeTable fast(static_cast<std::size_t>(n));
        FindBridges(bonds, fast);
        BridgeTable all(static_cast<std::size_t>(n));
        // Both indices stay one short of the chain ends because the conditions read i - 1 and j +
        // 1; j starts at i + 4, the closest partner considered.
        for (int i = 1; i <= n - 2; ++i) {
            for (int j = i + 4; j <= n - 2; ++j) {
                // Pairs are walked in rising order, parallel before antiparallel, and the tables
                // are compared slot by slot below, so FindBridges has to put partners in the same
                // slots and not just find the same set.
                if ((bonds.HBond(i - 1, j) && bonds.HBond(j, i + 1)) || (bonds.HBond(j - 1, i) && bonds.HBond(i, j + 1))) {
                    all.Record(i, j, 'P');
                    all.Record(j, i, 'P');
                }
                if ((bonds.HBond(i, j) && bonds.HBond(j, i)) || (bonds.HBond(i - 1, j + 1) && bonds.HBond(j - 1, i + 1))) {
                    all.Record(i, j, 'A');
                    all.Record(j, i, 'A');
                }
            }
        }
        ASSERT_EQ(fast.partner1, all.partner1) << round;
        ASSERT_EQ(fast.partner2, all.partner2) << round;
        ASSERT_EQ(fast.type1, all.type1) << round;
        ASSERT_EQ(fast.type2, all.type2) << round;
    }
}

TEST(HydrogenBonds, IdealHelixBondsEachNHToTheCarbonylFourBefore)
{
    const auto residues = backbone_fixture::AlphaHelix(16);
    HydrogenBondTable bonds;
    ComputeHydrogenBonds(residues, bonds);
    for (int i = 4; i < 16; ++i)
        EXPECT_TRUE(bonds.HBond(i - 4, i)) << i;
    EXPECT_EQ(bonds.energy1[0], 0.0);
    const std::string letters = Letters(AssignSecondaryStructure(residues));
    EXPECT_EQ(letters.substr(0, 1), "C");
    EXPECT_EQ(letters.substr(1, 14), std::string(14, 'H'));
}

TEST(HydrogenBonds, GridFindsTheSameBondsAsEveryPair)
{
    // A helix, an extended stretch and a helix folded back on themselves by random torsions.
    Draws random(11);
    std::vector<double> phi, psi;
    for (int i = 0; i < 120; ++i) {
        const bool helix = (i / 20) % 2 == 0;
        // Stretches of 20 residues alternate between helical and random angles; the conditional
        // draws random numbers only for the latter.
        phi.push_back(helix ? -57.0 : -180.0 + 360.0 * random.Next());
        psi.push_back(helix ? -47.0 : -180.0 + 360.0 * random.Next());
    }
    auto residues = backbone_fixture::BuildBackbone(phi, psi);
    // The flags remove different roles: residue 30 can neither donate nor accept, 31 and 70 cannot
    // donate, and 50 cannot accept.
    residues[30].hasCAlpha = false;
    residues[31].isProline = true;
    residues[50].hasOxygen = false;
    residues[70].hasHydrogen = false;
    HydrogenBondTable grid;
    ComputeHydrogenBonds(residues, grid);
    const HydrogenBondTable all = AllPairBonds(residues);
    EXPECT_EQ(grid.acceptor1, all.acceptor1);
    EXPECT_EQ(grid.acceptor2, all.acceptor2);
    // Energies are compared exactly, without a tolerance, so a change in the order of the
    // arithmetic on either side can make this fail.
    EXPECT_EQ(grid.energy1, all.energy1);
    EXPECT_EQ(grid.energy2, all.energy2);
    EXPECT_EQ(AssignStructureLetters(grid), AssignStructureLetters(all));
}

TEST(HydrogenBonds, ResidueZeroAndProlinesNeverDonate)
{
    auto residues = backbone_fixture::AlphaHelix(16);
    residues[8].isProline = true;
    HydrogenBondTable bonds;
    ComputeHydrogenBonds(residues, bonds);
    EXPECT_EQ(bonds.energy1[0], 0.0);
    EXPECT_EQ(bonds.energy1[8], 0.0);
    EXPECT_EQ(bonds.energy2[8], 0.0);
    // The proline still accepts.
    EXPECT_TRUE(bonds.HBond(8, 12));
}

TEST(HydrogenBonds, MissingAlphaCarbonsDoNotShiftPartners)
{
    auto residues = backbone_fixture::AlphaHelix(20);
    residues[9].hasCAlpha = false;
    HydrogenBondTable bonds;
    ComputeHydrogenBonds(residues, bonds);
    EXPECT_EQ(bonds.energy1[9], 0.0); // no donor without its alpha carbon
    for (int i = 4; i < 20; ++i) {
        // Residue 9 is left out as the donor and, at i = 13, as the acceptor. The other bonds must
        // keep their chain indices: numbered among the present alpha carbons only, acceptor 10
        // would turn into 9.
        if (i == 9 || i - 4 == 9)
            continue;
        EXPECT_TRUE(bonds.HBond(i - 4, i)) << i;
    }
    EXPECT_FALSE(bonds.HBond(9, 13)); // nor an acceptor outside the grid
}

TEST(HydrogenBonds, ChainsTooShortToBondAreCoil)
{
    // No residues give an empty result, while a single one still gets its letter.
    EXPECT_TRUE(AssignSecondaryStructure({}).empty());
    EXPECT_EQ(Letters(AssignSecondaryStructure(backbone_fixture::AlphaHelix(1))), "C");
}
