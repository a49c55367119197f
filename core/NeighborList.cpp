// The neighbour grid. Cells are found through an open-addressing table of their integer
// coordinates; their points live in blocks of one shared array. GetPairs walks the cells in
// coordinate order over a compact copy, so that its memory accesses stay local however the
// points were added.
#include "core/NeighborList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Halcyne {

namespace {

// The grid of the original layout: 1290 cells per axis (the cube root of the largest 32-bit
// value), centred on the origin. Cells beyond it work the same way.
constexpr int gridHalfCells = 645;

// Cell coordinates are clamped far inside the 64-bit range, so that neighbour offsets never
// overflow; clamping keeps neighbouring cells neighbours, and distances are always tested.
constexpr double cellCoordinateLimit = 4.0e18;

// (dx, dy, dz) of the 27 cells around a cell, in search order.
constexpr int fullOffsets[27][3] = {
    {0, 0, 0},   {-1, 0, 0},  {1, 0, 0},   {0, 1, 0},   {-1, 1, 0},   {1, 1, 0},   {0, -1, 0},
    {-1, -1, 0}, {1, -1, 0},  {0, 1, -1},  {-1, 1, -1}, {1, 1, -1},   {0, 0, -1},  {-1, 0, -1},
    {1, 0, -1},  {0, -1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 1, 1},  {1, 1, 1},
    {0, 0, 1},   {-1, 0, 1},  {1, 0, 1},   {0, -1, 1},  {-1, -1, 1}, {1, -1, 1},
};

// One of every two opposite neighbours: each pair of neighbouring cells is tested once.
constexpr int halfOffsets[13][3] = {
    {1, 0, 0},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 1}, {0, 1, 1},  {1, 1, 1},
    {-1, 0, 1}, {0, 0, 1},   {1, 0, 1},  {-1, -1, 1}, {0, -1, 1}, {1, -1, 1},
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
    : m_cellSize(cellSize),
      m_inverseCellSize(1.0 / cellSize),
      m_squaredCellSize(cellSize * cellSize),
      m_gridOrigin(-gridHalfCells * cellSize),
      m_gridHalfExtent(gridHalfCells * cellSize),
      m_valid(std::isfinite(cellSize) && cellSize > 0 && std::isfinite(m_inverseCellSize))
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
    double cell = std::floor((coordinate - m_gridOrigin) * m_inverseCellSize);
    if (cell < -cellCoordinateLimit)
        cell = -cellCoordinateLimit;
    else if (cell > cellCoordinateLimit)
        cell = cellCoordinateLimit;
    return static_cast<std::int64_t>(cell);
}

bool NeighborList::GetIndex(const Point3d& position, CellKey& key) const
{
    const double x = position.GetX();
    const double y = position.GetY();
    const double z = position.GetZ();
    if (!m_valid || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    key = {GetSubIndex(x), GetSubIndex(y), GetSubIndex(z)};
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
    for (const auto& offset : fullOffsets) {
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
    // The cells in coordinate order (x, then y, then z) and a compact copy of their points.
    std::vector<Slot> cells;
    cells.reserve(m_cells);
    for (const Slot& slot : m_slots) {
        if (slot.count != 0)
            cells.push_back(slot);
    }
    std::sort(cells.begin(), cells.end(), [](const Slot& a, const Slot& b) {
        return a.key.x != b.key.x ? a.key.x < b.key.x : a.key.y != b.key.y ? a.key.y < b.key.y : a.key.z < b.key.z;
    });
    std::size_t stored = 0;
    for (const Slot& cell : cells)
        stored += cell.count;
    std::vector<VoxelData> points;
    points.reserve(stored);
    std::vector<std::size_t> start(cells.size() + 1, 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        start[c] = points.size();
        const VoxelData* block = m_store.data() + cells[c].begin;
        points.insert(points.end(), block, block + cells[c].count);
    }
    start[cells.size()] = points.size();

    // Rows: runs of cells with equal x and y, in order.
    struct Row {
        std::int64_t x, y;
        std::size_t begin, end; // into cells
    };
    std::vector<Row> rows;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const CellKey& key = cells[c].key;
        if (rows.empty() || rows.back().x != key.x || rows.back().y != key.y)
            rows.push_back(Row{key.x, key.y, c, c});
        rows.back().end = c + 1;
    }
    const auto findRow = [&](std::int64_t x, std::int64_t y) -> const Row* {
        const auto it = std::lower_bound(rows.begin(), rows.end(), std::pair(x, y), [](const Row& r, const std::pair<std::int64_t, std::int64_t>& k) {
            return r.x != k.first ? r.x < k.first : r.y < k.second;
        });
        return it != rows.end() && it->x == x && it->y == y ? &*it : nullptr;
    };

    for (const Row& row : rows) {
        // For each of the nine rows around this one, a cursor that moves along it as z grows.
        const Row* around[3][3];
        std::size_t cursor[3][3];
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const Row* r = findRow(row.x + dx, row.y + dy);
                around[dx + 1][dy + 1] = r;
                cursor[dx + 1][dy + 1] = r != nullptr ? r->begin : 0;
            }
        }
        for (std::size_t c = row.begin; c < row.end; ++c) {
            const std::int64_t z = cells[c].key.z;
            const VoxelData* cellBegin = points.data() + start[c];
            const VoxelData* cellEnd = points.data() + start[c + 1];
            AddPairs(cellBegin, cellEnd, first, second);
            for (const auto& offset : halfOffsets) {
                const Row* r = around[offset[0] + 1][offset[1] + 1];
                if (r == nullptr)
                    continue;
                std::size_t& at = cursor[offset[0] + 1][offset[1] + 1];
                while (at < r->end && cells[at].key.z < z - 1)
                    ++at;
                const std::int64_t wanted = z + offset[2];
                for (std::size_t k = at; k < r->end && cells[k].key.z <= wanted; ++k) {
                    if (cells[k].key.z == wanted) {
                        AddPairs(cellBegin, cellEnd, points.data() + start[k], points.data() + start[k + 1], first, second);
                        break;
                    }
                }
            }
        }
    }
    return static_cast<int>(first.size());
}

} // namespace Halcyne
