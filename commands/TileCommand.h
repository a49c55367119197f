// CmdTileMolecules lays every molecule of a document out side by side in a grid in the view
// plane, each centred in its own square cell, then resets and fits the view. The grid is
// searched for the fewest cells that hold all molecules with columns over rows near the wanted
// aspect.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"

#include <memory>
#include <vector>

namespace Halcyne {
class OrdCollection;
}

class CmdTileMolecules : public Halcyne::Command {
public:
    struct TileEntry {
        Halcyne::OIV molecule;
        Halcyne::Point3d cellSize; // the common cell's edge times 1.4, on every axis
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
    };
    struct Grid {
        int columns = 0;
        int rows = 0;
        int cells = 0;
    };

    explicit CmdTileMolecules(double aspect = 1.0) : m_aspect(aspect) {}
    CmdTileMolecules(const CmdTileMolecules&) = default;
    static std::unique_ptr<CmdTileMolecules> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Tile Molecules"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(255); }

    void SetMols(const Halcyne::OrdCollection& molecules);
    CmdTileMolecules& CalculateTileSize(const Halcyne::ChemDoc* doc, Halcyne::Point3d& size);
    CmdTileMolecules& CalculateTileLayout();
    // The grid for n molecules: the starting guess, improved by the search below.
    static Grid ComputeLayout(int n, double aspect);

    const std::vector<TileEntry>& GetTiles() const { return m_tiles; }
    const Grid& GetGrid() const { return m_grid; }

private:
    // The search from (columns, rows), each (columns, rows) state visited once: a state met
    // again finds nothing the first visit did not.
    static void DiggingForTiles(int columns, int rows, int n, double aspect, Grid& best);

    std::vector<TileEntry> m_tiles;
    double m_aspect = 1.0;
    Grid m_grid;
};
