// The settings records of a crystal cell: the packing methods, the settings of the last
// crystal build (BuildInfo, 28 bytes in documents) and the per-display record (PerDisplay,
// 20 bytes). Cell3d names the two records Cell3d::BuildInfo and Cell3d::PerDisplay.
#pragma once

#include "core/Color.h"
#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>

class CArchive;

namespace Halcyne {

// Packing method of a crystal build (stored as a 32-bit value; values not listed pack nothing).
enum CellSymBuildHint : int32_t {
    SymBuildAsymmetricOnly = 0, // only the own atoms show
    SymBuildDefault = 1,        // molecules kept whole with their centre in the cell
    SymBuildUnitCell = 2,       // every atom folded into the unit cell
    SymBuildNoPacking = 4,      // images where the operators put them
};

class CellBuildInfo {
public:
    CellBuildInfo() = default;
    CellBuildInfo(int32_t symMethod, double sameTol, bool proximityBonding, const LatticeOffset& tile)
        : m_symMethod(symMethod), m_sameTol(sameTol), m_proximityBonding(proximityBonding), m_tile(tile) {}

    // Tolerances compare exactly.
    bool operator==(const CellBuildInfo& o) const
    {
        return m_symMethod == o.m_symMethod && m_proximityBonding == o.m_proximityBonding && m_tile.IsSame(o.m_tile) &&
               m_sameTol == o.m_sameTol;
    }

    void SetSymMethod(int32_t method) { m_symMethod = method; }
    int32_t GetSymMethod() const { return m_symMethod; }
    void SetSameTol(double tol) { m_sameTol = tol; }
    double GetSameTol() const { return m_sameTol; }
    void SetTile(const LatticeOffset& tile) { m_tile = tile; }
    LatticeOffset GetTile() const { return m_tile; }
    void SetProximityBonding(bool on) { m_proximityBonding = on; }
    bool GetProximityBonding() const { return m_proximityBonding; }

    // 32-bit hint, 8-byte tolerance, 32-bit flag (0 or 1), the tile's 12 bytes. A failed read
    // leaves the record unchanged.
    void Serialize(CArchive& ar);

    int32_t m_symMethod = SymBuildDefault;
    double m_sameTol = 0.05;
    bool m_proximityBonding = true;
    LatticeOffset m_tile{1, 1, 1};
};

class CellPerDisplay {
public:
    void SetTiling(const LatticeOffset& tiling) { m_tiling = tiling; }
    LatticeOffset GetTiling() const { return m_tiling; }
    Color GetPackColor() const { return m_packColor; }

    // The colour as 32 bits with the transparency byte written as 0, the pack mode, the
    // tiling's 12 bytes. A failed read leaves the record unchanged.
    void Serialize(CArchive& ar);

    LatticeOffset m_tiling{1, 1, 1};
    Color m_packColor = Color::Magenta();
    uint32_t m_packMode = 0;
};

} // namespace Halcyne
