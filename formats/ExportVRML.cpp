// ExportVRML: the world text. Lines are gathered in a buffer and written in large pieces;
// numbers use the C forms. Texts go into VRML strings escaped, so that a label cannot end its
// string and add nodes of its own. Shapes without extent (a cylinder of length 0) and mesh
// triangles that name no vertex are left out.
#include "formats/ExportVRML.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeWalk.h"
#include "formats/SceneText.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {
namespace vrml {

// View settings and colour memory shared by every export in the process. Matrix and background
// stay as last set, so an export that sets neither writes those of an earlier one, or the identity
// matrix and black at first.
struct Settings {
    Matrix4x4 matrix{Matrix4x4::IdentityMatrix};
    Color background{0.0f, 0.0f, 0.0f, 0.0f};
    // The colour whose material was written last, by any export of the process.
    std::optional<uint32_t> lastColor;
};

// Built on the first call, so the identity matrix is not copied before someone needs it. The
// reference is to the one shared instance, and writing through it changes the settings for
// everybody.
Settings& Current()
{
    static Settings settings;
    return settings;
}

constexpr double kFontScale = 0.08;
constexpr int kArcIndicesPerLine = 11;

// Maps a 0 to 255 colour byte to the 0 to 1 range of VRML colours: 255 gives 1.0 and 51 gives 0.2.
// The divisor is a double because integer division would turn everything below 255 into 0.
double Unit(uint8_t byte)
{
    return byte / 255.0;
}

// A VRML 1.0 string's content. Its one escape is a backslash before a quote: quotes are
// escaped, a backslash stands for itself (readers take "\\" as two), and one that would stand
// before the closing quote gets a blank after it. Control characters become blanks.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below. The cast keeps such letters from becoming blanks.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"')
            out += "\\\"";
        else
            out += c < 0x20 || c == 0x7F ? ' ' : ch;
    }
    // An escaped quote ends in the quote itself, so a backslash at the end of the output can only
    // come from the text.
    if (!out.empty() && out.back() == '\\')
        out += ' ';
    return out;
}

// Writes one file and is then discarded. The sets and flags below record which names this file has
// already defined, and a DEF name is known only inside its own file, so a writer must not be used
// for a second one.
class Writer : private SceneText {
public:
    explicit Writer(CArchive& ar) : SceneText(ar) {}

    void Render(const DisplayList3D& list);

private:
    void Point(const Point3d& p, bool comma)
    {
        Format("%f %f %f%s", p.GetX(), p.GetY(), p.GetZ(), comma ? "," : "");
    }
    void ListColor(const Color& c)
    {
        Text(FormatText("%.2f %.2f %.2f", Unit(c.GetR()), Unit(c.GetG()), Unit(c.GetB())));
        Line(", ");
    }
    void Material(const Color& c);
    void Defaults();
    void Lines(const DisplayList3D& list);
    void DashedLine(const DashedLinePrimitive& line);
    void Dots(const DisplayList3D& list);
    void Text3D(const Text3DPrimitive& text);
    void Arc(const ArcPrimitive& arc);
    void Sphere(const SpherePrimitive& s);
    void Cylinder(const Point3d& a, const Point3d& b, double radius, const Color& c);
    void Triangles(const DisplayList3D& list);
    void Mesh(const TriangleMeshPrimitive& mesh);

    // Colours, by GetRGB value, whose material node already has a DEF in this file. Being empty
    // also tells Material that no colour has been written yet.
    std::unordered_set<uint32_t> m_defined;
    bool m_sphereDefined = false;
    bool m_cylinderDefined = false;
};

// Makes c the current material for the shapes that follow. Red, red, blue, red gives DEF
// mat_255_0_0, nothing, DEF mat_0_0_255, USE mat_255_0_0. Call it outside the Separator of a
// single shape: a Separator restores the old material at its end, while lastColor would still
// claim the new one is in force.
void Writer::Material(const Color& c)
{
    Settings& s = Current();
    const uint32_t key = c.GetRGB();
    // The remembered colour may come from an earlier export, whose material does not exist in this
    // file. As long as nothing is defined here, the node is therefore written even when the
    // colours match.
    if (s.lastColor == key && !m_defined.empty())
        return;
    const std::string name = FormatText("mat_%d_%d_%d", c.GetR(), c.GetG(), c.GetB());
    if (m_defined.count(key) != 0) {
        Format("USE %s ", name.c_str());
    } else {
        m_defined.insert(key);
        Format("DEF  %s Material {", name.c_str());
        Format("diffuseColor %.3f %.3f %.3f", Unit(c.GetR()), Unit(c.GetG()), Unit(c.GetB()));
        Line("ambientColor 0.2 0.2 0.2 ");
        Line("specularColor 0.8 0.8 0.8 ");
        Line("shininess 0.2 ");
        Line("} ");
    }
    s.lastColor = key;
    Line("");
}

// Writes the state that all shapes inherit, so it has to come before them. The plain white
// Material here enters neither m_defined nor lastColor, which means the first shape still writes
// its own material, even a white one.
void Writer::Defaults()
{
    const Settings& s = Current();
    Line("# Default Settings ");
    Line("NormalBinding { value PER_VERTEX_INDEXED } ");
    Line("MaterialBinding { value OVERALL } ");
    Line("ShapeHints { ");
    Line("vertexOrdering UNKNOWN_ORDERING ");
    Line("shapeType UNKNOWN_SHAPE_TYPE ");
    Line("faceType CONVEX ");
    Line("} ");
    // VRML 1.0 has no background node, so the colour travels as text in a named Info node, for
    // example "1.00 0.00 0.50" for the bytes 255, 0, 128. Readers that do not know the name ignore
    // it.
    Line("DEF BackgroundColor Info { ");
    const Color& bk = s.background;
    Format("string \"%s\" ",
           FormatText("%.2f %.2f %.2f", Unit(bk.GetR()), Unit(bk.GetG()), Unit(bk.GetB())).c_str());
    Line("} ");
    Line("Material { ");
    Line("ambientColor 0.2 0.2 0.2 ");
    Line("diffuseColor 1 1 1 ");
    Line("specularColor 0.8 0.8 0.8 ");
    Line("shininess 0.2 ");
    Line("} ");
    Line(" ");
    // Applies to everything after it up to the end of the outer Separator, which puts all shapes
    // into the view. VRML multiplies row vectors from the left, so the translation belongs in the
    // fourth row.
    Line("MatrixTransform { ");
    const Matrix4x4& m = s.matrix;
    Format("matrix   %f %f %f 0.0", m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    Format("         %f %f %f 0.0", m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
    Format("         %f %f %f 0.0", m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    const Point3d t = m.GetTranslation();
    Format("         %f %f %f 1.0", t.GetX(), t.GetY(), t.GetZ());
    Line("} ");
    Line(" ");
}

// Puts all lines into one coordinate list and one line set. Line i owns points 2i and 2i+1, even
// where lines share an end, so each end can have its own colour.
void Writer::Lines(const DisplayList3D& list)
{
    const int n = list.GetNumLines();
    if (n == 0)
        return;
    Line("# Lines ");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int i = 0; i < n; ++i) {
        Point(list.GetLine(i).GetEnd1(), true);
        Point(list.GetLine(i).GetEnd2(), i + 1 < n);
    }
    Line("] ");
    Line("} ");
    Line("");
    // Looks for any end whose colour differs from the first one and stops at the first hit. A
    // single colour needs just one shared material instead of a list with two entries per line.
    const uint32_t first = list.GetLine(0).GetColor1().GetRGB();
    bool several = false;
    for (int i = 0; i < n && !several; ++i)
        several = list.GetLine(i).GetColor1().GetRGB() != first || list.GetLine(i).GetColor2().GetRGB() != first;
    if (several) {
        // Confines the changed binding and the colour list to this line set. Without it, later
        // shapes would inherit the per-vertex binding in place of OVERALL. It bypasses Material,
        // so lastColor remains true once the Separator closes.
        Line("Separator {");
        Line("MaterialBinding {value PER_VERTEX_INDEXED} ");
        Line("Material { ");
        Line("diffuseColor [ ");
        // Same order as the points above: colours 2i and 2i+1 belong to the two ends of line i.
        // Changing one loop without the other would shift the colours.
        for (int i = 0; i < n; ++i) {
            ListColor(list.GetLine(i).GetColor1());
            ListColor(list.GetLine(i).GetColor2());
        }
        Line("] ");
        Line("} ");
    } else {
        Material(list.GetLine(0).GetColor1());
    }
    Line("");
    Line("IndexedLineSet  { ");
    Line("coordIndex [ ");
    // The -1 ends one polyline and starts the next; the last line needs none. Two lines give "0,
    // 1, -1," and "2, 3".
    for (int i = 0; i < n; ++i)
        Format(i + 1 < n ? "    %d, %d, -1, " : "    %d, %d ", 2 * i, 2 * i + 1);
    Line("] ");
    Line("} ");
    if (several)
        Line("} ");
    Line("");
}

void Writer::DashedLine(const DashedLinePrimitive& line)
{
    // Besides skipping empty output, this keeps the division by 2n below away from zero.
    const int n = line.GetNumDashes();
    if (n < 1)
        return;
    const Point3d a = line.GetEnd1();
    // Splits the line into 2n equal steps, alternately gap and dash, beginning with a gap at end 1
    // and finishing with a dash at end 2. With two dashes on a length of 4, a step is 1 and the
    // dashes run from 1 to 2 and from 3 to 4.
    const Point3d s = (line.GetEnd2() - a) * (1.0 / (2.0 * n));
    Line("# Dashed Line definition ");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int k = 0; k < n; ++k) {
        Point(a + s * (2.0 * k + 1), true);
        Point(a + s * (2.0 * k + 2), k + 1 < n);
    }
    Line("] ");
    Line("} ");
    Line("");
    Material(line.GetColor1());
    Line("IndexedLineSet  { ");
    Line("coordIndex [ ");
    for (int k = 0; k < n; ++k)
        Format(k + 1 < n ? "    %d, %d, -1, " : "    %d, %d ", 2 * k, 2 * k + 1);
    Line("] ");
    Line("} ");
    Line("");
}

void Writer::Dots(const DisplayList3D& list)
{
    const int n = list.GetNumDots();
    if (n == 0)
        return;
    Line("# Dots definition ");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int i = 0; i < n; ++i)
        Point(list.GetDot(i).GetCoord(), i + 1 < n);
    Line("] ");
    Line("} ");
    Line("");
    const uint32_t first = list.GetDot(0).GetColor().GetRGB();
    bool several = false;
    for (int i = 0; i < n && !several; ++i)
        several = list.GetDot(i).GetColor().GetRGB() != first;
    // Same scheme as for lines, but bound PER_VERTEX because a PointSet has no index list: dot i
    // simply takes colour i. The Separator again keeps binding and colours from reaching later
    // shapes.
    if (several) {
        Line("Separator {");
        Line("MaterialBinding {value PER_VERTEX} ");
        Line("Material { ");
        Line("diffuseColor [ ");
        for (int i = 0; i < n; ++i)
            ListColor(list.GetDot(i).GetColor());
        Line("] ");
        Line("} ");
    } else {
        Material(list.GetDot(0).GetColor());
    }
    Line("");
    Line("PointSet  { ");
    Line("startIndex 0 ");
    Format("numPoints %d ", n);
    Line("} ");
    if (several)
        Line("} ");
    Line("");
}

// The match is exact, including case; any other face, also an empty one, becomes SANS. These three
// are the families VRML 1.0 offers.
const char* FontFamily(const std::string& face)
{
    if (face == "Times New Roman")
        return "SERIF";
    if (face == "Courier New")
        return "TYPEWRITER";
    return "SANS";
}

void Writer::Text3D(const Text3DPrimitive& text)
{
    Material(text.GetColor());
    Line("Separator {");
    Line("Transform {");
    const Point3d& p = text.GetPosition();
    Format("translation %f %f %f ", p.GetX(), p.GetY(), p.GetZ());
    Line("} ");
    Line("FontStyle { ");
    // Scales the font size to scene units: a size of 12 is written as 0.96.
    Format("size %f ", text.GetFont().GetSize() * kFontScale);
    Format("family %s ", FontFamily(text.GetFont().GetFace()));
    Line("} ");
    Line("");
    Line("AsciiText { ");
    Text("string [ ");
    const std::string_view all(text.GetText());
    // Each line of the text becomes its own string, since Escaped would turn a line feed into a
    // blank. "a\nb" gives two strings, a trailing line feed adds an empty one, and an empty text
    // still gives one empty string.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = all.find('\n', start);
        Text(" \"" + Escaped(all.substr(start, end == std::string_view::npos ? all.npos : end - start)) + "\",");
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    Line("");
    Line("] ");
    Line("justification LEFT ");
    Line("} ");
    Line("} ");
    Line("");
}

// Joins all points into a single polyline, so the index list simply counts up and contains no -1.
// The first colour test of the other shapes is not needed, as an arc has one colour.
void Writer::Arc(const ArcPrimitive& arc)
{
    const int n = arc.GetNumPoints();
    if (n == 0)
        return;
    Line("# Arc definition ");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int i = 0; i < n; ++i)
        Point(arc.GetPointAt(i), true);
    Line("] ");
    Line("} ");
    Line("");
    Material(arc.GetColor());
    Line("IndexedLineSet  { ");
    Line("coordIndex [ ");
    for (int i = 0; i < n; ++i) {
        Text(FormatText("%d, ", i));
        // Breaks the row after every 11 indices and after the last one. With 22 points the last
        // index meets both conditions but still gets one break.
        if ((i + 1) % kArcIndicesPerLine == 0 || i + 1 == n)
            Line(" ");
    }
    Line("] ");
    Line("} ");
    Line("");
}

void Writer::Sphere(const SpherePrimitive& s)
{
    Material(s.GetColor());
    Line("Separator {");
    Line("Transform {");
    const Point3d& c = s.GetCenter();
    Format("translation %f %f %f ", c.GetX(), c.GetY(), c.GetZ());
    Format("scaleFactor %f %f %f ", s.GetRadius(), s.GetRadius(), s.GetRadius());
    Line("} ");
    // A VRML sphere has radius 1 by default, so the scale factor above is the radius itself. The
    // shape is defined once and reused by name, which keeps files with many atoms small.
    Line(m_sphereDefined ? "USE sphere " : "DEF sphere Sphere {} ");
    m_sphereDefined = true;
    Line("} ");
    Line("");
}

// One cylinder of one colour along y, turned onto the axis from a to b.
void Writer::Cylinder(const Point3d& a, const Point3d& b, double radius, const Color& c)
{
    const Point3d d = b - a;
    const double length = std::sqrt(d.Dot(d));
    // Without a direction there is no rotation to write (acos of 0/0).
    if (!(length > 0))
        return;
    // A VRML cylinder is centred on its origin, so it is moved to the midpoint of the axis and not
    // to an end.
    const Point3d m = (a + b) * 0.5;
    Material(c);
    Line("Separator {");
    // Two Transform nodes, because the one nearer the shape acts first: scale and tilt about x,
    // then the turn about y and the move. For d = (1, 0, 0) both angles are 1.570796: the tilt
    // takes the y axis to z, the turn takes z to x.
    Line("Transform {");
    Format("translation %f %f %f ", m.GetX(), m.GetY(), m.GetZ());
    Format("rotation  %s  %f ", "0 1 0", std::atan2(d.GetX(), d.GetZ()));
    Line("} ");
    Line("Transform {");
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN, hence the
    // clamp. An axis straight up gives angle 0, straight down gives pi.
    Format("rotation  %s  %f ", "1 0 0", std::acos(std::clamp(d.GetY() / length, -1.0, 1.0)));
    Format("scaleFactor %f %f %f ", radius, length, radius);
    Line("} ");
    if (m_cylinderDefined) {
        Line("USE cylinder ");
    } else {
        // Height 1 instead of the default 2 lets the y scale be the length itself, and the default
        // radius of 1 does the same for the radius. Only the sides are drawn, so the ends are
        // open.
        Line("DEF cylinder Cylinder { ");
        Line("parts SIDES ");
        Line("height 1");
        Line("} ");
        m_cylinderDefined = true;
    }
    Line("} ");
    Line("");
}

// Every triangle gets three points of its own, 3i to 3i+2, with nothing shared between neighbours.
void Writer::Triangles(const DisplayList3D& list)
{
    const int n = list.GetNumTriangles();
    if (n == 0)
        return;
    Line("# Triangles definition ");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int i = 0; i < n; ++i) {
        const TrianglePrimitive& t = list.GetTriangle(i);
        Point(t.GetEnd1(), true);
        Point(t.GetEnd2(), true);
        Point(t.GetEnd3(), true);
    }
    Line("] ");
    Line("} ");
    Line("");
    const uint32_t first = list.GetTriangle(0).GetColor().GetRGB();
    bool several = false;
    for (int i = 0; i < n && !several; ++i)
        several = list.GetTriangle(i).GetColor().GetRGB() != first;
    if (several) {
        // One colour per triangle: bound per face.
        Line("Separator {");
        Line("MaterialBinding {value PER_FACE} ");
        Line("Material { ");
        Line("diffuseColor [ ");
        for (int i = 0; i < n; ++i)
            ListColor(list.GetTriangle(i).GetColor());
        Line("] ");
        // The other material fields are repeated as well, so that each list has one entry per face
        // like diffuseColor.
        const char* const lists[][2] = {{"ambientColor [ ", "0.2 0.2 0.2,"},
                                        {"specularColor [ ", "0.8 0.8 0.8,"},
                                        {"shininess [ ", "0.2,"}};
        for (const auto& [head, item] : lists) {
            Line(head);
            for (int i = 0; i < n; ++i)
                Line(item);
            Line("] ");
        }
        Line("} ");
    } else {
        Material(list.GetTriangle(0).GetColor());
    }
    Line("IndexedFaceSet  { ");
    Line("coordIndex [ ");
    for (int i = 0; i < n; ++i)
        Format(i + 1 < n ? "    %d, %d,  %d, -1, " : "    %d, %d,  %d ", 3 * i, 3 * i + 1, 3 * i + 2);
    Line("] ");
    Line("} ");
    if (several)
        Line("} ");
    Line("");
}

void Writer::Mesh(const TriangleMeshPrimitive& mesh)
{
    const int vertices = mesh.GetNumVertices();
    // Borrowed pointers to the triangles that pass the range check; the mesh has to stay unchanged
    // until the index lists are written. With 4 vertices, (0, 1, 3) is kept and (0, 1, 4) dropped,
    // as is any negative index.
    std::vector<const TriangleIndex*> triangles;
    for (const TriangleIndex& t : mesh.GetTriangleArray()) {
        if (t[0] >= 0 && t[0] < vertices && t[1] >= 0 && t[1] < vertices && t[2] >= 0 && t[2] < vertices)
            triangles.push_back(&t);
    }
    if (triangles.empty())
        return;
    // Vertex 0 exists here: a triangle that passed the check proves that there is at least one
    // vertex.
    const Color& first = mesh.GetVertexAt(0).GetColor();
    bool perVertex = false;
    for (int i = 0; i < vertices && !perVertex; ++i)
        perVertex = mesh.GetVertexAt(i).GetColor().GetRGB() != first.GetRGB();
    // Written before the Separator opens, so the material stays current afterwards, as lastColor
    // says. Meshes with several colours get their own list further down.
    if (!perVertex)
        Material(first);
    Line("# Triangle Mesh definition ");
    Line("Separator {");
    Line("Coordinate3 { ");
    Line("point [ ");
    for (int i = 0; i < vertices; ++i)
        Point(mesh.GetVertexAt(i).GetPoint(), true);
    Line("] ");
    Line("} ");
    Line("");
    Line("# Normal definition ");
    Line("Normal { ");
    Line("vector [ ");
    for (int i = 0; i < vertices; ++i)
        Point(mesh.GetVertexAt(i).GetNormal(), true);
    Line("] ");
    Line("} ");
    Line("");
    Line("NormalBinding {value PER_VERTEX_INDEXED} ");
    if (perVertex) {
        Line("Separator {");
        Line("MaterialBinding {value PER_VERTEX_INDEXED} ");
        Line("Material { ");
        Line("diffuseColor [ ");
        for (int i = 0; i < vertices; ++i)
            ListColor(mesh.GetVertexAt(i).GetColor());
        Line("] ");
        // The alpha of the first vertex decides for the whole mesh: any value but 0 gives every
        // vertex a transparency of 0.5.
        if (first.GetA() != 0) {
            Line("transparency [ ");
            for (int i = 0; i < vertices; ++i)
                Line("0.5,");
            Line("] ");
        }
        Line("} ");
        Line("");
    }
    Line("IndexedFaceSet  { ");
    const std::size_t n = triangles.size();
    // Point, colour and normal of a vertex share one number, so the same triples serve all three
    // lists. All vertices are written, even unused ones, so the mesh's indices need no
    // renumbering.
    for (const char* head : {"coordIndex [ ", "materialIndex [ ", "normalIndex [ "}) {
        Line(head);
        for (std::size_t i = 0; i < n; ++i) {
            const TriangleIndex& t = *triangles[i];
            Format(i + 1 < n ? "    %d, %d, %d, -1," : "    %d, %d, %d", t[0], t[1], t[2]);
        }
        Line("] ");
    }
    Line("} ");
    Line("} ");
    if (perVertex)
        Line("} ");
    Line("");
}

void Writer::Render(const DisplayList3D& list)
{
    Format("#VRML V%d.%d ascii", 1, 0);
    Line("Separator {");
    Line("DEF SceneInfo Info { ");
    Line("string \"Ormilux\" ");
    Line("} ");
    Line("DEF Title Info {  ");
    Line("string \"Ormilux document\" ");
    Line("} ");
    Line("DEF Ormilux Info { ");
    Line("string \"examiner\" ");
    Line("} ");
    Defaults();
    Lines(list);
    for (int i = 0; i < list.GetNumDashedLines(); ++i)
        DashedLine(list.GetDashedLine(i));
    Dots(list);
    for (int i = 0; i < list.GetNumText3D(); ++i) {
        // Annotation texts are left out of the scene.
        if (!list.GetText3D(i).GetIsAnnotation())
            Text3D(list.GetText3D(i));
    }
    for (int i = 0; i < list.GetNumArcs(); ++i)
        Arc(list.GetArc(i));
    for (int i = 0; i < list.GetNumOpaqueSpheres(); ++i)
        Sphere(list.GetOpaqueSphere(i));
    for (int i = 0; i < list.GetNumTransparentSpheres(); ++i)
        Sphere(list.GetTransparentSphere(i));
    // A cylinder carries one material, so two colours mean two halves that meet in the middle.
    // From (0, 0, 0) to (0, 4, 0), the first colour covers y from 0 to 2 and the second from 2 to
    // 4.
    const auto cylinder = [this](const CylinderPrimitive& c) {
        if (c.GetColor1().GetRGB() == c.GetColor2().GetRGB()) {
            Cylinder(c.GetEnd1(), c.GetEnd2(), c.GetRadius(), c.GetColor1());
            return;
        }
        const Point3d middle = (c.GetEnd1() + c.GetEnd2()) * 0.5;
        Cylinder(c.GetEnd1(), middle, c.GetRadius(), c.GetColor1());
        Cylinder(middle, c.GetEnd2(), c.GetRadius(), c.GetColor2());
    };
    for (int i = 0; i < list.GetNumOpaqueCylinders(); ++i)
        cylinder(list.GetOpaqueCylinder(i));
    for (int i = 0; i < list.GetNumTransparentCylinders(); ++i)
        cylinder(list.GetTransparentCylinder(i));
    Triangles(list);
    for (int i = 0; i < list.GetNumOpaqueTriangleMeshes(); ++i)
        Mesh(list.GetOpaqueTriangleMesh(i));
    for (int i = 0; i < list.GetNumTransparentTriangleMeshes(); ++i)
        Mesh(list.GetTransparentTriangleMesh(i));
    Line("} ");
    // Has to come last: it passes on the text still waiting in the buffer, including the closing
    // brace.
    Flush();
}

} // namespace vrml
} // namespace

// The archive pointer is borrowed from a running Export, so the copy starts without one.
std::unique_ptr<Importer> ExportVRML::Copy() const
{
    auto copy = std::make_unique<ExportVRML>(*this);
    copy->m_ar = nullptr;
    return copy;
}

void ExportVRML::SetMatrix(const Matrix4x4& matrix)
{
    vrml::Current().matrix = matrix;
}

void ExportVRML::SetBkColor(const Color& color)
{
    vrml::Current().background = color;
}

Color ExportVRML::GetBkColor()
{
    return vrml::Current().background;
}

Matrix4x4 ExportVRML::GetMatrix()
{
    return vrml::Current().matrix;
}

// An empty optional equals no colour, so the next call of Material writes its node or USE line
// instead of skipping it.
void ExportVRML::ForgetLastColor()
{
    vrml::Current().lastColor.reset();
}

// Lets the objects fill a fresh display list and then writes that list in one go. A null root
// still gives a complete file with header and settings but no shapes.
bool ExportVRML::Export(CArchive& ar, Object* root)
{
    m_ar = &ar;
    DisplayList3D list;
    if (root != nullptr)
        WalkBelow(*root, [&list](Object* node) {
            node->Display(list);
            return WalkStep::Descend;
        });
    Render(list);
    m_ar = nullptr;
    return true;
}

// Defaults reads the view from the shared settings and not from the document, so both values are
// stored before the base class goes on. They remain set for later exports.
bool ExportVRML::ExportChemDoc(CArchive& ar, ChemDoc& doc)
{
    SetMatrix(doc.GetMatrix());
    SetBkColor(doc.GetBkColor());
    return Importer::ExportChemDoc(ar, doc);
}

void ExportVRML::Render(const DisplayList3D& list)
{
    // The archive is known only while Export runs; a call at any other time writes nothing.
    if (m_ar == nullptr)
        return;
    vrml::Writer(*m_ar).Render(list);
}

} // namespace Halcyne
