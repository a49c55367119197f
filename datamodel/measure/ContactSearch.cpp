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

} // namespace Halcyne
