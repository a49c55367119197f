// Cell3d drawing: the edges of the unit-cell box, repeated over the tile, as lines or as
// sticks with balls at the corners, and optionally the axis labels O, A, B and C.
#include "datamodel/structure/crystal/Cell3d.h"

#include "core/DisplayList3D.h"
#include "core/Font.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"

namespace Halcyne {

namespace {

// Display decides whether the cell is drawn, picks colour and style, adds the optional labels,
// then hands the first cell and each further tile cell to DisplayGeometry. That method turns
// fractional corners into Cartesian ones and chooses lines or sticks from the render mode and
// style. Both forms take their edges from kBoxEdges, so its corner numbers must match the order in
// which DisplayGeometry fills the corners.
constexpr float kCellLineWidth = 3.0f;
// The twelve edges of the box by corner numbers: the face at c = 0, the face at c = 1, then
// the four edges along c.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

void Cell3d::Display(DisplayList3D& list)
{
    // Selection overrides a hidden state, but an inactive cell or style 0 draws nothing.
    if (!(IsSelected() || IsVisible()) || !IsActive() || GetDisplayStyle() == 0)
        return;
    const Color color = IsSelected() ? Color::Selected() : GetColor();
    const uint32_t oid = GetOID();
    const int style = GetDisplayStyle();
    const Matrix3x3 fracToCart = GetFracToCart();

    // Bit 0 of the auxiliary flags turns the labels on; they are added once, not for each tile
    // cell.
    if (GetAuxDisplay() & 1) {
        Point3d a, b, c;
        GetVectors(a, b, c);
        const Point3d o = GetOffset();
        const Font font = Font::DefaultBigFont();
        list.Add(Text3DPrimitive("O", o, 0.0, Color::White(), font, oid));
        // The 0.1 nudge runs along Cartesian x, not along the cell vector, and keeps the letter
        // off the corner itself.
        list.Add(Text3DPrimitive("A", a + Point3d(0.1, 0, 0) + o, 0.0, Color::Red(), font, oid));
        list.Add(Text3DPrimitive("B", b + Point3d(0, 0.1, 0) + o, 0.0, Color::Yellow(), font, oid));
        list.Add(Text3DPrimitive("C", c + Point3d(0, 0, 0.1) + o, 0.0, Color::Green(), font, oid));
    }

    // Drawn outside the loops so that one cell shows even when a tile count is 0. The loops skip
    // 0, 0, 0 for that reason: a 2, 1, 1 tile adds only 1, 0, 0.
    DisplayGeometry(LatticeOffset(), color, fracToCart, style, oid, list);
    if (IsTiled()) {
        const LatticeOffset tile = GetTileSettings();
        for (int i = 0; i < tile.GetAt(0); ++i)
            for (int j = 0; j < tile.GetAt(1); ++j)
                for (int k = 0; k < tile.GetAt(2); ++k)
                    if (i != 0 || j != 0 || k != 0)
                        DisplayGeometry(LatticeOffset(i, j, k), color, fracToCart, style, oid, list);
    }
}

void Cell3d::DisplayGeometry(const LatticeOffset& offset, const Color& color, Matrix3x3 fracToCart, int style,
                             uint32_t oid, DisplayList3D& list)
{
    const Point3d shift = Point3d(offset.GetAt(0), offset.GetAt(1), offset.GetAt(2)) * fracToCart;
    // Goes round the face, so neighbours in the list share an edge. Corner n + 4 lies above corner
    // n: edge {1, 5} joins fractional (1, 0, 0) to (1, 0, 1).
    static constexpr double kFace[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Point3d corners[8];
    for (int n = 0; n < 4; ++n) {
        corners[n] = Point3d(kFace[n][0], kFace[n][1], 0) * fracToCart + shift;
        corners[n + 4] = Point3d(kFace[n][0], kFace[n][1], 1) * fracToCart + shift;
    }

    const DisplayList3D::RenderMode mode = list.GetRenderMode();
    // Fast mode draws lines whatever the style, while Normal mode needs style 1.
    const bool lines = mode == DisplayList3D::Fast || (mode == DisplayList3D::Normal && style == 1);
    if (lines) {
        DisplayGeometryInLines(corners, color, kCellLineWidth, oid, list);
        return;
    }
    if (mode != DisplayList3D::Normal || style != 2)
        return;
    const double r = GetStickRadius();
    auto cylinder = [&](int e) {
        list.Add(CylinderPrimitive(corners[kBoxEdges[e][0]], color, corners[kBoxEdges[e][1]], color, r, oid));
    };
    // The balls have the stick radius, so they round off the joints without bulging.
    auto spheres = [&](int first) {
        for (int n = first; n < first + 4; ++n)
            list.Add(SpherePrimitive(corners[n], r, color, oid));
    };
    for (int e = 0; e < 4; ++e)
        cylinder(e);
    spheres(0);
    for (int e = 4; e < 8; ++e)
        cylinder(e);
    spheres(4);
    for (int e = 8; e < 12; ++e)
        cylinder(e);
}

void Cell3d::DisplayGeometryInLines(const Point3d corners[8], const Color& color, float width, uint32_t oid,
                                    DisplayList3D& list)
{
    for (const auto& edge : kBoxEdges)
        list.Add(LinePrimitive(corners[edge[0]], corners[edge[1]], color, static_cast<int>(width), oid));
}

} // namespace Halcyne
