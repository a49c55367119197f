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
    // The size must stay positive even for a limit that gives none. A limit that is no finite
    // number never reaches the grid's Build, and at zero or below any size will do, since Find
    // still tests each distance.
    if (!std::isfinite(largestSquaredLimit) || largestSquaredLimit <= 0)
        return 1.0;
    // A squared limit of 16 gives cells of 4.000004. The floor of 0.01 keeps a tiny limit from
    // making minute cells; larger cells only add candidates, which the distance test in Find
    // drops.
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
            // A NaN distance fails this comparison, so such points are left out without a separate
            // check.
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
    // Cells are not visited in index order; sorting gives the same ascending answer as the loop
    // over every point.
    std::sort(found.begin(), found.end());
}

bool JoinedWithin(const Bondable* a, const Bondable* b, int bonds)
{
    for (int length = 1; length <= bonds; ++length) {
        // The argument is one more than the bond count, so three bonds are tried as 2, 3 and 4.
        // With bonds at zero or below nothing is tried and the answer is false.
        if (a->HasPathOfLength(b, length + 1, true))
            return true;
    }
    return false;
}

namespace {
constexpr uint32_t kUnknown = UINT32_MAX;
}

// The radius is half the bonds, rounded down, so the count must be even: 4 gives 2.
BondedWithin::BondedWithin(std::vector<const Bondable*> atoms, int bonds)
    : m_atoms(std::move(atoms)), m_radius(bonds / 2), m_first(m_atoms.size(), kUnknown), m_end(m_atoms.size(), 0)
{
}

// Each atom's set is one range of the shared m_near, kept as offsets because the vector may move
// as it grows.
void BondedWithin::Find(std::size_t i)
{
    if (m_first[i] == kUnknown) {
        const auto first = m_near.size();
        const Bondable* from = m_atoms[i];
        m_near.push_back(from);
        m_frontier.assign(1, from);
        for (int step = 0; step < m_radius && !m_frontier.empty(); ++step) {
            m_next.clear();
            for (const Bondable* atom : m_frontier) {
                for (int k = 0; k < atom->GetNumBonds(); ++k) {
                    const Bondable* next = atom->GetAttached(k);
                    // A ring can reach an atom twice, from an earlier step or within this one, so
                    // both lists are searched.
                    if (next != nullptr && std::find(m_near.begin() + static_cast<std::ptrdiff_t>(first), m_near.end(),
                                                     next) == m_near.end() &&
                        std::find(m_next.begin(), m_next.end(), next) == m_next.end())
                        m_next.push_back(next);
                }
            }
            m_near.insert(m_near.end(), m_next.begin(), m_next.end());
            m_frontier.swap(m_next);
        }
        // Joined walks two ranges side by side and needs them in the same order.
        std::sort(m_near.begin() + static_cast<std::ptrdiff_t>(first), m_near.end());
        m_first[i] = static_cast<uint32_t>(first);
        m_end[i] = static_cast<uint32_t>(m_near.size());
    }
}

bool BondedWithin::Joined(std::size_t a, std::size_t b)
{
    // Both sets must be found before any pointer is taken, as the second search may reallocate
    // m_near.
    Find(a);
    Find(b);
    const Bondable* const* p = m_near.data() + m_first[a];
    const Bondable* const* const pEnd = m_near.data() + m_end[a];
    const Bondable* const* q = m_near.data() + m_first[b];
    const Bondable* const* const qEnd = m_near.data() + m_end[b];
    while (p != pEnd && q != qEnd) {
        if (*p < *q)
            ++p;
        else if (*q < *p)
            ++q;
        else
            return true;
    }
    return false;
}

} // namespace Halcyne
