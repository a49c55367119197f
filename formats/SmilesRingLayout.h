// SmilesRingLayout: first 3-D shapes for the ring systems of a parsed SMILES line. Built bond by
// bond, a ring closes only as well as the turns along it happen to fall, which depends on how
// the line was written; laid out as a whole, every ring comes out closed: each of its rings a
// regular polygon as far as the system allows, fused rings side by side, bridges out of plane.
#pragma once

#include "core/Point3d.h"

#include <vector>

namespace Halcyne {

struct SmilesGraph;

struct SmilesRingLayout {
    // Per atom: the number of its ring system, or -1 when it lies in none (or in one too large to
    // lay out).
    std::vector<int> system;
    // Per atom in a system: its place, bonds about 1 long, each system about its own centre.
    std::vector<Point3d> position;
    // Per bond of the graph: whether it lies on a ring.
    std::vector<bool> ringBond;
    // The smallest ring through each ring bond of the laid-out systems, by atom, in ring order.
    std::vector<std::vector<int>> rings;
    int systems = 0;
};

// Ring systems of more atoms than this keep the bond-by-bond build.
inline constexpr int kSmilesMaxLaidOutRingAtoms = 150;

SmilesRingLayout LayOutSmilesRings(const SmilesGraph& graph);

// Per bond of the graph: whether it lies on a ring of real bonds, or with aromaticOnly, on a ring
// of aromatic bonds alone.
std::vector<bool> FindSmilesRingBonds(const SmilesGraph& graph, bool aromaticOnly);

} // namespace Halcyne
