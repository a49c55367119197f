// Isosurface objects: settings, lazy rebuilds through the builder, drawing, properties and
// both stored forms.
#include "datamodel/surface/IsosurfaceObject.h"

#include "core/DisplayList3D.h"
#include "core/Matrix3x3.h"
#include "core/VolumePrimitive.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/surface/IsoSurface.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

// Turns a volume grid into a surface mesh, contour lines or a volume primitive for the display
// list, and stores the settings behind them. Changing the level, style, extent or volume just
// raises m_regenerate; the next draw that needs geometry, or a storing Serialize, calls
// Regenerate. That clips the display extent, runs an IsoSurface builder over the grid, moves its
// result from axis coordinates to positions and fills either m_mesh or m_quadMesh, emptying the
// other. Colours are applied at draw time, so selecting the object needs no rebuild. Documents go
// through the named property table or through the fixed-order Serialize, and both restore extents
// and data ranges from the volume when the document lacks them.
HALCYNE_IMPLEMENT_CLASS(IsosurfaceObject, Geometric3d)

namespace {

constexpr uint8_t kIsoTransparentByte = 127;
// Transfer-function sizes (256 is not among them).
constexpr int kTransferSizes[] = {2, 4, 8, 16, 32, 64, 128, 512, 1024};
// Object schemas from which documents carry the transparent flag, the transform, the display
// extent and the data range.
constexpr int32_t kTransparentSchema = 3;
// Serialize tests this value and the one above with a strict greater-than: schema 4 is the first
// whose stream holds the transparent flag and schema 5 the first that holds the transform. They
// are signed to match GetObjectSchemaSigned, so a negative schema counts as older than both.
constexpr int32_t kTransformSchema = 4;
// PostProcess tests this value and the next with less-than, so schema 9 itself already carries the
// extent and schema 10 the data range.
constexpr uint32_t kExtentSchema = 9;
constexpr uint32_t kDataRangeSchema = 10;
constexpr char kGridTypeProperty[] = "_GT";

ColorArray RainbowColors()
{
    ColorArray colors("Rainbow 1");
    colors.push_back(Color::Red());
    colors.push_back(Color::Yellow());
    colors.push_back(Color::Green());
    colors.push_back(Color::Cyan());
    return colors;
}

// Reads one number from the start of the text and leaves value untouched on failure. The limit is
// checked while the number is still a double, because converting one outside float range is
// undefined: 1e39 is refused, 3e38 passes.
bool ReadFloat(const std::string& text, float& value)
{
    double v = 0;
    if (!ReadLeadingDoubles(text, &v, 1) || std::fabs(v) > 3.4e38)
        return false;
    value = static_cast<float>(v);
    return true;
}

bool IsFinite(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Text access to the settings, used by the four property methods at the end. Writers go through
// the public setters so that a change marks the surface for rebuilding, and return false without
// changing anything when the text can't be read. Floats are shown with five decimals, so writing a
// shown text back can alter the value: 0.1234567 is shown as 0.12346, and setting that triggers a
// rebuild.
const ShownPropertyList<IsosurfaceObject> kIsosurfaceShown{
    {"IsoValue", [](const IsosurfaceObject& o) { return FormatText("%.5f", o.GetIsovalue()); },
     [](IsosurfaceObject& o, const std::string& v) {
         float value = 0;
         if (!ReadFloat(v, value))
             return false;
         o.SetIsovalue(value);
         return true;
     },
     2},
    {"LineWidth", [](const IsosurfaceObject& o) { return FormatText("%.5f", o.GetLineWidth()); },
     [](IsosurfaceObject& o, const std::string& v) {
         float value = 0;
         if (!ReadFloat(v, value))
             return false;
         o.SetLineWidth(value);
         return true;
     },
     2},
    {"FlipNormal", [](const IsosurfaceObject& o) { return FormatText("%d", o.GetFlipNormal() ? 1 : 0); },
     [](IsosurfaceObject& o, const std::string& v) {
         // Any non-zero integer counts as true here, whereas Transparent below accepts just true,
         // false, 1 and 0.
         int value = 0;
         if (!ReadLeadingInt(v, value))
             return false;
         o.SetFlipNormal(value != 0);
         return true;
     },
     2},
    {"Transparent", [](const IsosurfaceObject& o) { return std::string(o.GetTransparent() ? "True" : "False"); },
     [](IsosurfaceObject& o, const std::string& v) {
         if (EqualsNoCase(v, "true") || v == "1")
             o.SetTransparent(true);
         else if (EqualsNoCase(v, "false") || v == "0")
             o.SetTransparent(false);
         else
             return false;
         return true;
     },
     2,
     [](const IsosurfaceObject& o) {
         // Describes the value as a Boolean property; the other three entries give no such
         // function.
         return ObjectProperty("Transparent", o.GetTransparent() ? "True" : "False", 2, ObjectProperty::Boolean);
     }},
};

} // namespace

// The stored form by name. The strings identify values in existing documents, so they must keep
// their spelling apart from case. Blocks that call Serialize need const_cast when storing, because
// the same non-const method serves both directions.
const PropertyList<IsosurfaceObject> IsosurfaceObject::kProperties{NameMatch::IgnoreCase, {
    prop::Block("IsoSurfaceObject TriangleMeshPrimitive",
          [](const IsosurfaceObject& o, CArchive& ar) { const_cast<TriangleMeshPrimitive&>(o.m_mesh).Serialize(ar); },
          [](IsosurfaceObject& o, CArchive& ar) { o.m_mesh.Serialize(ar); }),
    prop::Field<&IsosurfaceObject::m_isovalue>("IsoSurfaceObject IsoValue"),
    prop::Field<&IsosurfaceObject::m_lineWidth>("IsoSurfaceObject LineWidth"),
    prop::Field<&IsosurfaceObject::m_flipNormal>("IsoSurfaceObject Flip Normal"),
    prop::Field<&IsosurfaceObject::m_transparent>("IsoSurfaceObject Transparent"),
    prop::Field<&IsosurfaceObject::m_displayBoundary>("IsoSurfaceObject Display Boundary"),
    prop::Block("IsoSurfaceObject Transform", [](const IsosurfaceObject& o, CArchive& ar) { ar << o.m_transform; },
          [](IsosurfaceObject& o, CArchive& ar) { ar >> o.m_transform; }),
    prop::Field<&IsosurfaceObject::m_isTransformed>("IsoSurfaceObject Is Transformed"),
    prop::Field<&IsosurfaceObject::m_asWireMesh>("IsoSurfaceObject as WireMesh"),
    prop::Block("IsoSurfaceObject Display Extent Start", [](const IsosurfaceObject& o, CArchive& ar) { ar << o.m_extentStart; },
          [](IsosurfaceObject& o, CArchive& ar) { ar >> o.m_extentStart; }),
    prop::Block("IsoSurfaceObject Display Extent End", [](const IsosurfaceObject& o, CArchive& ar) { ar << o.m_extentEnd; },
          [](IsosurfaceObject& o, CArchive& ar) { ar >> o.m_extentEnd; }),
    prop::Custom("IsoSurfaceObject Shared Volume",
           [](IsosurfaceObject& o, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               StoreProperty(archive, cls, name, PropertyStorageObject(o.m_volume.GetVolumeReference()));
           },
           [](IsosurfaceObject& o, PropertyArchive& archive) {
               // The cast gives null when the archive's object is not a VolumeReference, and
               // TakeLoaded then receives that null.
               o.m_volume.TakeLoaded(dynamic_cast<VolumeReference*>(archive.GetObjectValue()), archive);
           }),
    prop::Field<&IsosurfaceObject::m_dataMin>("IsoSurfaceObject Volume Minimum Data Value"),
    prop::Field<&IsosurfaceObject::m_dataMax>("IsoSurfaceObject Volume Maximum Data Value"),
    prop::Field<&IsosurfaceObject::m_displayMin>("IsoSurfaceObject Volume Minimum Displayed Value"),
    prop::Field<&IsosurfaceObject::m_displayMax>("IsoSurfaceObject Volume Maximum Displayed Value"),
    prop::Field<&IsosurfaceObject::m_clipOutsideRange>("IsoSurfaceObject Volume Clip Outside Range"),
    prop::Block("IsoSurfaceObject Volume Colors", [](const IsosurfaceObject& o, CArchive& ar) { const_cast<ColorArray&>(o.m_colors).Serialize(ar); },
          [](IsosurfaceObject& o, CArchive& ar) { o.m_colors.Serialize(ar); }),
    prop::Field<&IsosurfaceObject::m_volumeTransparency>("IsoSurfaceObject Volume Transparency"),
    prop::Array("IsoSurfaceObject Volume Transfer Function", [](const IsosurfaceObject& o) -> const auto& { return o.m_transferFunction; },
          [](bool value) { return PropertyStorageSimple<bool>(value); },
          [](IsosurfaceObject& o, PropertyArchive& archive) {
              bool value = false;
              const int at = archive.GetArrayIndex();
              // The index comes from the document, so it is checked before use, the negative case
              // first because the cast would turn -1 into a huge number. Elements beyond the
              // current size are dropped, which means the array must have been resized by the
              // function below before its elements arrive.
              if (at >= 0 && static_cast<std::size_t>(at) < o.m_transferFunction.size() && archive.GetValue(value))
                  o.m_transferFunction[static_cast<std::size_t>(at)] = value;
          },
          [](IsosurfaceObject& o, PropertyArchive& archive) { archive.ChangeArraySize(o.m_transferFunction); }),
    prop::Block("IsoSurfaceObject Volume", [](const IsosurfaceObject& o, CArchive& ar) { const_cast<VolumeWrapper&>(o.m_volume).Serialize(ar); },
          [](IsosurfaceObject& o, CArchive& ar) { o.m_volume.Serialize(ar); }),
}};

IsosurfaceObject::IsosurfaceObject()
{
    InitDefaults();
}

IsosurfaceObject::IsosurfaceObject(Object* parent) : Geometric3d(parent)
{
    InitDefaults();
}

IsosurfaceObject::IsosurfaceObject(const IsosurfaceObject& other) = default;

IsosurfaceObject::~IsosurfaceObject() = default;

// Shared by both constructors. The Object:: calls go straight to the base versions, past this
// class's SetDisplayStyle, which would return early on an equal style. Four transfer entries is
// one of the sizes in kTransferSizes.
void IsosurfaceObject::InitDefaults()
{
    m_colors = RainbowColors();
    m_transferFunction.assign(4, true);
    Object::SetDisplayStyle(static_cast<int>(Style::Solid));
    Object::SetColor(Color::White());
}

std::unique_ptr<Base> IsosurfaceObject::ShallowCopy() const
{
    return std::unique_ptr<Base>(new IsosurfaceObject(*this));
}

// Makes a sibling surface with the same look at another level. The settings are copied one by one
// into a fresh object instead of using the copy constructor, so neither the built mesh nor the
// contour lines come along and the first draw builds them. The returned pointer is not for the
// caller to delete.
IsosurfaceObject* IsosurfaceObject::CreateContour(double isovalue)
{
    auto contour = std::unique_ptr<IsosurfaceObject>(new IsosurfaceObject());
    contour->m_lineWidth = m_lineWidth;
    contour->m_flipNormal = m_flipNormal;
    contour->m_transparent = m_transparent;
    contour->m_displayBoundary = m_displayBoundary;
    contour->m_transform = m_transform;
    contour->m_isTransformed = m_isTransformed;
    contour->m_asWireMesh = m_asWireMesh;
    contour->m_extentStart = m_extentStart;
    contour->m_extentEnd = m_extentEnd;
    contour->m_displayMin = m_displayMin;
    contour->m_displayMax = m_displayMax;
    contour->m_clipOutsideRange = m_clipOutsideRange;
    contour->m_colors = m_colors;
    contour->m_volumeTransparency = m_volumeTransparency;
    contour->m_transferFunction = m_transferFunction;
    contour->m_dataMin = m_dataMin;
    contour->m_dataMax = m_dataMax;
    contour->Object::SetDisplayStyle(GetDisplayStyle());
    contour->Object::SetColor(GetColor());
    contour->m_isovalue = static_cast<float>(isovalue);
    contour->m_regenerate = true;
    IsosurfaceObject* made = contour.release();
    made->SetParent(GetParent()); // the parent owns it from here on
    // Also resets the extent and ranges, so the new contour starts with the full grid box and the
    // full data range, whatever part this surface shows.
    made->UseVolumeFromSurface(this);
    return made;
}

void IsosurfaceObject::UseVolumeFromSurface(const IsosurfaceObject* source)
{
    if (source == nullptr)
        return;
    m_volume = source->m_volume;
    ResetDisplayExtent();
}

// An equal value returns early to avoid a needless rebuild; the setters below do the same.
void IsosurfaceObject::SetIsovalue(float value)
{
    if (value == m_isovalue)
        return;
    m_isovalue = value;
    m_regenerate = true;
}

void IsosurfaceObject::SetLineWidth(float width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    m_regenerate = true;
}

void IsosurfaceObject::SetFlipNormal(bool flip)
{
    if (flip == m_flipNormal)
        return;
    m_flipNormal = flip;
    m_regenerate = true;
}

void IsosurfaceObject::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    m_regenerate = true;
}

void IsosurfaceObject::SetDisplayStyle(int style)
{
    if (style == GetDisplayStyle())
        return;
    Object::SetDisplayStyle(style);
    // Regenerate keeps geometry for one kind of style and empties the other, so a switch between
    // contour lines and triangles has nothing to draw until a rebuild.
    m_regenerate = true;
}

void IsosurfaceObject::SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly)
{
    Object::SetDisplayStyle(style, classType, recursive, selectedOnly);
}

void IsosurfaceObject::SetVolume(const NComponentVolume<float>& volume)
{
    m_volume.SetVolume(volume);
    ResetDisplayExtent();
}

// Accepts two opposite corners in any order and sorts them per axis: (3,0,5) and (1,2,4) become
// start (1,0,4) and end (3,2,5). The box is not limited to the grid here; ClipDisplayExtent does
// that at each rebuild and leaves the stored extent alone.
void IsosurfaceObject::SetDisplayExtent(const Point3d& a, const Point3d& b)
{
    m_extentStart = a;
    m_extentStart.Minimum(b);
    m_extentEnd = a;
    m_extentEnd.Maximum(b);
    m_regenerate = true;
}

void IsosurfaceObject::GetDisplayExtent(Point3d& start, Point3d& end) const
{
    start = m_extentStart;
    end = m_extentEnd;
}

// Has to run whenever the volume is replaced, since the extent and both ranges describe the old
// grid until then. A display range set earlier is lost.
void IsosurfaceObject::ResetDisplayExtent()
{
    m_extentStart = GetVolume().GetOriginPoint();
    m_extentEnd = GetVolume().GetFarCornerPoint();
    m_regenerate = true;
    // Must precede the two copies below, which take the new data range.
    DescribeVolume(m_dataMin, m_dataMax);
    m_displayMin = m_dataMin;
    m_displayMax = m_dataMax;
}

// Asks for the range alone: zero bins, and a histogram that is thrown away.
void IsosurfaceObject::DescribeVolume(float& minimum, float& maximum) const
{
    std::vector<int> unused;
    GetVolume().Describe(0, minimum, maximum, 0, unused);
}

void IsosurfaceObject::DescribeVolume(float& minimum, float& maximum, int bins, std::vector<int>& histogram) const
{
    GetVolume().Describe(0, minimum, maximum, bins, histogram);
}

// Stores the display settings after bringing them into the limits that drawing expects. It relies
// on m_dataMin and m_dataMax being current, and does not raise m_regenerate, because these values
// go into the volume primitive and not into the mesh.
void IsosurfaceObject::SetVolumetricDisplayProperties(const VolumeDisplay& display)
{
    // The range is cut to the data: with data from 0 to 10, a request for 2 to 15 is stored as 2
    // to 10.
    m_displayMin = std::max(m_dataMin, std::min(display.low, display.high));
    m_displayMax = std::min(m_dataMax, display.high);
    m_clipOutsideRange = display.clipOutsideRange;
    // A ramp needs at least two colours, so an empty list is replaced by black to white.
    if (display.colors.empty()) {
        m_colors = ColorArray("Black-White");
        m_colors.push_back(Color::Black());
        m_colors.push_back(Color::White());
    } else if (display.colors.size() >= 2) {
        m_colors = display.colors;
    } // one colour: the list stays as it was
    m_volumeTransparency = std::clamp(display.transparency, 0.0f, 1.0f);
    // std::clamp hands a NaN back unchanged, because both of its comparisons are false; hence this
    // separate test.
    if (std::isnan(display.transparency))
        m_volumeTransparency = 0.0f;
    m_transferFunction = display.transferFunction;
    const int n = static_cast<int>(m_transferFunction.size());
    // A table with fewer than two entries or more than 1024 is not adjusted but replaced by two
    // true entries.
    if (n <= 1 || n > kTransferSizes[std::size(kTransferSizes) - 1]) {
        m_transferFunction.assign(2, true);
        return;
    }
    // Rounds the length up to the first listed size and fills the new entries with true. Five
    // entries become 8, with three added; 200 become 512, because 256 is not in the list. The list
    // must stay in ascending order for this search, and the test above guarantees that it finds a
    // size.
    for (const int size : kTransferSizes) {
        if (size >= n) {
            m_transferFunction.resize(static_cast<std::size_t>(size), true);
            return;
        }
    }
}

// Gives back the adjusted settings, which may differ from those passed in: a table set with five
// entries returns with eight.
IsosurfaceObject::VolumeDisplay IsosurfaceObject::GetVolumetricDisplayProperties() const
{
    VolumeDisplay display;
    display.low = m_displayMin;
    display.high = m_displayMax;
    display.clipOutsideRange = m_clipOutsideRange;
    display.colors = m_colors;
    display.transparency = m_volumeTransparency;
    display.transferFunction = m_transferFunction;
    return display;
}

// The type is kept as a generic object property under the _GT key, not in a field. A missing or
// null property reads as an empty string, which callers can't tell from a type set to empty.
const std::string IsosurfaceObject::GetGridType() const
{
    const char* text = nullptr;
    return GetProperty(kGridTypeProperty, text) && text != nullptr ? std::string(text) : std::string();
}

void IsosurfaceObject::SetGridType(const std::string& type)
{
    SetProperty(kGridTypeProperty, type.c_str(), 0);
}

Point3d IsosurfaceObject::GetXYZ() const
{
    return GetVolume().GetOriginPoint();
}

// Places the label slightly off the corner so that the two don't coincide: an origin of (1,2,3)
// gives (0.8,1.8,2.8).
Point3d IsosurfaceObject::GetAnnotationXYZ() const
{
    return GetXYZ() + Point3d(-0.2, -0.2, -0.2);
}

void IsosurfaceObject::Rotate(const Point3d& axis, const Point3d& centre, double degrees)
{
    Transform(Matrix4x4(axis, centre, degrees));
}

void IsosurfaceObject::Rotate(const Point3d& axis, double degrees)
{
    Transform(Matrix4x4(axis, degrees));
}

void IsosurfaceObject::Translate(const Point3d& offset)
{
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    m.SetTranslation(offset.GetX(), offset.GetY(), offset.GetZ());
    Transform(m);
}

// The matrix is not applied, so Rotate and Translate, which both end here, leave the surface in
// place. Its position comes from the volume's origin and cell alone.
void IsosurfaceObject::Transform(const Matrix4x4&) {}

// Cuts the stored extent to the grid and returns both corners as positions. The result is true
// when both cut corners lie in the grid's box. With x from 0 to 10 and an extent of 12 to 15, the
// start becomes 12 and the end 10, and the result is false.
bool IsosurfaceObject::ClipDisplayExtent(Point3d& start, Point3d& end) const
{
    const NComponentVolume<float>& grid = GetVolume();
    // With no points there is no valid index, and the clamps below would get an upper bound of -1,
    // which std::clamp does not allow.
    if (grid.GetNumPoints() == 0) {
        start = end = grid.GetOriginPoint();
        return false;
    }
    // Here the axes are parallel to the coordinates, so the two boxes can be intersected directly
    // as positions.
    if (grid.IsOrthogonal()) {
        const Point3d origin = grid.GetOriginPoint();
        const Point3d far = grid.GetFarCornerPoint();
        start = origin;
        start.Maximum(m_extentStart);
        end = far;
        end.Minimum(m_extentEnd);
        return start.CheckInsideBox(origin, far) && end.CheckInsideBox(origin, far);
    }
    // In a skewed cell a per-axis minimum or maximum of positions does not bound the grid. The
    // corners are therefore turned into grid indices, limited there, compared in axis coordinates
    // and converted back to positions last, so the extent falls on grid points.
    int i0 = 0, j0 = 0, k0 = 0, i1 = 0, j1 = 0, k1 = 0;
    grid.GetGridIndex(m_extentStart, i0, j0, k0);
    grid.GetGridIndex(m_extentEnd, i1, j1, k1);
    // With 11 points along x, index 14 becomes 10 and -3 becomes 0.
    auto clampX = [&](int v) { return std::clamp(v, 0, grid.GetNumPointsX() - 1); };
    auto clampY = [&](int v) { return std::clamp(v, 0, grid.GetNumPointsY() - 1); };
    auto clampZ = [&](int v) { return std::clamp(v, 0, grid.GetNumPointsZ() - 1); };
    const Point3d A = grid.GetAxisPoint(0, 0, 0);
    const Point3d B = grid.GetAxisPoint(grid.GetNumIntervalsX(), grid.GetNumIntervalsY(), grid.GetNumIntervalsZ());
    Point3d s = grid.GetAxisPoint(clampX(i0), clampY(j0), clampZ(k0));
    Point3d e = grid.GetAxisPoint(clampX(i1), clampY(j1), clampZ(k1));
    s.Maximum(A);
    e.Minimum(B);
    start = grid.ToPosition(s);
    end = grid.ToPosition(e);
    return s.CheckInsideBox(A, B) && e.CheckInsideBox(A, B);
}

// Rebuilds the geometry for the current style. The grid is read again each time and the clipped
// box is not kept, so changes to the volume or extent need no other step than raising
// m_regenerate.
void IsosurfaceObject::Regenerate()
{
    Point3d start, end;
    ClipDisplayExtent(start, end);
    // The builder holds a reference to the grid, so it is a local that ends with this call and
    // must not be stored.
    const IsoSurface builder(m_isovalue, GetVolume(), start, end, m_flipNormal);
    // Just one of the two geometries is kept; emptying the other stops lines or triangles of an
    // earlier level from lingering after a style change.
    if (GetDisplayStyle() == static_cast<int>(Style::QuadMesh)) {
        m_mesh.Clear();
        RegenerateQuadMesh(builder);
    } else {
        m_quadMesh.GetLineArray().clear();
        RegenerateTriangleMesh(builder);
    }
    // Cleared last, once the new geometry is in place.
    m_regenerate = false;
}

// Fills m_mesh from the builder's triangles. Vertices arrive in axis coordinates and are moved to
// positions before the mesh takes them.
void IsosurfaceObject::RegenerateTriangleMesh(const IsoSurface& builder)
{
    // The builder leaves these untouched when no cell is crossed, so they must start empty; the
    // old mesh is then replaced by an empty one.
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    builder.BuildTriangleMesh(vertices, triangles);
    const NComponentVolume<float>& grid = GetVolume();
    // A shift by the origin is enough here, and a shift does not turn normals.
    if (grid.IsOrthogonal()) {
        const Point3d origin = grid.GetOriginPoint();
        for (VertexNormal& v : vertices)
            v.SetPoint(v.GetPoint() + origin);
    } else {
        // Normals follow the inverse transpose of the linear part of the vertex map.
        const Point3d lengths(grid.GetNumIntervalsX() * static_cast<double>(grid.GetSpacingX()),
                              grid.GetNumIntervalsY() * static_cast<double>(grid.GetSpacingY()),
                              grid.GetNumIntervalsZ() * static_cast<double>(grid.GetSpacingZ()));
        const Matrix3x3 cell = grid.GetCellMatrix();
        Matrix3x3 normalMap;
        // The vertex map divides an axis coordinate by the grid length along that axis and
        // multiplies by the cell row, so its linear part is each cell row divided by its own
        // length.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normalMap(r, c) = cell(r, c) / lengths[r];
        // Transforming normals like points would tilt them off the surface in a skewed cell. With
        // unit lengths and cell rows (1,0,0), (1,1,0), (0,0,1), the normal (1,0,0) becomes
        // (1,-1,0), which is still perpendicular to the second and third rows; left as (1,0,0) it
        // would not be.
        normalMap.Invert();
        normalMap.Transpose();
        for (VertexNormal& v : vertices) {
            v.SetPoint(grid.ToPosition(v.GetPoint()));
            Point3d n = v.GetNormal() * normalMap;
            // The map also stretches normals, so their length has to be restored.
            n.Normalize();
            // Normalising can produce non-finite components, for instance from a zero-length
            // normal. Such a vertex gets a default Point3d, so that no NaN enters the mesh.
            v.SetNormal(IsFinite(n) ? n : Point3d());
        }
    }
    m_mesh.Set(vertices, triangles);
    m_mesh.SetID(GetOID());
}

// Fills m_quadMesh with contour segments and records their bounding box for
// DisplayQuadMeshExtents.
void IsosurfaceObject::RegenerateQuadMesh(const IsoSurface& builder)
{
    std::vector<LinePrimitive>& lines = m_quadMesh.GetLineArray();
    // The builder appends, so without this each rebuild would add to the previous level's lines.
    lines.clear();
    builder.BuildContourLines(lines);
    // The box starts inverted, lowest corner at the maximum and highest at the minimum, so that
    // the first end point sets both.
    m_contourMin = Point3d::maximum;
    m_contourMax = Point3d::minimum;
    const NComponentVolume<float>& grid = GetVolume();
    for (LinePrimitive& line : lines) {
        // ToPosition covers both kinds of grid; segments have no normals, so the separate
        // orthogonal path of the triangle mesh is not needed.
        const Point3d a = grid.ToPosition(line.GetEnd1());
        const Point3d b = grid.ToPosition(line.GetEnd2());
        line.SetEnd1(a);
        line.SetEnd2(b);
        m_contourMin.Minimum(a);
        m_contourMin.Minimum(b);
        m_contourMax.Maximum(a);
        m_contourMax.Maximum(b);
    }
}

Color IsosurfaceObject::DrawColor() const
{
    return IsSelected() ? Color::Selected() : GetColor();
}

// Runs on each draw, because selection, colour and id can change without a rebuild. UnlinkData has
// to stay ahead of the loop that writes to the vertices.
void IsosurfaceObject::ColorTriangleMesh()
{
    const Color color = DrawColor();
    m_mesh.UnlinkData();
    for (VertexNormal& v : m_mesh.GetVertexArray()) {
        Color c = color;
        if (m_transparent)
            c.SetA(kIsoTransparentByte);
        v.SetColor(c);
    }
}

// Segments carry a colour at each end and their own id, so both are overwritten here. The
// transparent flag has no effect on lines.
void IsosurfaceObject::ColorQuadMesh()
{
    const Color color = DrawColor();
    for (LinePrimitive& line : m_quadMesh.GetLineArray()) {
        line.SetColor1(color);
        line.SetColor2(color);
        line.SetID(GetOID());
    }
}

void IsosurfaceObject::AddVolumeBoundary(const Color& color, DisplayList3D& list) const
{
    Point3d c[8];
    GetVolume().GetCorners(c);
    // The pairs rely on the corner order from GetCorners: 0 to 3 run round one face, 4 to 7 round
    // the opposite one, and corner i faces corner i+4. The first eight edges are the two rings and
    // the last four join them.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                          {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges)
        list.Add(LinePrimitive(c[e[0]], c[e[1]], color, 1, GetOID(), 0));
}

// Adds the primitives for the current style, rebuilding first if needed. The boundary is drawn on
// request, and also for a selected volume, whose own drawing does not use the selection colour.
void IsosurfaceObject::NormalDisplay(DisplayList3D& list)
{
    const Color color = DrawColor();
    const int style = GetDisplayStyle();
    if (m_displayBoundary || (IsSelected() && style == static_cast<int>(Style::Volume)))
        AddVolumeBoundary(color, list);
    if (style == static_cast<int>(Style::Volume)) {
        list.Add(VolumePrimitive(&GetVolume(), m_dataMin, m_dataMax, m_displayMin, m_displayMax, m_clipOutsideRange,
                                 m_colors, m_volumeTransparency, m_transferFunction, GetOID()));
        // Leaves before the rebuild, so m_regenerate stays raised while the volume is shown and
        // the surface is built when another style is drawn.
        return;
    }
    if (m_regenerate)
        Regenerate();
    if (style == static_cast<int>(Style::QuadMesh)) {
        m_quadMesh.SetID(GetOID());
        m_quadMesh.SetLineWidth(m_lineWidth);
        ColorQuadMesh();
        list.Add(m_quadMesh);
        return;
    }
    // Fast rendering shows the triangles as wires even in a solid style. The representation is set
    // on each draw, so the next normal draw is solid again without a rebuild.
    const bool wire = style == static_cast<int>(Style::TriangleMesh) || list.GetRenderMode() == DisplayList3D::Fast;
    m_mesh.SetRepresentation(wire ? LitPrimitive::Wire : LitPrimitive::Solid);
    m_mesh.SetID(GetOID());
    m_mesh.SetLineWidth(m_lineWidth);
    ColorTriangleMesh();
    list.Add(m_mesh);
}

// Reports what the object covers, for visible and active objects alone. Contour lines are
// represented by two corner dots; other styles use the fast drawing itself.
void IsosurfaceObject::DisplayExtents(DisplayList3D& list)
{
    if (!IsActive() || !IsVisible() || IsClipped() || GetDisplayStyle() == static_cast<int>(Style::Off))
        return;
    if (GetDisplayStyle() == static_cast<int>(Style::QuadMesh))
        DisplayQuadMeshExtents(list);
    else
        FastDisplay(list);
}

void IsosurfaceObject::DisplayQuadMeshExtents(DisplayList3D& list)
{
    // The corners are written by RegenerateQuadMesh alone, so a stale surface must be rebuilt
    // before they are read.
    if (m_regenerate)
        Regenerate();
    if (m_contourMin.Compare(m_contourMax, 0.0001))
        return;
    list.Add(DotPrimitive(m_contourMin, Color(), 0, GetOID()));
    list.Add(DotPrimitive(m_contourMax, Color(), 0, GetOID()));
}

// Runs before any property is visited. Geometry is marked stale in both directions, so a loaded
// mesh is rebuilt from the loaded volume and settings at the next draw that needs it.
void IsosurfaceObject::PreProcess(bool storing, uint32_t)
{
    m_regenerate = true;
    // The wire setting is stored through the display style; writing this flag as false keeps a
    // reload from forcing the style in PostProcess.
    if (storing)
        m_asWireMesh = false;
}

// Runs after the properties are visited, because filling in missing values needs the loaded
// volume.
void IsosurfaceObject::PostProcess(bool storing, uint32_t schema)
{
    m_mesh.SetID(GetOID());
    m_quadMesh.SetID(GetOID());
    for (LinePrimitive& line : m_quadMesh.GetLineArray())
        line.SetID(GetOID());
    if (storing)
        return;
    // Documents that have the flag set get it translated into the matching display style.
    if (m_asWireMesh)
        Object::SetDisplayStyle(static_cast<int>(Style::TriangleMesh));
    if (schema < kExtentSchema) {
        m_extentStart = GetVolume().GetOriginPoint();
        m_extentEnd = GetVolume().GetFarCornerPoint();
    }
    // The two schema tests are independent: a schema 9 document keeps its stored extent but has
    // its data range measured here, and a schema 8 document gets both from the volume.
    if (schema < kDataRangeSchema) {
        DescribeVolume(m_dataMin, m_dataMax);
        m_displayMin = m_dataMin;
        m_displayMax = m_dataMax;
    }
}

// Called for several stages of one object, told apart by the method type. PreProcess must come
// before the visit and PostProcess after it; the callback lets the base class handle its own
// properties.
void IsosurfaceObject::GetSetObjectProperties(PropertyArchive& archive)
{
    if (archive.GetMethodType() == PropertyArchive::BeginObject)
        PreProcess(archive.IsStoring(), archive.GetArchive().GetObjectSchema());
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() == PropertyArchive::EndObject)
        PostProcess(archive.IsStoring(), archive.GetArchive().GetObjectSchema());
}

// The fixed-order form. Reading must follow exactly the order of writing: base, mesh, volume,
// level, flip flag, then the values added by later schemas. A new value belongs at the end with
// its own schema test.
void IsosurfaceObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The mesh itself is written and is not rebuilt on loading, so it must match the current
        // settings first.
        if (m_regenerate)
            Regenerate();
        Geometric3d::Serialize(ar);
        m_mesh.Serialize(ar);
        m_volume.Serialize(ar);
        m_mesh.SetID(GetOID());
        ar << m_isovalue << m_flipNormal << m_transparent << m_transform << m_isTransformed;
        return;
    }
    Geometric3d::Serialize(ar);
    m_mesh.Serialize(ar);
    m_volume.Serialize(ar);
    m_mesh.SetID(GetOID());
    ar >> m_isovalue >> m_flipNormal;
    const int32_t schema = ar.GetObjectSchemaSigned();
    if (schema > kTransparentSchema)
        ar >> m_transparent;
    if (schema > kTransformSchema)
        ar >> m_transform >> m_isTransformed;
    // The mesh just read is drawn as it is. The lines below do the work of ResetDisplayExtent by
    // hand, because calling it would raise the flag again.
    m_regenerate = false;
    m_extentStart = GetVolume().GetOriginPoint();
    m_extentEnd = GetVolume().GetFarCornerPoint();
    DescribeVolume(m_dataMin, m_dataMax);
    m_displayMin = m_dataMin;
    m_displayMax = m_dataMax;
}

ObjectProperty IsosurfaceObject::GetPropertyAsObjectProperty(const std::string& name) const
{
    if (name.empty())
        return ObjectProperty();
    return kIsosurfaceShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

// The base properties go in first and this class's own follow.
int IsosurfaceObject::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kIsosurfaceShown.List(*this, properties);
}

std::string IsosurfaceObject::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return std::string();
    return kIsosurfaceShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

// Names not in the shown list are passed on to Object. A successful set goes through the normal
// setter, so it marks the surface for rebuilding just as a direct call would.
bool IsosurfaceObject::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    return kIsosurfaceShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
