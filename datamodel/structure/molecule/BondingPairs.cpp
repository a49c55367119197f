// Bonding pairs by a sweep over the occupied cells of the core grid: each cell against itself
// and the forward half of its neighbourhood, then the pairs put in the order of bond
// perception.
#include "datamodel/structure/molecule/BondingPairs.h"

#include "core/SpatialGrid.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Point3d::Distance2, inline for the inner loop (the same operations in the same order).
inline double PairDistance2(const Point3d& a, const Point3d& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    const double dz = a.GetZ() - b.GetZ();
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

std::vector<BondingPairs::Pair> BondingPairs::Find(const Point3d::Array& positions, const std::vector<float>& radii,
                                                   double cellSize)
{
    std::vector<Pair> found;
    const std::size_t n = std::min(positions.size(), radii.size());
    SpatialGrid grid(cellSize);
    if (n == 0 || !grid.IsValid())
        return found;
    grid.Build(positions.data(), n, SpatialGrid::Searches::CellSweeps);
    found.reserve(n + n / 4);

    grid.VisitNeighbourCellPairs([&](std::size_t a, std::size_t b) {
        const bool same = a == b;
        const std::array<int, 3> d = grid.CellOffset(a, b);
        const int rankFromA = SpatialGrid::SearchRank(d[0], d[1], d[2]);
        const int rankFromB = SpatialGrid::SearchRank(-d[0], -d[1], -d[2]);
        const int* bBegin = grid.CellBegin(b);
        const int* bEnd = grid.CellEnd(b);
        const int* aEnd = grid.CellEnd(a);
        for (const int* u = grid.CellBegin(a); u != aEnd; ++u) {
            const int i = *u;
            const Point3d& p = positions[static_cast<std::size_t>(i)];
            const float r = radii[static_cast<std::size_t>(i)];
            for (const int* v = same ? u + 1 : bBegin; v != bEnd; ++v) {
                const int j = *v;
                if (!IsWithinBondingDistance(r, radii[static_cast<std::size_t>(j)],
                                             PairDistance2(p, positions[static_cast<std::size_t>(j)])))
                    continue;
                if (i < j)
                    found.push_back({i, j, rankFromA});
                else
                    found.push_back({j, i, rankFromB});
            }
        }
    });

    // The order of bond perception: by first atom, then by the search rank of the second's cell,
    // then by the second atom.
    std::sort(found.begin(), found.end(), [](const Pair& a, const Pair& b) {
        return a.first != b.first ? a.first < b.first : a.rank != b.rank ? a.rank < b.rank : a.second < b.second;
    });
    return found;
}

} // namespace Halcyne
