// TorsionMonitor and RotatableBondMonitor: class identities and the rotatable-bond arrow.
#include "datamodel/measure/TorsionMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/ClassRegistration.h"

#include <cmath>

namespace Halcyne {

// Gives two dihedral monitors their own class identities and draws the second one as an arc with a
// cone at its start. Property archiving passes up to the base classes, which also supply the
// items, end point and angle. Drawing recalculates first, then turns away degenerate or non-finite
// geometry before it adds a primitive.
HALCYNE_IMPLEMENT_CLASS(TorsionMonitor, DihedralMonitor)
HALCYNE_IMPLEMENT_CLASS(RotatableBondMonitor, TorsionMonitor)

namespace {

constexpr double kArrowHeadLength = 0.15;
constexpr double kArrowHeadRadius = 0.1;
// Shorter than this, a bond or an arm has no direction to turn about.
constexpr double kArrowDegenerate = 1e-6;

// |p x q| without the core's stand-in normal for a zero product.
double TurnArmLength(const Point3d& p, const Point3d& q)
{
    const double x = p.GetY() * q.GetZ() - p.GetZ() * q.GetY();
    const double y = p.GetZ() * q.GetX() - p.GetX() * q.GetZ();
    const double z = p.GetX() * q.GetY() - p.GetY() * q.GetX();
    return std::sqrt(x * x + y * y + z * z);
}

bool IsFinitePoint(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

} // namespace

std::unique_ptr<Base> TorsionMonitor::ShallowCopy() const
{
    // Callers have to expect null here when the monitor may not be copied.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new TorsionMonitor(*this));
}

void TorsionMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    DihedralMonitor::GetSetObjectProperties(archive);
}

std::unique_ptr<Base> RotatableBondMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new RotatableBondMonitor(*this));
}

void RotatableBondMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    TorsionMonitor::GetSetObjectProperties(archive);
}

std::string RotatableBondMonitor::GetCommonName() const
{
    return "Rotatable Bond";
}

void RotatableBondMonitor::NormalDisplay(DisplayList3D& list)
{
    Recalculate();
    if (!HasGeometricItems(4))
        return;
    Clean();
    const Point3d a = GetItemPosition(0), b = GetItemPosition(1), c = GetItemPosition(2), d = GetItemPosition(3);
    // Coincident bond atoms or an outer item on the axis leave the arrow without a plane.
    const Point3d bond = c - b;
    if (bond.Length() < kArrowDegenerate || TurnArmLength(a - b, bond) < kArrowDegenerate ||
        TurnArmLength(d - c, bond) < kArrowDegenerate)
        return;
    // The arc is centred on the middle of the bond and starts at the dihedral's first end point.
    const Point3d m = MidPoint(b, c);
    const Point3d e1 = GetEndPoint1();
    // Reversing the axis for a negative angle makes the arrow turn the other way.
    const Point3d axis = GetAngle() >= 0 ? bond : -bond;
    const Point3d arm = e1 - m;
    if (TurnArmLength(axis, arm) < kArrowDegenerate * kArrowDegenerate)
        return;
    // The tangent at the arc's start: with the axis along x and the arm along y it points along z.
    // The cone's base lies 0.15 along it and the tip rests on e1.
    const Point3d t = Normalize(axis.Cross(arm));
    const Point3d base = e1 + t * kArrowHeadLength;
    // Comparisons with NaN are false, so the length checks above let such coordinates through;
    // they are stopped here.
    if (!IsFinitePoint(e1) || !IsFinitePoint(base) || !IsFinitePoint(m))
        return;
    const Color color = GetDrawingColor();
    // 220 degrees at 0.25 pieces per degree give 55 segments.
    list.Add(ArcPrimitive(m, axis, e1, kArrowSweep, static_cast<int>(kArrowSweep * kPiecesPerDegree), color, 1,
                          GetOID()));
    list.Add(ConePrimitive(base, e1, color, kArrowHeadRadius, GetOID()));
}

} // namespace Halcyne
