// The tile command.
#include "commands/TileCommand.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

namespace {

// Arranges a document's molecules in a grid by moving their coordinates, then resets the view
// matrix so the grid is seen straight on. The run collects the molecules into m_tiles, measures
// them for one common cell edge, picks the grid from their count and then moves each one. SetMols
// has to come first, because both the sizing and the layout read m_tiles. The factor here widens
// the cell beyond the largest molecule, so an edge of 10 gives cells 14 apart.
constexpr double kTileMargin = 1.4;

} // namespace

std::unique_ptr<CmdTileMolecules> CmdTileMolecules::Create(const char*)
{
    return std::make_unique<CmdTileMolecules>();
}

std::unique_ptr<Command> CmdTileMolecules::Copy() const
{
    return std::make_unique<CmdTileMolecules>(*this);
}

// Needs at least one molecule and refuses a document that holds a Cell anywhere in its tree. Do
// does not repeat the Cell test.
bool CmdTileMolecules::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->HasDescendent(Halcyne::Molecule::classType) &&
           !root->HasDescendent(Halcyne::Cell::classType);
}

void CmdTileMolecules::SetMols(const Halcyne::OrdCollection& molecules)
{
    m_tiles.clear();
    for (int i = 0; i < molecules.GetSize(); ++i)
        m_tiles.push_back(TileEntry{Halcyne::OIV(molecules.GetAt(i)), Point3d(), 0, 0, 0, 0});
}

// Gives a cube whose edge is the largest extent of any molecule on any axis: extents of 3, 7 and 2
// give 7 on all three. Entries that no longer resolve are skipped, and without any measured
// molecule the size is zero.
CmdTileMolecules& CmdTileMolecules::CalculateTileSize(const ChemDoc* doc, Point3d& size)
{
    double largest[3] = {0, 0, 0};
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    for (const TileEntry& tile : m_tiles) {
        const Halcyne::Object* o = root != nullptr ? tile.molecule.GetObject(*root) : nullptr;
        if (o == nullptr)
            continue;
        Point3d upper, lower;
        static_cast<const Halcyne::Molecule*>(o)->CalculateExtents(upper, lower);
        for (int axis = 0; axis < 3; ++axis)
            largest[axis] = std::max(largest[axis], static_cast<double>(upper[axis] - lower[axis]));
    }
    const double edge = std::max({largest[0], largest[1], largest[2]});
    size = Point3d(edge, edge, edge);
    return *this;
}

void CmdTileMolecules::DiggingForTiles(int columns, int rows, int n, double aspect, Grid& best)
{
    struct State {
        int columns;
        int rows;
    };
    // Packs both counts into one 64-bit key. The row goes through uint32_t so that sign extension
    // cannot spill into the column half.
    const auto key = [](int c, int r) { return (static_cast<uint64_t>(static_cast<uint32_t>(c)) << 32) | static_cast<uint32_t>(r); };
    std::unordered_set<uint64_t> visited;
    // Depth first in the order of the recursive search: a state's wider neighbour (one more
    // column) before its taller one (one more row).
    std::vector<State> stack{{columns, rows}};
    while (!stack.empty()) {
        const State s = stack.back();
        stack.pop_back();
        if (!visited.insert(key(s.columns, s.rows)).second)
            continue;
        const double ratio = static_cast<double>(s.columns) / s.rows;
        // One molecule starts the search at 0 by 0, where the ratio is NaN and would pass both
        // range tests below.
        if (std::isnan(ratio))
            continue;
        if (aspect >= 1 ? (ratio < 1 || ratio > 1.2 * aspect) : (ratio > 1 || ratio < 0.8 * aspect))
            continue;
        const long long t = static_cast<long long>(s.columns) * s.rows;
        // A state that holds all n is not grown further, since more cells cannot improve it. On
        // equal cell counts the grid found earlier stays.
        if (t >= n) {
            if (t < best.cells)
                best = Grid{s.columns, s.rows, static_cast<int>(t)};
            continue;
        }
        // The stack is last in, first out, so the wider neighbour is pushed last to be examined
        // first.
        stack.push_back({s.columns, s.rows + 1});
        stack.push_back({s.columns + 1, s.rows});
    }
}

CmdTileMolecules::Grid CmdTileMolecules::ComputeLayout(int n, double aspect)
{
    const double s = std::sqrt(static_cast<double>(std::max(n, 0)));
    Grid grid;
    grid.columns = static_cast<int>(std::floor(s + 0.99));
    grid.rows = static_cast<int>(std::floor(s + 0.51));
    grid.cells = grid.columns * grid.rows;
    // The search starts k below the guess on both sides. For n = 7 and aspect 2 the guess is 3 by
    // 3 and k is 1; from 2 by 2 the search reaches 4 columns by 2 rows, whose 8 cells beat 9.
    const int k = static_cast<int>(std::floor(std::sqrt(static_cast<double>(grid.columns))));
    DiggingForTiles(grid.columns - k, grid.rows - k, n, aspect, grid);
    return grid;
}

CmdTileMolecules& CmdTileMolecules::CalculateTileLayout()
{
    m_grid = ComputeLayout(static_cast<int>(m_tiles.size()), m_aspect);
    return *this;
}

bool CmdTileMolecules::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    SetMols(Halcyne::OrdCollection(Halcyne::DescendentIterator(root, Halcyne::Molecule::classType, false)));
    Point3d edge;
    CalculateTileSize(doc, edge).CalculateTileLayout();
    const Point3d cell = edge * kTileMargin;
    const double w = cell.GetX();
    const double h = cell.GetY();
    // Every molecule found first: a run that cannot place them all moves none.
    std::vector<Halcyne::Molecule*> molecules;
    for (const TileEntry& tile : m_tiles) {
        Halcyne::Object* o = tile.molecule.GetObject(*root, Halcyne::Molecule::classType);
        if (o == nullptr)
            return false;
        molecules.push_back(static_cast<Halcyne::Molecule*>(o));
    }
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1. An empty tile list
        // gives 0 columns, but then the loop body never runs.
        const int j = static_cast<int>(i) / m_grid.columns;
        const int k = static_cast<int>(i) % m_grid.columns;
        m_tiles[i] = TileEntry{m_tiles[i].molecule, cell, j, k, m_grid.rows, m_grid.columns};
        const Point3d p = molecules[i]->CalculateCenter();
        // Subtracting the molecule's own centre puts it exactly on the grid point, at z = 0. With
        // 3 columns the x positions are -1.5w, -0.5w and 0.5w; row 0 is the topmost.
        molecules[i]->TranslateTree(Point3d((k - m_grid.columns / 2.0) * w - p.GetX(),
                                            (m_grid.rows / 2.0 - j) * h - p.GetY(), -p.GetZ()));
    }
    doc->SetMatrix(Halcyne::Matrix4x4(Halcyne::Matrix4x4::IdentityMatrix));
    doc->FitToScreen(false);
    return true;
}
