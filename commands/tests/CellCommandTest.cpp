// The crystal cell commands: their text forms, new geometry with and without kept fractional
// coordinates (Cartesian positions checked against gemmi's orthogonalization, table made with
// testdata/commands/cell_orthogonalize.py), a new cell around a model, and space groups.
#include "commands/CellCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace commandtest {
namespace {

using namespace Halcyne;

// Walks the tree below the root and returns the first Cell3d it meets, or null when the document
// holds none. The cast relies on the iterator's class filter, so the type passed to it and the
// cast must stay the same.
Cell3d* FirstCell(const ChemDoc& doc)
{
    DescendentIterator it(doc.GetTreeRoot(), Cell3d::classType, false);
    return static_cast<Cell3d*>(it.GetNext());
}

// Each row gives the text, whether a command is made at all, and the three lengths and three
// angles it should then report.
TEST(CellText, ParametersTakeSixWordsAsAbsoluteValues)
{
    struct Case {
        const char* text;
        bool made;
        float lengths[3];
        float angles[3];
    };
    // Signs are dropped, so -80 reads as 80, and an angle of 200 comes back as 180. A word that is
    // no finite number falls back to 10 for a length and 90 for an angle without spoiling its
    // neighbours. Five words are too few, and no command is made.
    const Case cases[] = {
        {"5 6 7 90 90 200", true, {5, 6, 7}, {90, 90, 180}},
        {"-5 6 -7 -80 90 100", true, {5, 6, 7}, {80, 90, 100}},
        {"x 6 nan 90 inf 95", true, {10, 6, 10}, {90, 90, 95}},
        {"5 6 7 90 90", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<CmdCellParameters> command = CmdCellParameters::Create(c.text);
        // Comparing the null state with the flag first means the rows without a command leave
        // through the continue below, before anything is dereferenced.
        ASSERT_EQ(command != nullptr, c.made);
        if (!c.made)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(command->GetLength(i), c.lengths[i]);
            EXPECT_FLOAT_EQ(command->GetAngle(i), c.angles[i]);
        }
        // The six words hold geometry alone, so a command made from text keeps the fractional
        // coordinates.
        EXPECT_TRUE(command->GetKeepFractional());
    }
}

// Unlike the cell parameters, short or unreadable text still makes a command here; what was not
// read takes its default.
TEST(CellText, PreferencesClampTheirValues)
{
    struct Case {
        const char* text;
        int32_t hint;
        double tolerance;
        bool bonding;
        int tile[3];
    };
    // Tolerance 2 becomes 0.5 and 0.00001 becomes 0.0001; tile counts are held between 1 and 9, so
    // 0 12 -3 gives 1 9 1. Reading stops at the first value that does not parse: "3 x 4" gives 3 1
    // 1 with the 4 unused, and "nan" leaves the bonding flag and tiles after it at their defaults.
    const Case cases[] = {
        {"default 0.01 true 2 3 4", SymBuildDefault, 0.01, true, {2, 3, 4}},
        {"ONECELL 2 false 0 12 -3", SymBuildUnitCell, 0.5, false, {1, 9, 1}},
        {"original 0.00001 TRUE 99999999999999 1 1", SymBuildNoPacking, 0.0001, true, {9, 1, 1}},
        {"positions", SymBuildAsymmetricOnly, 0.001, false, {1, 1, 1}},
        {"other nan true 5 5 5", SymBuildAsymmetricOnly, 0.001, false, {1, 1, 1}},
        {"default 0.2 true 3 x 4", SymBuildDefault, 0.2, true, {3, 1, 1}},
        {"", SymBuildAsymmetricOnly, 0.001, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<CmdCellPreferences> command = CmdCellPreferences::Create(c.text);
        ASSERT_NE(command, nullptr);
        const CellBuildInfo& info = command->GetBuildInfo();
        EXPECT_EQ(info.GetSymMethod(), c.hint);
        EXPECT_DOUBLE_EQ(info.GetSameTol(), c.tolerance);
        EXPECT_EQ(info.GetProximityBonding(), c.bonding);
        EXPECT_TRUE(info.GetTile().IsSame(LatticeOffset(c.tile[0], c.tile[1], c.tile[2])));
    }
    // The longest accepted word has 123 characters: 124 are refused, and substr(1) drops one to
    // get just under the limit.
    const std::string longWord(124, 'a');
    EXPECT_EQ(CmdCellPreferences::Create(longWord.c_str()), nullptr);
    EXPECT_NE(CmdCellPreferences::Create(longWord.substr(1).c_str()), nullptr);
    EXPECT_EQ(CmdCellSpacegroup::Create(("P1 " + longWord).c_str()), nullptr);
    // Runs of blanks separate words, the case of each word is kept, and a third word is ignored.
    const std::unique_ptr<CmdCellSpacegroup> group = CmdCellSpacegroup::Create("  P21/c   B-Unique  extra");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetGroupName(), "P21/c");
    EXPECT_EQ(group->GetSetting(), "B-Unique");
}

// One reference row. The six cell values are the lengths a, b, c followed by the three angles, the
// reverse of the argument order of the Cell3d constructor and CmdCellParameters, which both take
// angles first.
struct OrthogonalizeCase {
    double cell[6];
    double fractional[3];
    double cartesian[3];
};

// gemmi.UnitCell(*cell).orthogonalize(Fractional(*fractional)).
const OrthogonalizeCase kGemmi[] = {
    {{6, 7, 8, 80, 95, 105}, {0.1, 0.2, 0.3}, {0.028480, 1.727705, 2.361210}},
    {{6, 7, 8, 80, 95, 105}, {0.25, 0.2, 0.3}, {0.928480, 1.727705, 2.361210}},
    {{6, 7, 8, 80, 95, 105}, {0.9, 0.05, 0.6}, {4.891066, 1.088892, 4.722421}},
    {{5.1, 6.2, 7.3, 90, 101.5, 90}, {0.1, 0.2, 0.3}, {0.073384, 1.240000, 2.146035}},
    {{5.1, 6.2, 7.3, 90, 101.5, 90}, {0.25, 0.2, 0.3}, {0.838384, 1.240000, 2.146035}},
    {{5.1, 6.2, 7.3, 90, 101.5, 90}, {0.9, 0.05, 0.6}, {3.716768, 0.310000, 4.292070}},
    {{12, 12, 12, 90, 90, 120}, {0.1, 0.2, 0.3}, {0.000000, 2.078461, 3.600000}},
    {{12, 12, 12, 90, 90, 120}, {0.25, 0.2, 0.3}, {1.800000, 2.078461, 3.600000}},
    {{12, 12, 12, 90, 90, 120}, {0.9, 0.05, 0.6}, {10.500000, 0.519615, 7.200000}},
};

// A monoclinic P21/c cell whose own atoms sit at the table's fractional points.
Cell3d* AddTableCell(ChemDoc& doc)
{
    // These are the values of the table's second block, so the pass with c equal to 1 in the test
    // below sets the geometry the cell already has.
    const double lengths[3] = {5.1, 6.2, 7.3};
    const double angles[3] = {90.0, 101.5, 90.0};
    auto* cell = new Cell3d(doc.GetTreeRoot(), angles, lengths, 14, "", 0);
    for (int i = 0; i < 3; ++i) {
        // Rows 0 to 2 are enough, as the same three fractional points repeat for every cell in the
        // table.
        const double* f = kGemmi[i].fractional;
        // Atoms are stored in Cartesian coordinates, so the fraction goes through the cell's own
        // matrix first. The labels A0 to A2 are what the tests look the atoms up by.
        realistic::AddAtom(cell, "C", ("A" + std::to_string(i)).c_str(),
                           Point3d(f[0], f[1], f[2]) * cell->GetFracToCart());
    }
    // The atoms are added before the build, which works from the cell's contents.
    cell->Build(Cell3d::BuildInfo(SymBuildDefault, 0.05, true, LatticeOffset(1, 1, 1)));
    return cell;
}

// With fractions kept, an atom has to move when the cell changes shape: its fraction stays and its
// Cartesian position follows the new matrix.
TEST(CellParameters, KeptFractionsGiveGemmisCartesianPositions)
{
    // The table has three rows for each cell, so 3 * c is the first row of a block and 3 * c + i
    // the row for atom i.
    for (int c = 0; c < 3; ++c) {
        const double* p = kGemmi[3 * c].cell;
        SCOPED_TRACE(c);
        ChemDoc doc;
        Cell3d* cell = AddTableCell(doc);
        // Angles come first, then lengths. Both are Point3d, so the compiler would not notice them
        // swapped.
        CmdCellParameters command(Point3d(p[3], p[4], p[5]), Point3d(p[0], p[1], p[2]), true);
        ASSERT_TRUE(command.Do(&doc));
        // The command changes the existing cell in place, which keeps the pointer valid for the
        // checks that follow.
        ASSERT_EQ(FirstCell(doc), cell);
        for (int i = 0; i < 3; ++i) {
            const OrthogonalizeCase& expected = kGemmi[3 * c + i];
            const auto* atom = static_cast<const Atom3d*>(cell->FindChild("A" + std::to_string(i)));
            const Point3d xyz = atom->GetXYZ();
            const Point3d frac = xyz * cell->GetCartToFrac();
            EXPECT_NEAR(xyz.GetX(), expected.cartesian[0], 1e-4);
            EXPECT_NEAR(xyz.GetY(), expected.cartesian[1], 1e-4);
            EXPECT_NEAR(xyz.GetZ(), expected.cartesian[2], 1e-4);
            EXPECT_NEAR(frac.GetX(), expected.fractional[0], 1e-6);
            EXPECT_NEAR(frac.GetY(), expected.fractional[1], 1e-6);
            EXPECT_NEAR(frac.GetZ(), expected.fractional[2], 1e-6);
        }
    }
}

TEST(CellParameters, WithoutKeptFractionsTheAtomsStayWhereTheyAre)
{
    ChemDoc doc;
    Cell3d* cell = AddTableCell(doc);
    // A copy of the position, not a reference, so the command cannot change it. With kept
    // fractions A2 would go from about (3.72, 0.31, 4.29) to 9 * (0.9, 0.05, 0.6) = (8.1, 0.45,
    // 5.4), far outside the tolerance.
    const Point3d before = static_cast<const Atom3d*>(cell->FindChild("A2"))->GetXYZ();
    CmdCellParameters command(Point3d(90, 90, 90), Point3d(9, 9, 9), false);
    ASSERT_TRUE(command.Do(&doc));
    const Point3d after = static_cast<const Atom3d*>(cell->FindChild("A2"))->GetXYZ();
    EXPECT_NEAR(after.GetX(), before.GetX(), 1e-6);
    EXPECT_NEAR(after.GetY(), before.GetY(), 1e-6);
    EXPECT_NEAR(after.GetZ(), before.GetZ(), 1e-6);
    // Shows that the new geometry did arrive, as the atom would also stay put if the command had
    // done nothing.
    EXPECT_DOUBLE_EQ(cell->GetA(), 9.0);
}

// With no cell in the document the command makes one and moves the top-level objects under it,
// leaving the cell as the root's sole child.
TEST(CellParameters, ANewCellHoldsTheWholeModelInItsOrder)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    new Object(doc.GetTreeRoot()); // no atoms of its own
    CmdCellParameters command(Point3d(90, 90, 90), Point3d(20, 20, 20), false);
    ASSERT_TRUE(command.Do(&doc));
    TreeRoot* root = doc.GetTreeRoot();
    ASSERT_EQ(root->GetNumChildren(), 1);
    Cell3d* cell = FirstCell(doc);
    ASSERT_EQ(root->GetChild(0), cell);
    EXPECT_EQ(cell->GetDisplayStyle(), 1);
    ASSERT_GE(cell->GetNumChildren(), 3);
    EXPECT_EQ(cell->GetChild(0)->GetLabel(), "EtOH");
    EXPECT_EQ(cell->GetChild(1)->GetLabel(), "EtOH2");

    // The same command object runs on a second document: its geometry is its own, and the document
    // comes in with Do.
    ChemDoc empty;
    EXPECT_TRUE(command.Do(&empty)) << "a cell around nothing is still a cell";
    EXPECT_NE(FirstCell(empty), nullptr);
}

TEST(CellParameters, GeometryThatMakesNoCellChangesNothing)
{
    // Each pair is angles, then lengths: a zero edge, a zero angle, and three angles that are each
    // valid but cannot meet in space, since 10 + 10 is less than 170.
    const Point3d badCells[][2] = {
        {Point3d(90, 90, 90), Point3d(0, 5, 5)},
        {Point3d(90, 90, 0), Point3d(5, 5, 5)},
        {Point3d(10, 10, 170), Point3d(5, 5, 5)},
    };
    // One fixture has no cell and the other has one, so both making a cell and changing one are
    // tried with the bad values.
    for (Fixture fixture : {Fixture::Molecule, Fixture::Cell}) {
        for (const auto& bad : badCells) {
            SCOPED_TRACE(FixtureName(fixture));
            ChemDoc doc;
            BuildFixture(doc, fixture);
            CommandHistory history(doc);
            const std::string before = DumpDocument(doc);
            CmdCellParameters command(bad[0], bad[1], true);
            EXPECT_FALSE(history.Run(command));
            EXPECT_EQ(command.GetErrorMessage(), CmdCellParameters::kBadGeometryMessage);
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
}

TEST(CellSpacegroup, KnownGroupsRebuildAndUnknownOnesAreRefused)
{
    struct Case {
        const char* name;
        bool known;
    };
    // A group is named by number or by symbol. There are 230 space groups, so 231 and 0 lie just
    // outside the range.
    const Case cases[] = {{"14", true}, {"P21/c", true}, {"Fm-3m", true}, {"P1", true},
                          {"", false},  {"231", false},  {"Xyz", false},  {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Cell);
        const std::string before = DumpDocument(doc);
        CmdCellSpacegroup command(c.name, "");
        EXPECT_EQ(command.Do(&doc), c.known);
        if (c.known) {
            // Fm-3m alone is required to alter the dump; for the other known names the return
            // value is the whole check.
            if (std::string(c.name) == "Fm-3m") {
                EXPECT_NE(DumpDocument(doc), before);
            }
        } else {
            EXPECT_EQ(command.GetErrorMessage(), "Unknown space group \"" + std::string(c.name) + "\"");
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
    // Neither of these commands makes a cell where there is none, in contrast to
    // CmdCellParameters.
    ChemDoc noCell;
    BuildFixture(noCell, Fixture::Molecule);
    EXPECT_FALSE(CmdCellSpacegroup("14", "").Do(&noCell));
    EXPECT_FALSE(CmdCellPreferences().Do(&noCell));
}

TEST(CellPreferences, RebuildsWithTheNewSettings)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Cell);
    Cell3d* cell = FirstCell(doc);
    const int before = cell->GetNumDescendents();
    const std::unique_ptr<CmdCellPreferences> command = CmdCellPreferences::Create("default 0.05 true 2 2 2");
    ASSERT_TRUE(command->Do(&doc));
    EXPECT_TRUE(cell->GetBuildInfo() == command->GetBuildInfo());
    // Two tiles along each axis make eight in all, so the rebuilt cell must hold more objects than
    // before.
    EXPECT_GT(cell->GetNumDescendents(), before);
}

} // namespace
} // namespace commandtest
