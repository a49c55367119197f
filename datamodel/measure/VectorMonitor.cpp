// VectorMonitor: the ends from items or fixed points, the middle, and the arrow.
#include "datamodel/measure/VectorMonitor.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"

namespace Halcyne {

// Draws an arrow between two ends and keeps its own position at their middle. GetEnds decides from
// the number of watched items whether each end is an item's current position or a stored point,
// and both Calculate and NormalDisplay rely on it. The constructors therefore fix the kind of
// vector by what they register.
HALCYNE_IMPLEMENT_QUERY_TERM(VectorMonitor, GeometryMonitor)

namespace {

constexpr double kStemShare = 0.1;
constexpr double kArrowConeRadius = 0.5;
constexpr float kStemRadius = 0.1f;

} // namespace

VectorMonitor::VectorMonitor(Object* parent, Object* from, Object* to) : GeometryMonitor(parent)
{
    // The order matters: GetEnds reads item 0 as the start and item 1 as the end.
    for (Object* item : {from, to}) {
        if (item != nullptr)
            RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

VectorMonitor::VectorMonitor(Object* parent, const Point3d& from, Object* to) : GeometryMonitor(parent), m_fixedStart(from)
{
    if (to != nullptr)
        RegisterTreeEvent(to, Geometric::classType, Geometric::Moved, false, nullptr);
}

VectorMonitor::VectorMonitor(Object* parent, const Point3d& from, const Point3d& to)
    : GeometryMonitor(parent), m_fixedStart(from), m_fixedEnd(to)
{
}

bool VectorMonitor::CanCreate(const OrdCollection& selection)
{
    int positioned = 0;
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        // The count rises only for objects with a position, and the search stops at the second.
        if (o != nullptr && o->IsA(Geometric::classType) && ++positioned == 2)
            return true;
    }
    return false;
}

std::unique_ptr<Base> VectorMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new VectorMonitor(*this));
}

// On false, start and end are left untouched and must not be used. Items beyond the second are
// ignored.
bool VectorMonitor::GetEnds(Point3d& start, Point3d& end) const
{
    const int items = GetNumItemsMonitoring();
    if (items >= 2) {
        if (!HasGeometricItems(2))
            return false;
        start = GetItemPosition(0);
        end = GetItemPosition(1);
    } else if (items == 1) {
        if (!HasGeometricItems(1))
            return false;
        // A single item is the end, matching the constructor that takes a fixed start.
        start = m_fixedStart;
        end = GetItemPosition(0);
    } else {
        start = m_fixedStart;
        end = m_fixedEnd;
    }
    return true;
}

void VectorMonitor::Calculate()
{
    Point3d start;
    Point3d end;
    // Without ends the old position stays, yet the flag below is still cleared. Ends at x = 0 and
    // x = 4 put the middle at 2.
    if (GetEnds(start, end))
        Geometric3d::SetXYZ((start + end) / 2.0);
    SetNeedsRecalc(false);
}

Point3d VectorMonitor::GetXYZ() const
{
    const_cast<VectorMonitor*>(this)->Recalculate();
    return GeometryMonitor::GetXYZ();
}

void VectorMonitor::NormalDisplay(DisplayList3D& list)
{
    Point3d start;
    Point3d end;
    if (!GetEnds(start, end))
        return;
    const Color color = GetDrawingColor();
    // The stem takes a tenth of the length: with the start at x = 0 and the end at x = 10, the
    // base is at 9, the stem runs from 10 to 9 and the cone from 9 to its tip at 0.
    const Point3d base = end + (start - end) * kStemShare;
    list.Add(ConePrimitive(base, start, color, kArrowConeRadius, GetOID()));
    list.Add(CylinderPrimitive(end, color, base, color, kStemRadius, GetOID()));
}

} // namespace Halcyne
