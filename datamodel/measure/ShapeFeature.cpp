// ShapeFeature: spheres from atoms, the pending transform, the surface on a volume grid, and
// the blocks that store positions, radii and matrix.
#include "datamodel/measure/ShapeFeature.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/NComponentVolume.h"
#include "datamodel/measure/ValueText.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/SolidSurfaceMesh.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Halcyne {

// Keeps a shape as parallel lists of sphere centres and radii, gathers moves in one matrix, and
// draws the spheres as a mesh contoured from a sampled grid. Transform only updates m_pending;
// ApplyPendingTransform moves the centres when a position is read or the surface is rebuilt, so
// m_positions alone is out of date while m_transformPending is set. Moves, colour changes and
// loading raise m_regenerate, and NormalDisplay calls Regenerate, which applies the move before it
// builds the mesh. The property archive and Serialize are two separate stored forms of the same
// state and must each stay readable.
HALCYNE_IMPLEMENT_QUERY_TERM(ShapeFeature, Geometric3d)

namespace {

constexpr float kUnfilledValue = 999.0f; // left as it is when the field is negated
constexpr float kShapeLevel = -0.2f;
constexpr uint8_t kShapeTransparency = 127;
constexpr int kFastDotStep = 6;
constexpr int kFastDotSize = 2;
// Documents before this schema keep the stored matrix to apply; every document is written at
// schema 10.
constexpr unsigned kAppliedTransformSchema = 11;
constexpr unsigned kStoredMatrixSchema = 6;

void WriteRadii(CArchive& ar, const std::vector<float>& radii)
{
    ar.WriteCount(static_cast<uint32_t>(radii.size()));
    for (const float r : radii)
        ar << r;
}

void ReadRadii(CArchive& ar, std::vector<float>& radii)
{
    const uint32_t count = ar.ReadCount();
    // The size is checked before the vector is allocated, so a damaged count cannot ask for a huge
    // block. The product is taken in 64 bits because a count of 1073741824 times 4 would wrap to 0
    // in 32.
    ar.RequireBytes(uint64_t{count} * 4);
    std::vector<float> loaded(count);
    for (float& r : loaded)
        ar >> r;
    // The radii are replaced only once all are read, so an exception part way leaves the old ones
    // in place.
    radii = std::move(loaded);
}

bool IsFiniteCentre(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

} // namespace

void BuildShapeMesh(const Point3d::Array& positions, const std::vector<float>& radii, TriangleMeshPrimitive& mesh)
{
    // Clearing first means that each early return below leaves an empty mesh, not the previous
    // surface.
    mesh.Clear();
    // With five positions and three radii, the first three pairs are used.
    const std::size_t n = std::min(positions.size(), radii.size());
    if (n == 0)
        return;
    // All values are checked before the grid is made, because a single NaN or infinity would spoil
    // the extents computed from them. One bad sphere therefore empties the whole surface.
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsFiniteCentre(positions[i]) || !std::isfinite(radii[i]))
            return;
    }
    const Point3d::Array centres(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<float> sizes(radii.begin(), radii.begin() + static_cast<std::ptrdiff_t>(n));
    try {
        NComponentVolume<float> grid(1);
        GetSphereSetExtents(grid, centres, sizes);
        if (grid.GetNumPoints() == 0)
            return;
        FillSoftSurfaceGrid(grid, centres, sizes, {}, true);
        // The field is negated, so contouring at -0.2 finds the surface where the original value
        // was 0.2. Points holding exactly 999 are skipped; turned to -999, they would fall on the
        // other side of that level.
        for (float& v : grid.GetComponent(0)) {
            if (v != kUnfilledValue)
                v = -v;
        }
        float volume = 0;
        float area = 0;
        ContourVolumeToMesh(grid, kShapeLevel, mesh, volume, area);
    } catch (const std::bad_alloc&) {
        // Contouring may have filled part of the mesh when memory ran out, so it is emptied again.
        // Other exceptions pass to the caller.
        mesh.Clear();
    }
}

const PropertyList<ShapeFeature> ShapeFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Block("ShapeFeature Positions", [](const ShapeFeature& s, CArchive& ar) { ar << s.m_positions; },
                [](ShapeFeature& s, CArchive& ar) { ar >> s.m_positions; }),
    prop::Block("ShapeFeature Radii", [](const ShapeFeature& s, CArchive& ar) { WriteRadii(ar, s.m_radii); },
                [](ShapeFeature& s, CArchive& ar) { ReadRadii(ar, s.m_radii); }),
    prop::Field<&ShapeFeature::m_tolerance>("ShapeFeature Similarity Tolerance"),
    prop::Block("ShapeFeature Transform", [](const ShapeFeature& s, CArchive& ar) { ar << s.m_pending; },
                [](ShapeFeature& s, CArchive& ar) {
                    // The matrix is read into a local first, so a read that throws leaves
                    // m_pending unchanged.
                    Matrix4x4 m;
                    ar >> m;
                    s.m_pending = m;
                }),
    prop::Field<&ShapeFeature::m_transformPending>("ShapeFeature Is Transformed"),
}};

// Keeps the member defaults, an identity matrix marked as pending, so the first position read
// after loading still runs ApplyPendingTransform and sets the centre.
ShapeFeature::ShapeFeature() = default;

ShapeFeature::ShapeFeature(Object* parent, const OrdCollection& selection) : Geometric3d(parent)
{
    // The atoms' coordinates are already in place, so nothing is pending. m_regenerate starts
    // true, so the first draw builds the surface.
    m_transformPending = false;
    SetLabel("Shape");
    SetDisplayStyle(1);
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o == nullptr || !o->IsA(Atom::classType))
            continue;
        const auto* atom = static_cast<const Atom*>(o);
        const int z = atom->GetAtomicNumber();
        // A hydrogen on carbon gets no sphere of its own; the carbon's radius grows instead.
        // Methanol thus gives three spheres: carbon, oxygen and the hydroxyl hydrogen. A hydrogen
        // with no neighbour, or with two, is kept.
        if (z == 1 && atom->GetNumAttached() == 1) {
            const Bondable* neighbour = atom->GetAttached(0);
            if (neighbour != nullptr && neighbour->IsA(Atom::classType) &&
                static_cast<const Atom*>(neighbour)->GetAtomicNumber() == 6)
                continue;
        }
        m_positions.push_back(atom->GetXYZ());
        // Each centre is pushed together with its radius, which keeps the two lists matched by
        // index. The radius function is virtual, but a call from this constructor runs this
        // class's version even when a derived object is being built.
        m_radii.push_back(GetRadiiFromAtomicNumber(z, atom->GetNumHydrogens()));
    }
}

ShapeFeature::ShapeFeature(Object* parent, const Point3d::Array& positions, const std::vector<float>& radii)
    : Geometric3d(parent), m_positions(positions), m_radii(radii)
{
    m_transformPending = false;
    SetLabel("Shape");
    SetDisplayStyle(1);
}

// The copy rebuilds its own surface.
ShapeFeature::ShapeFeature(const ShapeFeature& other)
    : Geometric3d(other), QueryFeature(other), m_positions(other.m_positions), m_radii(other.m_radii),
      m_pending(other.m_pending), m_transformPending(other.m_transformPending), m_tolerance(other.m_tolerance)
{
}

bool ShapeFeature::CanCreate(const OrdCollection& selection)
{
    int atoms = 0;
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Atom::classType))
            ++atoms;
    }
    if (atoms == 0)
        return false;
    const Object* ancestor = selection.FindCommonAncestor();
    // Comparing counts shows whether the selection is complete: 19 atoms selected under an
    // ancestor with 20 gives false. A selection without a common ancestor is refused as well.
    return ancestor != nullptr && atoms == ancestor->GetNumDescendents(Atom::classType);
}

std::unique_ptr<Base> ShapeFeature::ShallowCopy() const
{
    // Plain new is needed because the copy constructor is protected, out of reach of
    // std::make_unique.
    return std::unique_ptr<Base>(new ShapeFeature(*this));
}

float ShapeFeature::GetRadiiFromAtomicNumber(int atomicNumber, int hydrogens) const
{
    switch (atomicNumber) {
    case 1: return 1.2f;
    // Only carbon uses the hydrogen count: with 3 hydrogens the radius is 1.949 + 0.24 = 2.189.
    case 6: return static_cast<float>(1.949 + 0.08 * hydrogens);
    case 7: return 1.83f;
    case 8: return 1.7f;
    case 9: return 1.735f;
    case 14: return 2.13f;
    case 15: return 2.075f;
    case 17: return 1.975f;
    case 20: return 2.75f;
    case 26: return 2.27f;
    case 29: return 1.4f;
    case 30: return 1.4f;
    case 35: return 2.1f;
    case 53: return 2.075f;
    default: return 2.0f;
    }
}

// Moves

void ShapeFeature::Transform(const Matrix4x4& matrix)
{
    m_regenerate = true;
    // The first move replaces the matrix and later ones are multiplied into it, so shifts of 1 and
    // then 2 along x are applied to the centres once, as a shift of 3.
    if (!m_transformPending) {
        m_pending = matrix;
        m_transformPending = true;
    } else {
        m_pending *= matrix;
    }
}

void ShapeFeature::Translate(const Point3d& offset)
{
    Matrix4x4 shift(Matrix4x4::IdentityMatrix);
    shift.SetTranslation(offset);
    Transform(shift);
}

void ShapeFeature::Rotate(const Point3d& axis, double degrees)
{
    Transform(Matrix4x4(axis, degrees));
}

void ShapeFeature::Rotate(const Point3d& axis, const Point3d& centre, double degrees)
{
    Transform(Matrix4x4(axis, centre, degrees));
}

void ShapeFeature::ApplyPendingTransform() const
{
    if (!m_transformPending)
        return;
    Point3d centre;
    for (const Point3d& p : m_positions)
        centre = centre + p;
    centre /= static_cast<double>(m_positions.size());
    for (Point3d& p : m_positions)
        m_pending.Transform(p);
    // The matrix and the flag are reset together so that the same move is not applied twice. This
    // comes before SetXYZ, so a position read from inside that call would return at once.
    m_pending.SetIdentity();
    m_transformPending = false;
    // The position is the shape's own state, read through the const accessors.
    const_cast<ShapeFeature*>(this)->SetXYZ(centre);
}

Point3d ShapeFeature::GetXYZ() const
{
    ApplyPendingTransform();
    return Geometric3d::GetXYZ();
}

const Point3d::Array& ShapeFeature::GetPositions() const
{
    ApplyPendingTransform();
    // The caller gets a reference to the live array: a later move shows in it only after the
    // pending matrix has been applied again.
    return m_positions;
}

void ShapeFeature::SetColor(const Color& color)
{
    m_regenerate = true;
    Geometric3d::SetColor(color);
}

// Surface

void ShapeFeature::Regenerate()
{
    if (!m_regenerate)
        return;
    // BuildShapeMesh is given m_positions directly, so the pending move must be applied first or
    // the surface would appear at the old place.
    ApplyPendingTransform();
    BuildShapeMesh(m_positions, m_radii, m_mesh);
    m_mesh.SetID(GetOID());
    // The flag is cleared even when the mesh came out empty, so a failed build is not repeated at
    // each draw but waits for the next change.
    m_regenerate = false;
}

void ShapeFeature::NormalDisplay(DisplayList3D& list)
{
    Regenerate();
    // The colour is written to the vertices at each draw, so selecting or deselecting the shape
    // shows without rebuilding the surface.
    const Color base = IsSelected() ? Color::Selected() : GetColor();
    const Color color(base.GetR(), base.GetG(), base.GetB(), kShapeTransparency);
    m_mesh.UnlinkData();
    VertexNormal* vertices = m_mesh.GetVertices();
    const int count = m_mesh.GetNumVertices();
    for (int i = 0; i < count; ++i)
        vertices[i].SetColor(color);
    if (list.GetRenderMode() != DisplayList3D::Fast) {
        list.Add(m_mesh);
        return;
    }
    // Fast mode draws every sixth vertex as a dot instead of the mesh: 100 vertices give 17 dots,
    // at indices 0 to 96.
    for (int i = 0; i < count; i += kFastDotStep)
        list.Add(DotPrimitive(vertices[i].GetPoint(), vertices[i].GetColor(), kFastDotSize, GetOID()));
}

// Persistence

void ShapeFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
    // This happens at the end of the object so that the flag set here overrides the one read from
    // "ShapeFeature Is Transformed". When the stored matrix is the identity, applying it leaves
    // the centres alone but still sets the position.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading()) {
        m_regenerate = true;
        if (archive.GetArchive().GetObjectSchema() < kAppliedTransformSchema)
            m_transformPending = true;
    }
}

void ShapeFeature::Serialize(CArchive& ar)
{
    Geometric3d::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_positions;
        WriteRadii(ar, m_radii);
        // The tolerance goes before the matrix, and reading relies on that order. The pending flag
        // itself is not written, so loading always sets it.
        ar << m_tolerance << m_pending;
        return;
    }
    ar >> m_positions;
    ReadRadii(ar, m_radii);
    ar >> m_tolerance;
    m_regenerate = true;
    m_transformPending = true;
    // Older streams hold no matrix here, and reading one would consume the data that follows.
    // m_pending then keeps the value it had, the identity for a newly made object.
    if (ar.GetObjectSchema() >= kStoredMatrixSchema) {
        Matrix4x4 m;
        ar >> m;
        m_pending = m;
    }
}

// Properties

namespace {

std::string ToleranceText(const ShapeFeature& s)
{
    return FormatText("%.2f", s.GetSimilarityTolerance());
}

const ShownPropertyList<ShapeFeature> kShapeShown{
    {.name = "Similarity Tolerance",
     .text = ToleranceText,
     .set =
         [](ShapeFeature& s, const std::string& value) {
             double tolerance = 0;
             // The tolerance is set only after a number has been read, so a refused text leaves
             // the old value.
             if (!valuetext::ReadLeadingNumber(value, tolerance, false))
                 return false;
             s.SetSimilarityTolerance(tolerance);
             return true;
         },
     .access = 3},
};

} // namespace

std::string ShapeFeature::GetPropertyAsString(const std::string& name) const
{
    // The list answers the names it knows, and the lambda hands any other name to Geometric3d. The
    // setter and the description below work the same way, so a new shown property needs only an
    // entry in kShapeShown.
    return kShapeShown.Text(*this, name, [&] { return Geometric3d::GetPropertyAsString(name); });
}

bool ShapeFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kShapeShown.Set(*this, name, value, [&] { return Geometric3d::SetPropertyFromString(name, value); });
}

ObjectProperty ShapeFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kShapeShown.Describe(*this, name, [&] { return Geometric3d::GetPropertyAsObjectProperty(name); });
}

int ShapeFeature::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric3d::GetProperties(properties);
    return kShapeShown.List(*this, properties);
}

} // namespace Halcyne
