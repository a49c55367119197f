// LineMonitor: the fit through the items and the rod.
#include "datamodel/measure/LineMonitor.h"

#include "core/DisplayList3D.h"
#include "core/Matrix3x3.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"

namespace Halcyne {

// Fits a line through the positions of the monitored items and draws it as a rod, or as a plain
// line in the fast display. Calculate produces the two ends, the centre and the fitted flag
// together. The getters and both display methods refresh these through Recalculate before using
// them, so code that reads m_p0 or m_p1 directly has to do the same first.
HALCYNE_IMPLEMENT_CLASS(LineMonitor, GeometryMonitor)

namespace {

// The rod's radius; the label stands this far plus as much again from the axis.
constexpr float kRodRadius = 0.1f;
// How far the rod reaches beyond the outermost item.
constexpr double kRodOverhang = 1.0;

// Stops at the number the caller needs, so a large selection is not walked to its end.
int CountPositioned(const OrdCollection& selection, int enough)
{
    int count = 0;
    for (int i = 0; i < selection.GetSize() && count < enough; ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Geometric::classType))
            ++count;
    }
    return count;
}

} // namespace

LineMonitor::LineMonitor(Object* parent, const OrdCollection& items) : GeometryMonitor(parent)
{
    for (int i = 0; i < items.GetSize(); ++i) {
        Object* o = items.GetAt(i);
        if (o != nullptr && o->IsA(Geometric::classType))
            RegisterTreeEvent(o, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

// The ends are not copied: the copy is stale and fits its own items.
LineMonitor::LineMonitor(const LineMonitor& other) : GeometryMonitor(other) {}

bool LineMonitor::CanCreate(const OrdCollection& selection)
{
    return CountPositioned(selection, 2) >= 2;
}

bool LineMonitor::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    // Counts up to three because two items allow a line but leave value untouched; from three on
    // it becomes "0.5".
    const int count = CountPositioned(selection, 3);
    if (count >= 3)
        value = "0.5";
    return count >= 2;
}

std::unique_ptr<Base> LineMonitor::ShallowCopy() const
{
    // The result can be null, so a caller must check it before use.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new LineMonitor(*this));
}

void LineMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    GeometryMonitor::GetSetObjectProperties(archive);
}

Point3d LineMonitor::GetP0() const
{
    // The refresh changes cached members, hence the cast; a LineMonitor object that is itself
    // declared const must not be used here.
    const_cast<LineMonitor*>(this)->Recalculate();
    return m_p0;
}

Point3d LineMonitor::GetP1() const
{
    const_cast<LineMonitor*>(this)->Recalculate();
    return m_p1;
}

Point3d LineMonitor::GetCenter() const
{
    const_cast<LineMonitor*>(this)->Recalculate();
    return Geometric3d::GetXYZ();
}

bool LineMonitor::HasLine() const
{
    const_cast<LineMonitor*>(this)->Recalculate();
    return m_fitted;
}

Point3d LineMonitor::GetAnnotationXYZ() const
{
    // Reading the ends first refreshes the fit, so the position used on the next line belongs to
    // the same line. The offset is 0.2, twice the rod radius.
    const Point3d across = ChangeLength((GetP1() - GetP0()).Normal(), 2 * kRodRadius);
    return GetXYZ() + across;
}

void LineMonitor::Calculate()
{
    // Only the items that are present and positioned take part.
    Point3d::Array positions;
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        if (const Geometric* item = GetGeometricItem(i))
            positions.push_back(item->GetXYZ());
    }
    m_fitted = !positions.empty();
    if (!m_fitted) {
        // Without positions the ends return to the origin while the stored centre keeps its last
        // value.
        m_p0 = m_p1 = Point3d();
        SetNeedsRecalc(false);
        return;
    }
    Matrix3x3::BestFittingLine(positions, m_p0, m_p1);
    // Taken once, before either end moves, so both are extended by the same vector. Ends at x = 0
    // and x = 4 become -1 and 5, and the centre stays at 2.
    const Point3d overhang = ChangeLength(m_p1 - m_p0, kRodOverhang);
    m_p0 = m_p0 - overhang;
    m_p1 = m_p1 + overhang;
    Geometric3d::SetXYZ(MidPoint(m_p0, m_p1));
    // Comes last because clearing the flag raises the Recalculated event, and listeners should
    // find the new ends and centre.
    SetNeedsRecalc(false);
}

void LineMonitor::NormalDisplay(DisplayList3D& list)
{
    // HasLine also recalculates, which is why the ends can be read directly below.
    if (!HasLine())
        return;
    const Color color = GetDrawingColor();
    list.Add(CylinderPrimitive(m_p0, color, m_p1, color, kRodRadius, GetOID()));
}

void LineMonitor::FastDisplay(DisplayList3D& list)
{
    if (!HasLine())
        return;
    list.Add(LinePrimitive(m_p0, m_p1, GetDrawingColor(), 1, GetOID()));
}

} // namespace Halcyne
