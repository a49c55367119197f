// Proximity searches over points added one at a time: which stored points lie near a position,
// and which pairs of stored points lie closer than the cell size. The cells, their coordinates
// and the search order are those of the core's SpatialGrid with the cell size; only occupied
// cells exist. Points are identified by the order in which they were added.
#pragma once

#include "core/Point3d.h"
#include "core/SpatialGrid.h"

#include <cstdint>
#include <vector>

namespace Halcyne {

class NeighborList {
public:
    struct VoxelData {
        int index;        // insertion number
        Point3d position;
    };

    // An empty grid; buckets is a hint for the number of occupied cells. A cell size that is
    // not a positive finite number gives a grid in which no point has neighbours.
    NeighborList(double cellSize, int buckets);
    virtual ~NeighborList();

    // Stores the position under the next index (0, 1, 2, ...) and returns it. A point with a
    // NaN or infinite coordinate is counted but never near anything.
    int Add(const Point3d& position);
    // GetNeighbors with the cell size as cutoff.
    int GetNeighbors(const Point3d& position, std::vector<int>& result) const;
    // Appends the index of every stored point strictly closer than the cutoff, searching the
    // 27 cells around the position in a fixed order (insertion order within a cell); returns
    // the index of the nearest of them, or -1. Points beyond one cell are not searched.
    int GetNeighbors(const Point3d& position, double cutoff, std::vector<int>& result) const;
    // Appends every pair of stored points closer than the cell size, once, one index to each
    // array; returns the size of `first` afterwards. Cells are walked in order of their
    // coordinates (x, then y, then z); a pair within a cell comes in insertion order, a pair
    // across cells with the point of the cell being walked first.
    int GetPairs(std::vector<int>& first, std::vector<int>& second) const;

protected:
    struct CellKey {
        std::int64_t x, y, z;
        bool operator==(const CellKey&) const = default;
    };

    // The cell coordinate of a finite coordinate: the floor of its offset from the grid
    // origin in cells (cells 0 to 1289 span +-645 cell sizes about the origin).
    std::int64_t GetSubIndex(double coordinate) const;
    // The cell of a position; false when a coordinate is not finite.
    bool GetIndex(const Point3d& position, CellKey& key) const;

private:
    // A cell of the hash table: its coordinates and its block of points in m_store.
    struct Slot {
        CellKey key;
        std::uint32_t begin; // first point in m_store
        std::uint32_t count; // points in the cell; 0 for a free slot
    };

    static std::uint64_t HashKey(const CellKey& key);
    // The slot of an occupied cell, or null.
    const Slot* FindCell(const CellKey& key) const;
    // The slot of the cell, claimed (with no points yet) when it is new.
    Slot& FindOrAddCell(const CellKey& key);
    void Rehash(std::size_t capacity);

    void AddPairs(const VoxelData* a, const VoxelData* aEnd, std::vector<int>& first, std::vector<int>& second) const;
    void AddPairs(const VoxelData* a, const VoxelData* aEnd, const VoxelData* b, const VoxelData* bEnd,
                  std::vector<int>& first, std::vector<int>& second) const;

    // The nearest point only counts within this many cell sizes, as the grid has always done.
    static constexpr int kGridHalfExtentCells = 645;

    int m_count = 0;
    SpatialGrid m_grid; // cell geometry; its built form serves GetPairs
    double m_cellSize;
    double m_squaredCellSize;
    double m_gridHalfExtent;
    // Every cell's points lie in one block here, in insertion order; a full block moves to the
    // end with twice the room, so that adding stays amortised constant without an allocation
    // per cell.
    std::vector<VoxelData> m_store;
    std::vector<Slot> m_slots; // open addressing, a power of two in size, at most half full
    std::size_t m_cells = 0;
};

} // namespace Halcyne
