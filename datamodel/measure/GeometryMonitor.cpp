// GeometryMonitor: recalculation flag, change callbacks, point extraction and shared helpers.
#include "datamodel/measure/GeometryMonitor.h"

#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/surface/Annotation.h"

namespace Halcyne {

// Keeps derived measurements up to date lazily: a move of a watched item only sets a flag through
// Update, and the work waits until Recalculate runs Calculate. Derived classes supply Calculate
// and lower the flag with SetNeedsRecalc(false), which also announces the new result. The
// remaining helpers turn selections into points, read item positions, shift groups of objects and
// manage the label child.
HALCYNE_IMPLEMENT_CLASS(GeometryMonitor, Monitor)

Color GeometryMonitor::m_defaultColor = Color::Green();

static bool IsLabel(const Object* object)
{
    return object->IsA(Annotation::classType);
}

GeometryMonitor::GeometryMonitor()
{
    SetColor(m_defaultColor);
}

GeometryMonitor::GeometryMonitor(Object* parent) : EventMaskLevel(parent)
{
    SetColor(m_defaultColor);
}

// Copies only what the base copies; the members of this class start from their initial values, and
// the default colour is not applied again.
GeometryMonitor::GeometryMonitor(const GeometryMonitor& other) : EventMaskLevel(other) {}

std::unique_ptr<Base> GeometryMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new GeometryMonitor(*this));
}

void GeometryMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    Monitor::GetSetObjectProperties(archive);
}

Point3d GeometryMonitor::GetAnnotationXYZ() const
{
    const Point3d position = GetXYZ();
    return Point3d(position.GetX() + 0.05, position.GetY(), position.GetZ());
}

void GeometryMonitor::AddMonitoredItem(Object* object)
{
    // Objects without a position are ignored silently, so the item count can be lower than the
    // number of calls.
    if (object == nullptr || !object->IsA(Geometric::classType))
        return;
    Monitor::AddMonitoredItem(object);
    RegisterTreeEvent(object, Geometric::classType, Geometric::Moved, false, nullptr);
}

void GeometryMonitor::RemoveMonitoredItem(Object* object)
{
    if (object == nullptr)
        return;
    // Must be asked before the removal. An object entered twice and removed once is still
    // monitored and keeps its callback.
    const bool wasItem = IsMonitoring(object);
    Monitor::RemoveMonitoredItem(object);
    // The change callback goes with the last entry of the object.
    if (wasItem && !IsMonitoring(object))
        UnregisterTreeEvent(object, Geometric::classType, Geometric::Moved, false, nullptr);
}

std::string GeometryMonitor::GetAnnotation() const
{
    return {};
}

void GeometryMonitor::Calculate() {}

void GeometryMonitor::Recalculate()
{
    // The second test stops a Calculate that asks for its own result from recursing. The stale
    // flag is not lowered here, so a Calculate that leaves it set runs again on the next request.
    if (!m_needsRecalc || m_calculating)
        return;
    m_calculating = true;
    Calculate();
    m_calculating = false;
}

void GeometryMonitor::Update(Event&)
{
    m_needsRecalc = true;
}

void GeometryMonitor::WatchItem(Object* item)
{
    Monitor::WatchItem(item);
    // The item must not be null. One without a position gets only the base class's watch.
    if (item->IsA(Geometric::classType))
        RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
}

void GeometryMonitor::SetNeedsRecalc(bool needsRecalc)
{
    if (needsRecalc == m_needsRecalc)
        return;
    // Listeners are told while the flag is still raised. Going stale sends no notice.
    if (!needsRecalc)
        DoNotify(classType, Recalculated, nullptr, nullptr);
    m_needsRecalc = needsRecalc;
}

Geometric* GeometryMonitor::GetGeometricItem(int index) const
{
    Object* item = GetItem(index);
    return item != nullptr && item->IsA(Geometric::classType) ? static_cast<Geometric*>(item) : nullptr;
}

Point3d GeometryMonitor::GetItemPosition(int index) const
{
    const Geometric* item = GetGeometricItem(index);
    // The origin also stands for a missing item, so check HasGeometricItems first where the
    // difference matters.
    return item != nullptr ? item->GetXYZ() : Point3d::origin;
}

bool GeometryMonitor::HasGeometricItems(int count) const
{
    if (GetNumItemsMonitoring() < count)
        return false;
    // Only the first count items matter; later ones may be of any kind, and a count of 0 is always
    // met.
    for (int i = 0; i < count; ++i) {
        if (GetGeometricItem(i) == nullptr)
            return false;
    }
    return true;
}

void GeometryMonitor::TranslateFragment(const SetCollection& objects, const Point3d& shift)
{
    for (Position position = objects.GetStartPosition(); position != 0;) {
        Object* object = objects.GetNext(position);
        if (object != nullptr && object->IsA(Geometric::classType)) {
            auto* geometric = static_cast<Geometric*>(object);
            // Each positioned object gets the same shift, so their relative places stay: a shift
            // of (1, 0, 0) takes (2, 0, 0) to (3, 0, 0).
            geometric->SetXYZ(geometric->GetXYZ() + shift);
        }
    }
}

Object* GeometryMonitor::GetAnnotationObject() const
{
    for (int i = 0; i < GetNumChildren(); ++i) {
        Object* child = GetChild(i);
        if (child != nullptr && IsLabel(child))
            return child;
    }
    return nullptr;
}

void GeometryMonitor::ShowLabel(bool visible)
{
    Object* label = GetAnnotationObject();
    if (label == nullptr)
        return;
    if (visible)
        label->SetVisible(true);
    else
        label->SetInvisible(false);
}

void GeometryMonitor::MakeLabel(const char* property, bool& labelMade)
{
    if (labelMade)
        return;
    AnnotationProperty* label = AnnotationProperty::Create(this, property, GetColor(), GetAnnotationXYZ(), true);
    if (label != nullptr) {
        if (IsSelected())
            label->Select(true);
        label->SetPropertyFromString("Movable", "false");
    }
    // Set even when no label was created, so there is one attempt only and a label deleted later
    // does not return.
    labelMade = true;
}

Color GeometryMonitor::GetDrawingColor() const
{
    return IsSelected() ? Color::Selected() : GetColor();
}

// Bonds count as their two atoms, labels and objects without a position are skipped, and repeats
// count once. With a limit of 3, two bonds sharing an atom give 3 points and pass, while two
// separate bonds give 4 and fail. A limit of 0 or less means none.
bool GeometryMonitor::ExtractObjects(const OrdCollection& selection, OrdCollection& points, int limit)
{
    SetCollection taken(47, 50);
    int count = 0;
    const auto take = [&](Object* object) {
        if (object != nullptr && taken.Add(object)) {
            points.Add(object);
            ++count;
        }
    };
    for (int i = 0; i < selection.GetSize(); ++i) {
        Object* object = selection.GetAt(i);
        if (object == nullptr)
            return false;
        if (object->IsA(Bond::classType)) {
            auto* bond = static_cast<Bond*>(object);
            take(bond->GetAtom1());
            take(bond->GetAtom2());
        } else if (object->IsA(Geometric::classType) && !IsLabel(object)) {
            take(object);
        }
        // Checked after the points are added, so after a failure the output holds a partial result
        // that callers must discard.
        if (limit > 0 && count > limit)
            return false;
    }
    return true;
}

} // namespace Halcyne
