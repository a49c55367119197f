// The neighbour list over the core's spatial grid. Points are added one at a time, so cells are
// found through an open-addressing table of their grid coordinates and their points live in
// blocks of one shared array; GetPairs sorts the points into the grid's flat form and walks its
// cells in coordinate order, so that its memory accesses stay local however the points were
// added.
#include "core/NeighborList.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

double GridSquaredDistance(const Point3d& a, const Point3d& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    const double dz = a.GetZ() - b.GetZ();
    return dx * dx + dy * dy + dz * dz;
}

// Room of a cell's block for its count of points: blocks start at 2 and double.
std::uint32_t GridBlockRoom(std::uint32_t count)
{
    return count <= 2 ? 2 : std::bit_ceil(count);
}

} // namespace

NeighborList::NeighborList(double cellSize, int buckets)
    : m_grid(cellSize),
      m_cellSize(cellSize),
      m_squaredCellSize(cellSize * cellSize),
      m_gridHalfExtent(kGridHalfExtentCells * cellSize)
{
    // The bucket count is only a hint for the table's first size.
    const std::size_t hint = static_cast<std::size_t>(std::clamp(buckets, 1, 1 << 20));
    std::size_t capacity = 16;
    while (capacity < 2 * hint)
        capacity *= 2;
    m_slots.assign(capacity, Slot{{0, 0, 0}, 0, 0});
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

std::uint64_t NeighborList::HashKey(const CellKey& key)
{
    std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(key.z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

const NeighborList::Slot* NeighborList::FindCell(const CellKey& key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.count == 0)
            return nullptr;
        if (slot.key == key)
            return &slot;
    }
}

NeighborList::Slot& NeighborList::FindOrAddCell(const CellKey& key)
{
    // At most half full, so probes stay short.
    if (2 * (m_cells + 1) > m_slots.size())
        Rehash(2 * m_slots.size());
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = HashKey(key) & mask;
    for (; m_slots[i].count != 0; i = (i + 1) & mask) {
        if (m_slots[i].key == key)
            return m_slots[i];
    }
    ++m_cells;
    m_slots[i].key = key;
    return m_slots[i];
}

void NeighborList::Rehash(std::size_t capacity)
{
    std::vector<Slot> old(capacity, Slot{{0, 0, 0}, 0, 0});
    old.swap(m_slots);
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.count == 0)
            continue;
        std::size_t i = HashKey(slot.key) & mask;
        while (m_slots[i].count != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

int NeighborList::Add(const Point3d& position)
{
    const int index = m_count++;
    CellKey key;
    if (!GetIndex(position, key))
        return index;
    Slot& slot = FindOrAddCell(key);
    if (slot.count == 0 || slot.count == GridBlockRoom(slot.count)) {
        // A new cell, or a full block: take a block with twice the room at the end.
        const std::uint32_t room = slot.count == 0 ? 2 : 2 * slot.count;
        const std::size_t begin = m_store.size();
        if (begin + room > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("NeighborList: too many points");
        m_store.resize(begin + room, VoxelData{0, Point3d()});
        std::copy_n(m_store.begin() + slot.begin, slot.count, m_store.begin() + static_cast<std::ptrdiff_t>(begin));
        slot.begin = static_cast<std::uint32_t>(begin);
    }
    m_store[slot.begin + slot.count++] = VoxelData{index, position};
    return index;
}

int NeighborList::GetNeighbors(const Point3d& position, std::vector<int>& result) const
{
    return GetNeighbors(position, m_cellSize, result);
}

int NeighborList::GetNeighbors(const Point3d& position, double cutoff, std::vector<int>& result) const
{
    CellKey centre;
    if (m_cells == 0 || !GetIndex(position, centre))
        return -1;
    const double cutoff2 = cutoff * cutoff;
    // The nearest point only counts below this bound, as the grid has always done.
    double best = m_gridHalfExtent;
    int nearest = -1;
    for (const auto& offset : kGridSearchOffsets) {
        const Slot* cell = FindCell({centre.x + offset[0], centre.y + offset[1], centre.z + offset[2]});
        if (cell == nullptr)
            continue;
        const VoxelData* points = m_store.data() + cell->begin;
        for (std::uint32_t k = 0; k < cell->count; ++k) {
            const double d2 = GridSquaredDistance(points[k].position, position);
            if (d2 < cutoff2) {
                result.push_back(points[k].index);
                if (d2 < best) {
                    best = d2;
                    nearest = points[k].index;
                }
            }
        }
    }
    return nearest;
}

void NeighborList::AddPairs(const VoxelData* a, const VoxelData* aEnd, std::vector<int>& first,
                            std::vector<int>& second) const
{
    for (; a != aEnd; ++a) {
        for (const VoxelData* b = a + 1; b != aEnd; ++b) {
            if (GridSquaredDistance(a->position, b->position) < m_squaredCellSize) {
                first.push_back(a->index);
                second.push_back(b->index);
            }
        }
    }
}

void NeighborList::AddPairs(const VoxelData* a, const VoxelData* aEnd, const VoxelData* b, const VoxelData* bEnd,
                            std::vector<int>& first, std::vector<int>& second) const
{
    for (; a != aEnd; ++a) {
        for (const VoxelData* q = b; q != bEnd; ++q) {
            if (GridSquaredDistance(a->position, q->position) < m_squaredCellSize) {
                first.push_back(a->index);
                second.push_back(q->index);
            }
        }
    }
}

int NeighborList::GetPairs(std::vector<int>& first, std::vector<int>& second) const
{
    if (m_cells == 0)
        return static_cast<int>(first.size());
    // The grid over one point of each occupied cell puts the cells in its order; the blocks of
    // points (each in insertion order) are then copied in that order, so that the walk below
    // reads memory in sequence.
    Point3d::Array representatives;
    std::vector<const Slot*> slots;
    representatives.reserve(m_cells);
    slots.reserve(m_cells);
    for (const Slot& slot : m_slots) {
        if (slot.count == 0)
            continue;
        representatives.push_back(m_store[slot.begin].position);
        slots.push_back(&slot);
    }
    SpatialGrid grid(m_cellSize);
    grid.Build(representatives.data(), representatives.size(), SpatialGrid::Searches::CellSweeps);
    const std::size_t cellCount = grid.GetCellCount();
    std::vector<VoxelData> points;
    points.reserve(m_store.size());
    std::vector<std::size_t> start(cellCount + 1, 0);
    for (std::size_t c = 0; c < cellCount; ++c) {
        start[c] = points.size();
        const Slot& slot = *slots[static_cast<std::size_t>(*grid.CellBegin(c))];
        const VoxelData* block = m_store.data() + slot.begin;
        points.insert(points.end(), block, block + slot.count);
    }
    start[cellCount] = points.size();
    const auto cellBegin = [&](std::size_t c) { return points.data() + start[c]; };
    const auto cellEnd = [&](std::size_t c) { return points.data() + start[c + 1]; };

    // Cells in coordinate order; within a cell in insertion order; across cells the walked
    // cell's point first.
    grid.VisitCellsAtOffsets(kWalkOffsets, [&](std::size_t c, std::size_t other) {
        if (other == c)
            AddPairs(cellBegin(c), cellEnd(c), first, second);
        else
            AddPairs(cellBegin(c), cellEnd(c), cellBegin(other), cellEnd(other), first, second);
    });
    return static_cast<int>(first.size());
}

} // namespace Halcyne
