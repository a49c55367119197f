// Proximity searches over points added one at a time: which stored points lie near a position,
// and which pairs of stored points lie closer than the cell size. The cells, their coordinates
// and the search order are those of the core's SpatialGrid with the cell size. Points are
// identified by the order in which they were added.
#pragma once

#include "core/Point3d.h"
#include "core/SpatialGrid.h"

#include <cstdint>
#include <vector>

namespace Halcyne {

class NeighborList {
public:
    // One stored point: its insertion number and position.
    struct VoxelData {
        int index;
        Point3d position;
    };

    // An empty grid. buckets was the size of a cell table; the grids size themselves now. A
    // cell size that is not a positive finite number gives a grid in which no point has
    // neighbours.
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
    // The points numbered first to first + count - 1 in a built grid, with their positions
    // copied in the grid's cell order so that a cell's points lie together in memory.
    struct Level {
        explicit Level(double cellSize) : grid(cellSize) {}
        int first = 0;
        int count = 0;
        SpatialGrid grid;
        std::vector<Point3d> positions;
    };

    // Builds the points added since the last search into the levels.
    void Settle() const;
    static void BuildLevel(Level& level, const std::vector<Point3d>& points, SpatialGrid::Searches searches);

    // The points of one cell: positions and their insertion numbers, side by side.
    struct CellPoints {
        const Point3d* begin;
        const Point3d* end;
        const int* index;
    };
    // The close pairs within a cell, and between two cells.
    void AddPairs(const CellPoints& a, std::vector<int>& first, std::vector<int>& second) const;
    void AddPairs(const CellPoints& a, const CellPoints& b, std::vector<int>& first, std::vector<int>& second) const;

    // The nearest point only counts within this many cell sizes, as the grid has always done.
    static constexpr int kGridHalfExtentCells = 645;

    SpatialGrid m_grid; // the cell geometry
    double m_cellSize;
    double m_squaredCellSize;
    double m_gridHalfExtent;
    std::vector<Point3d> m_points; // in insertion order
    // Points are only stored by Add; a search first builds the new ones into a grid of their
    // own (a level) and merges it with the newer levels when they are not much larger, so that
    // searches between adds stay cheap: each point is rebuilt O(log n) times, and a search
    // visits O(log n) levels (one when every point came before the first search).
    mutable std::vector<Level> m_levels;
    mutable int m_settled = 0; // points in the levels
};

} // namespace Halcyne
