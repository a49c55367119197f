// The Gasteiger parameter text and the equalisation over hand-built working tables.
#include "datamodel/structure/molecule/GasteigerTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Halcyne::GasteigerParameters;
using Halcyne::GasteigerTable;

// Builds a table from heavy atoms, bonds and implicit hydrogen counts the way the charge
// calculation does: atoms first, then each atom's hydrogens, listed after its bonds.
struct GasteigerSketch {
    struct SketchBond {
        int a, b, code;
    };
    std::vector<int> elements;
    std::vector<SketchBond> bonds;
    std::vector<int> hydrogens; // implicit hydrogens per atom

    GasteigerTable Build() const
    {
        GasteigerTable table;
        for (int z : elements)
            table.AddEntry(z, false);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            for (const SketchBond& bond : bonds) {
                if (bond.a == static_cast<int>(i))
                    table.AddNeighbor(bond.a, bond.b, bond.code);
                else if (bond.b == static_cast<int>(i))
                    table.AddNeighbor(bond.b, bond.a, bond.code);
            }
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            for (int h = 0; h < (hydrogens.empty() ? 0 : hydrogens[i]); ++h) {
                const int entry = table.AddEntry(1, false);
                table.AddNeighbor(static_cast<int>(i), entry, 1);
                table.AddNeighbor(entry, static_cast<int>(i), 1);
            }
        }
        return table;
    }
};

double TableTotalCharge(const GasteigerTable& table)
{
    double total = 0;
    for (int i = 0; i < table.GetSize(); ++i)
        total += table.GetCharge(i);
    return total;
}

TEST(GasteigerParametersTest, BuiltInTableKeepsSAndPRowsInOrderAndSkipsCRows)
{
    const GasteigerParameters& p = GasteigerParameters::Get();
    EXPECT_EQ(p.damping, 0.5);
    EXPECT_EQ(p.maxIterations, 50);
    ASSERT_EQ(p.rows.size(), 45u);
    const auto& hydrogen = p.rows[0];
    EXPECT_EQ(hydrogen.element, 1);
    EXPECT_DOUBLE_EQ(hydrogen.a, 7.17);
    EXPECT_DOUBLE_EQ(hydrogen.b, (12.85 - 0.37) * 0.5);
    EXPECT_DOUBLE_EQ(hydrogen.c, 12.85 - 7.17 - (12.85 - 0.37) * 0.5);
    EXPECT_EQ(hydrogen.divisor, 0.04995004995004995);
    EXPECT_DOUBLE_EQ(p.rows[1].divisor, 1 / 19.04);
    EXPECT_EQ(p.rows[5].kind, 'P');
    EXPECT_DOUBLE_EQ(p.rows[5].b, (17.47 + 0.39) * 0.5);
    EXPECT_EQ(p.rows.back().element, 53);
}

TEST(GasteigerParametersTest, MatchTakesFirstFittingSRowElseLastSRowOfElement)
{
    const GasteigerParameters& p = GasteigerParameters::Get();
    struct Case {
        int element, bondClass, neighbors, row;
    } cases[] = {
        {1, 1, 1, 0},   // class 0 matches anything
        {6, 4, 4, 2},   {6, 4, 3, 3},  {6, 3, 2, 1}, {6, 4, 1, 4}, // no 6/4/1 row: last S row of carbon
        {7, 3, -3, 10}, {7, 3, 4, 11}, {8, 2, 1, 19}, {8, 1, 1, 17},
        {26, 0, 0, -1}, // no row for iron
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.Match(c.element, c.bondClass, c.neighbors), c.row) << c.element << " " << c.bondClass << " " << c.neighbors;
}

TEST(GasteigerParametersTest, ParseReadsKindLettersInEitherCaseUpToEndLine)
{
    const GasteigerParameters p = GasteigerParameters::Parse("d 0.25 7 1\n"
                                                             "s  1  0  0 :   0.3700   7.1700  12.8500\n"
                                                             "c  6  0  0 :   0.3700   7.1700  12.8500\n"
                                                             "garbage\n"
                                                             "e\n"
                                                             "S  9  0  0 :   3.1200  14.6600  30.8200\n");
    EXPECT_EQ(p.damping, 0.25);
    EXPECT_EQ(p.maxIterations, 7);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].kind, 'S');
}

TEST(GasteigerTableTest, MethaneConservesChargeAndConvergesEarly)
{
    GasteigerSketch methane{{6}, {}, {4}};
    GasteigerTable table = methane.Build();
    table.Equalize();
    EXPECT_NEAR(TableTotalCharge(table), 0, 1e-12);
    EXPECT_NEAR(table.GetCharge(0), -0.078, 0.002);
    EXPECT_NEAR(table.GetCharge(1), 0.0195, 0.001);
    EXPECT_EQ(table.GetLowest(), table.GetCharge(0));
    EXPECT_EQ(table.GetHighest(), table.GetCharge(1));
    EXPECT_GT(table.GetPasses(), 1);
    EXPECT_LT(table.GetPasses(), 50);
    EXPECT_EQ(table.GetRow(0), 2);
}

TEST(GasteigerTableTest, ChargedGroupsGetTheirFixedCharges)
{
    struct Case {
        const char* name;
        GasteigerSketch sketch;
        std::vector<int> groups; // expected group code per heavy atom
        double total;
    } cases[] = {
        // acetate: CH3-C(=O)-O(-)
        {"carboxylate", {{6, 6, 8, 8}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, {3, 0, 0, 0}}, {0, 0, 1, 1}, -1.0},
        // acetic acid: the hydroxyl oxygen is not terminal
        {"carboxylic acid", {{6, 6, 8, 8}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, {3, 0, 0, 1}}, {0, 0, 0, 0}, 0.0},
        // nitromethane drawn N(=O)(-O)-C
        {"nitro", {{7, 8, 8, 6}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}, {0, 0, 0, 3}}, {2, 1, 1, 0}, 0.0},
        // ammonium: four hydrogens on nitrogen
        {"ammonium", {{7}, {}, {4}}, {2}, 1.0},
        // methyl phosphate oxygens
        {"phosphate", {{15, 8, 8, 8, 8}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, {0, 0, 0, 0, 0}}, {0, 1, 1, 1, 1}, -2.0},
        // a carbanion: below carbon's valence, with hydrogens present
        {"carbanion", {{6}, {}, {3}}, {4}, -1.0},
    };
    for (const Case& c : cases) {
        GasteigerTable table = c.sketch.Build();
        table.Equalize();
        for (std::size_t i = 0; i < c.groups.size(); ++i)
            EXPECT_EQ(table.GetGroup(static_cast<int>(i)), c.groups[i]) << c.name << " atom " << i;
        EXPECT_NEAR(TableTotalCharge(table), c.total, 1e-9) << c.name;
        EXPECT_NEAR(table.GetTotal(), c.total, 1e-9) << c.name;
        EXPECT_LE(table.GetPasses(), 50) << c.name;
    }
}

TEST(GasteigerTableTest, AmmoniumTakesNitrogensLastSRow)
{
    GasteigerSketch ammonium{{7}, {}, {4}};
    GasteigerTable table = ammonium.Build();
    table.Equalize();
    EXPECT_EQ(table.GetRow(0), 11);
    EXPECT_EQ(table.GetBondOrderSum(0), 4);
}

TEST(GasteigerTableTest, LoneHydrogenIsGroupFiveOnlyWithoutNeighbours)
{
    GasteigerTable hydride;
    hydride.AddEntry(1, false);
    hydride.Equalize();
    EXPECT_EQ(hydride.GetGroup(0), 5);
    EXPECT_DOUBLE_EQ(hydride.GetCharge(0), 1.0);
    EXPECT_EQ(hydride.GetHighest(), 1.0);

    GasteigerSketch dihydrogen{{1}, {}, {1}};
    GasteigerTable h2 = dihydrogen.Build();
    h2.Equalize();
    EXPECT_EQ(h2.GetGroup(0), 0);
    EXPECT_DOUBLE_EQ(h2.GetCharge(0), 0.0);
}

TEST(GasteigerTableTest, NLPLowersTheBondOrderSum)
{
    GasteigerTable table;
    table.AddEntry(7, true);
    for (int i = 0; i < 3; ++i) {
        const int h = table.AddEntry(1, false);
        table.AddNeighbor(0, h, 1);
        table.AddNeighbor(h, 0, 1);
    }
    table.Equalize();
    EXPECT_EQ(table.GetBondOrderSum(0), 2);
}

TEST(GasteigerTableTest, CrowdedAtomWithMoreThanTenNeighboursKeepsAllAndConserves)
{
    GasteigerSketch crowded{{26}, {}, {12}};
    GasteigerTable table = crowded.Build();
    ASSERT_EQ(table.GetNumNeighbors(0), 12);
    table.Equalize();
    // Iron has no row: its electronegativity is 0 and, as the donor of every pair, its
    // divisor 0 lets no charge move.
    EXPECT_EQ(table.GetRow(0), -1);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(table.GetCharge(i), 0.0);
}

// A table whose entries use more rows than a byte can number finds each entry's terms by its
// row: every pair of a large table ends as it does alone, where its few rows fit a byte.
TEST(GasteigerTableTest, ManyRowsInOneTableGiveEachPairItsOwnTerms)
{
    constexpr int kPairs = 130; // 260 rows in use, beyond the 252 a byte leaves for rows
    std::string text = "d 0.5 3\n";
    char line[80];
    for (int k = 0; k < 2 * kPairs; ++k) {
        // Pairs far apart in electronegativity, so that no pass of three falls below the limit.
        const double neutral = (k % 2 == 0 ? 5.0 : 9.0) + 0.013 * k;
        std::snprintf(line, sizeof line, "S%3d  0  0 : %8.4f %8.4f %8.4f\n", 100 + k, 1.0 + 0.01 * k, neutral,
                      12.0 + 0.017 * k);
        text += line;
    }
    const GasteigerParameters parameters = GasteigerParameters::Parse(text);
    ASSERT_EQ(parameters.rows.size(), static_cast<std::size_t>(2 * kPairs));
    ASSERT_EQ(parameters.maxIterations, 3);

    GasteigerTable all;
    for (int k = 0; k < 2 * kPairs; ++k)
        all.AddEntry(100 + k, false);
    for (int k = 0; k < 2 * kPairs; ++k)
        all.AddNeighbor(k, k ^ 1, GasteigerTable::SingleCode);
    all.Equalize(parameters);
    ASSERT_EQ(all.GetPasses(), 3);

    for (int pair = 0; pair < kPairs; ++pair) {
        GasteigerTable alone;
        alone.AddEntry(100 + 2 * pair, false);
        alone.AddEntry(101 + 2 * pair, false);
        alone.AddNeighbor(0, 1, GasteigerTable::SingleCode);
        alone.AddNeighbor(1, 0, GasteigerTable::SingleCode);
        alone.Equalize(parameters);
        ASSERT_EQ(alone.GetPasses(), 3);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(all.GetRow(2 * pair + i), 2 * pair + i);
            EXPECT_EQ(all.GetCharge(2 * pair + i), alone.GetCharge(i)) << "pair " << pair;
        }
        EXPECT_NE(alone.GetCharge(0), 0.0);
    }
}

} // namespace
