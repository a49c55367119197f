// Archive forms of the crystal cell's settings records.
#include "datamodel/structure/crystal/CellBuildSettings.h"

#include "platform/Archive.h"

namespace Halcyne {

// Both records use one method for each direction, and the reading order must mirror the writing
// order field by field. Loading goes through locals that are copied to the members only after the
// last read.
void CellBuildInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_symMethod) << m_sameTol << static_cast<int32_t>(m_proximityBonding ? 1 : 0);
        m_tile.Serialize(ar);
        return;
    }
    int32_t method = 0;
    double tol = 0.0;
    int32_t proximity = 0;
    LatticeOffset tile;
    ar >> method >> tol >> proximity;
    tile.Serialize(ar);
    m_symMethod = method;
    m_sameTol = tol;
    // Any non-zero stored value counts as true, though saving writes only 0 or 1.
    m_proximityBonding = proximity != 0;
    m_tile = tile;
}

void CellPerDisplay::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << (m_packColor.GetRGB() & 0x00FFFFFFu) << m_packMode;
        m_tiling.Serialize(ar);
        return;
    }
    uint32_t color = 0;
    uint32_t mode = 0;
    LatticeOffset tiling;
    ar >> color >> mode;
    tiling.Serialize(ar);
    m_packColor = Color(color);
    m_packMode = mode;
    m_tiling = tiling;
}

} // namespace Halcyne
