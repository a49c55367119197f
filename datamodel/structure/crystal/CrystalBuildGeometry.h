// Grid searches and graph bookkeeping of the crystal build that need no document tree: points
// that coincide modulo the lattice, own atoms that repeat one another across cell faces, and
// the fragments of a bonded graph with their lattice offsets (for packing molecules whole).
#pragma once

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {

class NeighborList;

namespace CrystalBuildGeometry {

// Coincidences are searched in grids of at least this edge (angstrom).
inline constexpr double kCoincidenceGridEdge = 1.0;

// floor(x + 0.5), limited to the 16-bit range of a lattice offset (0 for NaN).
int RoundToLatticeStep(double x);

// Each coordinate moved into [0, 1) by a whole number.
Point3d Wrap(const Point3d& frac);

// Per axis, the largest change of a fractional coordinate that a Cartesian move of length tol
// can make: tol over the distance between the cell's opposite faces.
Point3d FractionalTolerance(const Matrix3x3& cartToFrac, double tol);

// Wrapped fractional points of one cell, searched for stored points within a Cartesian
// tolerance of a point or of its lattice translates across the faces it lies near.
class PeriodicPointSet {
public:
    PeriodicPointSet(const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac, double tol);
    ~PeriodicPointSet();
    PeriodicPointSet(const PeriodicPointSet&) = delete;
    PeriodicPointSet& operator=(const PeriodicPointSet&) = delete;

    // Stores a wrapped point under the next index (0, 1, ...).
    int Add(const Point3d& wrapped);
    // The smallest index of a stored point closer than the tolerance to the wrapped point, on
    // either side of any face the point lies within the tolerance of; -1 when there is none.
    int FindFirst(const Point3d& wrapped) const;

private:
    Matrix3x3 m_toCart;
    double m_tol;
    Point3d m_faceTol;
    std::unique_ptr<NeighborList> m_grid;
    mutable std::vector<int> m_hits;
};

// The own atoms that repeat another one, directly or across a cell face: of two atoms closer
// than tol (modulo the lattice) the later one goes, and of an atom near 0 and one near 1 on an
// axis the one near 1. Returns one flag per position, 1 for an atom to delete.
std::vector<uint8_t> FindRepeatedAtoms(const std::vector<Point3d>& frac, const Matrix3x3& fracToCart, double tol);

// The images of one atom under the operators of its space group, images[k] = op_k(p) with
// op_0 the identity: for each k >= 1 the smallest m < k whose image it repeats modulo the
// lattice within tol (-1 when none, and always for k = 0) and the lattice offset between the
// two, round(images[k] - images[m]). The images without an earlier one are the atom's orbit.
void MatchEarlierImages(const std::vector<Point3d>& images, const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac,
                        double tol, std::vector<int>& earlier, std::vector<LatticeOffset>& offsets);

// A bonded graph of n entries in compressed rows: the neighbours of entry i are
// index[start[i]] .. index[start[i + 1] - 1] in bond order, each with the lattice offset at which
// that neighbour is bonded; an index of -1 is a neighbour outside the list.
struct LatticeGraph {
    std::vector<int> start{0};
    std::vector<int> index;
    std::vector<LatticeOffset> offset;

    int Size() const { return static_cast<int>(start.size()) - 1; }
    void AddNeighbour(int k, const LatticeOffset& o)
    {
        index.push_back(k);
        offset.push_back(o);
    }
    void EndEntry() { start.push_back(static_cast<int>(index.size())); }
};

// Fragments of the graph with each entry's lattice offset relative to its fragment, so that an
// entry moved by its offset lies bonded next to the others; closes holds, per entry, bit 1 << axis
// for every axis along which the fragment meets itself again one lattice step away (a polymer
// or network). Numbering and merging follow the entry order: an entry not yet reached opens a
// fragment, or joins the fragment of its first neighbour.
struct FragmentLabels {
    std::vector<int> fragment;
    std::vector<LatticeOffset> offset;
    std::vector<uint8_t> closes;
    int count = 0; // fragment numbers are below this
};
void LabelFragments(const LatticeGraph& graph, FragmentLabels& labels);

} // namespace CrystalBuildGeometry
} // namespace Halcyne
