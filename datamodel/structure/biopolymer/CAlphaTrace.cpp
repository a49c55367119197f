// C-alpha traces, fast tubes and disulfide bridges.
#include "datamodel/structure/biopolymer/CAlphaTrace.h"

#include "core/DisplayList3D.h"

namespace Halcyne::Protein {

// Turns collected C-alpha points into display-list primitives: a stick or wire trace, a quick
// two-colour line form of the tube, and single disulfide bridges. The functions keep no state and
// draw in the order of the points given.
Tessellation TubeTessellation(int quality, Tessellation current)
{
    switch (quality) {
    case 0: return {6, 6};
    case 1: return {12, 12};
    case 2: return {16, 16};
    case 3: return {22, 22};
    default: return current;
    }
}

void AddCAlphaTrace(const std::vector<CAlphaPoint>& points, RepresentationType representation, double radius,
                    DisplayList3D& list)
{
    // Stays null for the first point, which therefore gets a sphere or dot but no joint. It points
    // into the vector, so nothing is copied.
    const CAlphaPoint* previous = nullptr;
    for (const CAlphaPoint& p : points) {
        if (representation == Stick) {
            if (previous != nullptr)
                list.Add(CylinderPrimitive(previous->position, p.color, p.position, p.color, radius, 0));
            list.Add(SpherePrimitive(p.position, radius, p.color, p.id));
        } else {
            if (previous != nullptr)
                list.Add(LinePrimitive(previous->position, p.color, p.position, p.color, 1, 0));
            list.Add(DotPrimitive(p.position, p.color, 1, p.id));
        }
        previous = &p;
    }
}

void AddFastTube(const std::vector<CAlphaPoint>& points, uint32_t chainID, DisplayList3D& list)
{
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
    // unsigned size; fewer than two points draw nothing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const CAlphaPoint& a = points[i];
        const CAlphaPoint& b = points[i + 1];
        const Point3d mid = MidPoint(a.position, b.position);
        list.Add(LinePrimitive(a.position, mid, a.color, 4, chainID));
        list.Add(LinePrimitive(b.position, mid, b.color, 4, chainID));
    }
}

void AddDisulfideBridge(const Point3d& a, const Point3d& b, const Color& color, RepresentationType representation,
                        double radius, DisplayList3D& list)
{
    if (representation == Wire)
        list.Add(LinePrimitive(a, color, b, color, 1, 0));
    else
        list.Add(CylinderPrimitive(a, color, b, color, radius, 0));
}

} // namespace Halcyne::Protein
