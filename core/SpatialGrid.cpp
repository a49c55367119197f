// The grid's cells and its flat built form. Cells are packed into one integer key per point
// (x, then y, then z bits), so that sorting the keys orders the cells the way searches walk
// them and a neighbouring cell is a fixed key offset away.
#include "core/SpatialGrid.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Halcyne {

namespace {

// 1290 cells per axis of the original layout (the cube root of the largest 32-bit value),
// centred on the origin; cells beyond it work the same way.
constexpr int kGridHalfCells = 645;

// Spans below this many cells on every axis are stored as offsets from the lowest cell.
constexpr std::uint64_t kCompactSpan = std::uint64_t{1} << 20;

int BitWidth(std::uint64_t value)
{
    return static_cast<int>(std::bit_width(value));
}

std::uint64_t HashKey(std::uint64_t key)
{
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
    return key;
}

// Keys of at most this many bits, and at least this many points, are sorted by radix.
constexpr int kRadixKeyBits = 44;
constexpr std::size_t kRadixLeastPoints = 256;
constexpr int kRadixDigitBits = 11;

// A stable sort by key over the key's low bits, 11 bits a pass: the points of one key keep
// their order, as the comparison sort of (key, point) gives them.
void RadixSortByKey(std::vector<std::pair<std::uint64_t, int>>& keyed, int keyBits)
{
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kRadixDigitBits) - 1;
    std::vector<std::pair<std::uint64_t, int>> sorted(keyed.size());
    std::vector<std::uint32_t> start(std::size_t{1} << kRadixDigitBits);
    for (int shift = 0; shift < keyBits; shift += kRadixDigitBits) {
        std::fill(start.begin(), start.end(), 0u);
        for (const auto& entry : keyed)
            ++start[(entry.first >> shift) & kMask];
        std::uint32_t sum = 0;
        for (std::uint32_t& s : start)
            sum += std::exchange(s, sum);
        for (const auto& entry : keyed)
            sorted[start[(entry.first >> shift) & kMask]++] = entry;
        keyed.swap(sorted);
    }
}

template <class Key>
void SortIntoCells(std::vector<std::pair<Key, int>>& keyed, int keyBits, std::vector<int>& points,
                   std::vector<std::uint32_t>& begin, std::vector<Key>& keys)
{
    // The pairs come in point order, so the radix sort's order equals the comparison sort's.
    if constexpr (std::is_same_v<Key, std::uint64_t>) {
        if (keyBits <= kRadixKeyBits && keyed.size() >= kRadixLeastPoints)
            RadixSortByKey(keyed, keyBits);
        else
            std::sort(keyed.begin(), keyed.end());
    } else {
        std::sort(keyed.begin(), keyed.end());
    }
    points.resize(keyed.size());
    keys.clear();
    begin.clear();
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (keys.empty() || keys.back() != keyed[k].first) {
            keys.push_back(keyed[k].first);
            begin.push_back(static_cast<std::uint32_t>(k));
        }
        points[k] = keyed[k].second;
    }
    begin.push_back(static_cast<std::uint32_t>(keyed.size()));
}

} // namespace

SpatialGrid::SpatialGrid(double cellSize)
    : m_cellSize(cellSize),
      m_inverseCellSize(1.0 / cellSize),
      m_origin(-kGridHalfCells * cellSize),
      m_valid(std::isfinite(cellSize) && cellSize > 0 && std::isfinite(1.0 / cellSize))
{
}

void SpatialGrid::Build(const Point3d* positions, std::size_t count, Searches searches)
{
    m_points.clear();
    m_cellBegin.clear();
    m_keys.clear();
    m_wideKeys.clear();
    m_lookup.clear();
    m_wide = m_renumbered = false;
    for (auto& d : m_distinct)
        d.clear();
    for (auto& r : m_renumber)
        r.clear();
    if (!m_valid || count == 0)
        return;
    if (count > std::numeric_limits<std::uint32_t>::max() - 1 || count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("SpatialGrid: too many points");

    // The span of the finite points' cells on every axis.
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        CellKey key;
        if (!CellOf(positions[i], key))
            continue;
        const std::int64_t c[3] = {key.x, key.y, key.z};
        for (int a = 0; a < 3; ++a) {
            m_low[a] = any ? std::min(m_low[a], c[a]) : c[a];
            m_high[a] = any ? std::max(m_high[a], c[a]) : c[a];
        }
        any = true;
    }
    if (!any)
        return;

    bool compact = true;
    for (int a = 0; a < 3; ++a)
        compact = compact && static_cast<std::uint64_t>(m_high[a]) - static_cast<std::uint64_t>(m_low[a]) < kCompactSpan;
    if (compact) {
        // The usual case: coordinates from 1 up, with room for one more cell on either side,
        // packed into one 64-bit key per point.
        for (int a = 0; a < 3; ++a)
            m_bits[a] = BitWidth(static_cast<std::uint64_t>(m_high[a] - m_low[a]) + 2);
        const int shiftY = m_bits[2];
        const int shiftX = m_bits[2] + m_bits[1];
        std::vector<std::pair<std::uint64_t, int>> keyed;
        keyed.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            CellKey key;
            if (!CellOf(positions[i], key))
                continue;
            const auto x = static_cast<std::uint64_t>(key.x - m_low[0] + 1);
            const auto y = static_cast<std::uint64_t>(key.y - m_low[1] + 1);
            const auto z = static_cast<std::uint64_t>(key.z - m_low[2] + 1);
            keyed.emplace_back((x << shiftX) | (y << shiftY) | z, static_cast<int>(i));
        }
        SortIntoCells(keyed, m_bits[0] + m_bits[1] + m_bits[2], m_points, m_cellBegin, m_keys);
        if (searches == Searches::AroundPositions)
            BuildLookup();
        return;
    }

    // Cells spread over a vast range: renumber every axis so that neighbouring values stay
    // neighbours and any larger gap becomes a gap of 2; the smallest value becomes 1.
    m_renumbered = true;
    std::vector<int> index;
    std::vector<std::int64_t> stored[3];
    for (std::size_t i = 0; i < count; ++i) {
        CellKey key;
        if (!CellOf(positions[i], key))
            continue;
        index.push_back(static_cast<int>(i));
        stored[0].push_back(key.x);
        stored[1].push_back(key.y);
        stored[2].push_back(key.z);
    }
    for (int a = 0; a < 3; ++a) {
        std::vector<std::int64_t>& distinct = m_distinct[a];
        distinct = stored[a];
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::vector<std::int64_t>& renumber = m_renumber[a];
        renumber.resize(distinct.size());
        for (std::size_t k = 0; k < distinct.size(); ++k)
            renumber[k] = k == 0 ? 1 : renumber[k - 1] + (distinct[k] - distinct[k - 1] == 1 ? 1 : 2);
        for (std::int64_t& v : stored[a])
            v = renumber[static_cast<std::size_t>(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin())];
        m_bits[a] = BitWidth(static_cast<std::uint64_t>(renumber.back()) + 1);
    }

    const int shiftY = m_bits[2];
    const int shiftX = m_bits[2] + m_bits[1];
    m_wide = m_bits[0] + m_bits[1] + m_bits[2] > 63;
    if (!m_wide) {
        std::vector<std::pair<std::uint64_t, int>> keyed(index.size());
        for (std::size_t k = 0; k < keyed.size(); ++k)
            keyed[k] = {(static_cast<std::uint64_t>(stored[0][k]) << shiftX) | (static_cast<std::uint64_t>(stored[1][k]) << shiftY) |
                            static_cast<std::uint64_t>(stored[2][k]),
                        index[k]};
        SortIntoCells(keyed, m_bits[0] + m_bits[1] + m_bits[2], m_points, m_cellBegin, m_keys);
        if (searches == Searches::AroundPositions)
            BuildLookup();
    } else {
        std::vector<std::pair<WideKey, int>> keyed(index.size());
        for (std::size_t k = 0; k < keyed.size(); ++k)
            keyed[k] = {(static_cast<WideKey>(stored[0][k]) << shiftX) | (static_cast<WideKey>(stored[1][k]) << shiftY) |
                            static_cast<WideKey>(stored[2][k]),
                        index[k]};
        SortIntoCells(keyed, m_bits[0] + m_bits[1] + m_bits[2], m_points, m_cellBegin, m_wideKeys);
    }
}

void SpatialGrid::BuildLookup()
{
    std::size_t capacity = 16;
    while (capacity < 2 * m_keys.size())
        capacity *= 2;
    m_lookup.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t c = 0; c < m_keys.size(); ++c) {
        std::size_t i = HashKey(m_keys[c]) & mask;
        while (m_lookup[i] != 0)
            i = (i + 1) & mask;
        m_lookup[i] = static_cast<std::uint32_t>(c + 1);
    }
}

bool SpatialGrid::StoredAround(const Point3d& position, std::int64_t (&stored)[3][3]) const
{
    CellKey centre;
    if (GetCellCount() == 0 || (!m_wide && m_lookup.empty()) || !CellOf(position, centre))
        return false;
    const std::int64_t c[3] = {centre.x, centre.y, centre.z};
    for (int a = 0; a < 3; ++a)
        for (int d = -1; d <= 1; ++d)
            stored[a][d + 1] = StoredCoordinate(a, c[a] + d); // clamped cells leave room for d
    return true;
}

bool SpatialGrid::FindCellsAround(const Point3d& position, std::ptrdiff_t (&cells)[27]) const
{
    std::fill(std::begin(cells), std::end(cells), std::ptrdiff_t{-1});
    std::int64_t stored[3][3];
    if (!StoredAround(position, stored))
        return false;
    bool any = false;
    for (int k = 0; k < 27; ++k) {
        cells[k] = FindStoredAt(stored, kGridSearchOffsets[k]);
        any = any || cells[k] >= 0;
    }
    return any;
}

std::int64_t SpatialGrid::StoredCoordinate(int axis, std::int64_t cell) const
{
    if (cell < m_low[axis] - 1 || cell > m_high[axis] + 1)
        return -1;
    if (!m_renumbered)
        return cell - m_low[axis] + 1;
    const std::vector<std::int64_t>& distinct = m_distinct[axis];
    const auto it = std::lower_bound(distinct.begin(), distinct.end(), cell);
    if (it == distinct.end() || *it != cell)
        return -1;
    return m_renumber[axis][static_cast<std::size_t>(it - distinct.begin())];
}

std::ptrdiff_t SpatialGrid::FindStored(std::int64_t x, std::int64_t y, std::int64_t z) const
{
    for (int a = 0; a < 3; ++a) {
        const std::int64_t v = a == 0 ? x : a == 1 ? y : z;
        if (v < 0 || v >= (std::int64_t{1} << m_bits[a]))
            return -1;
    }
    const int shiftY = m_bits[2];
    const int shiftX = m_bits[2] + m_bits[1];
    if (m_wide) {
        const WideKey key = (static_cast<WideKey>(x) << shiftX) | (static_cast<WideKey>(y) << shiftY) | static_cast<WideKey>(z);
        const auto it = std::lower_bound(m_wideKeys.begin(), m_wideKeys.end(), key);
        return it != m_wideKeys.end() && *it == key ? it - m_wideKeys.begin() : -1;
    }
    const std::uint64_t key = (static_cast<std::uint64_t>(x) << shiftX) | (static_cast<std::uint64_t>(y) << shiftY) |
                              static_cast<std::uint64_t>(z);
    const std::size_t mask = m_lookup.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_lookup[i];
        if (slot == 0)
            return -1;
        if (m_keys[slot - 1] == key)
            return static_cast<std::ptrdiff_t>(slot - 1);
    }
}

} // namespace Halcyne
