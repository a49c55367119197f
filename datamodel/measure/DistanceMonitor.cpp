// DistanceMonitor: value, position, drawing and the move that sets the distance.
#include "datamodel/measure/DistanceMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Measures the distance between two geometric items, draws it as a labelled line and can move the
// items to a requested distance. The constructors register for the items' Moved events, and
// Calculate derives the value and the monitor's own position from the current coordinates. Readers
// go through GetDistance, which recalculates first, so property text, annotation and label share
// one value. Setting the "distance" property takes the opposite path: the text is checked, then
// SetDistance moves a fragment or a single item and leaves the stored value alone.
HALCYNE_IMPLEMENT_CLASS(DistanceMonitor, GeometryMonitor)

namespace {

constexpr double kMaxDistance = 100000.0;
constexpr double kPositionOffset = 0.2;

} // namespace

DistanceMonitor::DistanceMonitor(Object* parent, Geometric* item0, Geometric* item1) : GeometryMonitor(parent)
{
    // Both items are checked before either is registered, so a null one leaves the monitor
    // watching neither instead of half a pair.
    if (item0 == nullptr || item1 == nullptr)
        return;
    RegisterTreeEvent(item0, Geometric::classType, Geometric::Moved, false, nullptr);
    RegisterTreeEvent(item1, Geometric::classType, Geometric::Moved, false, nullptr);
}

DistanceMonitor::DistanceMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    OrdCollection points;
    // Looser than CanCreate, which wants exactly two points: here two or more pass and the first
    // two are measured.
    if (!ExtractObjects(selection, points, 3) || points.GetSize() < 2)
        return;
    for (int i = 0; i < 2; ++i)
        RegisterTreeEvent(points.GetAt(i), Geometric::classType, Geometric::Moved, false, nullptr);
}

bool DistanceMonitor::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    return ExtractObjects(selection, points, 3) && points.GetSize() == 2;
}

std::unique_ptr<Base> DistanceMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new DistanceMonitor(*this));
}

void DistanceMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    GeometryMonitor::GetSetObjectProperties(archive);
}

// Value

float DistanceMonitor::GetDistance()
{
    Recalculate();
    return m_distance;
}

void DistanceMonitor::Calculate()
{
    // Without two items the distance reads 0 and the position stays as it was. The stale flag is
    // still cleared, as on the normal path.
    if (!HasGeometricItems(2)) {
        m_distance = 0;
        SetNeedsRecalc(false);
        return;
    }
    const Point3d a = GetItemPosition(0);
    const Point3d b = GetItemPosition(1);
    m_distance = static_cast<float>(Distance(a, b));
    SetXYZ(MidPoint(a, b) + (a - b).Normal() * kPositionOffset);
    SetNeedsRecalc(false);
}

std::string DistanceMonitor::GetAnnotation() const
{
    return GetPropertyAsString("distance");
}

// The side of item 1 moves along the line unless only item 0 is bondable (then item 0's side),
// or neither is, or both sides are one fragment (a ring): then item 0 alone moves.
void DistanceMonitor::SetDistance(double distance)
{
    if (!HasGeometricItems(2))
        return;
    Geometric* item0 = GetGeometricItem(0);
    Geometric* item1 = GetGeometricItem(1);
    // Both positions are read before anything moves, because the translations below are
    // differences from these starting points.
    const Point3d p0 = item0->GetXYZ();
    const Point3d p1 = item1->GetXYZ();
    const Bondable* b0 = item0->IsA(Bondable::classType) ? static_cast<const Bondable*>(item0) : nullptr;
    const Bondable* b1 = item1->IsA(Bondable::classType) ? static_cast<const Bondable*>(item1) : nullptr;

    SetCollection f0;
    SetCollection f1;
    const auto fragment = [](const Bondable* from, const Bondable* stopAtom, SetCollection& atoms) {
        SetCollection bonds;
        SetCollection stop;
        // The other end, when bondable, is the stop atom, so that the walk gathers just this
        // item's side. The bonds it collects are discarded.
        if (stopAtom != nullptr)
            stop.Add(stopAtom);
        from->GetFragment(&atoms, &bonds, stopAtom != nullptr ? &stop : nullptr, nullptr, true);
    };
    if (b0 != nullptr)
        fragment(b0, b1, f0);
    if (b1 != nullptr)
        fragment(b1, b0, f1);
    // One shared fragment would carry both ends along and leave the distance unchanged, so
    // clearing both pointers selects the single-item move in the last branch.
    if (f0 == f1) {
        b0 = nullptr;
        b1 = nullptr;
    }

    if (b1 != nullptr) {
        // Item 0 must stay put while item 1's side moves, so it is taken out of the set.
        f1.Remove(b0);
        // The shift is the target position minus the current one. With p0 at (0,0,0), p1 at
        // (2,0,0) and distance 3, the target is (3,0,0) and the fragment moves by (1,0,0).
        TranslateFragment(f1, (p0 + ChangeLength(p1 - p0, distance)) - p1);
    } else if (b0 != nullptr) {
        TranslateFragment(f0, (p1 + ChangeLength(p0 - p1, distance)) - p0);
    } else {
        item0->SetXYZ(p1 + ChangeLength(p0 - p1, distance));
    }
}

// Drawing

void DistanceMonitor::NormalDisplay(DisplayList3D& list)
{
    // Unless all objects pass the displayed check, the label is hidden too, and the recalculation
    // is skipped.
    if (!CheckAllObjects(&Object::CheckDisplayed)) {
        ShowLabel(false);
        return;
    }
    Recalculate();
    ShowLabel(true);
    if (!HasGeometricItems(2))
        return;
    const Color color = GetDrawingColor();
    list.Add(LinePrimitive(GetItemPosition(1), GetItemPosition(0), color, 1, GetOID()));
    MakeLabel("distance", m_labelMade);
}

// Properties

namespace {

std::string DistanceText(const DistanceMonitor& m)
{
    // The cast is needed because GetDistance may recalculate, so reading the text can update the
    // monitor. Two decimals are kept: 3.14159 reads "3.14".
    return FormatText("%.2f", const_cast<DistanceMonitor&>(m).GetDistance());
}

const ShownPropertyList<DistanceMonitor> kDistanceShown{
    {.name = "distance",
     .text = DistanceText,
     .set =
         [](DistanceMonitor& m, const std::string& value) {
             double distance = 0;
             // ReadLeadingDoubles refuses "nan" and "inf".
             if (!ReadLeadingDoubles(value, &distance, 1) || !(distance > 0) || distance > kMaxDistance)
                 return false;
             m.SetDistance(distance);
             return true;
         },
     .describe =
         [](const DistanceMonitor& m) { return ObjectProperty("Distance", DistanceText(m), 3, ObjectProperty::Text); }},
};

} // namespace

std::string DistanceMonitor::GetPropertyAsString(const std::string& name) const
{
    return kDistanceShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

ObjectProperty DistanceMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDistanceShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int DistanceMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    // Inherited properties go in first, so the distance entry follows them.
    Geometric::GetProperties(properties);
    return kDistanceShown.List(*this, properties);
}

bool DistanceMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDistanceShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
