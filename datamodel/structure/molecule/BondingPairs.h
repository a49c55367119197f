// The pairs of atoms that lie within the sum of their bonding radii, found over the core's
// spatial grid and listed in the order in which bond perception meets them: by the first atom,
// then by the neighbouring cell of the second in the grid's search order, then by the second
// atom. Instead of one query per atom, the grid's occupied cells are swept once, so that the
// search stays linear and local in memory for millions of atoms.
#pragma once

#include "core/Point3d.h"

#include <vector>

namespace Halcyne {

class BondingPairs {
public:
    struct Pair {
        int first;  // the lower atom index
        int second; // the higher atom index
        int rank;   // search rank of the second's cell seen from the first's (0 to 26)
    };

    // Pairs (i, j), i < j, that IsWithinBondingDistance accepts. cellSize must be at least
    // twice the largest radius; a position that is not finite is near nothing.
    static std::vector<Pair> Find(const Point3d::Array& positions, const std::vector<float>& radii, double cellSize);

    // Atoms closer than this are one atom read twice (copies of a file over each other), not
    // a bond: Open Babel's rule.
    static constexpr double kMinBondDistance2 = 0.4 * 0.4;

    // The bond rule for one pair: within the sum of the radii, and not closer than 0.4.
    static bool IsWithinBondingDistance(float radiusA, float radiusB, double distance2)
    {
        const double s = static_cast<float>(radiusA + radiusB);
        return distance2 <= s * s && distance2 >= kMinBondDistance2;
    }
};

} // namespace Halcyne
