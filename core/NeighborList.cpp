// The neighbour list over the core's spatial grid. Add only stores a point; the grid's flat
// form is built when a search needs it. Points added between searches go into grids of their
// own (levels) that merge as they grow, so that code alternating adds and searches (a crystal
// build asks about each atom before adding its images) stays O(n log n) in all. Searches
// visit the levels cell by cell, oldest level first, which keeps the one order of results:
// cells in search order, within a cell insertion order.
#include "core/NeighborList.h"

#include <limits>
#include <stdexcept>

namespace Halcyne {

namespace {

// The walked cell itself, then one of every two opposite neighbours: each pair of neighbouring
// cells is tested once.
constexpr int kWalkOffsets[14][3] = {
    {0, 0, 0},  {1, 0, 0},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 1},  {0, 1, 1},
    {1, 1, 1},  {-1, 0, 1}, {0, 0, 1},   {1, 0, 1},  {-1, -1, 1}, {0, -1, 1}, {1, -1, 1},
};

// Levels shrink by more than half from the oldest to the newest, so there are fewer than 32.
constexpr std::size_t kMaxLevels = 32;

double GridSquaredDistance(const Point3d& a, const Point3d& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    const double dz = a.GetZ() - b.GetZ();
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

NeighborList::NeighborList(double cellSize, int /*buckets*/)
    : m_grid(cellSize),
      m_cellSize(cellSize),
      m_squaredCellSize(cellSize * cellSize),
      m_gridHalfExtent(kGridHalfExtentCells * cellSize)
{
}

NeighborList::~NeighborList() = default;

std::int64_t NeighborList::GetSubIndex(double coordinate) const
{
    return m_grid.CellCoordinate(coordinate);
}

bool NeighborList::GetIndex(const Point3d& position, CellKey& key) const
{
    SpatialGrid::CellKey cell;
    if (!m_grid.CellOf(position, cell))
        return false;
    key = {cell.x, cell.y, cell.z};
    return true;
}

int NeighborList::Add(const Point3d& position)
{
    if (m_points.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("NeighborList: too many points");
    m_points.push_back(position);
    return static_cast<int>(m_points.size()) - 1;
}

void NeighborList::BuildLevel(Level& level, const std::vector<Point3d>& points, SpatialGrid::Searches searches)
{
    level.grid.Build(points.data() + level.first, static_cast<std::size_t>(level.count), searches);
    level.positions.clear();
    const std::size_t cells = level.grid.GetCellCount();
    if (cells == 0)
        return;
    const int* begin = level.grid.CellBegin(0);
    const int* end = level.grid.CellEnd(cells - 1);
    level.positions.reserve(static_cast<std::size_t>(end - begin));
    for (const int* k = begin; k != end; ++k)
        level.positions.push_back(points[static_cast<std::size_t>(level.first + *k)]);
}

void NeighborList::Settle() const
{
    const int count = static_cast<int>(m_points.size());
    if (m_settled == count)
        return;
    // The new points, and every newer level that is not more than twice their size.
    std::size_t keep = m_levels.size();
    int first = m_settled;
    int size = count - m_settled;
    while (keep > 0 && m_levels[keep - 1].count <= 2 * static_cast<std::int64_t>(size)) {
        --keep;
        first = m_levels[keep].first;
        size += m_levels[keep].count;
    }
    m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(keep), m_levels.end());
    Level& level = m_levels.emplace_back(m_cellSize);
    level.first = first;
    level.count = size;
    BuildLevel(level, m_points, SpatialGrid::Searches::AroundPositions);
    m_settled = count;
}

int NeighborList::GetNeighbors(const Point3d& position, std::vector<int>& result) const
{
    return GetNeighbors(position, m_cellSize, result);
}

int NeighborList::GetNeighbors(const Point3d& position, double cutoff, std::vector<int>& result) const
{
    Settle();
    const double cutoff2 = cutoff * cutoff;
    // The nearest point only counts below this bound, as the grid has always done.
    double best = m_gridHalfExtent;
    int nearest = -1;
    const auto searchCell = [&](const Level& level, std::size_t cell) {
        const int* i = level.grid.CellBegin(cell);
        const int* end = level.grid.CellEnd(cell);
        const Point3d* p = level.positions.data() + (i - level.grid.CellBegin(0));
        for (; i != end; ++i, ++p) {
            const double d2 = GridSquaredDistance(*p, position);
            if (d2 < cutoff2) {
                const int index = level.first + *i;
                result.push_back(index);
                if (d2 < best) {
                    best = d2;
                    nearest = index;
                }
            }
        }
    };
    if (m_levels.size() == 1) {
        m_levels.front().grid.VisitCellsAround(position, [&](std::size_t cell) {
            searchCell(m_levels.front(), cell);
            return false;
        });
        return nearest;
    }
    // Several levels: each cell around the position in every level, oldest first.
    std::ptrdiff_t around[kMaxLevels][27];
    bool any = false;
    for (std::size_t l = 0; l < m_levels.size(); ++l)
        any = m_levels[l].grid.FindCellsAround(position, around[l]) || any;
    if (!any)
        return -1;
    for (int k = 0; k < 27; ++k) {
        for (std::size_t l = 0; l < m_levels.size(); ++l) {
            if (around[l][k] >= 0)
                searchCell(m_levels[l], static_cast<std::size_t>(around[l][k]));
        }
    }
    return nearest;
}

void NeighborList::AddPairs(const CellPoints& a, std::vector<int>& first, std::vector<int>& second) const
{
    for (const Point3d* p = a.begin; p != a.end; ++p) {
        for (const Point3d* q = p + 1; q != a.end; ++q) {
            if (GridSquaredDistance(*p, *q) < m_squaredCellSize) {
                first.push_back(a.index[p - a.begin]);
                second.push_back(a.index[q - a.begin]);
            }
        }
    }
}

void NeighborList::AddPairs(const CellPoints& a, const CellPoints& b, std::vector<int>& first,
                            std::vector<int>& second) const
{
    for (const Point3d* p = a.begin; p != a.end; ++p) {
        for (const Point3d* q = b.begin; q != b.end; ++q) {
            if (GridSquaredDistance(*p, *q) < m_squaredCellSize) {
                first.push_back(a.index[p - a.begin]);
                second.push_back(b.index[q - b.begin]);
            }
        }
    }
}

int NeighborList::GetPairs(std::vector<int>& first, std::vector<int>& second) const
{
    // One grid over every point: the level that holds them all, or one built for this walk.
    Level whole(m_cellSize);
    const Level* all = &whole;
    if (m_levels.size() == 1 && m_settled == static_cast<int>(m_points.size())) {
        all = &m_levels.front();
    } else {
        whole.count = static_cast<int>(m_points.size());
        BuildLevel(whole, m_points, SpatialGrid::Searches::CellSweeps);
    }
    const SpatialGrid& grid = all->grid;
    if (grid.GetCellCount() == 0)
        return static_cast<int>(first.size());
    // Point numbers are insertion numbers: the grid holds every point from the first.
    const int* base = grid.CellBegin(0);
    const Point3d* positions = all->positions.data();
    const auto cellPoints = [&](std::size_t c) {
        const int* begin = grid.CellBegin(c);
        return CellPoints{positions + (begin - base), positions + (grid.CellEnd(c) - base), begin};
    };

    // Cells in coordinate order; within a cell in insertion order; across cells the walked
    // cell's point first.
    grid.VisitCellsAtOffsets(kWalkOffsets, [&](std::size_t c, std::size_t other) {
        if (other == c)
            AddPairs(cellPoints(c), first, second);
        else
            AddPairs(cellPoints(c), cellPoints(other), first, second);
    });
    return static_cast<int>(first.size());
}

} // namespace Halcyne
