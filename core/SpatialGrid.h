// The one uniform grid of cubic cells behind every proximity search of the system: bond
// perception, the radius filter and the neighbour list place points in its cells and search
// the 27 cells around a cell in its order. Cells count from -645 cell sizes about the origin
// and are unbounded (clamped far inside the 64-bit range), so that every caller agrees on which
// cell a point lies in. The built form is flat: the points sorted once by a packed cell key,
// the occupied cells as runs of that array, so that searches stay local in memory for
// millions of points.
#pragma once

#include "core/Point3d.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Halcyne {

// (dx, dy, dz) of the 27 cells around a cell, in search order.
inline constexpr int kGridSearchOffsets[27][3] = {
    {0, 0, 0},   {-1, 0, 0},  {1, 0, 0},   {0, 1, 0},   {-1, 1, 0},   {1, 1, 0},   {0, -1, 0},
    {-1, -1, 0}, {1, -1, 0},  {0, 1, -1},  {-1, 1, -1}, {1, 1, -1},   {0, 0, -1},  {-1, 0, -1},
    {1, 0, -1},  {0, -1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 1, 1},  {1, 1, 1},
    {0, 0, 1},   {-1, 0, 1},  {1, 0, 1},   {0, -1, 1},  {-1, -1, 1}, {1, -1, 1},
};

// The search rank of each offset, indexed by (dx + 1) * 9 + (dy + 1) * 3 + dz + 1.
inline constexpr std::array<std::uint8_t, 27> kGridSearchRank = [] {
    std::array<std::uint8_t, 27> rank{};
    for (int k = 0; k < 27; ++k) {
        const int* o = kGridSearchOffsets[k];
        rank[static_cast<std::size_t>((o[0] + 1) * 9 + (o[1] + 1) * 3 + o[2] + 1)] = static_cast<std::uint8_t>(k);
    }
    return rank;
}();

class SpatialGrid {
public:
    struct CellKey {
        std::int64_t x, y, z;
        bool operator==(const CellKey&) const = default;
    };

    // The position of an offset (each component -1, 0 or 1) in kGridSearchOffsets.
    static int SearchRank(int dx, int dy, int dz) { return kGridSearchRank[(dx + 1) * 9 + (dy + 1) * 3 + dz + 1]; }

    // A cell size that is not a positive finite number gives a grid in which nothing is near
    // anything.
    explicit SpatialGrid(double cellSize);

    bool IsValid() const { return m_valid; }
    double GetCellSize() const { return m_cellSize; }
    // The floor of the coordinate's offset from the grid origin in cells, clamped far inside
    // the 64-bit range so that neighbour offsets never overflow (callers test distances).
    std::int64_t CellCoordinate(double coordinate) const
    {
        const double cell = std::floor((coordinate - m_origin) * m_inverseCellSize);
        return static_cast<std::int64_t>(cell < -kCellCoordinateLimit  ? -kCellCoordinateLimit
                                         : cell > kCellCoordinateLimit ? kCellCoordinateLimit
                                                                       : cell);
    }
    // The cell of a position; false when a coordinate is not finite or the grid is not valid.
    bool CellOf(const Point3d& position, CellKey& key) const
    {
        const double x = position.GetX(), y = position.GetY(), z = position.GetZ();
        if (!m_valid || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return false;
        key = {CellCoordinate(x), CellCoordinate(y), CellCoordinate(z)};
        return true;
    }

    // What a built grid is asked: only sweeps over its cells (VisitNeighbourCellPairs,
    // VisitCellsAtOffsets), or also the cells around any position (VisitCellsAround), for which
    // it keeps a table of its cells.
    enum class Searches { CellSweeps, AroundPositions };

    // Sorts the points into their cells; point k is positions[k], and the points of a cell keep
    // their order. Points that are not finite are left out. Replaces what was built before.
    void Build(const Point3d* positions, std::size_t count, Searches searches);

    // Occupied cells, in order of their coordinates (x, then y, then z).
    std::size_t GetCellCount() const { return m_cellBegin.empty() ? 0 : m_cellBegin.size() - 1; }
    // The points of a cell, ascending.
    const int* CellBegin(std::size_t cell) const { return m_points.data() + m_cellBegin[cell]; }
    const int* CellEnd(std::size_t cell) const { return m_points.data() + m_cellBegin[cell + 1]; }
    // Cell b's offset from cell a on each axis; -1, 0 or 1 when they are neighbours.
    std::array<int, 3> CellOffset(std::size_t a, std::size_t b) const
    {
        const std::array<std::int64_t, 3> p = StoredCoordinates(a), q = StoredCoordinates(b);
        return {static_cast<int>(q[0] - p[0]), static_cast<int>(q[1] - p[1]), static_cast<int>(q[2] - p[2])};
    }

    // The occupied cells among the 27 around the position's cell, in search order: visit(cell)
    // returns true to stop. Returns whether a visit stopped the search; a position that is not
    // finite is near no cell. Needs a grid built for Searches::AroundPositions (or one whose
    // keys are wide, which are searched by bisection).
    template <class Visit>
    bool VisitCellsAround(const Point3d& position, Visit&& visit) const;
    // The same cells as a table by search rank: cells[k] is the occupied cell at offset k of
    // kGridSearchOffsets, or -1. False (and every entry -1) when the position is near no cell.
    bool FindCellsAround(const Point3d& position, std::ptrdiff_t (&cells)[27]) const;

    // Every occupied cell with itself and then with each occupied neighbour once: visit(a, b),
    // a sweep that reaches from each cell to the forward half of its neighbourhood ((0, 0, 1),
    // (0, 1, *), (1, *, *)), cells in coordinate order.
    template <class Visit>
    void VisitNeighbourCellPairs(Visit&& visit) const;

    // Every occupied cell in coordinate order with each of its occupied neighbours at the
    // given offsets (each component -1, 0 or 1), in the order given: visit(cell, neighbour).
    // Cursors that only move forward find the neighbours.
    template <std::size_t N, class Visit>
    void VisitCellsAtOffsets(const int (&offsets)[N][3], Visit&& visit) const;

private:
    using WideKey = unsigned __int128;
    static constexpr double kCellCoordinateLimit = 4.0e18;

    template <class Key, std::size_t N, class Visit>
    void VisitAtOffsets(const std::vector<Key>& keys, const int (&offsets)[N][3], Visit& visit) const;

    // A cell coordinate as stored (from 1 up, with room for one more cell on either side), or
    // -1 when no occupied cell can lie there.
    std::int64_t StoredCoordinate(int axis, std::int64_t cell) const;
    // The stored coordinates of an occupied cell.
    std::array<std::int64_t, 3> StoredCoordinates(std::size_t cell) const
    {
        const int shiftY = m_bits[2];
        const int shiftX = m_bits[2] + m_bits[1];
        if (m_wide) {
            const WideKey key = m_wideKeys[cell];
            return {static_cast<std::int64_t>(key >> shiftX),
                    static_cast<std::int64_t>((key >> shiftY) & ((WideKey(1) << m_bits[1]) - 1)),
                    static_cast<std::int64_t>(key & ((WideKey(1) << m_bits[2]) - 1))};
        }
        const std::uint64_t key = m_keys[cell];
        return {static_cast<std::int64_t>(key >> shiftX),
                static_cast<std::int64_t>((key >> shiftY) & ((std::uint64_t{1} << m_bits[1]) - 1)),
                static_cast<std::int64_t>(key & ((std::uint64_t{1} << m_bits[2]) - 1))};
    }
    // The occupied cell with these stored coordinates, or -1.
    std::ptrdiff_t FindStored(std::int64_t x, std::int64_t y, std::int64_t z) const;
    // The stored coordinates of the cells one below, at and one above the position's cell on
    // each axis (stored[axis][offset + 1], -1 where no occupied cell lies); false when the
    // position is near no cell or the grid cannot be searched around positions.
    bool StoredAround(const Point3d& position, std::int64_t (&stored)[3][3]) const;
    // The occupied cell at an offset of kGridSearchOffsets from that position's cell, or -1.
    std::ptrdiff_t FindStoredAt(const std::int64_t (&stored)[3][3], const int (&offset)[3]) const
    {
        const std::int64_t x = stored[0][offset[0] + 1], y = stored[1][offset[1] + 1], z = stored[2][offset[2] + 1];
        return x < 0 || y < 0 || z < 0 ? -1 : FindStored(x, y, z);
    }
    void BuildLookup();

    template <class Key, class Visit>
    void Sweep(const std::vector<Key>& keys, Visit& visit) const;

    double m_cellSize;
    double m_inverseCellSize;
    double m_origin;
    bool m_valid;

    std::vector<int> m_points;               // point numbers, grouped by cell
    std::vector<std::uint32_t> m_cellBegin;  // first point of each cell, and the end
    int m_bits[3] = {0, 0, 0};               // widths of the packed coordinates (x, y, z)
    bool m_wide = false;                     // keys need more than 64 bits
    std::vector<std::uint64_t> m_keys;       // packed key of each cell, ascending
    std::vector<WideKey> m_wideKeys;         // the same when wide
    // How real cell coordinates map to stored ones: an offset, or (for cells spread over a
    // vast range) a renumbering that keeps neighbours neighbours and widens larger gaps to 2.
    bool m_renumbered = false;
    std::int64_t m_low[3] = {0, 0, 0};
    std::int64_t m_high[3] = {0, 0, 0};
    std::vector<std::int64_t> m_distinct[3];
    std::vector<std::int64_t> m_renumber[3];
    std::vector<std::uint32_t> m_lookup;     // open addressing on m_keys: cell + 1, 0 free
};

template <class Visit>
bool SpatialGrid::VisitCellsAround(const Point3d& position, Visit&& visit) const
{
    std::int64_t stored[3][3];
    if (!StoredAround(position, stored))
        return false;
    for (const auto& o : kGridSearchOffsets) {
        const std::ptrdiff_t cell = FindStoredAt(stored, o);
        if (cell >= 0 && visit(static_cast<std::size_t>(cell)))
            return true;
    }
    return false;
}

template <class Visit>
void SpatialGrid::VisitNeighbourCellPairs(Visit&& visit) const
{
    if (m_wide)
        Sweep(m_wideKeys, visit);
    else
        Sweep(m_keys, visit);
}

template <std::size_t N, class Visit>
void SpatialGrid::VisitCellsAtOffsets(const int (&offsets)[N][3], Visit&& visit) const
{
    if (m_wide)
        VisitAtOffsets(m_wideKeys, offsets, visit);
    else
        VisitAtOffsets(m_keys, offsets, visit);
}

template <class Key, std::size_t N, class Visit>
void SpatialGrid::VisitAtOffsets(const std::vector<Key>& keys, const int (&offsets)[N][3], Visit& visit) const
{
    // A neighbour's key is a fixed step away: stored coordinates run from 1 to one below their
    // field's top, so no step borrows or carries. Steps wrap as unsigned arithmetic does.
    const Key stepY = Key(1) << m_bits[2];
    const Key stepX = Key(1) << (m_bits[2] + m_bits[1]);
    const auto step = [](Key unit, int d) { return d > 0 ? unit : d < 0 ? Key(0) - unit : Key(0); };
    Key delta[N];
    std::size_t cursor[N];
    for (std::size_t o = 0; o < N; ++o) {
        delta[o] = step(stepX, offsets[o][0]) + step(stepY, offsets[o][1]) + step(Key(1), offsets[o][2]);
        cursor[o] = 0;
    }
    const std::size_t cellCount = keys.size();
    for (std::size_t c = 0; c < cellCount; ++c) {
        for (std::size_t o = 0; o < N; ++o) {
            const Key wanted = keys[c] + delta[o];
            std::size_t& k = cursor[o];
            while (k < cellCount && keys[k] < wanted)
                ++k;
            if (k < cellCount && keys[k] == wanted)
                visit(c, k);
        }
    }
}

template <class Key, class Visit>
void SpatialGrid::Sweep(const std::vector<Key>& keys, Visit& visit) const
{
    const int shiftY = m_bits[2];
    const int shiftX = m_bits[2] + m_bits[1];
    const Key stepY = Key(1) << shiftY;
    const Key stepX = Key(1) << shiftX;
    // The rows (x, y + 1), (x + 1, y - 1), (x + 1, y) and (x + 1, y + 1) are reached through
    // cursors that only move forward as the sweep does. Every stored coordinate is at least 1,
    // so no step borrows.
    const Key rowSteps[4] = {stepY, stepX - stepY, stepX, stepX + stepY};
    std::size_t cursor[4] = {0, 0, 0, 0};
    const std::size_t cellCount = keys.size();
    for (std::size_t c = 0; c < cellCount; ++c) {
        const Key key = keys[c];
        visit(c, c);
        if (c + 1 < cellCount && keys[c + 1] == key + 1)
            visit(c, c + 1);
        for (int r = 0; r < 4; ++r) {
            const Key low = key + rowSteps[r] - 1;
            const Key high = low + 2;
            std::size_t& k = cursor[r];
            while (k < cellCount && keys[k] < low)
                ++k;
            for (std::size_t m = k; m < cellCount && keys[m] <= high; ++m)
                visit(c, m);
        }
    }
}

} // namespace Halcyne
