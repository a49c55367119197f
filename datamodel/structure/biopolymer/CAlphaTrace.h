// Drawings of a protein chain straight on its C-alpha atoms: the trace (sticks or wire), the
// fast form of the tube, and the bridge between the C-alpha atoms of two bonded cysteines.
// Free functions over the collected C-alpha atoms; the amino-acid chain collects them.
#pragma once

#include "core/Color.h"
#include "core/Point3d.h"

#include <vector>

namespace Halcyne {

class DisplayList3D;

namespace Protein {

enum RepresentationType : int32_t { Wire = 0, Stick = 1 };

// A residue with a C-alpha atom, in chain order.
struct CAlphaPoint {
    Point3d position;
    Color color;    // the selection colour when the residue is selected
    uint32_t id = 0; // the residue's object identifier
};

// Steps along each segment and sides around, of a tube or schematic drawing.
struct Tessellation {
    int steps;
    int sides;
};

// The tube's pair for a display quality 0 to 3 (6, 12, 16, 22 for both); any other quality
// keeps the current pair.
Tessellation TubeTessellation(int quality, Tessellation current);

// Consecutive C-alpha atoms joined whatever their distance. Stick: a cylinder of the given
// radius from each atom to the next in the later atom's colour (identifier 0) and a sphere at
// every atom (its residue's identifier). Wire: lines of width 1 and dots of width 1 instead.
void AddCAlphaTrace(const std::vector<CAlphaPoint>& points, RepresentationType representation, double radius,
                    DisplayList3D& list);

// The fast tube: each step between consecutive atoms as two lines of width 4 meeting at its
// middle, each half in the colour of the atom at its end, all with the chain's identifier.
void AddFastTube(const std::vector<CAlphaPoint>& points, uint32_t chainID, DisplayList3D& list);

// A disulfide bridge between two C-alpha atoms: a line of width 1 (Wire) or a cylinder of the
// given radius (Stick), both ends in one colour, identifier 0.
void AddDisulfideBridge(const Point3d& a, const Point3d& b, const Color& color, RepresentationType representation,
                        double radius, DisplayList3D& list);

} // namespace Protein
} // namespace Halcyne
