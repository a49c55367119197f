// What the contact monitors share: NearPoints, which of a fixed set of points lie within a
// squared distance of a position, in the set's own order (the cells are the core grid's), and
// the short bond-path test asked of every close pair.
#pragma once

#include "core/Point3d.h"
#include "core/SpatialGrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Halcyne {

class Bondable;

// Whether the two are joined by a chain of at most `bonds` bonds: the answer of
// a->HasPathOfLength(b, bonds + 1, true), found by trying the shorter chains first, so that the
// many directly bonded pairs of a contact search cost one look at a's bonds.
bool JoinedWithin(const Bondable* a, const Bondable* b, int bonds);

// The same test asked of many pairs among a fixed list of atoms, for an even number of bonds:
// two atoms are joined by at most 2r bonds exactly when the atoms within r bonds of the one
// (itself included) meet those within r bonds of the other (a bond is listed on both its
// atoms). Each atom's set is found once, when
// a pair first asks for it, so an atom costs a look at its bonds' bonds however many partners
// it has.
class BondedWithin {
public:
    BondedWithin(std::vector<const Bondable*> atoms, int bonds);
    // Whether atoms[a] and atoms[b] are joined within the bonds.
    bool Joined(std::size_t a, std::size_t b);

private:
    // Finds the atoms within the radius of atoms[i] (ascending addresses) unless known.
    void Find(std::size_t i);

    std::vector<const Bondable*> m_atoms;
    int m_radius;
    std::vector<uint32_t> m_first; // kUnknown until found
    std::vector<uint32_t> m_end;
    std::vector<const Bondable*> m_near;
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
