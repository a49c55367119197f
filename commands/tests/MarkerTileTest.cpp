// Markers in place of terminal atoms, and molecules tiled in a grid.
#include "commands/MarkerCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/TileCommand.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "commands/tests/EditFixtures.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace commandtest {
namespace {

using namespace Halcyne;

// Each case selects one labelled atom in a fresh document and runs the command on it. H1 and H6
// have one neighbour and Lone has none, so a marker takes their place. C1 has four neighbours, so
// Do returns false and the dump must stay the same.
TEST(AddMarker, ReplacesTerminalAtomsOnly)
{
    struct Case {
        const char* label;
        CmdAddMarker::MarkerType type;
        bool made;
        unsigned markerClass;
    };
    const Case cases[] = {{"H1", CmdAddMarker::MarkerRGroup, true, RGroup::classType},
                          {"H6", CmdAddMarker::MarkerHead, true, Head::classType},
                          {"C1", CmdAddMarker::MarkerTail, false, Tail::classType}, // four neighbours
                          {"Lone", CmdAddMarker::MarkerTail, true, Tail::classType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ChemDoc doc;
        BuildEditFixture(doc, EditFixture::Ligand);
        realistic::AddAtom(doc.GetTreeRoot(), "C", "Lone", Point3d(7, 7, 7));
        auto* atom = static_cast<Atom3d*>(Find(doc, c.label));
        const Point3d at = atom->GetXYZ();
        // The neighbour is fetched before the command runs, because afterwards the label is no
        // longer found in the document. It is null for Lone, which selects the second branch of
        // the position check below.
        Bondable* neighbour = atom->GetNumBonds() == 1 ? atom->GetAttached(0) : nullptr;
        CmdSelect(atom, 0, 0).Do(&doc);
        // The dump is taken after the selection is made, so any difference found later comes from
        // the marker command alone.
        const std::string before = DumpDocument(doc);
        CmdAddMarker command(c.type);
        // IsSuitable accepts C1 too: the neighbour count is judged only in Do.
        EXPECT_TRUE(command.IsSuitable(&doc));
        ASSERT_EQ(command.Do(&doc), c.made);
        if (!c.made) {
            EXPECT_EQ(DumpDocument(doc), before);
            continue;
        }
        EXPECT_EQ(Find(doc, c.label), nullptr);
        ASSERT_EQ(doc.GetTreeRoot()->GetNumDescendents(c.markerClass), 1);
        if (neighbour != nullptr) {
            ASSERT_EQ(neighbour->GetNumBonds() > 0, true);
            // The marker's bond is the newest one of the neighbour, so the marker is looked for at
            // the end of its attached atoms.
            auto* marker = static_cast<Atom3d*>(neighbour->GetAttached(neighbour->GetNumBonds() - 1));
            EXPECT_TRUE(marker->IsA(c.markerClass));
            // A bonded marker sits 1.55 from its neighbour, whatever the replaced atom's distance
            // was; an unbonded one keeps the atom's own position.
            EXPECT_NEAR(Distance(marker->GetXYZ(), neighbour->GetXYZ()), 1.55, 1e-5);
        } else {
            Object* marker = DescendentIterator(doc.GetTreeRoot(), c.markerClass, false).GetNext();
            EXPECT_NEAR(Distance(static_cast<Atom3d*>(marker)->GetXYZ(), at), 0.0, 1e-6);
        }
    }
}

TEST(AddMarker, TextFormsAndNames)
{
    // The words match without regard to case, and an unknown word such as "x" falls back to the R
    // group.
    const std::pair<const char*, const char*> cases[] = {
        {"RGroup", "Add RGroup(s)"}, {"head", "Add Head Marker"}, {"TAIL", "Add Tail Marker"}, {"x", "Add RGroup(s)"}};
    for (const auto& [text, name] : cases)
        EXPECT_STREQ(CmdAddMarker::Create(text)->GetName(), name) << text;
}

// With both atoms at one point the bond has no direction, and scaling a zero vector to a bond
// length would give coordinates that are not finite. The marker must then stay at (1, 1, 1).
TEST(AddMarker, AMarkerOnTopOfItsNeighbourStaysPut)
{
    ChemDoc doc;
    Atom3d* c = realistic::AddAtom(doc.GetTreeRoot(), "C", "C", Point3d(1, 1, 1));
    Atom3d* h = realistic::AddAtom(doc.GetTreeRoot(), "H", "H", Point3d(1, 1, 1));
    c->MakeBond(h, Bond::Single);
    CmdSelect(h, 0, 0).Do(&doc);
    ASSERT_TRUE(CmdAddMarker(CmdAddMarker::MarkerRGroup).Do(&doc));
    auto* marker = static_cast<Atom3d*>(c->GetAttached(0));
    const Point3d p = marker->GetXYZ();
    EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()));
    EXPECT_NEAR(Distance(p, Point3d(1, 1, 1)), 0.0, 1e-6);
}

// The search as first written: recursion, no memory of states seen.
void DigTranscribed(int c, int r, int n, double aspect, CmdTileMolecules::Grid& best)
{
    long long t = static_cast<long long>(c) * r;
    for (;;) {
        // For n = 1 the search starts at 0 by 0. The ratio is then NaN, which would pass both
        // range tests below, so it needs its own exit.
        const double ratio = static_cast<double>(c) / r;
        if (std::isnan(ratio))
            return;
        // The accepted ratios run from 1 to 1.2 times the aspect, or from 0.8 times the aspect to
        // 1 when it is below 1. Aspect 1.5 allows 1 to 1.8.
        if (aspect >= 1 ? (ratio < 1 || ratio > 1.2 * aspect) : (ratio > 1 || ratio < 0.8 * aspect))
            return;
        if (t >= n) {
            // Only a strictly smaller grid replaces the best, so among equal ones the first
            // visited wins and the order of visits matters.
            if (t < best.cells)
                best = CmdTileMolecules::Grid{c, r, static_cast<int>(t)};
            return;
        }
        // The recursion tries one more column, the loop one more row; adding c keeps t equal to c
        // times r.
        DigTranscribed(c + 1, r, n, aspect, best);
        r += 1;
        t += c;
    }
}

CmdTileMolecules::Grid LayoutTranscribed(int n, double aspect)
{
    // For n = 5 the root is 2.236, giving 3 columns and 2 rows. This starting grid is not held to
    // the ratio limits.
    const double s = std::sqrt(static_cast<double>(n));
    CmdTileMolecules::Grid grid{static_cast<int>(std::floor(s + 0.99)), static_cast<int>(std::floor(s + 0.51)), 0};
    grid.cells = grid.columns * grid.rows;
    // The search begins k below the start in both directions: n = 100 starts from 10 by 10 and
    // digs from 7 by 7.
    const int k = static_cast<int>(std::floor(std::sqrt(static_cast<double>(grid.columns))));
    DigTranscribed(grid.columns - k, grid.rows - k, n, aspect, grid);
    return grid;
}

TEST(TileMolecules, TheRememberingSearchEqualsTheRecursion)
{
    // The three aspects cover the equal, wide and tall cases, so both ratio ranges are compared.
    for (const double aspect : {1.0, 1.5, 0.7}) {
        for (int n = 1; n <= 2000; ++n) {
            const CmdTileMolecules::Grid fast = CmdTileMolecules::ComputeLayout(n, aspect);
            const CmdTileMolecules::Grid slow = LayoutTranscribed(n, aspect);
            ASSERT_EQ(fast.columns, slow.columns) << n << " at " << aspect;
            ASSERT_EQ(fast.rows, slow.rows) << n << " at " << aspect;
            ASSERT_EQ(fast.cells, slow.cells) << n << " at " << aspect;
        }
    }
    const std::tuple<int, int, int> grids[] = {{1, 1, 1}, {4, 2, 2}, {5, 3, 2}, {7, 3, 3}};
    for (const auto& [n, columns, rows] : grids) {
        EXPECT_EQ(CmdTileMolecules::ComputeLayout(n, 1.0).columns, columns) << n;
        EXPECT_EQ(CmdTileMolecules::ComputeLayout(n, 1.0).rows, rows) << n;
    }
}

TEST(TileMolecules, CellsAreSquaresOfTheLargestExtentAndACellDocumentIsNotSuitable)
{
    ChemDoc doc;
    auto* rod = new Molecule(doc.GetTreeRoot());
    realistic::AddAtom(rod, "C", "R1", Point3d(0, 0, 0));
    realistic::AddAtom(rod, "C", "R2", Point3d(10, 0, 0));
    CmdTileMolecules tile;
    EXPECT_TRUE(tile.IsSuitable(&doc));
    ASSERT_TRUE(tile.Do(&doc));
    ASSERT_EQ(tile.GetTiles().size(), 1u);
    // The rod's extent of 10 gives a cell of 14, and its centre lands half a cell from the origin
    // in x and y.
    EXPECT_NEAR(tile.GetTiles()[0].cellSize.GetX(), 14.0, 1e-5);
    const Point3d centre = rod->CalculateCenter();
    EXPECT_NEAR(centre.GetX(), -7.0, 1e-4);
    EXPECT_NEAR(centre.GetY(), 7.0, 1e-4);
    EXPECT_NEAR(centre.GetZ(), 0.0, 1e-4);

    ChemDoc crystal;
    realistic::AddCrystal(crystal.GetTreeRoot());
    // The molecule ensures that the refusal is not due to a lack of something to tile.
    new Molecule(crystal.GetTreeRoot());
    EXPECT_FALSE(CmdTileMolecules().IsSuitable(&crystal));
}

} // namespace
} // namespace commandtest
