// ExportPOVRay: the scene text. Lines are gathered in a buffer and written in large pieces;
// numbers use the C "%f" form. Texts go into POV-Ray strings escaped, so that a label cannot
// end its string and add directives of its own. Degenerate shapes (coinciding ends) are left
// out: POV-Ray refuses them.
#include "formats/ExportPOVRay.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeWalk.h"
#include "formats/DateText.h"
#include "formats/SceneText.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <string>

namespace Halcyne {

namespace {
namespace pov {

// Turns a tree of objects into POV-Ray scene text. Export lets the walked objects display
// themselves into one DisplayList3D, and Render writes camera, lights and declared sizes from the
// settings, then one union to which a helper per kind of primitive adds its shapes, and last the
// view matrix. The settings are one static object shared by all exporters, so they must be set
// before Export is called. The archive pointer is held only for the length of an export, and
// Render writes nothing without it.
struct Settings {
    Matrix4x4 matrix{Matrix4x4::IdentityMatrix};
    Color background{0, 0, 0, 0};
    float distance = ExportPOVRay::kDefaultViewingDistance;
    float angle = ExportPOVRay::kDefaultPerspectiveAngle;
};

// The one instance behind the static setters and getters. It is built on first use, so a call made
// during static initialisation finds it ready.
Settings& Current()
{
    static Settings settings;
    return settings;
}

// Squared edge length at or below which a mesh triangle is left out.
constexpr double kMinEdgeSquared = 1e-9;

// The scene text, with POV-Ray's vector form.
class Out : public SceneText {
public:
    using SceneText::SceneText;

    // "<x,y,z>" in the "%f" form.
    void Vector(const Point3d& p)
    {
        Text("<");
        Fixed(p.GetX());
        Text(",");
        Fixed(p.GetY());
        Text(",");
        Fixed(p.GetZ());
        Text(">");
    }
};

// Maps a colour byte to 0..1: 255 gives 1.0 and 51 gives 0.2. The double divisor keeps the
// division from truncating to an integer.
double Unit(uint8_t byte)
{
    return byte / 255.0;
}

// A POV-Ray string's content: backslash and quote escaped, control characters as blanks.
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Taken as unsigned so that bytes above 127 are not mistaken for control characters where
        // char is signed; they pass through unchanged. A label a"b comes out as a\"b.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
        }
    }
    return out;
}

// Names the finish that Render declares ahead of the union, so shapes can be written only after
// that declaration.
void Finish(Out& out)
{
    out.Line("finish { _QVXO_finish }");
}

void Rgb(Out& out, const Color& c)
{
    out.Format("pigment { rgb <%f,%f,%f> }", Unit(c.GetR()), Unit(c.GetG()), Unit(c.GetB()));
}

// The alpha byte is written as POV-Ray's transmit value, so 0 is opaque and 255 lets all light
// through. Rgb drops it, for shapes that are drawn solid.
void Rgbt(Out& out, const Color& c)
{
    out.Format("pigment { rgbt <%f,%f,%f,%f> }", Unit(c.GetR()), Unit(c.GetG()), Unit(c.GetB()), Unit(c.GetA()));
}

// A thin cylinder of the line width; nothing between coinciding points.
void ThinCylinder(Out& out, const Point3d& a, const Point3d& b, const Color& c)
{
    if (a.Compare(b, 0))
        return;
    out.Line("cylinder { ");
    out.Format("<%f,%f,%f>, <%f,%f,%f>, _QVXO_line_width", a.GetX(), a.GetY(), a.GetZ(), b.GetX(), b.GetY(), b.GetZ());
    Rgb(out, c);
    Finish(out);
    out.Line("}");
}

// The size is the name of a declared value, not a number, so changing one declaration in the
// written scene resizes all the spheres that use it.
void SmallSphere(Out& out, const char* size, const Point3d& p, const Color& c)
{
    out.Line("sphere { ");
    out.Format("<0,0,0>, %s", size);
    out.Format("translate <%f,%f,%f>", p.GetX(), p.GetY(), p.GetZ());
    Rgb(out, c);
    Finish(out);
    out.Line("}");
}

void Lines(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumLines(); ++i) {
        const LinePrimitive& line = list.GetLine(i);
        // ThinCylinder makes this test too, but without it here a line of no length would still
        // leave its two end spheres.
        if (line.GetEnd1().Compare(line.GetEnd2(), 0))
            continue;
        ThinCylinder(out, line.GetEnd1(), line.GetEnd2(), line.GetColor1());
        // Spheres of the line's own radius round off the flat cylinder ends, so lines that meet at
        // an angle show no notch.
        SmallSphere(out, "_QVXO_line_width", line.GetEnd1(), line.GetColor1());
        SmallSphere(out, "_QVXO_line_width", line.GetEnd2(), line.GetColor1());
    }
}

// Without a start blank: 2n - 1 steps, dashes on the odd steps, the first n - 1 of them (as the
// renderer draws); with one: 2n + 1 steps, dashes on the even steps.
void DashedLines(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumDashedLines(); ++i) {
        const DashedLinePrimitive& line = list.GetDashedLine(i);
        const int n = line.GetNumDashes();
        if (n < 1)
            continue;
        const bool blank = line.GetStartBlank();
        const Point3d a = line.GetEnd1();
        // With n = 3 and no blank there are 5 steps and dashes cover steps 0-1 and 2-3, leaving
        // the stretch from 4 to 5 empty. With a blank there are 7 steps and dashes at 1-2, 3-4 and
        // 5-6, so both ends stay empty.
        const Point3d step = (line.GetEnd2() - a) * (1.0 / (blank ? 2.0 * n + 1 : 2.0 * n - 1));
        const int dashes = blank ? n : n - 1;
        for (int k = 0; k < dashes; ++k) {
            const double from = blank ? 2 * k + 1 : 2 * k;
            ThinCylinder(out, a + step * from, a + step * (from + 1), line.GetColor1());
        }
    }
}

void Dots(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumDots(); ++i)
        SmallSphere(out, "_QVXO_dot_size", list.GetDot(i).GetCoord(), list.GetDot(i).GetColor());
}

// Only two font files are ever named: Courier New shares the Times one, and an unknown or empty
// face falls to the other.
const char* FontFile(const std::string& face)
{
    return face == "Times New Roman" || face == "Courier New" ? "timrom.ttf" : "cyrvetic.ttf";
}

void Texts(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumText3D(); ++i) {
        const Text3DPrimitive& text = list.GetText3D(i);
        if (text.GetIsAnnotation())
            continue;
        out.Line("text { ");
        out.Line("ttf \"" + std::string(FontFile(text.GetFont().GetFace())) + "\" \"" + Escaped(text.GetText()) +
                 "\" 0 0");
        out.Line("");
        Rgb(out, text.GetColor());
        Finish(out);
        const Point3d& p = text.GetPosition();
        // The scale written next multiplies the translation as well, so the position is divided by
        // it beforehand: x = 3 is moved to 3 / 0.3 = 10 and scaled back to 3.
        out.Format("translate <%f/_QVXO_text_scale,%f/_QVXO_text_scale,%f/_QVXO_text_scale>", p.GetX(), p.GetY(),
                   p.GetZ());
        out.Line("scale _QVXO_text_scale");
        out.Line("}");
    }
}

void Arcs(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumArcs(); ++i) {
        const ArcPrimitive& arc = list.GetArc(i);
        // A chain of straight pieces, one fewer than the points; an arc of fewer than two points
        // writes nothing.
        for (int k = 1; k < arc.GetNumPoints(); ++k)
            ThinCylinder(out, arc.GetPointAt(k - 1), arc.GetPointAt(k), arc.GetColor());
    }
}

void Sphere(Out& out, const SpherePrimitive& s)
{
    out.Line("sphere { ");
    out.Format("<0,0,0>, %f", s.GetRadius());
    out.Format("translate <%f,%f,%f>", s.GetCenter().GetX(), s.GetCenter().GetY(), s.GetCenter().GetZ());
    Rgbt(out, s.GetColor());
    Finish(out);
    out.Line("}");
}

void Cones(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumCones(); ++i) {
        const ConePrimitive& cone = list.GetCone(i);
        const Point3d& b = cone.GetBase();
        const Point3d& t = cone.GetTip();
        if (b.Compare(t, 0))
            continue;
        out.Line("cone { ");
        // The tip radius of 0.0 makes it a pointed cone, and "open" leaves off the disc at the
        // base.
        out.Format("<%f,%f,%f>, %f <%f,%f,%f>, 0.0 open", b.GetX(), b.GetY(), b.GetZ(), cone.GetRadius(), t.GetX(),
                   t.GetY(), t.GetZ());
        Rgbt(out, cone.GetColor());
        Finish(out);
        out.Line("}");
    }
}

void CylinderPart(Out& out, const Point3d& a, const Point3d& b, double radius, bool capped, const Color& c)
{
    if (a.Compare(b, 0))
        return;
    out.Line("cylinder { ");
    // POV-Ray closes cylinders unless told otherwise, so a capped one needs no keyword.
    out.Format("<%f,%f,%f>, <%f,%f,%f>, %f %s", a.GetX(), a.GetY(), a.GetZ(), b.GetX(), b.GetY(), b.GetZ(), radius,
               capped ? "" : "open");
    Rgbt(out, c);
    Finish(out);
    out.Line("}");
}

// A POV-Ray cylinder gets one pigment here, so two end colours are shown as two halves that meet
// at the midpoint. Equal colours keep it a single shape.
void Cylinder(Out& out, const CylinderPrimitive& c)
{
    if (c.GetColor1().GetRGB() == c.GetColor2().GetRGB()) {
        CylinderPart(out, c.GetEnd1(), c.GetEnd2(), c.GetRadius(), c.GetIsCapped(), c.GetColor1());
        return;
    }
    const Point3d middle = (c.GetEnd1() + c.GetEnd2()) * 0.5;
    CylinderPart(out, c.GetEnd1(), middle, c.GetRadius(), c.GetIsCapped(), c.GetColor1());
    CylinderPart(out, middle, c.GetEnd2(), c.GetRadius(), c.GetIsCapped(), c.GetColor2());
}

// One vertex and its normal, the pair smooth_triangle takes three times; the last pair must not
// end in a comma.
void Corner(Out& out, const Point3d& p, const Point3d& n, bool last)
{
    out.Format("<%f,%f,%f>, <%f,%f,%f>%s", p.GetX(), p.GetY(), p.GetZ(), n.GetX(), n.GetY(), n.GetZ(),
               last ? "" : ", ");
}

void Triangles(Out& out, const DisplayList3D& list)
{
    for (int i = 0; i < list.GetNumTriangles(); ++i) {
        const TrianglePrimitive& t = list.GetTriangle(i);
        out.Line("smooth_triangle { ");
        // The same normal at the three corners makes the shading flat, although the shape is a
        // smooth_triangle.
        Corner(out, t.GetEnd1(), t.GetNormal(), false);
        Corner(out, t.GetEnd2(), t.GetNormal(), false);
        Corner(out, t.GetEnd3(), t.GetNormal(), true);
        Rgb(out, t.GetColor());
        Finish(out);
        out.Line("}");
    }
}

void Mesh(Out& out, const TriangleMeshPrimitive& mesh)
{
    const int vertices = mesh.GetNumVertices();
    for (const TriangleIndex& t : mesh.GetTriangleArray()) {
        bool inside = true;
        // The range test has to come before the vertices are fetched: a triangle with an index
        // that is negative or past the last vertex is skipped, and the rest of the mesh is still
        // written.
        for (int k = 0; k < 3; ++k)
            inside = inside && t[k] >= 0 && t[k] < vertices;
        if (!inside)
            continue;
        const VertexNormal* v[3] = {&mesh.GetVertexAt(t[0]), &mesh.GetVertexAt(t[1]), &mesh.GetVertexAt(t[2])};
        bool degenerate = false;
        for (int k = 0; k < 3; ++k) {
            // Compares the edges 0-1, 1-2 and 2-0 in turn, by squared length so that no root is
            // needed. The limit of 1e-9 corresponds to an edge of about 0.00003.
            const Point3d d = v[k]->GetPoint() - v[(k + 1) % 3]->GetPoint();
            degenerate = degenerate || d.Dot(d) <= kMinEdgeSquared;
        }
        if (degenerate)
            continue;
        // A call of the macro in kColourMacros, whose parameters are point, normal and colour for
        // each corner in this order. Changing either side means changing the other.
        out.Line("colored_smooth_triangle ( ");
        for (int k = 0; k < 3; ++k) {
            const Point3d& p = v[k]->GetPoint();
            const Point3d& n = v[k]->GetNormal();
            const Color& c = v[k]->GetColor();
            // "<%f,%f,%f>, <%f,%f,%f>, rgbt <%f,%f,%f,%f>" and ", " but after the last corner.
            out.Vector(p);
            out.Text(", ");
            out.Vector(n);
            out.Text(", rgbt <");
            const double rgbt[4] = {Unit(c.GetR()), Unit(c.GetG()), Unit(c.GetB()), Unit(c.GetA())};
            for (int j = 0; j < 4; ++j) {
                out.Fixed(rgbt[j]);
                out.Text(j == 3 ? ">" : ",");
            }
            out.Line(k == 2 ? "" : ", ");
        }
        out.Line(")");
    }
}

// The triangle_texture, colored_triangle and colored_smooth_triangle macros. A corner's pigment
// runs from its colour into a six-fold radial blend of the other two; the three are averaged on
// a reference triangle (0, x, <.5, 0, .8660254>) that the correction matrix takes onto the unit
// axes and the triangle's own frame onto the triangle.
constexpr const char* kColourMacros = R"(#macro triangle_texture(P1, C1, P2, C2, P3, C3)
#local SX = P2 - P1;
#local SZ = P3 - P1;
#local SY = vcross(SX, SZ);
texture {
#ifdef (triangle_base_texture)
triangle_base_texture
#end
#if ((C1.red = C2.red & C1.red = C3.red & C1.green = C2.green & C1.green = C3.green & C1.blue = C2.blue & C1.blue = C3.blue & C1.filter = C2.filter & C1.filter = C3.filter & C1.transmit = C2.transmit & C1.transmit = C3.transmit) | vlength(SY) = 0)
pigment { color C1 }
#else
pigment {
average
pigment_map {
[1 onion pigment_map { [0 color C1] [.85 radial frequency 6 color_map { [0 color C2] [.5 color C3] [1 color C2] }] } ]
[1 onion pigment_map { [0 color C2] [.85 radial frequency 6 color_map { [0 color C3] [.5 color C1] [1 color C3] }] } translate x ]
[1 onion pigment_map { [0 color C3] [.85 radial frequency 6 color_map { [0 color C1] [.5 color C2] [1 color C1] }] } translate <.5, 0, .8660254> ]
}
matrix < 1, 0, 0, 0, 1, 0, -0.5773503, 0, 1.1547005, 0, 0, 0 >
matrix < SX.x, SX.y, SX.z, SY.x, SY.y, SY.z, SZ.x, SZ.y, SZ.z, P1.x, P1.y, P1.z >
}
#end
}
#end
#macro colored_triangle(P1, C1, P2, C2, P3, C3)
#local T = triangle_texture(P1, C1, P2, C2, P3, C3)
triangle { P1, P2, P3 texture { T finish { _QVXO_finish } } }
#end
#macro colored_smooth_triangle(P1, N1, C1, P2, N2, C2, P3, N3, C3)
#local T = triangle_texture(P1, C1, P2, C2, P3, C3)
smooth_triangle { P1, N1, P2, N2, P3, N3 texture { T finish { _QVXO_finish } } }
#end
)";

} // namespace pov
} // namespace

std::unique_ptr<Importer> ExportPOVRay::Copy() const
{
    // The archive belongs to the export under way in the original, so the copy starts without one.
    // The view settings are static and stay common to both.
    auto copy = std::make_unique<ExportPOVRay>(*this);
    copy->m_ar = nullptr;
    return copy;
}

void ExportPOVRay::SetMatrix(const Matrix4x4& matrix)
{
    pov::Current().matrix = matrix;
}

void ExportPOVRay::SetBkColor(const Color& color)
{
    pov::Current().background = color;
}

// Takes the value unchecked; Render decides whether it can be used.
void ExportPOVRay::SetViewingDistance(float distance)
{
    pov::Current().distance = distance;
}

void ExportPOVRay::SetPerspectiveAngle(float angle)
{
    pov::Current().angle = angle;
}

Matrix4x4 ExportPOVRay::GetMatrix()
{
    return pov::Current().matrix;
}

Color ExportPOVRay::GetBkColor()
{
    return pov::Current().background;
}

float ExportPOVRay::GetViewingDistance()
{
    return pov::Current().distance;
}

// Returns the angle as it was set, which may be one that Render replaces with the default.
float ExportPOVRay::GetPerspectiveAngle()
{
    return pov::Current().angle;
}

bool ExportPOVRay::Export(CArchive& ar, Object* root)
{
    m_ar = &ar;
    DisplayList3D list;
    // A null root leaves the list empty, and the file still gets its camera, lights and an empty
    // union.
    if (root != nullptr)
        WalkBelow(*root, [&list](Object* node) {
            node->Display(list);
            return WalkStep::Descend;
        });
    Render(list);
    m_ar = nullptr;
    return true;
}

void ExportPOVRay::Render(const DisplayList3D& list)
{
    using namespace pov;
    if (m_ar == nullptr)
        return;
    const Settings& s = Current();
    // The control's export sets 0: the defaults stand in for any distance or angle without a view.
    const float distance = s.distance > 0 && std::isfinite(s.distance) ? s.distance : kDefaultViewingDistance;
    // NaN fails both comparisons and infinity fails the second, so this test needs no isfinite,
    // unlike the distance, where infinity would pass as greater than 0.
    const float angle = s.angle > 0 && s.angle < 180 ? s.angle : kDefaultPerspectiveAngle;
    Out out(*m_ar);
    out.Line("//");
    out.Line("//  Quorvane Ormilux POV-Ray file");
    out.Line("//  Created:  " + EnglishDateText(Now()));
    out.Line("//");
    out.Line("");
    out.Line("camera { ");
    out.Format("location < 0.0, 0.0, %f >", distance);
    // The negative x turns POV-Ray's left-handed axes into right-handed ones; without it the
    // picture would be mirrored. The 4/3 is the image's width to height.
    out.Line("right -4/3*x");
    out.Format("angle %f", angle);
    out.Line("look_at < 0, 0, 0 >");
    out.Line("}");
    out.Line("");
    // The main light stands at the camera and casts shadows. The two weaker ones on either side,
    // at the same distance along x, only brighten the flanks and are shadowless.
    out.Format("light_source { <0,0,%f> rgb<.7,.7,.7> }", distance);
    out.Format("light_source { <%f,0,0> rgb<0.3,0.3,0.3> shadowless }", -distance);
    out.Format("light_source { <%f,0,0> rgb<0.3,0.3,0.3> shadowless }", distance);
    out.Line("");
    out.Format("background { color rgb < %f, %f, %f > }", Unit(s.background.GetR()), Unit(s.background.GetG()),
               Unit(s.background.GetB()));
    out.Line("");

    // POV-Ray resolves names as it reads, so these declarations must precede the first shape that
    // uses them.
    out.Line("object {");
    out.Line("#declare _QVXO_line_width = 0.02;");
    out.Line("#declare _QVXO_dot_size   = 0.03;");
    out.Line("#declare _QVXO_text_depth = 0.0;");
    out.Line("#declare _QVXO_text_scale = 0.3;");
    out.Line("#declare _QVXO_finish = finish { diffuse 0.9 ambient 0 specular 0.4 roughness 0.2 }");
    // Only Mesh calls the macros, so a scene without meshes is spared them. They refer to
    // _QVXO_finish, declared just above.
    if (list.GetNumOpaqueTriangleMeshes() + list.GetNumTransparentTriangleMeshes() > 0) {
        out.Text(kColourMacros);
        out.Line("");
    }
    out.Line("union { ");
    Lines(out, list);
    DashedLines(out, list);
    Dots(out, list);
    Texts(out, list);
    Arcs(out, list);
    for (int i = 0; i < list.GetNumOpaqueSpheres(); ++i)
        Sphere(out, list.GetOpaqueSphere(i));
    for (int i = 0; i < list.GetNumTransparentSpheres(); ++i)
        Sphere(out, list.GetTransparentSphere(i));
    Cones(out, list);
    for (int i = 0; i < list.GetNumOpaqueCylinders(); ++i)
        Cylinder(out, list.GetOpaqueCylinder(i));
    for (int i = 0; i < list.GetNumTransparentCylinders(); ++i)
        Cylinder(out, list.GetTransparentCylinder(i));
    Triangles(out, list);
    for (int i = 0; i < list.GetNumOpaqueTriangleMeshes(); ++i)
        Mesh(out, list.GetOpaqueTriangleMesh(i));
    for (int i = 0; i < list.GetNumTransparentTriangleMeshes(); ++i)
        Mesh(out, list.GetTransparentTriangleMesh(i));
    out.Line("}");
    const Matrix4x4& m = s.matrix;
    // POV-Ray multiplies row vectors, and its matrix takes three rows of three and then a row for
    // the shift. That last row is written as zeros because the translation follows as its own
    // statement, applied after the rotation.
    out.Format("matrix < %f, %f, %f,", m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    out.Format("         %f, %f, %f,", m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
    out.Format("         %f, %f, %f,", m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    out.Line("         0, 0, 0 >");
    const Point3d t = m.GetTranslation();
    out.Format("translate< %f, %f, %f >", t.GetX(), t.GetY(), t.GetZ());
    out.Line("}");
    // Has to come after the last line, so that whatever the buffer still holds reaches the archive
    // before Export lets go of it.
    out.Flush();
}

} // namespace Halcyne
