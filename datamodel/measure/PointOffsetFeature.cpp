// PointOffsetFeature: the swap rule, the offset point, its properties and persistence.
#include "datamodel/measure/PointOffsetFeature.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/measure/NormalMonitor.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <sstream>

namespace Halcyne {

// Places a point at an offset from a first object, in the direction of a second one or along a
// normal. Construction registers the two objects for move events, with a normal monitor always put
// second, an order that Calculate and HasNormal rely on. Changing the offset or the percent flag
// only marks the point stale; reading the position brings it up to date. Display and annotation
// placement both read it that way, so they need no recalculation of their own.
HALCYNE_IMPLEMENT_QUERY_TERM(PointOffsetFeature, GeometryMonitor)

namespace {

constexpr double kOffsetSphereRadius = 0.3;
constexpr double kOffsetAnchorLift = 0.4;

// Reads the number at the start of the text and ignores what follows, so "2.5 A" gives 2.5. Text
// without a leading number, or a value such as 1e7 beyond the limit, is refused before the feature
// is touched. SetOffset has no range check, so the limit must be applied here.
bool SetOffsetText(PointOffsetFeature& feature, const std::string& text)
{
    std::istringstream in(text);
    float offset = 0;
    if (!(in >> offset) || !std::isfinite(offset) || std::fabs(offset) > PointOffsetFeature::kMaxOffset)
        return false;
    feature.SetOffset(offset);
    return true;
}

// Any text but "True" clears the flag.
bool SetIsPercentText(PointOffsetFeature& feature, const std::string& text)
{
    feature.SetIsPercent(EqualsNoCase(text, "True"));
    return true;
}

// The list text is rounded to one decimal: an offset of 2.34 reads "2.3" here, while the
// annotation shows 2.34.
const ShownPropertyList<PointOffsetFeature> kPointOffsetShown{
    {"Offset", [](const PointOffsetFeature& f) { return FormatText("%.1f", f.GetOffset()); }, SetOffsetText, 3,
     [](const PointOffsetFeature& f) { return ObjectProperty("Offset", f.GetOffset(), 3, ObjectProperty::Text); }},
    {"Is Percent", [](const PointOffsetFeature& f) { return std::string(f.GetIsPercent() ? "True" : "False"); },
     SetIsPercentText, 3,
     [](const PointOffsetFeature& f) {
         return ObjectProperty("Is Percent", f.GetIsPercent(), 3, ObjectProperty::Boolean);
     }},
};

bool IsNormalMonitor(const Object* o)
{
    return o != nullptr && o->IsA(NormalMonitor::classType);
}

} // namespace

const PropertyList<PointOffsetFeature> PointOffsetFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&PointOffsetFeature::m_offset>("PointOffsetFeature Offset"),
    prop::Field<&PointOffsetFeature::m_isPercent>("PointOffsetFeature Is Percent"),
}};

PointOffsetFeature::PointOffsetFeature(Object* parent, Geometric* first, Geometric* second, float offset,
                                       bool isPercent)
    : GeometryMonitor(parent), m_offset(offset), m_isPercent(isPercent)
{
    Register(first, second);
}

PointOffsetFeature::PointOffsetFeature(Object* parent, const OrdCollection& selection, float offset, bool isPercent)
    : GeometryMonitor(parent), m_offset(offset), m_isPercent(isPercent)
{
    OrdCollection points;
    // Anything but exactly two points leaves before Register, so the feature has no label and
    // watches nothing.
    if (!ExtractObjects(selection, points, 2) || points.GetSize() != 2)
        return;
    // A cast that fails gives null, which Register passes over.
    Register(dynamic_cast<Geometric*>(points.GetAt(0)), dynamic_cast<Geometric*>(points.GetAt(1)));
}

void PointOffsetFeature::Register(Geometric* first, Geometric* second)
{
    SetLabel("PointOffset");
    // The swap keeps the anchor in item 0 and the normal in item 1. Without it Calculate would
    // start from the normal monitor's own position and take the other object as a mere direction.
    if (IsNormalMonitor(first))
        std::swap(first, second);
    for (Geometric* item : {first, second}) {
        if (item != nullptr)
            RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

bool PointOffsetFeature::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    return ExtractObjects(selection, points, 2) && points.GetSize() == 2;
}

bool PointOffsetFeature::SuggestedValue(const OrdCollection&, std::string& value)
{
    value = "2.0";
    return true;
}

std::unique_ptr<Base> PointOffsetFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new PointOffsetFeature(*this));
}

void PointOffsetFeature::SetOffset(float offset)
{
    // Only the flag is raised here; the new point is worked out at the next GetXYZ.
    m_offset = offset;
    SetNeedsRecalc(true);
}

void PointOffsetFeature::SetIsPercent(bool isPercent)
{
    m_isPercent = isPercent;
    SetNeedsRecalc(true);
}

bool PointOffsetFeature::HasNormal() const
{
    return IsNormalMonitor(GetItem(1));
}

Point3d PointOffsetFeature::GetXYZ() const
{
    // The position acts as a cache refreshed on reading, so this const getter has to cast its
    // constness away to update it.
    const_cast<PointOffsetFeature*>(this)->Recalculate();
    return Geometric3d::GetXYZ();
}

Point3d PointOffsetFeature::GetAnnotationXYZ() const
{
    return GetXYZ() + Point3d(0, 0, kOffsetAnchorLift);
}

std::string PointOffsetFeature::GetAnnotation() const
{
    // The percent sign is passed as an argument, since a bare one in the format would start a
    // conversion. The value is printed as stored, so 0.5 shows as "0.50%".
    const std::string value = FormatText("%.2f%s", m_offset, m_isPercent ? "%" : "");
    const std::string label = GetLabel();
    return label.empty() ? value : label + ":" + value;
}

void PointOffsetFeature::Calculate()
{
    const Geometric* first = GetGeometricItem(0);
    const Geometric* second = GetGeometricItem(1);
    // With an item missing the last position stays, and so does the stale flag.
    if (first == nullptr || second == nullptr)
        return;
    const Point3d a = first->GetXYZ();
    Point3d b = second->GetXYZ();
    // The normal is a direction, not a place, so it is added to the first point; the difference
    // taken below is then the normal itself.
    if (IsNormalMonitor(second))
        b = a + static_cast<const NormalMonitor*>(second)->GetNormal();
    Point3d d = b - a;
    // In percent mode the offset is a fraction of the distance, where 1 means all of it. From
    // (0,0,0) to (4,0,0), 0.5 gives a distance of 2 and the point (2,0,0); without the flag it
    // gives (0.5,0,0).
    const double distance = m_isPercent ? m_offset * d.Length() : m_offset;
    d.ChangeLength(distance);
    // The base setter must be named: this class overrides SetXYZ with an empty body, so a plain
    // call would drop the result.
    Geometric3d::SetXYZ(a + d);
    SetNeedsRecalc(false);
}

void PointOffsetFeature::NormalDisplay(DisplayList3D& list)
{
    const Point3d point = GetPoint();
    if (!std::isfinite(point.GetX()) || !std::isfinite(point.GetY()) || !std::isfinite(point.GetZ()))
        return;
    list.Add(SpherePrimitive(point, kOffsetSphereRadius, GetDrawingColor(), GetOID()));
}

void PointOffsetFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void PointOffsetFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_offset << m_isPercent;
        return;
    }
    ar >> m_offset >> m_isPercent;
    // The loaded offset and flag may not match the position held so far, so the point is computed
    // again when next read.
    SetNeedsRecalc(true);
}

std::string PointOffsetFeature::GetPropertyAsString(const std::string& name) const
{
    return kPointOffsetShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool PointOffsetFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    // The fallback names Geometric directly, so an override in GeometryMonitor would not run. The
    // description and the listing below do the same, while reading as text falls back to Monitor.
    return kPointOffsetShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty PointOffsetFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kPointOffsetShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int PointOffsetFeature::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kPointOffsetShown.List(*this, properties);
}

} // namespace Halcyne
