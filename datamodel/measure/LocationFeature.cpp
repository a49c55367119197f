// LocationFeature and ExclusionFeature: placement, the "Radius" property, persistence and the
// wire sphere they share.
#include "datamodel/measure/LocationFeature.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <sstream>

namespace Halcyne {

// Both features keep their object as a monitored item and take their position from it. Attaching
// registers for the object's Moved event; GetXYZ recalculates first, and Calculate copies the
// position of item 0 into the Geometric3d base, where drawing, annotation and saving pick it up.
// The classes part ways when there is no item: a LocationFeature ignores SetXYZ altogether, while
// an ExclusionFeature without an item can be placed by hand. Radius text goes through one shared
// check, and both spheres are drawn by AddWireSphere.
HALCYNE_IMPLEMENT_QUERY_TERM(LocationFeature, GeometryMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(ExclusionFeature, GeometryMonitor)

const Color ExclusionFeature::ExclusionColor = Color::Grey();

namespace {

// Segments per full circle: 24 gives chords of 15 degrees, the 12 below chords of 30, so exclusion
// spheres look coarser.
constexpr int kLocationSegments = 24;
constexpr int kExclusionSegments = 12;
constexpr double kLocationAnchorGap = 0.1;
constexpr double kExclusionAnchorGap = 0.05;

// One NaN or infinite coordinate is enough to refuse the point.
bool IsDrawableCentre(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// A number above 0, finite and not beyond the largest radius.
bool ReadFeatureRadius(const std::string& text, float& radius)
{
    // Only the leading number is read, so "2.5 A" gives 2.5; text that does not start with a
    // number fails.
    std::istringstream in(text);
    float value = 0;
    // The limit itself, 1e6, is accepted; 0 and negative values are not. The caller's radius is
    // written only after every test has passed.
    if (!(in >> value) || !std::isfinite(value) || !(value > 0) || value > kMaxFeatureRadius)
        return false;
    radius = value;
    return true;
}

// Works for either feature, needing only SetRadius. Refused text returns false and leaves the old
// radius in place.
template <class F>
bool SetRadiusText(F& feature, const std::string& text)
{
    float radius = 0;
    if (!ReadFeatureRadius(text, radius))
        return false;
    feature.SetRadius(radius);
    return true;
}

// The text form rounds to one decimal (1.25 cannot be read back from it), whereas the
// ObjectProperty form is handed the unrounded float.
template <class F>
ShownProperty<F> RadiusEntry()
{
    return {"Radius", [](const F& f) { return FormatText("%.1f", f.GetRadius()); }, SetRadiusText<F>, 3,
            [](const F& f) { return ObjectProperty("Radius", f.GetRadius(), 3, ObjectProperty::Text); }};
}

const ShownPropertyList<LocationFeature> kLocationShown{RadiusEntry<LocationFeature>()};
const ShownPropertyList<ExclusionFeature> kExclusionShown{RadiusEntry<ExclusionFeature>()};

} // namespace

void AddWireSphere(DisplayList3D& list, const Point3d& centre, float radius, const Color& color, int segments,
                   unsigned id)
{
    // Tested before any arithmetic, so no NaN or infinity from these arguments reaches the display
    // list.
    if (!IsDrawableCentre(centre) || !std::isfinite(radius))
        return;
    const double r = radius;
    const double h = r * 0.5;
    // A plane at distance h from the centre cuts the sphere in a circle of radius sqrt(r^2 - h^2).
    // For r = 2, h is 1 and s is about 1.732, and 1 + 3 = 4 puts the circle back on the sphere.
    const double s = std::sqrt(r * r - h * h);
    const Point3d& x = Point3d::iVector;
    const Point3d& y = Point3d::jVector;
    const Point3d& z = Point3d::kVector;
    // The start point fixes the circle's radius by its distance from the centre, so it must be
    // offset at right angles to the axis; each row below uses a different coordinate axis for the
    // offset.
    struct Circle {
        Point3d centre;
        Point3d axis;
        Point3d start;
    };
    const Circle circles[] = {
        {centre, y, centre + x * r},
        {centre, z, centre + x * r},
        {centre, x, centre + y * r},
        {centre + x * h, x, centre + x * h + y * s},
        {centre - x * h, x, centre - x * h + y * s},
        {centre + y * h, y, centre + y * h + x * s},
        {centre - y * h, y, centre - y * h + x * s},
        {centre + z * h, z, centre + z * h + x * s},
        {centre - z * h, z, centre - z * h + x * s},
    };
    for (const Circle& c : circles)
        list.Add(ArcPrimitive(c.centre, c.axis, c.start, 360.0, segments, color, 1, id));
}

// LocationFeature

const PropertyList<LocationFeature> LocationFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&LocationFeature::m_radius>("LocationFeature Radius"),
    prop::Field<&LocationFeature::m_excluded>("LocationFeature Is Excluded"),
}};

LocationFeature::LocationFeature(Object* parent, Geometric* object, float radius, bool excluded)
    : GeometryMonitor(parent), m_radius(radius), m_excluded(excluded)
{
    Locate(object);
}

// Only the first extracted object counts. An empty result, or an object that is not a Geometric,
// reaches Locate as null and leaves the feature without an item.
LocationFeature::LocationFeature(Object* parent, const OrdCollection& selection, float radius, bool excluded)
    : GeometryMonitor(parent), m_radius(radius), m_excluded(excluded)
{
    OrdCollection points;
    ExtractObjects(selection, points, 1);
    Locate(points.GetSize() > 0 ? dynamic_cast<Geometric*>(points.GetAt(0)) : nullptr);
}

// Called from the constructor bodies, once m_radius and m_excluded are set: it reads the flag and
// may replace the radius.
void LocationFeature::Locate(Geometric* object)
{
    if (object == nullptr)
        return;
    if (m_excluded) {
        SetLabel("Excluded");
        SetColor(Color::Cyan());
    } else {
        SetLabel(object->GetLabel());
        SetColor(object->GetColor());
    }
    // The blob radius wins over the radius passed to the constructor; the IsA test is what makes
    // the static_cast valid.
    if (object->IsA(PointFeature::classType))
        m_radius = static_cast<const PointFeature*>(object)->GetBlobRadius();
    // Registering also enters the object as a monitored item and watches for its deletion, which
    // is how GetObject and Calculate find it.
    RegisterTreeEvent(object, Geometric::classType, Geometric::Moved, false, nullptr);
}

long LocationFeature::ApplyFilters(OrdCollection& selection)
{
    const unsigned types[] = {PointFeature::classType, CentroidFeature::classType, Atom::classType,
                              PointOffsetFeature::classType};
    // The count 4 must match the length of the types array.
    selection.ApplyFilter(types, 4, BaseCollection::KeepMatching);
    return selection.GetSize();
}

bool LocationFeature::CanCreate(const OrdCollection& selection)
{
    // ApplyFilters removes entries from the collection it is given, so it works on a copy and the
    // caller's selection stays whole.
    OrdCollection copy;
    for (int i = 0; i < selection.GetSize(); ++i)
        copy.Add(selection.GetAt(i));
    ApplyFilters(copy);
    OrdCollection points;
    return ExtractObjects(copy, points, 0) && points.GetSize() > 0;
}

bool LocationFeature::SuggestedValue(const OrdCollection&, std::string& value)
{
    value = "1.5";
    return true;
}

std::unique_ptr<Base> LocationFeature::ShallowCopy() const
{
    // Refused with null unless the feature and its live items all lie below the copy root.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new LocationFeature(*this));
}

void LocationFeature::SetIsExcluded(bool excluded)
{
    // Clearing the flag gives the fixed label "Location", not the object's own label that Locate
    // uses.
    SetLabel(excluded ? "Excluded" : "Location");
    m_excluded = excluded;
}

Point3d LocationFeature::GetXYZ() const
{
    // Recalculate is not const, hence the cast; the stored position is only a cache of the
    // object's.
    const_cast<LocationFeature*>(this)->Recalculate();
    return Geometric3d::GetXYZ();
}

Point3d LocationFeature::GetAnnotationXYZ() const
{
    return GetXYZ() + Point3d(m_radius + kLocationAnchorGap, 0, 0);
}

void LocationFeature::Calculate()
{
    // The base version is named because this class's own SetXYZ does nothing. With no geometric
    // item the last position stays, and the stale mark is cleared all the same.
    if (const Geometric* object = GetGeometricItem(0))
        Geometric3d::SetXYZ(object->GetXYZ());
    SetNeedsRecalc(false);
}

void LocationFeature::NormalDisplay(DisplayList3D& list)
{
    AddWireSphere(list, GetXYZ(), m_radius, GetDrawingColor(), kLocationSegments, GetOID());
}

void LocationFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void LocationFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_radius << m_excluded;
        return;
    }
    // Same order as the writing above. The position is not in the stream, so it is calculated from
    // the item straight away.
    ar >> m_radius >> m_excluded;
    Calculate();
}

std::string LocationFeature::GetPropertyAsString(const std::string& name) const
{
    return kLocationShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool LocationFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kLocationShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty LocationFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kLocationShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int LocationFeature::GetProperties(ObjectPropertyArray& properties) const
{
    // The base properties come first in the array and "Radius" is added after them.
    Geometric::GetProperties(properties);
    return kLocationShown.List(*this, properties);
}

// ExclusionFeature

const PropertyList<ExclusionFeature> ExclusionFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&ExclusionFeature::m_radius>("ExclusionFeature Radius"),
}};

ExclusionFeature::ExclusionFeature(Object* parent) : GeometryMonitor(parent)
{
    SetColor(ExclusionColor);
}

ExclusionFeature::ExclusionFeature(Object* parent, Geometric* object, float radius)
    : GeometryMonitor(parent), m_radius(radius)
{
    SetColor(ExclusionColor);
    // Unlike a LocationFeature, the sphere keeps its own grey and takes neither label nor radius
    // from the object.
    if (object != nullptr)
        RegisterTreeEvent(object, Geometric::classType, Geometric::Moved, false, nullptr);
}

// Only the first entry is looked at: if it is not a Geometric the sphere is free, even when a
// later one would do.
ExclusionFeature::ExclusionFeature(Object* parent, const OrdCollection& objects, float radius)
    : ExclusionFeature(parent, objects.GetSize() > 0 ? dynamic_cast<Geometric*>(objects.GetAt(0)) : nullptr, radius)
{
}

bool ExclusionFeature::CanCreate(const OrdCollection& selection)
{
    return selection.GetNumItems(Atom::classType) > 0;
}

bool ExclusionFeature::SuggestedValue(const OrdCollection&, std::string& value)
{
    value = "3.0";
    return true;
}

std::unique_ptr<Base> ExclusionFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new ExclusionFeature(*this));
}

Point3d ExclusionFeature::GetXYZ() const
{
    const_cast<ExclusionFeature*>(this)->Recalculate();
    return Geometric3d::GetXYZ();
}

void ExclusionFeature::SetXYZ(const Point3d& position)
{
    // While an item is held, its position rules and the call is ignored.
    if (GetNumItemsMonitoring() == 0)
        Geometric3d::SetXYZ(position);
}

Point3d ExclusionFeature::GetAnnotationXYZ() const
{
    return GetXYZ() + Point3d(m_radius + kExclusionAnchorGap, 0, 0);
}

std::string ExclusionFeature::GetAnnotation() const
{
    return GetPropertyAsString("Radius");
}

void ExclusionFeature::Calculate()
{
    // A free sphere keeps the position it was given. When its object is deleted the item goes but
    // the monitor stays, so the sphere remains at its last calculated position and SetXYZ can move
    // it from then on.
    if (GetNumItemsMonitoring() > 0)
        Geometric3d::SetXYZ(GetItemPosition(0));
    SetNeedsRecalc(false);
}

void ExclusionFeature::NormalDisplay(DisplayList3D& list)
{
    AddWireSphere(list, GetXYZ(), m_radius, GetDrawingColor(), kExclusionSegments, GetOID());
}

void ExclusionFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void ExclusionFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        // GetXYZ rather than the raw field, so a stale position is brought up to date before it is
        // written.
        ar << GetXYZ() << m_radius;
        return;
    }
    Point3d position;
    ar >> position >> m_radius;
    // Relies on the base data, items included, having been read first: SetXYZ then takes the
    // stored position only for a free sphere, and Calculate places an attached one on its object.
    SetXYZ(position);
    Calculate();
}

std::string ExclusionFeature::GetPropertyAsString(const std::string& name) const
{
    return kExclusionShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool ExclusionFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kExclusionShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty ExclusionFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kExclusionShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int ExclusionFeature::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kExclusionShown.List(*this, properties);
}

} // namespace Halcyne
