// What the contact monitors share: NearPoints, which of a fixed set of points lie within a
// squared distance of a position, in the set's own order (the cells are the core grid's), and
// the short bond-path test asked of every close pair.
#pragma once

#include "core/Point3d.h"
#include "core/SpatialGrid.h"

#include <vector>

namespace Halcyne {

class Bondable;

// Whether the two are joined by a chain of at most `bonds` bonds: the answer of
// a->HasPathOfLength(b, bonds + 1, true), found by trying the shorter chains first, so that the
// many directly bonded pairs of a contact search cost one look at a's bonds.
bool JoinedWithin(const Bondable* a, const Bondable* b, int bonds);

// The same test for one atom against many partners: the atoms within `bonds` bonds of it
// (itself included) are found once, breadth first, where JoinedWithin walks every chain of
// every length again for each pair.
class BondedWithin {
public:
    void Reset(const Bondable* from, int bonds);
    bool Contains(const Bondable* other) const;

private:
    std::vector<const Bondable*> m_near; // ascending addresses
    std::vector<const Bondable*> m_frontier;
    std::vector<const Bondable*> m_next;
};

class NearPoints {
public:
    // largestSquaredLimit: the largest squared distance Find will be asked. When it is no
    // finite number every point is a candidate.
    NearPoints(std::vector<Point3d> positions, double largestSquaredLimit);

    // The indices of the points within the squared limit of the position (the limit itself
    // included), ascending. Points or positions that are not finite are near nothing.
    void Find(const Point3d& position, double squaredLimit, std::vector<int>& found) const;

    int GetSize() const { return static_cast<int>(m_positions.size()); }

private:
    std::vector<Point3d> m_positions;
    SpatialGrid m_grid;
    bool m_everyPoint;
};

} // namespace Halcyne
