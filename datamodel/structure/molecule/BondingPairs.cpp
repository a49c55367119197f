// Bonding pairs by a sweep over the sorted occupied cells of the perception grid. Cells are
// packed into one integer key per atom (x, then y, then z bits), so that sorting the keys orders
// the cells the way the sweep walks them and a neighbouring cell is a fixed key offset away.
#include "datamodel/structure/molecule/BondingPairs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {

// The grid of NeighborList: cell coordinates count from -645 cell sizes on every axis, and
// very distant coordinates are clamped far inside the 64-bit range.
constexpr int pairGridHalfCells = 645;
constexpr double pairCellCoordinateLimit = 4.0e18;

// (dx, dy, dz) of the 27 cells around a cell in the grid's search order.
constexpr int pairSearchOffsets[27][3] = {
    {0, 0, 0},   {-1, 0, 0},  {1, 0, 0},   {0, 1, 0},   {-1, 1, 0},   {1, 1, 0},   {0, -1, 0},
    {-1, -1, 0}, {1, -1, 0},  {0, 1, -1},  {-1, 1, -1}, {1, 1, -1},   {0, 0, -1},  {-1, 0, -1},
    {1, 0, -1},  {0, -1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 1, 1},  {1, 1, 1},
    {0, 0, 1},   {-1, 0, 1},  {1, 0, 1},   {0, -1, 1},  {-1, -1, 1}, {1, -1, 1},
};

// Search rank of each neighbour offset, indexed by (dx + 1) * 9 + (dy + 1) * 3 + dz + 1.
constexpr std::array<uint8_t, 27> MakeSearchRank()
{
    std::array<uint8_t, 27> rank{};
    for (int k = 0; k < 27; ++k) {
        const int* o = pairSearchOffsets[k];
        rank[static_cast<std::size_t>((o[0] + 1) * 9 + (o[1] + 1) * 3 + o[2] + 1)] = static_cast<uint8_t>(k);
    }
    return rank;
}
constexpr std::array<uint8_t, 27> pairSearchRank = MakeSearchRank();

using PairFound = BondingPairs::Pair;

// Point3d::Distance2, inline for the inner loop (the same operations in the same order).
inline double PairDistance2(const Point3d& a, const Point3d& b)
{
    const double dx = a.GetX() - b.GetX();
    const double dy = a.GetY() - b.GetY();
    const double dz = a.GetZ() - b.GetZ();
    return dx * dx + dy * dy + dz * dz;
}

// Cell coordinates of the atoms that have a finite position, 1 upward on every axis.
struct PairCells {
    std::vector<int> index; // atom of each entry
    std::vector<int64_t> axis[3];
};

// Renumbers one axis's cell coordinates so that they span little: neighbouring values stay
// neighbours, and any larger gap becomes a gap of 2. The smallest value becomes 1.
void CompressAxis(std::vector<int64_t>& values)
{
    std::vector<int64_t> distinct(values);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<int64_t> renumbered(distinct.size());
    for (std::size_t k = 0; k < distinct.size(); ++k)
        renumbered[k] = k == 0 ? 1 : renumbered[k - 1] + (distinct[k] - distinct[k - 1] == 1 ? 1 : 2);
    for (int64_t& v : values)
        v = renumbered[static_cast<std::size_t>(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin())];
}

// Finds the pairs over atoms sorted by packed cell key (and by index within a cell).
template <class Key>
void SweepPairs(const std::vector<std::pair<Key, int>>& keyed, const int bits[3], const Point3d::Array& positions,
                const std::vector<float>& radii, std::vector<PairFound>& found)
{
    const int shiftY = bits[2];
    const int shiftX = bits[2] + bits[1];
    const Key maskZ = (Key(1) << bits[2]) - 1;
    const Key maskY = (Key(1) << bits[1]) - 1;
    const Key stepY = Key(1) << shiftY;
    const Key stepX = Key(1) << shiftX;

    // The occupied cells with their first atoms.
    const std::size_t count = keyed.size();
    std::vector<Key> cellKey;
    std::vector<uint32_t> cellBegin;
    cellKey.reserve(count);
    cellBegin.reserve(count + 1);
    found.reserve(found.size() + count + count / 4);
    for (std::size_t k = 0; k < count; ++k) {
        if (cellKey.empty() || cellKey.back() != keyed[k].first) {
            cellKey.push_back(keyed[k].first);
            cellBegin.push_back(static_cast<uint32_t>(k));
        }
    }
    cellBegin.push_back(static_cast<uint32_t>(count));

    const auto offsetOf = [&](Key from, Key to) {
        const int dx = static_cast<int>(static_cast<int64_t>(to >> shiftX) - static_cast<int64_t>(from >> shiftX));
        const int dy = static_cast<int>(static_cast<int64_t>((to >> shiftY) & maskY) - static_cast<int64_t>((from >> shiftY) & maskY));
        const int dz = static_cast<int>(static_cast<int64_t>(to & maskZ) - static_cast<int64_t>(from & maskZ));
        return std::array<int, 3>{dx, dy, dz};
    };
    const auto testCells = [&](std::size_t a, std::size_t b) {
        const bool same = a == b;
        const std::array<int, 3> d = offsetOf(cellKey[a], cellKey[b]);
        const int rankFromA = pairSearchRank[static_cast<std::size_t>((d[0] + 1) * 9 + (d[1] + 1) * 3 + d[2] + 1)];
        const int rankFromB = pairSearchRank[static_cast<std::size_t>((1 - d[0]) * 9 + (1 - d[1]) * 3 + 1 - d[2])];
        for (uint32_t u = cellBegin[a]; u < cellBegin[a + 1]; ++u) {
            const int i = keyed[u].second;
            const Point3d& p = positions[static_cast<std::size_t>(i)];
            const float r = radii[static_cast<std::size_t>(i)];
            for (uint32_t v = same ? u + 1 : cellBegin[b]; v < cellBegin[b + 1]; ++v) {
                const int j = keyed[v].second;
                if (!BondingPairs::IsWithinBondingDistance(r, radii[static_cast<std::size_t>(j)],
                                                           PairDistance2(p, positions[static_cast<std::size_t>(j)])))
                    continue;
                if (i < j)
                    found.push_back({i, j, rankFromA});
                else
                    found.push_back({j, i, rankFromB});
            }
        }
    };

    // The forward half of the neighbourhood: (0, 0, 1), (0, 1, *) and (1, *, *). The rows
    // (x, y + 1), (x + 1, y - 1), (x + 1, y) and (x + 1, y + 1) are reached through cursors that
    // only move forward as the sweep does. Every coordinate is at least 1, so no step borrows.
    const Key rowSteps[4] = {stepY, stepX - stepY, stepX, stepX + stepY};
    std::size_t cursor[4] = {0, 0, 0, 0};
    const std::size_t cellCount = cellKey.size();
    for (std::size_t c = 0; c < cellCount; ++c) {
        const Key key = cellKey[c];
        testCells(c, c);
        if (c + 1 < cellCount && cellKey[c + 1] == key + 1)
            testCells(c, c + 1);
        for (int r = 0; r < 4; ++r) {
            const Key low = key + rowSteps[r] - 1;
            const Key high = low + 2;
            std::size_t& k = cursor[r];
            while (k < cellCount && cellKey[k] < low)
                ++k;
            for (std::size_t m = k; m < cellCount && cellKey[m] <= high; ++m)
                testCells(c, m);
        }
    }
}

template <class Key>
void SweepPacked(const PairCells& cells, const int bits[3], const Point3d::Array& positions,
                 const std::vector<float>& radii, std::vector<PairFound>& found)
{
    const int shiftY = bits[2];
    const int shiftX = bits[2] + bits[1];
    std::vector<std::pair<Key, int>> keyed(cells.index.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        keyed[k] = {(Key(cells.axis[0][k]) << shiftX) | (Key(cells.axis[1][k]) << shiftY) | Key(cells.axis[2][k]),
                    cells.index[k]};
    }
    std::sort(keyed.begin(), keyed.end());
    SweepPairs<Key>(keyed, bits, positions, radii, found);
}

int BitWidth(int64_t span)
{
    return static_cast<int>(std::bit_width(static_cast<uint64_t>(span)));
}

} // namespace

std::vector<BondingPairs::Pair> BondingPairs::Find(const Point3d::Array& positions, const std::vector<float>& radii,
                                                   double cellSize)
{
    std::vector<Pair> found;
    const std::size_t n = std::min(positions.size(), radii.size());
    const double inverse = 1.0 / cellSize;
    if (n == 0 || !(cellSize > 0) || !std::isfinite(inverse))
        return found;
    const double origin = -pairGridHalfCells * cellSize;
    const auto cellOf = [&](double c) {
        const double cell = std::clamp(std::floor((c - origin) * inverse), -pairCellCoordinateLimit, pairCellCoordinateLimit);
        return static_cast<int64_t>(cell);
    };
    const auto isFinite = [](const Point3d& p) {
        return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
    };

    // The span of the occupied cells on every axis.
    int64_t low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point3d& p = positions[i];
        if (!isFinite(p))
            continue;
        const int64_t c[3] = {cellOf(p.GetX()), cellOf(p.GetY()), cellOf(p.GetZ())};
        for (int a = 0; a < 3; ++a) {
            low[a] = any ? std::min(low[a], c[a]) : c[a];
            high[a] = any ? std::max(high[a], c[a]) : c[a];
        }
        any = true;
    }
    if (!any)
        return found;

    // Coordinates from 1 up, with room for one more cell on either side of every axis. Cells
    // spread over a vast range are renumbered first, keeping which of them are neighbours.
    bool compact = true;
    int bits[3];
    for (int a = 0; a < 3; ++a) {
        const uint64_t span = static_cast<uint64_t>(high[a]) - static_cast<uint64_t>(low[a]);
        compact = compact && span < (uint64_t{1} << 20);
        bits[a] = BitWidth(static_cast<int64_t>(std::min<uint64_t>(span, uint64_t{1} << 62)) + 2);
    }
    if (compact) {
        // The usual case: one 64-bit key per atom, sorted.
        std::vector<std::pair<uint64_t, int>> keyed;
        keyed.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point3d& p = positions[i];
            if (!isFinite(p))
                continue;
            const uint64_t x = static_cast<uint64_t>(cellOf(p.GetX()) - low[0] + 1);
            const uint64_t y = static_cast<uint64_t>(cellOf(p.GetY()) - low[1] + 1);
            const uint64_t z = static_cast<uint64_t>(cellOf(p.GetZ()) - low[2] + 1);
            keyed.emplace_back((x << (bits[1] + bits[2])) | (y << bits[2]) | z, static_cast<int>(i));
        }
        std::sort(keyed.begin(), keyed.end());
        SweepPairs<uint64_t>(keyed, bits, positions, radii, found);
    } else {
        PairCells cells;
        for (std::size_t i = 0; i < n; ++i) {
            const Point3d& p = positions[i];
            if (!isFinite(p))
                continue;
            cells.index.push_back(static_cast<int>(i));
            cells.axis[0].push_back(cellOf(p.GetX()));
            cells.axis[1].push_back(cellOf(p.GetY()));
            cells.axis[2].push_back(cellOf(p.GetZ()));
        }
        for (int a = 0; a < 3; ++a) {
            CompressAxis(cells.axis[a]);
            bits[a] = BitWidth(*std::max_element(cells.axis[a].begin(), cells.axis[a].end()) + 1);
        }
        if (bits[0] + bits[1] + bits[2] <= 63)
            SweepPacked<uint64_t>(cells, bits, positions, radii, found);
        else
            SweepPacked<unsigned __int128>(cells, bits, positions, radii, found);
    }

    // The order of bond perception: by first atom, then by the search rank of the second's cell,
    // then by the second atom.
    std::sort(found.begin(), found.end(), [](const Pair& a, const Pair& b) {
        return a.first != b.first ? a.first < b.first : a.rank != b.rank ? a.rank < b.rank : a.second < b.second;
    });
    return found;
}

} // namespace Halcyne
