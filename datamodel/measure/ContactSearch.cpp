// Contact searches: the grid search with sorted answers, and the bond-path test.
#include "datamodel/measure/ContactSearch.h"

#include "datamodel/structure/molecule/Bondable.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

namespace {

// Cells a hair wider than the largest distance, so that two points within it always lie in
// neighbouring cells whatever the rounding of their cell coordinates.
double CellSizeFor(double largestSquaredLimit)
{
    if (!std::isfinite(largestSquaredLimit) || largestSquaredLimit <= 0)
        return 1.0;
    return std::max(std::sqrt(largestSquaredLimit) * (1.0 + 1e-6), 0.01);
}

} // namespace

NearPoints::NearPoints(std::vector<Point3d> positions, double largestSquaredLimit)
    : m_positions(std::move(positions)), m_grid(CellSizeFor(largestSquaredLimit)),
      m_everyPoint(!std::isfinite(largestSquaredLimit))
{
    if (!m_everyPoint)
        m_grid.Build(m_positions.data(), m_positions.size(), SpatialGrid::Searches::AroundPositions);
}

void NearPoints::Find(const Point3d& position, double squaredLimit, std::vector<int>& found) const
{
    found.clear();
    if (m_everyPoint) {
        for (int i = 0; i < GetSize(); ++i) {
            if (Distance2(position, m_positions[static_cast<std::size_t>(i)]) <= squaredLimit)
                found.push_back(i);
        }
        return;
    }
    m_grid.VisitCellsAround(position, [&](std::size_t cell) {
        for (const int* p = m_grid.CellBegin(cell); p != m_grid.CellEnd(cell); ++p) {
            if (Distance2(position, m_positions[static_cast<std::size_t>(*p)]) <= squaredLimit)
                found.push_back(*p);
        }
        return false;
    });
    std::sort(found.begin(), found.end());
}

bool JoinedWithin(const Bondable* a, const Bondable* b, int bonds)
{
    for (int length = 1; length <= bonds; ++length) {
        if (a->HasPathOfLength(b, length + 1, true))
            return true;
    }
    return false;
}

void BondedWithin::Reset(const Bondable* from, int bonds)
{
    m_near.assign(1, from);
    m_frontier.assign(1, from);
    for (int step = 0; step < bonds && !m_frontier.empty(); ++step) {
        m_next.clear();
        for (const Bondable* atom : m_frontier) {
            for (int i = 0; i < atom->GetNumBonds(); ++i) {
                const Bondable* next = atom->GetAttached(i);
                if (next != nullptr && !Contains(next))
                    m_next.push_back(next);
            }
        }
        std::sort(m_next.begin(), m_next.end());
        m_next.erase(std::unique(m_next.begin(), m_next.end()), m_next.end());
        const auto middle = static_cast<std::ptrdiff_t>(m_near.size());
        m_near.insert(m_near.end(), m_next.begin(), m_next.end());
        std::inplace_merge(m_near.begin(), m_near.begin() + middle, m_near.end());
        m_frontier.swap(m_next);
    }
}

bool BondedWithin::Contains(const Bondable* other) const
{
    return std::binary_search(m_near.begin(), m_near.end(), other);
}

} // namespace Halcyne
