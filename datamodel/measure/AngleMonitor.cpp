// AngleMonitor: ordering of the points, value, drawing, orientation and the turn that sets the
// angle.
#include "datamodel/measure/AngleMonitor.h"

#include "datamodel/measure/StoredValues.h"
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/StringUtils.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <utility>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(AngleMonitor, GeometryMonitor)

namespace {

// Limit in degrees, for both signs, on what the "angle" property accepts.
constexpr double kMaxAngle = 360.0;
// Distance by which the label lies beyond the end of the shorter arm.
constexpr double kLabelGap = 0.05;
// One straight arc piece per this many degrees.
constexpr double kPiecesPerDegree = 0.25;

// Indexed by the Orientation value, so the order must match the enum. The same texts are offered
// as the choices of the "Orientation" property.
const char* const kOrientationTexts[] = {"First Angle", "Second Angle", "Third Angle"};

std::string OrientationText(const AngleMonitor& m)
{
    // Loading can leave a value outside 0 to 2 in the orientation, so the range is checked before
    // it is used as an index; such a value gives an empty text.
    const int32_t o = m.GetMeasuredAngle();
    return o >= AngleMonitor::FirstAngle && o <= AngleMonitor::ThirdAngle ? kOrientationTexts[o] : "";
}

// Null and objects that are not bondable both give null, so callers test one result instead of
// checking the class themselves.
const Bondable* AsBondable(const Object* o)
{
    return o != nullptr && o->IsA(Bondable::classType) ? static_cast<const Bondable*>(o) : nullptr;
}

// The atoms reached from the item over bonds, not passing stop (included when given); the item
// alone when it is not bondable.
SetCollection FragmentOf(Geometric* item, const Bondable* stop)
{
    SetCollection atoms;
    const Bondable* from = AsBondable(item);
    if (from == nullptr) {
        atoms.Add(item);
        return atoms;
    }
    SetCollection bonds;
    SetCollection stops;
    if (stop != nullptr)
        stops.Add(stop);
    from->GetFragment(&atoms, &bonds, stop != nullptr ? &stops : nullptr, nullptr, true);
    return atoms;
}

// False as soon as one of the two is not bondable; SetAngle then treats them as separate pieces.
bool SameFragment(const Object* a, const Object* b)
{
    const Bondable* x = AsBondable(a);
    const Bondable* y = AsBondable(b);
    return x != nullptr && y != nullptr && x->IsInSameFragment(y);
}

} // namespace

const PropertyList<AngleMonitor> AngleMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("AngleMonitor Orientation",
           [](AngleMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteInt(archive, cls, name, m.m_orientation);
           },
           [](AngleMonitor& m, PropertyArchive& archive) {
               // Any stored value is kept; unknown ones read as the first angle.
               int64_t value = 0;
               // The range test comes before the narrowing: 4294967296 would otherwise wrap to 0
               // and pass for the first angle. When the read fails or the number does not fit, the
               // present orientation stays.
               if (stored::ReadInteger(archive, value) && value >= INT32_MIN && value <= INT32_MAX)
                   m.m_orientation = static_cast<Orientation>(static_cast<int32_t>(value));
           }),
}};

AngleMonitor::AngleMonitor(Object* parent, Geometric* item0, Geometric* item1, Geometric* item2)
    : GeometryMonitor(parent)
{
    if (item0 == nullptr || item1 == nullptr || item2 == nullptr)
        return;
    // The order of registration gives the items their numbers, and OrientPointOrder relies on
    // these to find the vertex.
    for (Geometric* item : {item0, item1, item2})
        RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
}

AngleMonitor::AngleMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    OrdCollection points;
    if (!ExtractObjects(selection, points))
        return;
    // The points have been through ReorderObjects by now, so item 1 is the vertex of the default
    // orientation.
    for (int i = 0; i < 3; ++i)
        RegisterTreeEvent(points.GetAt(i), Geometric::classType, Geometric::Moved, false, nullptr);
}

bool AngleMonitor::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    return GeometryMonitor::ExtractObjects(selection, points, 4) && points.GetSize() == 3;
}

bool AngleMonitor::ExtractObjects(const OrdCollection& selection, OrdCollection& points)
{
    // The search fills a local collection, so the caller's collection is untouched on failure. On
    // success the three points are appended to it without clearing, and callers therefore pass an
    // empty one.
    OrdCollection found;
    if (!GeometryMonitor::ExtractObjects(selection, found, 4) || found.GetSize() != 3)
        return false;
    ReorderObjects(found);
    for (int i = 0; i < 3; ++i)
        points.Add(found.GetAt(i));
    return true;
}

// Expects at least three entries and rewrites the first three in place. For a water molecule
// picked as H, H, O the bond counts are 1, 1, 2, so O is swapped into the middle and the result is
// H, O, H.
void AngleMonitor::ReorderObjects(OrdCollection& points)
{
    Object* p[3] = {points.GetAt(0), points.GetAt(1), points.GetAt(2)};
    int bonds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            const Bondable* bi = AsBondable(p[i]);
            const Bondable* bj = AsBondable(p[j]);
            if (bi != nullptr && bj != nullptr && bi->IsBonded(bj)) {
                ++bonds[i];
                ++bonds[j];
            }
        }
    }
    // The search starts from the middle and needs a strictly larger count, so a tie keeps the
    // picked vertex: without bonds, or in a ring of three, the middle point stays. If just the
    // outer two are bonded, the counts are 1, 0, 1 and the first becomes the vertex.
    int vertex = 1;
    for (int i = 0; i < 3; ++i) {
        if (bonds[i] > bonds[vertex])
            vertex = i;
    }
    if (vertex != 1)
        std::swap(p[vertex], p[1]);
    // An object without a position counts as lying at the origin, so the comparison of the arms
    // still has a value.
    const auto position = [](Object* o) {
        return o->IsA(Geometric::classType) ? static_cast<Geometric*>(o)->GetXYZ() : Point3d::origin;
    };
    // Done after the vertex is settled, since both lengths are measured from it. Arms of equal
    // length keep their order.
    if (Distance(position(p[1]), position(p[2])) < Distance(position(p[0]), position(p[1])))
        std::swap(p[0], p[2]);
    for (int i = 0; i < 3; ++i)
        points.SetAt(i, p[i]);
}

std::unique_ptr<Base> AngleMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    // The copy constructor is protected, which rules out std::make_unique here.
    return std::unique_ptr<Base>(new AngleMonitor(*this));
}

void AngleMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

// Value

void AngleMonitor::OrientPointOrder(Point3d& a, Point3d& v, Point3d& b) const
{
    // The three cases are cyclic shifts of items 0, 1, 2, and SetAngle derives the direction of
    // its turn from that. Unknown stored values fall to the default, the first angle. Callers
    // check HasGeometricItems(3) beforehand.
    switch (m_orientation) {
    case SecondAngle:
        a = GetItemPosition(1), v = GetItemPosition(2), b = GetItemPosition(0);
        break;
    case ThirdAngle:
        a = GetItemPosition(2), v = GetItemPosition(0), b = GetItemPosition(1);
        break;
    default:
        a = GetItemPosition(0), v = GetItemPosition(1), b = GetItemPosition(2);
        break;
    }
}

double AngleMonitor::GetAngle()
{
    Recalculate();
    return m_angle;
}

void AngleMonitor::Calculate()
{
    if (!HasGeometricItems(3)) {
        m_angle = 0;
        // The flag is lowered here too; otherwise a monitor without its three items would stay
        // stale and be recalculated at each request.
        SetNeedsRecalc(false);
        return;
    }
    Point3d a, v, b;
    OrientPointOrder(a, v, b);
    m_angle = Angle(a, v, b);
    // Adding unit vectors gives a direction halfway between the arms whatever their lengths; the
    // raw differences would lean towards the longer arm.
    Point3d bisector = Normalize(a - v) + Normalize(b - v);
    // With arms of 1.0 and 1.5 the label goes 1.05 from the vertex, just outside the arc, whose
    // radius is the shorter arm.
    const double arm = std::min(Distance(a, v), Distance(v, b));
    bisector.ChangeLength(arm + kLabelGap);
    SetXYZ(v + bisector);
    SetNeedsRecalc(false);
}

std::string AngleMonitor::GetAnnotation() const
{
    return GetPropertyAsString("angle");
}

void AngleMonitor::SetAngle(double degrees)
{
    if (!HasGeometricItems(3))
        return;
    // The change is taken from the measured angle, so a stale value cannot skew it.
    Recalculate();
    // Rotation is relative, so a request for 120 at a measured 109.5 turns by 10.5 degrees.
    double change = degrees - m_angle;
    m_angle = degrees;
    Point3d a, v, b;
    OrientPointOrder(a, v, b);
    // The axis is perpendicular to both arms and points so that a positive turn carries the second
    // arm end away from the first, widening the angle.
    const Point3d axis = Normalize(CrossProduct(a - v, b - v));
    // In these two orientations the item being turned is the first arm end (item 1 or item 2), not
    // the second. Widening the angle then needs the opposite direction.
    if (m_orientation == SecondAngle || m_orientation == ThirdAngle)
        change = -change;

    Geometric* item0 = GetGeometricItem(0);
    Geometric* item1 = GetGeometricItem(1);
    Geometric* item2 = GetGeometricItem(2);
    // These two flags choose what moves: item 2 apart from both others turns a whole fragment,
    // item 2 joined to both turns a branch or a single item. With just one flag set nothing is
    // turned.
    const bool twoWithZero = SameFragment(item2, item0);
    const bool twoWithOne = SameFragment(item2, item1);
    // Uses the axis, vertex and signed change worked out above; members without a position are
    // skipped.
    const auto turn = [&](const SetCollection& objects) {
        for (Position p = objects.GetStartPosition(); p != 0;) {
            Object* o = objects.GetNext(p);
            if (o != nullptr && o->IsA(Geometric::classType))
                static_cast<Geometric*>(o)->Rotate(axis, v, change);
        }
    };
    const auto turnOne = [&](Geometric* item) { item->Rotate(axis, v, change); };

    if (!twoWithZero && !twoWithOne) {
        // Item 2 is either the vertex or the moving end here, so the moving fragment cannot
        // contain the vertex and can turn as a rigid piece.
        if (m_orientation == SecondAngle)
            turn(FragmentOf(item1, nullptr));
        else if (m_orientation == FirstAngle || m_orientation == ThirdAngle)
            turn(FragmentOf(item2, nullptr));
    } else if (twoWithZero && twoWithOne) {
        // All three are in one fragment, so turning it whole would leave the angle as it was. The
        // bondable pointers are not null here, because SameFragment was true for both pairs.
        if (m_orientation == FirstAngle) {
            const Bondable* b0 = AsBondable(item0);
            const Bondable* b1 = AsBondable(item1);
            const Bondable* b2 = AsBondable(item2);
            // The branch on item 2's side, cut at the vertex. The vertex may be in the set, but
            // turning it about its own position does not move it.
            const SetCollection arm2 = FragmentOf(item2, b1);
            const bool bondedToBoth = b1 != nullptr && b1->IsBonded(b0) && b1->IsBonded(b2);
            // In a ring both arms reach the same atoms, and turning them would carry item 0 along
            // and keep the angle; item 2 then moves alone. In an open chain the branches differ,
            // and item 2 takes its substituents with it.
            if (bondedToBoth && !(FragmentOf(item0, b1) == arm2))
                turn(arm2);
            else
                turnOne(item2);
        } else if (m_orientation == ThirdAngle) {
            // For this orientation and the second one the arm end turns alone, and atoms bonded to
            // it stay where they are.
            turnOne(item2);
        } else if (m_orientation == SecondAngle) {
            turnOne(item1);
        }
    }
    // Show the measured angle again, also when nothing moved.
    SetNeedsRecalc(true);
}

// Drawing

void AngleMonitor::NormalDisplay(DisplayList3D& list)
{
    // The label has to be hidden explicitly, since returning without lines would not remove it.
    if (!CheckAllObjects(&Object::CheckDisplayed)) {
        ShowLabel(false);
        return;
    }
    Recalculate();
    ShowLabel(true);
    if (!HasGeometricItems(3))
        return;
    Point3d a, v, b;
    OrientPointOrder(a, v, b);
    // Taken before the possible swap of the arm ends, so it keeps the sense from the first arm to
    // the second.
    const Point3d normal = CrossProduct(a - v, b - v);
    double sweep = 1.0;
    // The arc starts at the nearer end so that it touches both arms. Swapping the ends reverses
    // the way round while the normal stays, hence the negative sweep: with arms of 1.5 and 1.0 at
    // 90 degrees, the arc starts on the second arm and runs -90.
    if (Distance(a, v) > Distance(b, v)) {
        std::swap(a, b);
        sweep = -1.0;
    }
    const double angle = GetAngle();
    // 109.5 degrees gives 27.375, cut to 27 pieces; 2 degrees gives 0, which is raised to 1 so
    // that the arc has a piece to draw.
    const int pieces = std::max(1, static_cast<int>(angle * kPiecesPerDegree));
    const Color color = GetDrawingColor();
    const unsigned oid = GetOID();
    list.Add(LinePrimitive(a, v, color, 1, oid));
    list.Add(ArcPrimitive(v, normal, a, angle * sweep, pieces, color, 1, oid));
    list.Add(LinePrimitive(v, b, color, 1, oid));
    MakeLabel("angle", m_labelMade);
}

// Properties

// "angle": one finite number in [-360, 360] turns atoms about the vertex; "Orientation": a word
// starting with first, second or third (any other is the first), recalculated at once.
const ShownPropertyList<AngleMonitor> AngleMonitor::kShown{
    {.name = "angle",
     .text = [](const AngleMonitor& m) { return FormatText("%.1f", const_cast<AngleMonitor&>(m).GetAngle()); },
     .set =
         [](AngleMonitor& m, const std::string& value) {
             double angle = 0;
             // The finite test is needed beside the limits, because NaN compares false with both
             // and would pass them. A refused text returns before SetAngle, so no atom moves.
             if (!StringUtils::StringToReal(value.c_str(), angle) || !std::isfinite(angle) || angle > kMaxAngle ||
                 angle < -kMaxAngle)
                 return false;
             m.SetAngle(angle);
             return true;
         },
     .describe =
         [](const AngleMonitor& m) {
             // GetAngle may recalculate and is therefore not const, which is why the const is cast
             // away here and in the text above.
             return ObjectProperty("Angle", const_cast<AngleMonitor&>(m).GetAngle(), 3, ObjectProperty::Text);
         }},
    {.name = "Orientation",
     .text = OrientationText,
     .set =
         [](AngleMonitor& m, const std::string& value) {
             // Just the start of the word counts, and case is ignored, so the full choice text
             // "Second Angle" and a plain "second" select the same orientation.
             if (StartsWithNoCase(value, "first"))
                 m.m_orientation = FirstAngle;
             else if (StartsWithNoCase(value, "second"))
                 m.m_orientation = SecondAngle;
             else if (StartsWithNoCase(value, "third"))
                 m.m_orientation = ThirdAngle;
             else
                 m.m_orientation = FirstAngle;
             // The stored angle still belongs to the previous vertex. Assigning the member does
             // not mark it stale, so the flag is raised here.
             m.SetNeedsRecalc(true);
             return true;
         },
     .describe =
         [](const AngleMonitor& m) {
             ObjectProperty property("Orientation", OrientationText(m), 3, ObjectProperty::Choice);
             property.SetAllValues({kOrientationTexts[0], kOrientationTexts[1], kOrientationTexts[2]});
             return property;
         }},
};

std::string AngleMonitor::GetPropertyAsString(const std::string& name) const
{
    // Names that are not in the table go to Monitor for their text, whereas describing and setting
    // fall back to Geometric.
    return kShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

ObjectProperty AngleMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int AngleMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    // Inherited properties go in first, so the angle and the orientation follow them in the list.
    Geometric::GetProperties(properties);
    return kShown.List(*this, properties);
}

bool AngleMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
