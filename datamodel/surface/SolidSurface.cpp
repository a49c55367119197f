// Solid surfaces: construction, lazy rebuild and recolouring, drawing, motions, properties,
// context atoms and the stored forms.
#include "datamodel/surface/SolidSurface.h"

#include "core/ColorMap.h"
#include "core/DisplayList3D.h"
#include "core/Matrix4x4.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/ColorMesh.h"
#include "datamodel/surface/SolidSurfaceMesh.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

// Keeps a triangle mesh wrapped around the monitored atoms and rebuilds it only when needed.
// Setters mark the surface for rebuilding or recolouring, and drawing or copying then does the
// pending work, always rebuild before recolour because a finished rebuild asks for new colours.
// Context atoms, which are passed to the mesh builders beside the monitored ones, are held as
// object ids and watched for deletion. Loading fills those ids first and turns them into watched
// atoms in FinishLoading. Motions edit the mesh vertices directly, so a later rebuild starts again
// from the atoms.
HALCYNE_IMPLEMENT_CLASS(SolidSurface, Surface)

namespace {

// The scheme that means no mapped colours. It is compared exactly, while the other scheme names
// ignore case in RecolorMesh, and GetColorSchemes does not offer it.
constexpr char kCustom[] = "Custom";
// Goes into the colour's A byte, where DisplaySurface writes 0 for an opaque surface, so a larger
// value means more see-through.
constexpr uint8_t kSurfaceTransparentByte = 127;
// Legacy object graphs of this schema (or unknown) kept only the style and the probe radius.
constexpr uint32_t kFirstLegacySchema = 1;

// Volume and area have no setter because the mesh builders compute them. The probe radius is the
// one entry that can be edited as text.
const ShownPropertyList<SolidSurface> kSolidSurfaceShown{
    {"Volume", [](const SolidSurface& s) { return FormatText("%f", s.GetVolume()); }, nullptr, 1,
     [](const SolidSurface& s) { return ObjectProperty("Volume", s.GetVolume(), 1, ObjectProperty::Text); }},
    {"Surface Area", [](const SolidSurface& s) { return FormatText("%f", s.GetArea()); }, nullptr, 1,
     [](const SolidSurface& s) { return ObjectProperty("Surface Area", s.GetArea(), 1, ObjectProperty::Text); }},
    {"Probe Radius", [](const SolidSurface& s) { return FormatText("%.2f", s.GetProbeRadius()); },
     [](SolidSurface& s, const std::string& v) {
         double value = 0;
         // The bound keeps the cast to float within range, and NaN fails the comparison too. For
         // example, "1.4" is accepted and shown again as 1.40, while "1e39" is refused and leaves
         // the radius alone.
         const bool read = ReadLeadingDoubles(v, &value, 1) && std::fabs(value) <= 3.4e38;
         if (read)
             s.SetProbeRadius(static_cast<float>(value));
         // SetProbeRadius returns early for an unchanged radius, so the rebuild is marked here in
         // any case.
         s.SetRegenerate(true);
         return read;
     },
     3},
};

// Accepts null and answers false. The static casts to Atom further down rely on this test having
// passed.
bool IsAtom(const Object* o)
{
    return o != nullptr && o->IsA(Atom::classType);
}

} // namespace

// The context atoms travel as object references. On loading, the array is sized first, each
// element then writes its id by index, and FinishLoading resolves the ids.
const PropertyList<SolidSurface> SolidSurface::kProperties{NameMatch::IgnoreCase, {
    prop::Array("SolidSurface Context Atoms",
          [](SolidSurface& s) {
              std::vector<Object*> live;
              for (Object* atom : s.GetContextAtoms())
                  live.push_back(atom);
              return live;
          },
          [](Object* atom) { return PropertyStorageObject(atom); },
          [](SolidSurface& s, PropertyArchive& archive) {
              const int at = archive.GetArrayIndex();
              auto* object = dynamic_cast<Object*>(archive.GetObjectValue());
              // The index comes from the archive, so it is checked against the sized array. The
              // test for a negative index has to come before the cast to an unsigned type. A value
              // that is not an Object is stored as 0.
              if (at >= 0 && static_cast<std::size_t>(at) < s.m_context.size())
                  s.m_context[static_cast<std::size_t>(at)] = object != nullptr ? object->GetOID() : 0;
          },
          [](SolidSurface& s, PropertyArchive& archive) {
              archive.ChangeArraySize(s.m_context);
              // Zero stands for no atom. Clearing the whole array keeps ids from before the load
              // from surviving in slots that no element fills.
              std::fill(s.m_context.begin(), s.m_context.end(), 0u);
              // Tells FinishLoading that the ids still have to be checked and watched.
              s.m_contextPending = true;
          }),
    prop::Field<&SolidSurface::m_probeRadius>("SolidSurface Probe Radius"),
    prop::Field<&SolidSurface::m_hasMappedColors>("SolidSurface Mapped Colors"),
    prop::Field<&SolidSurface::m_colorScheme>("SolidSurface Color Scheme"),
    prop::Field<&SolidSurface::m_volume>("SolidSurface Volume"),
    prop::Field<&SolidSurface::m_area>("SolidSurface Area"),
    prop::Block("SolidSurface TriangleMesh",
          [](const SolidSurface& s, CArchive& ar) { const_cast<TriangleMeshPrimitive&>(s.m_mesh).Serialize(ar); },
          [](SolidSurface& s, CArchive& ar) { s.m_mesh.Serialize(ar); }),
}};

SolidSurface::SolidSurface()
{
    InitMembers();
}

SolidSurface::SolidSurface(Object* parent, const OrdCollection& atoms) : Surface(parent, atoms)
{
    InitMembers();
    // Needed although InitMembers sets a style: SetDisplayStyle marks nothing when the style
    // already equals Soft.
    SetRegenerate(true);
}

SolidSurface::SolidSurface(Object* parent, const OrdCollection& atoms, const OrdCollection& context)
    : Surface(parent, atoms)
{
    InitMembers();
    SetRegenerate(true);
    for (int i = 0; i < context.GetSize(); ++i) {
        Object* atom = context.GetAt(i);
        if (atom == nullptr)
            continue;
        // The id is kept instead of the pointer, so a lookup after the atom is gone can be
        // detected.
        m_context.push_back(atom->GetOID());
        WatchContext(atom);
    }
}

// Copies the ids as they stand and registers no watch. DeepenShallowCopy later replaces them with
// the ids of copied atoms and watches those.
SolidSurface::SolidSurface(const SolidSurface& other) = default;

SolidSurface::~SolidSurface()
{
    // The watch carries this object as its data pointer, so a registration left behind would hand
    // EventUpdate a destroyed surface.
    for (Object* atom : GetContextAtoms())
        UnwatchContext(atom);
}

void SolidSurface::InitMembers()
{
    m_colorScheme = kCustom;
    SetDisplayStyle(static_cast<int>(SurfaceStyle::Soft));
}

void SolidSurface::WatchContext(Object* atom)
{
    // UnwatchContext must pass the same arguments. The surface goes along as event data because
    // EventUpdate recovers it from there.
    atom->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &SolidSurface::EventUpdate, false, this, nullptr);
}

void SolidSurface::UnwatchContext(Object* atom)
{
    atom->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &SolidSurface::EventUpdate, false, this, nullptr);
}

// Returns the context atoms that can still be found, in stored order. Zero ids and ids without an
// object are skipped, so the result may be shorter than m_context and its indexes need not match.
std::vector<Object*> SolidSurface::GetContextAtoms() const
{
    std::vector<Object*> atoms;
    for (const uint32_t oid : m_context)
        if (Object* atom = oid != 0 ? Object::GetObject(oid) : nullptr)
            atoms.push_back(atom);
    return atoms;
}

void SolidSurface::EventUpdate(Event& event)
{
    if (event.GetClassType() != TreeNode::classType || event.GetEventType() != TreeNode::NodeDeleted)
        return;
    auto* surface = static_cast<SolidSurface*>(event.GetData());
    // The deleted node is identified by its id, which is also what m_context holds, so no pointer
    // to the dying atom is used.
    const uint32_t gone = event.GetTreeNodeOID();
    const auto it = std::find(surface->m_context.begin(), surface->m_context.end(), gone);
    if (it != surface->m_context.end())
        surface->m_context.erase(it);
}

std::unique_ptr<Base> SolidSurface::ShallowCopy() const
{
    auto* self = const_cast<SolidSurface*>(this);
    // Pending work is finished first, so the copy starts with a current mesh. The rebuild comes
    // before the recolour test because RegenerateMesh sets the recolour flag. The const_cast is
    // there because this lazy work changes members.
    if (GetRegenerate())
        self->RegenerateMesh();
    if (GetRecolor())
        self->RecolorMesh();
    return std::unique_ptr<Base>(new SolidSurface(*this));
}

void SolidSurface::DeepenShallowCopy()
{
    Surface::DeepenShallowCopy();
    const std::vector<uint32_t> sources = std::move(m_context);
    // A moved-from vector has no promised content, so it is emptied before being refilled.
    m_context.clear();
    for (const uint32_t oid : sources) {
        // Each source id is exchanged for the id of that atom's copy, and entries without one are
        // dropped. With ids 7, 0 and 9, where 7 copies to 21 and 9 no longer exists, the list
        // becomes just 21.
        const Object* atom = oid != 0 ? Object::GetObject(oid) : nullptr;
        auto* copy = atom != nullptr ? dynamic_cast<Object*>(atom->Copy()) : nullptr;
        if (copy == nullptr)
            continue;
        m_context.push_back(copy->GetOID());
        WatchContext(copy);
    }
}

int SolidSurface::GetColorSchemes(std::vector<std::string>& schemes) const
{
    // The names are appended, not assigned, and the result is the size of the whole list: a vector
    // that came in with two names returns 6.
    for (const char* scheme : {"Parent Color", "Electrostatic Potential", "Atom Charge", "Atom Color"})
        schemes.emplace_back(scheme);
    return static_cast<int>(schemes.size());
}

void SolidSurface::SetColorScheme(const std::string& scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    // Only the colours depend on the scheme, so the mesh itself is kept.
    SetRecolor(true);
}

void SolidSurface::SetDisplayStyle(int style)
{
    if (style == GetDisplayStyle())
        return;
    Object::SetDisplayStyle(style);
    SetRegenerate(true);
}

void SolidSurface::SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly)
{
    Object::SetDisplayStyle(style, classType, recursive, selectedOnly);
    // This overload makes no comparison with the old style, so it marks a rebuild even if the
    // style stays the same.
    SetRegenerate(true);
}

void SolidSurface::SetProbeRadius(double radius)
{
    if (radius == m_probeRadius)
        return;
    SetRegenerate(true);
    m_probeRadius = radius;
}

// A surface's position is its first vertex, so it can jump when a rebuild orders the vertices
// differently. An empty mesh falls back to the stored position.
Point3d SolidSurface::GetXYZ() const
{
    if (m_mesh.GetNumVertices() > 0)
        return m_mesh.GetVertexAt(0).GetPoint();
    return Geometric3d::GetXYZ();
}

void SolidSurface::Translate(const Point3d& offset)
{
    // UnlinkData comes before writing to the vertex array, here as in Transform and
    // DisplaySurface. Keep that order in new code that edits vertices. Normals need no change
    // because a shift leaves directions alone.
    m_mesh.UnlinkData();
    for (VertexNormal& v : m_mesh.GetVertexArray())
        v.SetPoint(v.GetPoint() + offset);
    DoNotify(Geometric::classType, Geometric::Moved, nullptr, nullptr);
}

void SolidSurface::Transform(const Matrix4x4& matrix)
{
    m_mesh.UnlinkData();
    for (VertexNormal& v : m_mesh.GetVertexArray()) {
        const Point3d p = v.GetPoint();
        const Point3d moved = p * matrix;
        // The normal is found by moving its tip and its foot and subtracting, which cancels any
        // shift. For p (1,0,0), normal (0,0,1) and a shift of 5 along x, the tip lands on (6,0,1),
        // the foot on (6,0,0), and the normal stays (0,0,1).
        v.SetNormal((p + v.GetNormal()) * matrix - moved);
        v.SetPoint(moved);
    }
    DoNotify(Geometric::classType, Geometric::Moved, nullptr, nullptr);
}

void SolidSurface::RegenerateMesh()
{
    // Cleared before the early exits, so a hidden surface, style None or a lack of atoms leaves an
    // empty mesh. Those exits also leave the rebuild flag set, so the next draw or copy tries
    // again.
    m_mesh.Clear();
    const int style = GetDisplayStyle();
    if (!IsVisible() || style == static_cast<int>(SurfaceStyle::None) || GetNumItemsMonitoring() == 0)
        return;
    OrdCollection atoms;
    // Monitored items that are not atoms are left out, and if nothing remains there is no surface
    // to build.
    for (int i = 0; i < GetNumItemsMonitoring(); ++i)
        if (Object* item = GetItem(i); IsAtom(item))
            atoms.Add(item);
    if (atoms.GetSize() == 0)
        return;
    OrdCollection context;
    for (Object* atom : GetContextAtoms())
        if (IsAtom(atom))
            context.Add(atom);
    // Set before a builder is called, so that it applies to this mesh.
    SetSurfaceMeshQuality(GetDisplayQuality());
    // Only this style uses the probe radius. The last branch takes every style not matched above
    // it, not just the van der Waals one.
    if (style == static_cast<int>(SurfaceStyle::SolventExcluded))
        RegenerateSurfaceMeshHelper(atoms, context, static_cast<float>(m_probeRadius), m_mesh, m_volume, m_area);
    else if (style == static_cast<int>(SurfaceStyle::Soft))
        BuildSoftSurfaceMesh(atoms, context, m_mesh, m_volume, m_area);
    else
        BuildVdwSurfaceMesh(atoms, context, m_mesh, m_volume, m_area);
    if (!m_context.empty())
        m_mesh.SetTwoSided(true);
    SetRegenerate(false);
    // New vertices have no mapped colours yet, and the old list is indexed by the previous
    // vertices.
    SetRecolor(true);
}

void SolidSurface::RecolorMesh()
{
    // Without a mapping the list is dropped, and DisplaySurface paints the plain object colour.
    if (m_colorScheme == kCustom) {
        m_hasMappedColors = false;
        m_mappedColors.clear();
        return;
    }
    if (!IsVisible() || GetDisplayStyle() == static_cast<int>(SurfaceStyle::None) || GetNumItemsMonitoring() == 0)
        return;
    m_hasMappedColors = true;
    std::vector<const Atom*> atoms;
    for (int i = 0; i < GetNumItemsMonitoring(); ++i)
        if (Object* item = GetItem(i); IsAtom(item))
            atoms.push_back(static_cast<const Atom*>(item));
    // Positions, values and colours are parallel lists: entry i in each belongs to atoms[i], so
    // they must be filled in the same order with nothing skipped.
    std::vector<Point3d> positions;
    positions.reserve(atoms.size());
    for (const Atom* atom : atoms)
        positions.push_back(atom->GetXYZ());
    const bool potential = EqualsNoCase(m_colorScheme, "Electrostatic Potential");
    const bool charge = EqualsNoCase(m_colorScheme, "Atom Charge");
    const bool atomColor = EqualsNoCase(m_colorScheme, "Atom Color");
    const bool parentColor = EqualsNoCase(m_colorScheme, "Parent Color");
    if (potential || charge) {
        std::vector<double> values;
        values.reserve(atoms.size());
        for (const Atom* atom : atoms) {
            // Example: an atom of charge -0.8 with two hidden hydrogens of 0.4 each counts as 0.0.
            // If one of the hydrogens is visible, only the hidden one is added and the result is
            // -0.4.
            double value = atom->GetCharge();
            if (atom->GetNumHydrogens() > 0) {
                // Hidden hydrogens lend their charge to the atom that carries them.
                for (int b = 0; b < atom->GetNumAttached(); ++b) {
                    const Bondable* other = atom->GetAttached(b);
                    if (IsAtom(other) && !other->IsVisible() && static_cast<const Atom*>(other)->GetAtomicNumber() == 1)
                        value += static_cast<const Atom*>(other)->GetCharge();
                }
            }
            values.push_back(value);
        }
        ColorMap map;
        // The range is fixed, not fitted to the data, so the same value gets the same colour on
        // different surfaces.
        map.SetBeginEnd(-1.0, 1.0);
        map.Ramp(Color::Red(), Color::White(), Color::Blue(), true);
        ColorMeshByProperty(positions, values,
                            charge ? ColorMeshByProperty::Mode::NearestAtom : ColorMeshByProperty::Mode::Potential,
                            m_mesh, map);
    } else if (atomColor || parentColor) {
        std::vector<Color> colors;
        colors.reserve(atoms.size());
        for (const Atom* atom : atoms) {
            const Object* parent = parentColor ? atom->GetParent() : nullptr;
            // An atom without a parent falls back to its own colour, so the list keeps one entry
            // per atom.
            colors.push_back(parent != nullptr ? parent->GetColor() : atom->GetColor());
        }
        ColorMeshByAtom(positions, colors, m_mesh);
    }
    // DisplaySurface overwrites the vertex colours at each draw, for selection and transparency.
    // This separate copy lets the mapped colours return after deselecting without being computed
    // again.
    m_mappedColors.clear();
    for (const VertexNormal& v : m_mesh.GetVertexArray())
        m_mappedColors.push_back(v.GetColor());
    SetRecolor(false);
}

void SolidSurface::NormalDisplay(DisplayList3D& list)
{
    const int style = GetDisplayStyle();
    // The range test relies on the numeric order of SurfaceStyle. Styles outside it, whether below
    // or above, draw nothing.
    if (style >= static_cast<int>(SurfaceStyle::SolventExcluded) && style <= static_cast<int>(SurfaceStyle::VanDerWaals))
        DisplaySurface(list);
}

void SolidSurface::FastDisplay(DisplayList3D& list)
{
    // The same path serves fast drawing, because DisplaySurface switches to wire by itself when
    // the list is in Fast mode.
    NormalDisplay(list);
}

void SolidSurface::DisplaySurface(DisplayList3D& list)
{
    m_mesh.SetID(GetOID());
    const Color base = IsSelected() ? Color::Selected() : GetColor();
    // Rebuild first, then test the recolour flag, since the rebuild may have just set it.
    if (GetRegenerate())
        RegenerateMesh();
    if (GetRecolor())
        RecolorMesh();
    const bool wire = GetDisplayAsWireMesh() || list.GetRenderMode() == DisplayList3D::Fast;
    m_mesh.UnlinkData();
    // Selection wins over mapped colours. The list is tested as well as the flag because loading
    // restores the flag without the colours.
    const bool mapped = !IsSelected() && m_hasMappedColors && !m_mappedColors.empty();
    auto& vertices = m_mesh.GetVertexArray();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // A vertex beyond the end of the mapped list takes the base colour, so a shorter list is
        // never read out of range.
        Color c = mapped && i < m_mappedColors.size() ? m_mappedColors[i] : base;
        // Wire is drawn opaque even when the surface is marked transparent.
        c.SetA(static_cast<uint8_t>(GetTransparent() && !wire ? kSurfaceTransparentByte : 0));
        vertices[i].SetColor(c);
    }
    m_mesh.SetRepresentation(wire ? LitPrimitive::Wire : LitPrimitive::Solid);
    list.Add(m_mesh);
}

void SolidSurface::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Surface::GetSetObjectProperties(archive); });
    // Waits for the end of the object, so a rebuild marked while its properties were being read is
    // cancelled as well.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading()) {
        SetRegenerate(false); // the stored mesh is drawn as stored
        archive.FinishObject(this);
    }
}

void SolidSurface::FinishLoading(unsigned schema)
{
    Surface::FinishLoading(schema);
    if (!m_contextPending)
        return;
    // Cleared before the work, so a second call does not register the same watches again.
    m_contextPending = false;
    // References that name no atom are dropped.
    std::vector<uint32_t> resolved;
    for (const uint32_t oid : m_context) {
        Object* atom = oid != 0 ? Object::GetObject(oid) : nullptr;
        if (!IsAtom(atom))
            continue;
        resolved.push_back(oid);
        WatchContext(atom);
    }
    // Replaces the loaded list, so afterwards each id in it belongs to a watched atom.
    m_context = std::move(resolved);
}

void SolidSurface::Serialize(CArchive& ar)
{
    Surface::Serialize(ar);
    if (ar.IsStoring()) {
        // The loading branch for the current form must read these values in this same order. The
        // flag is written as one byte.
        ar << m_probeRadius << static_cast<uint8_t>(m_hasMappedColors ? 1 : 0) << m_colorScheme << m_volume << m_area;
    } else if (ar.GetObjectSchema() == kFirstLegacySchema || ar.GetObjectSchema() == CArchive::unsetSchema) {
        int32_t style = 0;
        ar >> style;
        // The setter skips an unchanged style, so the rebuild is marked explicitly after the
        // radius is read. It is needed because this form brings no volume or area.
        SetDisplayStyle(style);
        ar >> m_probeRadius;
        SetRegenerate(true);
    } else {
        uint8_t mapped = 0;
        ar >> m_probeRadius >> mapped;
        m_hasMappedColors = mapped != 0;
        ar >> m_colorScheme >> m_volume >> m_area;
        // The mesh that follows belongs to the volume and area just read, so no rebuild is wanted.
        SetRegenerate(false);
    }
    // The mesh comes last in each form, after the branch has consumed exactly its own fields.
    m_mesh.Serialize(ar);
}

ObjectProperty SolidSurface::GetPropertyAsObjectProperty(const std::string& name) const
{
    // An empty name gets a blank property at once, without asking the table or the base class.
    if (name.empty())
        return ObjectProperty();
    return kSolidSurfaceShown.Describe(*this, name, [&] { return Surface::GetPropertyAsObjectProperty(name); });
}

int SolidSurface::GetProperties(ObjectPropertyArray& properties) const
{
    // Inherited properties are added first, so this class's entries follow them in the array.
    Surface::GetProperties(properties);
    return kSolidSurfaceShown.List(*this, properties);
}

std::string SolidSurface::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return std::string();
    return kSolidSurfaceShown.Text(*this, name, [&] { return Surface::GetPropertyAsString(name); });
}

bool SolidSurface::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    // The lambda passes the request on to Surface, which lets inherited properties be set through
    // the same call.
    return kSolidSurfaceShown.Set(*this, name, value, [&] { return Surface::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
