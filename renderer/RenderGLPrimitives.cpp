// Drawing of the 3-D primitive kinds and of texts: one operation per kind, each naming its
// primitive for picking first. Lit kinds take their colour as a material (or tracked colour),
// see-through ones with their fourth byte as alpha; unlit kinds take the plain colour.
#include "renderer/RenderGL.h"

#include "renderer/GLColor.h"

#include "core/DisplayList3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using Halcyne::Color;
using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

namespace {
// The largest block that Rect2D draws, in pixels.
constexpr int kMaxRect2D = 8;
// All bits set: enough rows for an 8 × 8 bitmap at any unpack alignment.
constexpr std::array<GLubyte, 64> kSolidBlock = [] {
    // With row length and skips at their zero defaults, an 8-pixel row takes one byte, padded to
    // at most 8 by the unpack alignment, so 8 rows read at most 64 bytes.
    std::array<GLubyte, 64> a{};
    for (auto& b : a)
        b = 0xFF;
    return a;
}();

void SendVertex(const Point3d& p) { glVertex3f(static_cast<float>(p.GetX()), static_cast<float>(p.GetY()), static_cast<float>(p.GetZ())); }
void SendNormal(const Point3d& n) { glNormal3f(static_cast<float>(n.GetX()), static_cast<float>(n.GetY()), static_cast<float>(n.GetZ())); }

// t is not clamped: 0 gives a, 1 gives b, and values outside 0 to 1 run past the ends. DashedLine
// passes fractions within that range.
Point3d Lerp(const Point3d& a, const Point3d& b, double t)
{
    return Point3d(a.GetX() + (b.GetX() - a.GetX()) * t, a.GetY() + (b.GetY() - a.GetY()) * t,
                   a.GetZ() + (b.GetZ() - a.GetZ()) * t);
}

// Cones keep one quadric for the process; it holds no context state.
GLUquadric* ConeQuadric()
{
    // Made at the first call and kept from then on. gluNewQuadric returns null when memory runs
    // out, which is why Cone tests the pointer.
    static GLUquadric* quadric = gluNewQuadric();
    return quadric;
}

int ConeSlices(bool fast, int quality)
{
    // One entry per mesh index. If kMeshes grows, the entries left out become 0 slices, so extend
    // the table with it.
    constexpr int kSlices[CRenderGL::kMeshes] = {4, 12, 16, 24, 48};
    return kSlices[CRenderGL::MeshIndex(fast, quality)];
}
} // namespace

// Each byte of the text calls the list numbered base plus that byte: 'A' (65) with base 1000 calls
// list 1065. Reading the bytes as unsigned keeps characters above 127 from giving negative
// offsets. A base of 0 means there are no lists to call.
void CRenderGL::CallFontLists(unsigned base, const char* text)
{
    if (base == 0 || !text || !*text)
        return;
    // The list base is context state, so it is saved here and put back after the calls.
    glPushAttrib(GL_LIST_BIT);
    glListBase(base);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

void CRenderGL::Line(const Halcyne::LinePrimitive& p)
{
    // A line with a second id is picked as two halves that meet at the midpoint, one name each.
    // OpenGL does not allow glLoadName between glBegin and glEnd, so each half needs its own
    // block.
    if (m_picking && p.GetID2() != 0) {
        const Point3d mid = p.GetEnd1().MidPoint(p.GetEnd2());
        glLoadName(p.GetID());
        glBegin(GL_LINES);
        PlainColor(p.GetColor1());
        SendVertex(p.GetEnd1());
        SendVertex(mid);
        glEnd();
        glLoadName(p.GetID2());
        glBegin(GL_LINES);
        PlainColor(p.GetColor2());
        SendVertex(mid);
        SendVertex(p.GetEnd2());
        glEnd();
        return;
    }
    glLoadName(p.GetID());
    glBegin(GL_LINES);
    PlainColor(p.GetColor1());
    SendVertex(p.GetEnd1());
    PlainColor(p.GetColor2());
    SendVertex(p.GetEnd2());
    glEnd();
}

void CRenderGL::DashedLine(const Halcyne::DashedLinePrimitive& p)
{
    glLoadName(p.GetID());
    const int n = p.GetNumDashes();
    if (n <= 0)
        return;
    const bool blankStart = p.GetStartBlank();
    // Dashes and gaps are equally long parts. With n = 3 and no blank start there are 5 parts and
    // dashes fill 0, 2 and 4, so both ends are drawn. With a blank start there are 7 and dashes
    // fill 1, 3 and 5, so both ends are gaps.
    const int parts = blankStart ? 2 * n + 1 : 2 * n - 1;
    const int first = blankStart ? 1 : 0; // zero-based index of the first drawn part
    PlainColor(p.GetColor1());
    glBegin(GL_LINES);
    for (int k = 0; k < n; ++k) {
        // With n = 3 and no blank start, k = 1 gives part 2, drawn from 2/5 to 3/5 of the line.
        const int part = first + 2 * k;
        SendVertex(Lerp(p.GetEnd1(), p.GetEnd2(), double(part) / parts));
        SendVertex(Lerp(p.GetEnd1(), p.GetEnd2(), double(part + 1) / parts));
    }
    glEnd();
}

void CRenderGL::LineArray(const Halcyne::LineArrayPrimitive& p)
{
    glLoadName(p.GetID());
    // The width cannot change inside glBegin, so one width serves the whole array. Picking
    // likewise reports the array's id, not those of its lines.
    glLineWidth(p.GetLineWidth());
    glBegin(GL_LINES);
    for (const Halcyne::LinePrimitive& line : p.GetLineArray()) {
        PlainColor(line.GetColor1());
        SendVertex(line.GetEnd1());
        PlainColor(line.GetColor2());
        SendVertex(line.GetEnd2());
    }
    glEnd();
}

void CRenderGL::Dot(const Halcyne::DotPrimitive& p)
{
    glLoadName(p.GetID());
    // glPointSize rejects sizes of 0 or less and keeps the former one, hence the floor of 1.
    glPointSize(static_cast<float>(std::max(p.GetWidth(), 1)));
    PlainColor(p.GetColor());
    glBegin(GL_POINTS);
    SendVertex(p.GetCoord());
    glEnd();
}

void CRenderGL::Arc(const Halcyne::ArcPrimitive& p)
{
    glLoadName(p.GetID());
    PlainColor(p.GetColor());
    // The points are joined in order: n points give n - 1 segments, and fewer than two draw
    // nothing.
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < p.GetNumPoints(); ++i)
        SendVertex(p.GetPointAt(i));
    glEnd();
}

void CRenderGL::Rect2D(const Halcyne::Rect2DPrimitive& p)
{
    glLoadName(p.GetID());
    // Larger sizes are cut to what kSolidBlock holds, so 20 becomes 8. A zero or negative size
    // becomes 0 and draws nothing.
    const int w = std::clamp(p.GetWidth(), 0, kMaxRect2D);
    const int h = std::clamp(p.GetHeight(), 0, kMaxRect2D);
    if (w == 0 || h == 0)
        return;
    // The colour has to come before glRasterPos, which stores the current colour with the raster
    // position; a later change would not reach the bitmap.
    PlainColor(p.GetColor());
    // A raster position outside the view volume is invalid, and OpenGL then draws no bitmap.
    const Point3d& c = p.GetCoord();
    glRasterPos3d(c.GetX(), c.GetY(), c.GetZ());
    // The bitmap's origin is set at half its size, which centres the block on the point.
    glBitmap(w, h, w / 2.0f, h / 2.0f, 0, 0, kSolidBlock.data());
}

void CRenderGL::Triangle(const Halcyne::TrianglePrimitive& p)
{
    glLoadName(p.GetID());
    m_lights.UseColor3(p.GetColor());
    glBegin(GL_TRIANGLES);
    // One normal serves all three corners, so the triangle is lit as a flat face.
    SendNormal(p.GetNormal());
    SendVertex(p.GetEnd1());
    SendVertex(p.GetEnd2());
    SendVertex(p.GetEnd3());
    glEnd();
}

void CRenderGL::Tetrahedron(const Halcyne::TetrahedronPrimitive& p)
{
    glLoadName(p.GetID());
    m_lights.UseLitColor(p.GetColor());
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < 4; ++f) {
        // Hidden faces are left out one by one; with all four hidden the block stays empty, which
        // OpenGL accepts.
        if (p.GetHiddenFace(f))
            continue;
        Point3d a, b, c;
        p.GetFaceVertices(f, a, b, c);
        SendNormal(p.GetFaceNormal(f));
        SendVertex(a);
        SendVertex(b);
        SendVertex(c);
    }
    glEnd();
}

void CRenderGL::Sphere(const Halcyne::SpherePrimitive& p, bool fast)
{
    const Color& c = p.GetColor();
    const SphereMeshGL& mesh = m_sphereMeshes[static_cast<std::size_t>(MeshIndex(fast, m_quality))];
    // Outside picking the sphere is added to m_batch and no OpenGL call is made here. Picking
    // draws it at once, since the name loaded just before has to apply to this sphere alone.
    if (!m_picking) {
        mesh.Append(m_batch, p.GetRadius(), p.GetCenter(), c.GetA() == 0, m_eye, c);
        return;
    }
    glLoadName(p.GetID());
    m_lights.UseLitColor(c);
    mesh.Draw(p.GetRadius(), p.GetCenter(), c.GetA() == 0, m_modelView);
}

void CRenderGL::Ellipsoid(const Halcyne::EllipsoidPrimitive& p, bool fast)
{
    glLoadName(p.GetID());
    m_lights.UseLitColor(p.GetColor());
    // Ellipsoids use the sphere meshes but are drawn at once in both modes, so name and colour are
    // set before the call.
    m_sphereMeshes[static_cast<std::size_t>(MeshIndex(fast, m_quality))].DrawEllipsoid(p.GetCenter(), p.GetSize(),
                                                                                      p.GetMatrix());
}

void CRenderGL::Cylinder(const Halcyne::CylinderPrimitive& p, bool fast, const Point3d& reference)
{
    // CylinderHalf draws in a single colour. Two different colours therefore make two cylinders
    // that meet at the midpoint and share radius and id, so a pick on either half reports the same
    // object.
    if (p.GetColor1() == p.GetColor2()) {
        CylinderHalf(p, fast, reference);
        return;
    }
    const Point3d mid = p.GetEnd1().MidPoint(p.GetEnd2());
    Halcyne::CylinderPrimitive first(p.GetEnd1(), p.GetColor1(), mid, p.GetColor1(), p.GetRadius(), p.GetID());
    Halcyne::CylinderPrimitive second(mid, p.GetColor2(), p.GetEnd2(), p.GetColor2(), p.GetRadius(), p.GetID());
    // The capped flag is not among the constructor's arguments, so it is carried over to each half
    // by hand.
    first.SetIsCapped(p.GetIsCapped());
    second.SetIsCapped(p.GetIsCapped());
    CylinderHalf(first, fast, reference);
    CylinderHalf(second, fast, reference);
}

void CRenderGL::CylinderHalf(const Halcyne::CylinderPrimitive& p, bool fast, const Point3d& reference)
{
    // The second colour is not read here; Cylinder sees to it that both are equal.
    const Color& c = p.GetColor1();
    // A half tube needs both a fourth colour byte of 0 and the capped flag; otherwise the mesh is
    // asked for the full form.
    const bool halfTube = c.GetA() == 0 && p.GetIsCapped();
    const CylinderMeshGL& mesh = m_cylinderMeshes[static_cast<std::size_t>(MeshIndex(fast, m_quality))];
    if (!m_picking) {
        mesh.Append(m_batch, p.GetRadius(), p.GetEnd1(), p.GetEnd2(), halfTube, GetProjection(), reference, m_eye, c);
        return;
    }
    glLoadName(p.GetID());
    m_lights.UseLitColor(c);
    mesh.Draw(p.GetRadius(), p.GetEnd1(), p.GetEnd2(), halfTube, GetProjection(), reference);
}

void CRenderGL::Cone(const Halcyne::ConePrimitive& p, bool fast)
{
    glLoadName(p.GetID());
    const Point3d axis = p.GetTip() - p.GetBase();
    const double height = axis.Length();
    GLUquadric* quadric = ConeQuadric();
    // Written as a negated comparison so that a height that is not a number is turned away along
    // with zero. An infinite one fails the second test.
    if (!(height > 0) || !std::isfinite(height) || !quadric)
        return;
    m_lights.UseColor3(p.GetColor());
    glPushMatrix();
    glTranslated(p.GetBase().GetX(), p.GetBase().GetY(), p.GetBase().GetZ());
    // gluCylinder builds from z = 0 up the +z axis, so the rotation has to bring +z onto the
    // cone's axis. The translation is issued first and therefore acts last, placing the turned
    // base at its point.
    Matrix4x4 turn(Matrix4x4::IdentityMatrix);
    turn.SetRotation(axis);
    glMultMatrixd(turn);
    gluCylinder(quadric, p.GetRadius(), 0.0, height, ConeSlices(fast, m_quality), 1);
    glPopMatrix();
}

void CRenderGL::TriangleMesh(const Halcyne::TriangleMeshPrimitive& p)
{
    const bool twoSided = p.GetTwoSided();
    // Back faces have to survive culling and get their own lighting. Both settings go back to
    // fixed values at the end, not to what they were before.
    if (twoSided) {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    }
    glLineWidth(p.GetLineWidth());

    const bool wire = p.GetRepresentation() != Halcyne::LitPrimitive::Solid;
    // Separate names need a glBegin and glEnd pair per triangle, so this slower path is kept for
    // picking. Otherwise solid triangles share one block.
    const bool perTriangleNames = m_picking && p.GetNumOIDs() > 0;
    const int numVertices = p.GetNumVertices();
    const auto valid = [numVertices](const Halcyne::TriangleIndex& t) {
        // A triangle with one bad index is skipped whole: with 4 vertices, (0, 1, 4) is not drawn.
        return t[0] >= 0 && t[1] >= 0 && t[2] >= 0 && t[0] < numVertices && t[1] < numVertices && t[2] < numVertices;
    };
    const auto vertex = [&](int index, bool lit) {
        const Halcyne::VertexNormal& v = p.GetVertexAt(index);
        if (lit) {
            m_lights.UseLitColor(v.GetColor());
            SendNormal(v.GetNormal());
        } else {
            PlainColor(v.GetColor());
        }
        SendVertex(v.GetPoint());
    };

    if (wire)
        EnableLighting(false);
    // The shared block opened here is closed after the loop under the same two conditions; change
    // them together.
    if (!perTriangleNames) {
        glLoadName(p.GetID());
        if (!wire)
            glBegin(GL_TRIANGLES);
    }
    for (const Halcyne::TriangleIndex& t : p.GetTriangleArray()) {
        if (!valid(t))
            continue;
        // The id is looked up by the triangle's first vertex index, not by its place in the array.
        // With 3 ids, (1, 5, 2) takes id 1, while (5, 1, 2) falls back to the mesh's id.
        if (perTriangleNames)
            glLoadName(p.GetNumOIDs() > t[0] ? p.GetOIDAt(t[0]) : p.GetID());
        if (wire) {
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 3; ++k)
                vertex(t[k], false);
            glEnd();
        } else {
            if (perTriangleNames)
                glBegin(GL_TRIANGLES);
            for (int k = 0; k < 3; ++k)
                vertex(t[k], true);
            if (perTriangleNames)
                glEnd();
        }
    }
    if (!perTriangleNames && !wire)
        glEnd();
    if (wire)
        EnableLighting(true);

    if (twoSided) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glEnable(GL_CULL_FACE);
    }
}

void CRenderGL::Text2D(const Halcyne::Text3DPrimitive& p)
{
    // The position's z is dropped; this form places text in the x-y plane.
    Text2D(p.GetText(), static_cast<float>(p.GetPosition().GetX()), static_cast<float>(p.GetPosition().GetY()),
           p.GetFont(), p.GetColor(), p.GetID());
}

void CRenderGL::Text2D(const char* text, float x, float y, const Halcyne::Font& font, const Color& color, unsigned oid)
{
    glLoadName(oid);
    if (!text || !*text)
        return;
    // Asking for the lists makes the font; the rectangle needs it made.
    const unsigned bitmaps = GetBitmapDisplayList(font);
    const unsigned outlines = GetPolygonDisplayList(font);
    Point2d lowerLeft, upperRight;
    float scale = 0;
    GetStringRectangle(font, text, lowerLeft, upperRight, scale);
    // Rejects zero, negative, infinite and not-a-number scales before the matrix is pushed, so the
    // early return leaves the stack balanced.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    glPushMatrix();
    glTranslatef(x, y, 0);
    glScalef(scale, scale, scale);
    PlainColor(color);
    // Bitmaps produce no selection hits, so picking draws the polygon outlines, which cover the
    // letters' area.
    if (m_picking) {
        CallFontLists(outlines, text);
    } else {
        glRasterPos3f(0, 0, 0);
        CallFontLists(bitmaps, text);
    }
    glPopMatrix();
}

void CRenderGL::Text3D(const Halcyne::Text3DPrimitive& p)
{
    glLoadName(p.GetID());
    const char* text = p.GetText();
    if (!text || !*text)
        return;
    const unsigned bitmaps = GetBitmapDisplayList(p.GetFont());
    const unsigned outlines = GetPolygonDisplayList(p.GetFont());
    // The model-view at the position with its rotation and scale dropped: the text faces the
    // viewer, moved toward it by the z offset.
    const Point3d& pos = p.GetPosition();
    const Matrix4x4& mv = m_modelView;
    // Points are row vectors here, so row 3 of the model-view holds the translation, and OpenGL
    // keeps it in elements 12 to 14. With a pure shift of (0, 0, -50), position (1, 2, 3) gives
    // (1, 2, -47).
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 4; ++k)
        m[12 + k] = pos.GetX() * mv.Get(0, k) + pos.GetY() * mv.Get(1, k) + pos.GetZ() * mv.Get(2, k) + mv.Get(3, k);
    // Multiplying by the fourth component keeps the offset in viewer units even when that
    // component is not 1.
    m[14] += p.GetZOffset() * m[15];
    glPushMatrix();
    glLoadMatrixd(m);
    PlainColor(p.GetColor());
    if (m_picking) {
        Point2d lowerLeft, upperRight;
        float scale = 0;
        GetStringRectangle(p.GetFont(), text, lowerLeft, upperRight, scale);
        const CSize& size = GetWindowSize();
        // Stereo splits the window between two views, so each has half the width.
        const int w = GetStereo() ? size.cx / 2 : size.cx;
        // Turns the font's scale into view units through the shorter side. A scale of 12 with view
        // size 30 in an 800 × 600 window gives 12 × 30 / 600 = 0.6; in stereo the shorter side is
        // 400 and it gives 0.9. The floor of 1 prevents a division by zero.
        const double s = scale * GetViewSize() / std::max(std::min(w, size.cy), 1);
        if (s > 0 && std::isfinite(s)) {
            glScaled(s, s, s);
            CallFontLists(outlines, text);
        }
    } else {
        glRasterPos3f(0, 0, 0);
        CallFontLists(bitmaps, text);
    }
    glPopMatrix();
}
