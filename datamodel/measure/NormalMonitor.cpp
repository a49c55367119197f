// NormalMonitor: the foot on the plane, the tip, the "Length" property and the drawings.
#include "datamodel/measure/NormalMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <sstream>

namespace Halcyne {

// Keeps a tip position and a normal derived from two items, and works them out again only when
// they are read while stale. Reads and drawing go through Refresh, which first updates the plane
// and then runs Calculate if needed. Item order carries meaning: slot 0 must hold the plane and
// slot 1 the point, so the constructors register them in that order. The callbacks hung by
// Register, AddMonitoredItem and WatchItem tell the monitor when either input changes.
HALCYNE_IMPLEMENT_CLASS(NormalMonitor, GeometryMonitor)

namespace {

constexpr double kNormalRodRadius = 0.1;
constexpr double kNormalBallRadius = 0.2;
constexpr double kNormalLabelGap = 0.2;

// The one range test for typed text, the setter, the property archive and loaded documents. Both
// ends are included, and infinities and NaN fail.
bool IsUsableNormalLength(float length)
{
    return std::isfinite(length) && std::fabs(length) <= NormalMonitor::kMaxNormalLength;
}

bool SetNormalLengthText(NormalMonitor& monitor, const std::string& text)
{
    std::istringstream in(text);
    float length = 0;
    // Only the leading number is read, so "2.5 x" sets 2.5. Text without a number returns false
    // and leaves the length unchanged.
    if (!(in >> length) || !IsUsableNormalLength(length))
        return false;
    monitor.SetNormalLength(length);
    return true;
}

const ShownPropertyList<NormalMonitor> kNormalMonitorShown{
    {"Length", [](const NormalMonitor& m) { return FormatText("%.1f", m.GetNormalLength()); }, SetNormalLengthText, 3,
     [](const NormalMonitor& m) {
         return ObjectProperty("Length", m.GetNormalLength(), 3, ObjectProperty::Text);
     }},
};

} // namespace

const PropertyList<NormalMonitor> NormalMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&NormalMonitor::m_length, float, IsUsableNormalLength>("NormalMonitor Normal Length"),
}};

NormalMonitor::NormalMonitor(Object* parent, PlaneMonitor* plane, Geometric* point) : GeometryMonitor(parent)
{
    // If the plane is null, the point becomes item 0 and Calculate finds no normal.
    for (Object* item : {static_cast<Object*>(plane), static_cast<Object*>(point)}) {
        if (item != nullptr)
            Register(item);
    }
}

NormalMonitor::NormalMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    Object* plane = nullptr;
    Object* point = nullptr;
    for (int i = 0; i < selection.GetSize(); ++i) {
        Object* o = selection.GetAt(i);
        if (o == nullptr)
            continue;
        // The plane test comes first because a plane monitor is itself positioned and would
        // otherwise be taken for the point. Later matches replace earlier ones: atom A, plane P,
        // atom B gives P and B.
        if (o->IsA(PlaneMonitor::classType))
            plane = o;
        else if (o->IsA(Geometric::classType))
            point = o;
    }
    for (Object* item : {plane, point}) {
        if (item != nullptr)
            Register(item);
    }
}

void NormalMonitor::Register(Object* item)
{
    // The first call also makes the object an item. The second finds it in the list and only adds
    // a callback.
    RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
    if (item->IsA(PlaneMonitor::classType))
        RegisterTreeEvent(item, GeometryMonitor::classType, GeometryMonitor::Recalculated, false, nullptr);
}

void NormalMonitor::AddMonitoredItem(Object* object)
{
    // The state before the call matters because an object may be appended twice. Only its first
    // entry hangs the extra callback, so one recalculation is not heard twice. A null object is
    // not an item afterwards, so it is not dereferenced.
    const bool wasItem = IsMonitoring(object);
    GeometryMonitor::AddMonitoredItem(object);
    if (!wasItem && IsMonitoring(object) && object->IsA(PlaneMonitor::classType))
        RegisterTreeEvent(object, GeometryMonitor::classType, GeometryMonitor::Recalculated, false, nullptr);
}

void NormalMonitor::RemoveMonitoredItem(Object* object)
{
    const bool wasItem = IsMonitoring(object);
    GeometryMonitor::RemoveMonitoredItem(object);
    // While another entry for the object remains, the monitor must go on hearing it, so the
    // callback goes only with the last entry.
    if (wasItem && !IsMonitoring(object))
        UnregisterTreeEvent(object, GeometryMonitor::classType, GeometryMonitor::Recalculated, false, nullptr);
}

void NormalMonitor::WatchItem(Object* item)
{
    GeometryMonitor::WatchItem(item);
    // Loaded and copied items do not pass through Register, so they get the plane callback here.
    if (item->IsA(PlaneMonitor::classType))
        RegisterTreeEvent(item, GeometryMonitor::classType, GeometryMonitor::Recalculated, false, nullptr);
}

// The length is copied; the normal is read again from the copy's plane.
NormalMonitor::NormalMonitor(const NormalMonitor& other) : GeometryMonitor(other), m_length(other.m_length) {}

bool NormalMonitor::CanCreate(const OrdCollection& selection)
{
    if (selection.GetSize() != 2)
        return false;
    int planes = 0, points = 0;
    for (int i = 0; i < 2; ++i) {
        const Object* o = selection.GetAt(i);
        if (o == nullptr)
            return false;
        if (o->IsA(PlaneMonitor::classType))
            ++planes;
        else if (o->IsA(Geometric::classType))
            ++points;
    }
    // Two plane monitors count as planes 2 and points 0 and are refused, although each is
    // positioned.
    return planes == 1 && points == 1;
}

bool NormalMonitor::SuggestedValue(const OrdCollection&, std::string&)
{
    return true;
}

std::unique_ptr<Base> NormalMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new NormalMonitor(*this));
}

void NormalMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void NormalMonitor::Serialize(CArchive& ar)
{
    // The base's data comes first in both directions, because the reading order must match the
    // writing order.
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_length;
        return;
    }
    // Reading into a local consumes the stored value even when it is unusable; the member then
    // keeps the length it had.
    float length = 0;
    ar >> length;
    if (IsUsableNormalLength(length))
        m_length = length;
    SetNeedsRecalc(true);
}

std::string NormalMonitor::GetPropertyAsString(const std::string& name) const
{
    // Unlike the other property methods, which fall back on Geometric, this one falls back on
    // Monitor, where "Objects" is answered.
    return kNormalMonitorShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool NormalMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kNormalMonitorShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty NormalMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kNormalMonitorShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int NormalMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kNormalMonitorShown.List(*this, properties);
}

void NormalMonitor::Refresh() const
{
    // The centre is discarded; the call is made for its side effect. A stale plane recalculates
    // and thereby marks this monitor stale, so it must come before the Recalculate below.
    if (const PlaneMonitor* plane = GetPlaneItem())
        plane->GetCenter();
    const_cast<NormalMonitor*>(this)->Recalculate();
}

const Point3d& NormalMonitor::GetNormal() const
{
    Refresh();
    return m_normal;
}

void NormalMonitor::SetNormalLength(float length)
{
    if (!IsUsableNormalLength(length))
        return;
    m_length = length;
    SetNeedsRecalc(true);
}

Point3d NormalMonitor::GetXYZ() const
{
    Refresh();
    // The base holds the tip that Calculate stored. An unqualified GetXYZ would call this method
    // again without end.
    return Geometric3d::GetXYZ();
}

Point3d NormalMonitor::GetAnnotationXYZ() const
{
    // The gap follows the sign of the length: with normal (0, 0, 1), length 1 puts the label 1.2
    // above the foot and length -2 puts it 2.2 below.
    const Point3d along = ChangeLength(GetNormal() * m_length, kNormalLabelGap);
    return GetXYZ() + along;
}

PlaneMonitor* NormalMonitor::GetPlaneItem() const
{
    Object* item = GetItem(0);
    return item != nullptr && item->IsA(PlaneMonitor::classType) ? static_cast<PlaneMonitor*>(item) : nullptr;
}

bool NormalMonitor::HasNormal() const
{
    Refresh();
    return m_valid;
}

void NormalMonitor::Calculate()
{
    // A plane monitor as item 0 and a positioned item 1, else no normal (damaged documents).
    const PlaneMonitor* plane = GetPlaneItem();
    const Geometric* point = GetGeometricItem(1);
    m_valid = plane != nullptr && point != nullptr;
    if (!m_valid) {
        m_normal = Point3d();
        // The stale mark is cleared without a result too, so that reads do not repeat the attempt
        // until something changes.
        SetNeedsRecalc(false);
        return;
    }
    const Point3d centre = plane->GetCenter();
    m_normal = plane->GetNormal();
    // A zero normal leaves the side unset: the foot is then the point itself.
    double distance = 0;
    int side = 1;
    // The plane is given by its centre and a second point one normal away. With centre (0, 0, 0),
    // normal (0, 0, 1) and point (3, 4, 5) the foot is (3, 4, 0), and length 1 puts the tip at (3,
    // 4, 1). The distance and side are not used afterwards.
    const Point3d foot = point->GetXYZ().ProjectToPlane(centre, centre + m_normal, distance, side);
    // The base is named because this class's own SetXYZ does nothing.
    Geometric3d::SetXYZ(foot + m_normal * m_length);
    SetNeedsRecalc(false);
}

void NormalMonitor::NormalDisplay(DisplayList3D& list)
{
    // The test also refreshes, so m_normal can be read directly below.
    if (!HasNormal())
        return;
    const Color color = GetDrawingColor();
    const Point3d tip = GetXYZ();
    // The foot is not stored; stepping back from the tip by the same offset recovers it.
    const Point3d foot = tip - m_normal * m_length;
    list.Add(CylinderPrimitive(foot, color, tip, color, kNormalRodRadius, GetOID()));
    list.Add(SpherePrimitive(tip, kNormalBallRadius, color, GetOID()));
}

void NormalMonitor::FastDisplay(DisplayList3D& list)
{
    if (!HasNormal())
        return;
    const Color color = GetDrawingColor();
    const Point3d tip = GetXYZ();
    const Point3d foot = tip - m_normal * m_length;
    list.Add(LinePrimitive(foot, tip, color, 1, GetOID()));
    list.Add(SpherePrimitive(tip, kNormalBallRadius, color, GetOID()));
}

} // namespace Halcyne
