// DihedralMonitor: chain order of the points, value, arc geometry and drawing.
#include "datamodel/measure/DihedralMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(DihedralMonitor, GeometryMonitor)

namespace {

constexpr double kArcLabelGap = 0.05;
// An arc of 120 degrees is drawn in 30 pieces.
constexpr double kDegreesPerPiece = 4.0;
// Below this distance from the central axis an outer atom has no direction of its own.
constexpr double kOnAxis = 1e-6;

const Bondable* BondableItem(const Object* o)
{
    return o != nullptr && o->IsA(Bondable::classType) ? static_cast<const Bondable*>(o) : nullptr;
}

// The plain cross product's length (the core's product stands in a normal for a zero one).
double CrossLength(const Point3d& p, const Point3d& q)
{
    const double x = p.GetY() * q.GetZ() - p.GetZ() * q.GetY();
    const double y = p.GetZ() * q.GetX() - p.GetX() * q.GetZ();
    const double z = p.GetX() * q.GetY() - p.GetY() * q.GetX();
    return std::sqrt(x * x + y * y + z * z);
}

// Anything that is not a Bondable counts as bonded to nothing, so mixed selections pass through
// the chain ordering without special cases.
bool Bonded(const Object* a, const Object* b)
{
    const Bondable* x = BondableItem(a);
    const Bondable* y = BondableItem(b);
    return x != nullptr && y != nullptr && x->IsBonded(y);
}

} // namespace

DihedralMonitor::DihedralMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    OrdCollection points;
    if (!ExtractObjects(selection, points))
        return;
    // The order of registration matters: the value and the drawing read items 0 to 3 as the chain
    // A-B-C-D.
    for (int i = 0; i < 4; ++i)
        RegisterTreeEvent(points.GetAt(i), Geometric::classType, Geometric::Moved, false, nullptr);
}

DihedralMonitor::DihedralMonitor(Object* parent, Geometric* a, Geometric* b, Geometric* c, Geometric* d)
    : GeometryMonitor(parent)
{
    // Nothing is reordered or tested for bonds here, so the caller must pass the points in chain
    // order. A single null leaves the monitor without items.
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr)
        return;
    for (Geometric* item : {a, b, c, d})
        RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
}

// Runs the same extraction as the selection constructor and discards the points, so the two agree
// on which selections will do.
bool DihedralMonitor::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    return ExtractObjects(selection, points);
}

std::unique_ptr<Base> DihedralMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    // The copy constructor is protected, which rules out std::make_unique here.
    return std::unique_ptr<Base>(new DihedralMonitor(*this));
}

// Selection

bool DihedralMonitor::ExtractObjects(const OrdCollection& selection, OrdCollection& points)
{
    OrdCollection found;
    if (!GeometryMonitor::ExtractObjects(selection, found, 5))
        return false;
    // Two items are taken as the central bond and widened to four.
    if (found.GetSize() == 2) {
        if (!ExtractAttachedObjects(found))
            return false;
        // In a three-membered ring both ends may choose the same third atom, which leaves no
        // torsion to measure; a repeated item refuses the selection.
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j) {
                if (found.GetAt(i) == found.GetAt(j))
                    return false;
            }
        }
    }
    if (found.GetSize() != 4)
        return false;
    // Items that are not Geometric become null, which ReorderObjects refuses.
    const auto g = [&found](int i) {
        Object* o = found.GetAt(i);
        return o != nullptr && o->IsA(Geometric::classType) ? static_cast<Geometric*>(o) : nullptr;
    };
    return ReorderObjects(g(0), g(1), g(2), g(3), points);
}

// Appends to the given pair, so the result reads B, C, A, D. For an open chain ReorderObjects then
// turns it into A, B, C, D.
bool DihedralMonitor::ExtractAttachedObjects(OrdCollection& points)
{
    if (points.GetSize() != 2)
        return false;
    Object* centre[2] = {points.GetAt(0), points.GetAt(1)};
    if (!Bonded(centre[0], centre[1]))
        return false;
    for (Object* end : centre) {
        const Bondable* atom = BondableItem(end);
        // One bond is the central one, so an end needs a second to have an outer neighbour.
        if (atom->GetNumBonds() < 2)
            return false;
        Bondable* chosen = nullptr;
        for (int i = 0; i < atom->GetNumBonds(); ++i) {
            Bondable* neighbour = atom->GetAttached(i);
            if (neighbour == nullptr || neighbour == centre[0] || neighbour == centre[1])
                continue;
            // The neighbour with the most bonds wins and the first keeps a tie, so a carbon with
            // four bonds is preferred to a hydrogen with one.
            if (chosen == nullptr || neighbour->GetNumBonds() > chosen->GetNumBonds())
                chosen = neighbour;
            if (neighbour->GetNumBonds() == 4)
                break;
        }
        if (chosen == nullptr)
            return false;
        points.Add(chosen);
    }
    return true;
}

// Works from the bonds alone. For a chain W-X-Y-Z picked as X, W, Y, Z, the second group finds p0
// bonded to p2, p2 to p3 and p0 to p1, and sets p1, p0, p2, p3, which is W, X, Y, Z. When no case
// matches, the given order stands, so four unbonded points are measured as picked.
bool DihedralMonitor::ReorderObjects(Geometric* p0, Geometric* p1, Geometric* p2, Geometric* p3,
                                     OrdCollection& points)
{
    if (p0 == nullptr || p1 == nullptr || p2 == nullptr || p3 == nullptr)
        return false;
    Geometric* order[4] = {p0, p1, p2, p3};
    // Assigns from the original parameters, not from the current order, so a later group replaces
    // an earlier result instead of permuting it again.
    const auto set = [&order](Geometric* a, Geometric* b, Geometric* c, Geometric* d) {
        order[0] = a, order[1] = b, order[2] = c, order[3] = d;
    };
    // Each group places the atom bonded to p0 next to it; a later group overrides.
    if (Bonded(p0, p1)) {
        if (Bonded(p1, p2) && Bonded(p0, p3))
            set(p3, p0, p1, p2);
        else if (Bonded(p1, p2))
            set(p0, p1, p2, p3);
        else if (Bonded(p1, p3) && Bonded(p0, p2))
            set(p2, p0, p1, p3);
        else if (Bonded(p1, p3))
            set(p0, p1, p3, p2);
    }
    if (Bonded(p0, p2)) {
        if (Bonded(p2, p3) && Bonded(p0, p1))
            set(p1, p0, p2, p3);
        else if (Bonded(p2, p3))
            set(p0, p2, p3, p1);
        else if (Bonded(p1, p2) && Bonded(p0, p3))
            set(p3, p0, p2, p1);
        else if (Bonded(p1, p2))
            set(p0, p2, p1, p3);
    }
    if (Bonded(p0, p3)) {
        if (Bonded(p3, p1) && Bonded(p0, p2))
            set(p2, p0, p3, p1);
        else if (Bonded(p3, p1))
            set(p0, p3, p1, p2);
        else if (Bonded(p3, p2) && Bonded(p0, p1))
            set(p1, p0, p3, p2);
        else if (Bonded(p3, p2))
            set(p0, p3, p2, p1);
    }
    points.SetSize(4, 0);
    for (int i = 0; i < 4; ++i)
        points.SetAt(i, order[i]);
    return true;
}

// Joins the points in pairs and then joins the two ancestors; a pair with no common ancestor gives
// null.
Object* DihedralMonitor::ExtractParent(const OrdCollection& points)
{
    if (points.GetSize() != 4 || points.GetAt(0) == nullptr || points.GetAt(2) == nullptr)
        return nullptr;
    Object* first = points.GetAt(0)->FindCommonAncestor(points.GetAt(1));
    Object* second = points.GetAt(2)->FindCommonAncestor(points.GetAt(3));
    if (first == nullptr || second == nullptr)
        return nullptr;
    return first->FindCommonAncestor(second);
}

// Value and geometry

double DihedralMonitor::GetAngle()
{
    Recalculate();
    return m_value;
}

Bond* DihedralMonitor::GetMeasuredBond() const
{
    // Points that are not atoms can still have a torsion, but then there is no bond to return.
    const Bondable* b = BondableItem(GetItem(1));
    const Bondable* c = BondableItem(GetItem(2));
    return b != nullptr && c != nullptr ? b->FindBond(c) : nullptr;
}

void DihedralMonitor::Calculate()
{
    SetNeedsRecalc(false);
    m_value = HasGeometricItems(4)
                  ? Dihedral(GetItemPosition(0), GetItemPosition(1), GetItemPosition(2), GetItemPosition(3))
                  : 0.0;
    // Only marks the arc geometry stale. NormalDisplay rebuilds it when it next draws, so asking
    // for the angle alone does not pay for it.
    m_outOfDate = true;
}

void DihedralMonitor::Clean()
{
    const Point3d a = GetItemPosition(0), b = GetItemPosition(1), c = GetItemPosition(2), d = GetItemPosition(3);
    // The end points come first because the label is placed from them. The four items must exist;
    // NormalDisplay checks that before calling.
    UpdateEndPoints(a, b, c, d);
    UpdateLabel(a, b, c, d);
    m_outOfDate = false;
}

void DihedralMonitor::UpdateEndPoints(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d)
{
    const Point3d m = MidPoint(b, c);
    const Point3d u = c - b;
    // The double cross product leaves the part of a - b perpendicular to the central bond, so e1
    // points from the axis towards A and h1 is A's height above it. The same holds for e2 and D.
    const Point3d e1 = Normalize(CrossProduct(u, Normalize(CrossProduct(a - b, u))));
    const double h1 = e1.Dot(a - b);
    const Point3d e2 = Normalize(CrossProduct(u, Normalize(CrossProduct(d - c, u))));
    const double h2 = e2.Dot(d - c);
    // Both ends share one radius so that they lie on the same circle. Heights of 1.0 and 0.8 give
    // 0.4, and an outer atom on the axis shrinks the arc to nothing.
    const double r = std::min(h1 / 2, h2 / 2);
    m_end1 = m + e1 * r;
    m_end2 = m + e2 * r;
}

void DihedralMonitor::UpdateLabel(const Point3d& /*a*/, const Point3d& b, const Point3d& c, const Point3d& /*d*/)
{
    const Point3d m = MidPoint(b, c);
    // The sum of two unit vectors points midway between the arc's ends. Its length becomes the
    // radius plus the gap, 0.45 for a radius of 0.4.
    Point3d s = Normalize(m_end1 - m) + Normalize(m_end2 - m);
    s.ChangeLength(Distance(m_end1, m) + kArcLabelGap);
    SetXYZ(b + s);
}

// Drawing

void DihedralMonitor::NormalDisplay(DisplayList3D& list)
{
    if (!CheckAllObjects(&Object::CheckDisplayed)) {
        ShowLabel(false);
        return;
    }
    // Must precede the test of m_outOfDate below, because Calculate is what sets that flag.
    Recalculate();
    ShowLabel(true);
    if (!HasGeometricItems(4))
        return;
    if (m_outOfDate)
        Clean();
    const Point3d a = GetItemPosition(0), b = GetItemPosition(1), c = GetItemPosition(2), d = GetItemPosition(3);
    const Point3d m = MidPoint(b, c);
    const double r = Distance(m_end1, m);
    // Where a line from an end point parallel to the central bond meets the outer bond; none
    // when the outer atom lies on the central axis.
    const auto foot = [r](const Point3d& outer, const Point3d& inner, double theta, Point3d& q) {
        // This equals r / sin(theta), the distance along the outer bond at which its height above
        // the axis is r: with theta 120 and r 0.4 it is about 0.46. As r is at most half the outer
        // atom's height, the foot lies no further than halfway along the bond.
        const double length = std::sqrt(std::pow(std::tan((theta - 90.0) * M_PI / 180.0) * r, 2) + r * r);
        if (!std::isfinite(length) || Distance(outer, inner) < kOnAxis)
            return false;
        q = inner + Normalize(outer - inner) * length;
        return std::isfinite(q.GetX()) && std::isfinite(q.GetY()) && std::isfinite(q.GetZ());
    };
    // The cross product's length is the outer atom's distance from the axis times the central
    // bond's length, so it also vanishes when B and C coincide.
    const double onAxis1 = CrossLength(a - b, c - b);
    const double onAxis2 = CrossLength(d - c, c - b);
    Point3d q1, q2;
    // The axis test comes first, so no angle is taken for an atom without a direction. The foot is
    // set only when the line is to be drawn.
    const bool line1 = onAxis1 > kOnAxis && foot(a, b, Angle(a, b, m), q1);
    const bool line2 = onAxis2 > kOnAxis && foot(d, c, Angle(m, c, d), q2);
    // The sweep is passed without its sign, so the axis carries it: -60 becomes 60 degrees about
    // the reversed bond. Either way the arc starts at m_end1.
    const Point3d axis = m_value >= 0 ? c - b : b - c;
    const Color color = GetDrawingColor();
    const unsigned oid = GetOID();
    const auto sweep = static_cast<float>(std::fabs(m_value));
    if (line1)
        list.Add(LinePrimitive(q1, m_end1, color, 1, oid));
    list.Add(LinePrimitive(m_end1, m, color, 1, oid));
    list.Add(ArcPrimitive(m, axis, m_end1, sweep, static_cast<int>(sweep / kDegreesPerPiece), color, 1, oid));
    list.Add(LinePrimitive(m, m_end2, color, 1, oid));
    if (line2)
        list.Add(LinePrimitive(m_end2, q2, color, 1, oid));
    MakeLabel("angle", m_labelMade);
}

// Properties

std::string DihedralMonitor::GetAnnotation() const
{
    return GetPropertyAsString("angle");
}

namespace {

// The angle is measured only: setting it answers false.
const ShownPropertyList<DihedralMonitor> kDihedralShown{
    {.name = "angle",
     .text = [](const DihedralMonitor& m) { return FormatText("%.1f", const_cast<DihedralMonitor&>(m).GetAngle()); },
     .describe =
         [](const DihedralMonitor& m) {
             // The cast is needed because GetAngle may recalculate and store the value, so even
             // reading this property can change the monitor's cached state.
             return ObjectProperty("Angle", const_cast<DihedralMonitor&>(m).GetAngle(), 1, ObjectProperty::Text);
         }},
};

} // namespace

std::string DihedralMonitor::GetPropertyAsString(const std::string& name) const
{
    // Other names go on to Monitor for their text, while describing, listing and setting go
    // directly to Geometric.
    return kDihedralShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

ObjectProperty DihedralMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDihedralShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int DihedralMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kDihedralShown.List(*this, properties);
}

bool DihedralMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDihedralShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
