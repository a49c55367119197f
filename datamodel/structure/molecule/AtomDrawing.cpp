// Atom drawing: spheres in the stick, ball and space-filling styles, coordination polyhedra,
// and in the line styles only markers (the bonds draw the lines).
#include "datamodel/structure/molecule/Atom.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "core/TetrahedronPrimitive.h"
#include "core/TextPrimitives.h"

namespace Halcyne {

// Turns an atom into display primitives according to its display style. NormalDisplay chooses
// between markers, a sphere and a polyhedron, while FastDisplay ignores the style and adds markers
// only. DisplayPolyhedron takes its corners from the attached objects, so it depends on current
// neighbour positions.
Color Atom::DrawingColor() const
{
    return IsSelected() ? Color::Selected() : GetColor();
}

void Atom::NormalDisplay(DisplayList3D& list)
{
    const Color c = DrawingColor();
    switch (GetDisplayStyle()) {
    case 1:
    case 6:
        if (IsSelected())
            list.Add(Rect2DPrimitive(GetXYZ(), c, 5, 5, 0));
        // The line styles leave the drawing to bonds, so an atom with none visible would vanish
        // without this jack.
        if (GetNumAttached() == 0 || HasNoVisibleBonds())
            DisplayJack(c, GetOID(), list);
        break;
    case 5:
        // Three attached objects enclose no volume, so such an atom falls through to the sphere.
        if (GetNumAttached() >= 4) {
            DisplayPolyhedron(c, GetOID(), list);
            break;
        }
        [[fallthrough]];
    case 2: case 3: case 4: case 7: case 8: case 9: case 10:
        list.Add(SpherePrimitive(GetXYZ(), GetDisplaySize(), c, GetOID()));
        break;
    default:
        break;
    }
}

void Atom::FastDisplay(DisplayList3D& list)
{
    if (IsSelected())
        list.Add(Rect2DPrimitive(GetXYZ(), Color::Selected(), 5, 5, GetOID()));
    if (GetNumBonds() == 0 || HasNoVisibleBonds())
        DisplayJack(DrawingColor(), GetOID(), list);
}

void Atom::DisplayPolyhedron(const Color& color, unsigned id, DisplayList3D& list)
{
    if (GetNumBonds() < 4)
        return;
    Point3d::Array corners;
    corners.reserve(static_cast<std::size_t>(GetNumBonds()));
    for (int i = 0; i < GetNumBonds(); ++i)
        corners.push_back(GetAttached(i)->GetXYZ());
    TetrahedronPrimitive::Array tetrahedra;
    // The atom's own position is not a corner: six neighbours give six corners.
    TetrahedronPrimitive::DecomposePolyhedron(tetrahedra, corners);
    for (TetrahedronPrimitive& t : tetrahedra) {
        // All pieces share one colour and identifier, so they stand for one atom.
        t.SetColor(color);
        t.SetID(id);
        list.Add(t);
    }
}

} // namespace Halcyne
