// The directional features: registration of the watched objects, the anchored and free
// placement, the arrow, "Length" and "Orientation", persistence, copies, and the placement of
// tail and head from an acceptor atom, a donor hydrogen or a ring's plane.
#include "datamodel/measure/DirectionalFeatures.h"

#include "core/DisplayList3D.h"
#include "core/Matrix3x3.h"
#include "core/SolidPrimitives.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace Halcyne {

// Places, draws and stores arrows that run from a tail to a head, anchored to an atom or a ring
// plane or spanned between two free points. The shared base keeps the OIDs of tail point, head
// point and anchor; construction, copying and loading all end in RegisterPoints, which sets and
// watches them. Calculate asks the class's PlaceFromAnchor for both ends, or without a placing
// anchor pulls the head to the stored length from the tail, and writes the result to the fields
// and points. Location getters and drawing call Recalculate before they read the ends.
HALCYNE_IMPLEMENT_QUERY_TERM(AcceptorFeature, GeometryMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(DonorFeature, GeometryMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(RingAromaticFeature, GeometryMonitor)

const Color AcceptorFeature::AcceptorColor = Color::Green();
const Color DonorFeature::DonorColor = Color::Magenta();
const Color RingAromaticFeature::RingAromaticColor = Color(255, 162, 0);

namespace {

// Also the starting length of a donor arrow, despite the name.
constexpr double kAcceptorLength = 2.4;
constexpr double kRingLength = 3.0;
constexpr double kShaftShare = 0.7;
constexpr double kFeatureConeRadius = 0.2;
constexpr double kFeatureShaftRadius = 0.1;
constexpr double kArrowLabelLift = 0.4;
// Below this a head direction has none left and a perpendicular one is taken.
constexpr double kShortestDirection = 0.001;
// Tetrahedral angle in degrees, to which the two lone pairs of an atom with two neighbours are
// opened.
constexpr double kLonePairAngle = 109.5;

bool IsFiniteLocation(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// The plain cross product (zero for parallel vectors).
Point3d LonePairCross(const Point3d& a, const Point3d& b)
{
    const double ax = a.GetX(), ay = a.GetY(), az = a.GetZ();
    const double bx = b.GetX(), by = b.GetY(), bz = b.GetZ();
    return Point3d(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

// v turned right-handedly by the angle (degrees) about the axis; a zero axis turns nothing.
Point3d Rotated(const Point3d& v, const Point3d& axis, double degrees)
{
    return v * Matrix3x3(axis, degrees);
}

Point3d Unit(Point3d v)
{
    return v.Normalize();
}

// The head direction's last step: a direction too short to point anywhere (or not finite)
// becomes one at right angles to it, (1, 1, 1)/sqrt(3) for none at all.
Point3d HeadFrom(const Point3d& tail, Point3d direction, double length)
{
    // The finiteness test comes first because a NaN length compares false with everything and
    // would slip past the length test.
    if (!IsFiniteLocation(direction))
        direction = Point3d();
    if (direction.Length() < kShortestDirection)
        direction = direction.Normal();
    return tail + Unit(direction) * length;
}

Point3d NeighbourPosition(const Bondable* b)
{
    return b != nullptr ? b->GetXYZ() : Point3d();
}

bool SetLengthText(DirectionalFeature& feature, const std::string& text)
{
    std::istringstream in(text);
    double length = 0;
    // Only the start of the text has to be a number: "2.5 A" gives 2.5. Infinite values and
    // magnitudes above kMaxLength are refused, and the feature then keeps its length.
    if (!(in >> length) || !std::isfinite(length) || std::fabs(length) > DirectionalFeature::kMaxLength)
        return false;
    feature.SetLength(length);
    return true;
}

const ShownPropertyList<DirectionalFeature> kDirectionalShown{
    {"Length", [](const DirectionalFeature& f) { return FormatText("%.3lf", f.GetLength()); }, SetLengthText, 3,
     [](const DirectionalFeature& f) {
         return ObjectProperty("Length", f.GetLength(), 3, ObjectProperty::Text);
     }},
};

const char* const kLonePairTexts[] = {"Projection", "First Lone Pair", "Second Lone Pair", "Third Lone Pair"};

std::string LonePairText(const AcceptorFeature& f)
{
    // The orientation is read from files as a bare integer, so a value outside 0 to 3 can occur;
    // it gives an empty text and no read past the table's end.
    const auto o = static_cast<int32_t>(f.GetOrientation());
    return o >= 0 && o <= 3 ? kLonePairTexts[o] : "";
}

// "first...", "second...", "third..." in any case; anything else is the projection.
bool SetLonePairText(AcceptorFeature& f, const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Projection is preset and the function returns true for any text, so an unknown word resets
    // the orientation and is not reported as an error.
    auto o = AcceptorFeature::Orientation::Projection;
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test:
    // "First Lone Pair" and "first" both pass, "the first" does not.
    if (lower.rfind("first", 0) == 0)
        o = AcceptorFeature::Orientation::FirstLonePair;
    else if (lower.rfind("second", 0) == 0)
        o = AcceptorFeature::Orientation::SecondLonePair;
    else if (lower.rfind("third", 0) == 0)
        o = AcceptorFeature::Orientation::ThirdLonePair;
    f.SetOrientation(o);
    return true;
}

const ShownPropertyList<AcceptorFeature> kAcceptorShown{
    {"Orientation", LonePairText, SetLonePairText, 3,
     [](const AcceptorFeature& f) {
         ObjectProperty property("Orientation", LonePairText(f), 3, ObjectProperty::Choice);
         property.SetAllValues({kLonePairTexts[0], kLonePairTexts[1], kLonePairTexts[2], kLonePairTexts[3]});
         return property;
     }},
};

// A location stored as a point in a byte block; a short block fails the load, a partial read
// changes nothing.
void ReadLocation(CArchive& ar, Point3d& location)
{
    Point3d read;
    ar >> read;
    location = read;
}

} // namespace

// The stored properties every directional class declares, under its own names.
#define HALCYNE_DIRECTIONAL_PROPERTIES(C, tailLocation, headLocation, tail, head, anchor, length)             \
    prop::Block(                                                                                               \
        tailLocation, [](const C& f, CArchive& ar) { ar << f.m_tailLocation; },                                \
        [](C& f, CArchive& ar) { ReadLocation(ar, f.m_tailLocation); }),                                       \
        prop::Block(                                                                                           \
            headLocation, [](const C& f, CArchive& ar) { ar << f.m_headLocation; },                            \
            [](C& f, CArchive& ar) { ReadLocation(ar, f.m_headLocation); }),                                   \
        prop::Value(                                                                                           \
            tail, [](const C& f) { return static_cast<Object*>(f.TailPoint()); },                              \
            [](C& f, Base* b) { f.TakeLoadedReference(Reference::Tail, b); }),                                 \
        prop::Value(                                                                                           \
            head, [](const C& f) { return static_cast<Object*>(f.HeadPoint()); },                              \
            [](C& f, Base* b) { f.TakeLoadedReference(Reference::Head, b); }),                                 \
        prop::Value(                                                                                           \
            anchor, [](const C& f) { return f.AnchorObject(); },                                               \
            [](C& f, Base* b) { f.TakeLoadedReference(Reference::Anchor, b); }),                               \
        prop::Value(                                                                                           \
            length, [](const C& f) { return f.m_length; }, [](C& f, double v) { f.m_length = v; })

// The three lists share the macro's fields and differ in the stored names. These names are part of
// the file format: a renamed entry would no longer match what existing documents hold.
const PropertyList<AcceptorFeature> AcceptorFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&AcceptorFeature::m_orientation>("AcceptorFeature Orientation"),
    HALCYNE_DIRECTIONAL_PROPERTIES(AcceptorFeature, "AcceptorFeature Tail Point3d", "AcceptorFeature Head Point3d",
                                   "AcceptorFeature Tail", "AcceptorFeature Head", "AcceptorFeature Atom",
                                   "AcceptorFeature Length"),
}};

const PropertyList<DonorFeature> DonorFeature::kProperties{NameMatch::IgnoreCase, {
    HALCYNE_DIRECTIONAL_PROPERTIES(DonorFeature, "DonorFeature Tail Point3d", "DonorFeature Head Point3d",
                                   "DonorFeature Tail", "DonorFeature Head", "DonorFeature Atom",
                                   "DonorFeature Length"),
}};

const PropertyList<RingAromaticFeature> RingAromaticFeature::kProperties{NameMatch::IgnoreCase, {
    HALCYNE_DIRECTIONAL_PROPERTIES(RingAromaticFeature, "RingAromaticFeature Centroid", "RingAromaticFeature Normal",
                                   "RingAromaticFeature Centroid Object", "RingAromaticFeature Normal Object",
                                   "RingAromaticFeature Plane Object", "RingAromaticFeature Length"),
}};

#undef HALCYNE_DIRECTIONAL_PROPERTIES

// DirectionalFeature

DirectionalFeature::DirectionalFeature(double length) : m_length(length) {}

DirectionalFeature::DirectionalFeature(Object* parent, double length) : GeometryMonitor(parent), m_length(length) {}

void DirectionalFeature::SetLength(double length)
{
    m_length = length;
    // The ends are not moved here; the raised flag makes the next Recalculate place them at the
    // new length.
    SetNeedsRecalc(true);
}

PointFeature* DirectionalFeature::ResolvePoint(uint32_t oid) const
{
    // The OID is looked up at each use, and the null and type checks cover an object that is gone
    // or is no point feature; 0 stands for none.
    Object* o = oid != 0 ? Object::GetObject(oid) : nullptr;
    return o != nullptr && o->IsA(PointFeature::classType) ? static_cast<PointFeature*>(o) : nullptr;
}

Object* DirectionalFeature::AnchorObject() const
{
    return ResolveAnchor();
}

bool DirectionalFeature::AnchorPlaces(const Object&) const
{
    return true;
}

Point3d DirectionalFeature::HeadLocation() const
{
    // The cast lets a const getter run the pending calculation, so the caller sees the head for
    // the current anchor, points and length.
    const_cast<DirectionalFeature*>(this)->Recalculate();
    return m_headLocation;
}

Point3d DirectionalFeature::TailLocation() const
{
    const_cast<DirectionalFeature*>(this)->Recalculate();
    return m_tailLocation;
}

Point3d DirectionalFeature::GetXYZ() const
{
    const_cast<DirectionalFeature*>(this)->Recalculate();
    return Geometric3d::GetXYZ();
}

Point3d DirectionalFeature::GetAnnotationXYZ() const
{
    return HeadLocation() + Point3d(0, 0, kArrowLabelLift);
}

void DirectionalFeature::RegisterPoints(PointFeature* tail, PointFeature* head, Object* anchor)
{
    // All three are cleared first, so a null argument ends up as 0 and not as the reference held
    // before.
    m_tailPoint = 0;
    m_headPoint = 0;
    m_anchor = 0;
    const std::pair<Object*, uint32_t*> references[] = {
        {tail, &m_tailPoint}, {head, &m_headPoint}, {anchor, &m_anchor}};
    for (const auto& [object, field] : references) {
        if (object == nullptr)
            continue;
        *field = object->GetOID();
        RegisterTreeEvent(object, Geometric::classType, Geometric::Moved, false, nullptr);
    }
    // For classes that watch neighbours, the atoms bonded to the anchor matter too: they set the
    // head's direction, so moving one turns the arrow while the anchor stays put.
    if (anchor == nullptr || !WatchesNeighbours() || !anchor->IsA(Bondable::classType))
        return;
    const auto* atom = static_cast<const Bondable*>(anchor);
    for (int i = 0; i < atom->GetNumAttached(); ++i) {
        if (Bondable* neighbour = atom->GetAttached(i))
            RegisterTreeEvent(neighbour, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

void DirectionalFeature::MakePoints(const char* headSuffix, const char* headType, const char* tailSuffix,
                                    const char* tailType, PointFeature*& head, PointFeature*& tail)
{
    const OrdCollection none;
    head = new PointFeature(this, none);
    // The feature's own label must be set before this call: with "Acceptor" and "_head" the point
    // is named "Acceptor_head".
    head->SetLabel(GetLabel() + headSuffix);
    head->SetType(headType);
    tail = new PointFeature(this, none);
    tail->SetLabel(GetLabel() + tailSuffix);
    tail->SetType(tailType);
}

void DirectionalFeature::BuildOnAtom(Atom* atom, const Identity& identity)
{
    SetLabel(identity.label);
    SetColor(identity.color);
    PointFeature* head = nullptr;
    PointFeature* tail = nullptr;
    MakePoints("_head", identity.headType, "_tail", identity.tailType, head, tail);
    if (atom != nullptr) {
        Point3d h;
        Point3d t;
        // A virtual call made while a derived constructor runs. It reaches that class's override
        // because the body of the derived constructor has already begun; from the
        // DirectionalFeature constructor it would not.
        PlaceFromAnchor(*atom, h, t);
        head->SetXYZ(h);
        tail->SetXYZ(t);
    }
    RegisterPoints(tail, head, atom);
}

void DirectionalFeature::BuildFromPoints(PointFeature* tail, PointFeature* head, const Identity& identity,
                                         bool lengthFromPoints)
{
    SetLabel(identity.label);
    // A point above the feature cannot become its child.
    for (PointFeature* point : {tail, head}) {
        if (point != nullptr && !HasAncestor(point))
            point->SetParent(this);
    }
    // The distance is taken before the first calculation, which would otherwise pull the head to
    // the default length. Points 5 apart give an acceptor a length of 5 and leave the head in
    // place.
    if (lengthFromPoints && tail != nullptr && head != nullptr)
        SetLength(tail->GetXYZ().Distance(head->GetXYZ()));
    if (head != nullptr)
        head->SetType(identity.headType);
    if (tail != nullptr)
        tail->SetType(identity.tailType);
    SetColor(identity.color);
    RegisterPoints(tail, head, nullptr);
}

// Values that are no numbers (a damaged length, a point placed nowhere) are never stored: the
// locations and points keep what they had.
void DirectionalFeature::Calculate()
{
    Object* anchor = AnchorObject();
    PointFeature* tail = TailPoint();
    PointFeature* head = HeadPoint();
    // Starting from the stored ends means that whatever is not replaced below, such as the tail
    // when there is no tail point, keeps its old value.
    Point3d headLocation = m_headLocation;
    Point3d tailLocation = m_tailLocation;
    const bool anchored = anchor != nullptr && AnchorPlaces(*anchor);
    if (anchored) {
        PlaceFromAnchor(*anchor, headLocation, tailLocation);
    } else {
        if (tail != nullptr)
            tailLocation = tail->GetXYZ();
        if (head != nullptr) {
            // The head point gives only the direction; its distance is set to m_length. With the
            // tail at (0, 0, 0), a head at (0, 0, 5) and a length of 3 the head goes to (0, 0, 3).
            Point3d d = head->GetXYZ() - tailLocation;
            d.ChangeLength(m_length);
            headLocation = tailLocation + d;
        }
    }
    const bool tailFinite = IsFiniteLocation(tailLocation);
    const bool headFinite = IsFiniteLocation(headLocation);
    if (tailFinite)
        m_tailLocation = tailLocation;
    if (headFinite)
        m_headLocation = headLocation;
    if (tail != nullptr) {
        // While an anchor places the ends, moving a point by hand would be undone by the next
        // calculation, so the points are locked; without one they are the input and must stay
        // movable.
        tail->SetMovable(!anchored);
        // A free tail point is where the value came from, so it is written back only when
        // anchored; the head is written in both cases, because its distance may have changed.
        if (anchored && tailFinite)
            tail->Geometric3d::SetXYZ(m_tailLocation);
    }
    if (head != nullptr) {
        head->SetMovable(!anchored);
        if (headFinite)
            head->Geometric3d::SetXYZ(m_headLocation);
    }
    Geometric3d::SetXYZ(m_headLocation);
    // Last, because AcceptorFeature::GetHeadAndTailLocations can raise the flag again through
    // SetOrientation while placing.
    SetNeedsRecalc(false);
}

void DirectionalFeature::NormalDisplay(DisplayList3D& list)
{
    Recalculate();
    const Point3d t = m_tailLocation;
    const Point3d h = m_headLocation;
    // The stored ends can still be unusable, for instance when read from a file, since Calculate
    // only refuses new values.
    if (!IsFiniteLocation(t) || !IsFiniteLocation(h))
        return;
    const Color color = GetDrawingColor();
    // Where the shaft ends and the cone begins: for t = (0, 0, 0) and h = (0, 0, 2.4) that is z =
    // 1.68.
    const Point3d p = t + (h - t) * kShaftShare;
    list.Add(ConePrimitive(p, h, color, kFeatureConeRadius, GetOID()));
    list.Add(CylinderPrimitive(t, color, p, color, kFeatureShaftRadius, GetOID()));
}

// The copy's fields still name the source's objects: each that lies in the copied tree is
// replaced by its copy, which the copy then watches.
void DirectionalFeature::DeepenShallowCopy()
{
    // The sources are looked up before the base class deepens the copy and before RegisterPoints
    // clears the fields that name them.
    Object* const sources[] = {TailPoint(), HeadPoint(), AnchorObject()};
    GeometryMonitor::DeepenShallowCopy();
    const TreeNode* root = GetCopyRoot();
    Object* copies[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Object* source = sources[i];
        // Only the copy root itself and objects below it are replaced by their copies. Anything
        // outside, and everything when there is no copy root, stays null here, so the copy holds
        // no reference to it.
        if (source == nullptr || root == nullptr ||
            (static_cast<const TreeNode*>(source) != root && !source->HasAncestor(root)))
            continue;
        copies[i] = dynamic_cast<Object*>(source->Copy());
    }
    const auto asPoint = [](Object* o) {
        return o != nullptr && o->IsA(PointFeature::classType) ? static_cast<PointFeature*>(o) : nullptr;
    };
    RegisterPoints(asPoint(copies[0]), asPoint(copies[1]), copies[2]);
}

void DirectionalFeature::TakeLoadedReference(Reference which, Base* reference)
{
    // The first reference of a load fills the array with the present OIDs, so an entry missing
    // from the file keeps what the feature had. The fields themselves change only in
    // FinishLoading, when objects stored later in the document exist too.
    if (!m_loadPending) {
        m_loaded = {m_tailPoint, m_headPoint, m_anchor};
        m_loadPending = true;
    }
    auto* object = dynamic_cast<Object*>(reference);
    // A reference to the feature itself counts as none; it could not serve as its own end or
    // anchor.
    m_loaded[static_cast<std::size_t>(which)] = object != nullptr && object != this ? object->GetOID() : 0u;
}

void DirectionalFeature::EndLoadedObject(PropertyArchive& archive)
{
    // Without a loaded reference there is nothing to settle, so FinishObject is not called.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading() && m_loadPending)
        archive.FinishObject(this);
}

// Once the document is in place: the references that name a point feature (or an anchor of
// the class's kind) are watched; anything else counts as none.
void DirectionalFeature::FinishLoading(unsigned schema)
{
    GeometryMonitor::FinishLoading(schema);
    if (!m_loadPending)
        return;
    m_loadPending = false;
    PointFeature* tail = ResolvePoint(m_loaded[0]);
    PointFeature* head = ResolvePoint(m_loaded[1]);
    // ResolveAnchor is virtual and reads m_anchor, so the loaded OID is put there for the length
    // of the call: each class then applies its own type test, Atom or PlaneMonitor. The old value
    // is put back before RegisterPoints sets the final one.
    const uint32_t kept = m_anchor;
    m_anchor = m_loaded[2];
    Object* anchor = ResolveAnchor();
    m_anchor = kept;
    RegisterPoints(tail, head, anchor);
}

void DirectionalFeature::SerializeFields(CArchive& ar, bool readFields)
{
    if (ar.IsStoring()) {
        // Writing order and the reading order below must match: tail and head locations, then
        // tail, head and anchor objects, then the length.
        ar << m_tailLocation << m_headLocation;
        ar.WriteObject(TailPoint());
        ar.WriteObject(HeadPoint());
        ar.WriteObject(AnchorObject());
        ar << m_length;
        return;
    }
    // The caller decides by schema whether the fields follow in the stream; reading them from data
    // that lacks them would consume bytes that belong to whatever comes next.
    if (!readFields)
        return;
    Point3d tailLocation;
    Point3d headLocation;
    ar >> tailLocation >> headLocation;
    Object* read[3] = {};
    for (Object*& object : read) {
        object = dynamic_cast<Object*>(ar.ReadObject(nullptr));
        if (object == this)
            object = nullptr;
    }
    double length = 0;
    ar >> length;
    // The members are set only after the last read, so an archive exception on the way leaves them
    // as they were.
    m_tailLocation = tailLocation;
    m_headLocation = headLocation;
    m_length = length;
    PointFeature* tail = read[0] != nullptr ? ResolvePoint(read[0]->GetOID()) : nullptr;
    PointFeature* head = read[1] != nullptr ? ResolvePoint(read[1]->GetOID()) : nullptr;
    // Placed here only so that ResolveAnchor can test its type; RegisterPoints clears it and
    // stores the accepted anchor's OID.
    m_anchor = read[2] != nullptr ? read[2]->GetOID() : 0u;
    Object* anchor = ResolveAnchor();
    RegisterPoints(tail, head, anchor);
    SetNeedsRecalc(true);
}

std::string DirectionalFeature::GetPropertyAsString(const std::string& name) const
{
    return kDirectionalShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool DirectionalFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDirectionalShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty DirectionalFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDirectionalShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int DirectionalFeature::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kDirectionalShown.List(*this, properties);
}

// AcceptorFeature

AcceptorFeature::AcceptorFeature() : DirectionalFeature(kAcceptorLength) {}

AcceptorFeature::AcceptorFeature(Object* parent, Atom* atom) : DirectionalFeature(parent, kAcceptorLength)
{
    BuildOnAtom(atom, {"Acceptor", AcceptorColor, "HBAcceptor_Head", "HBAcceptor_Tail"});
}

AcceptorFeature::AcceptorFeature(Object* parent, PointFeature* tail, PointFeature* head)
    : DirectionalFeature(parent, kAcceptorLength)
{
    BuildFromPoints(tail, head, {"Acceptor", AcceptorColor, "HBAcceptor_Head", "HBAcceptor_Tail"}, true);
}

bool AcceptorFeature::CanCreate(const OrdCollection& selection)
{
    if (selection.GetSize() != 1)
        return false;
    const Object* o = selection.GetAt(0);
    return o != nullptr && o->IsA(Atom::classType) && static_cast<const Atom*>(o)->IsHBondAcceptor();
}

std::unique_ptr<Base> AcceptorFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new AcceptorFeature(*this));
}

void AcceptorFeature::RegisterObjects(PointFeature* tail, PointFeature* head, Atom* atom)
{
    RegisterPoints(tail, head, atom);
}

Atom* AcceptorFeature::GetAcceptorAtom() const
{
    return static_cast<Atom*>(ResolveAnchor());
}

Object* AcceptorFeature::ResolveAnchor() const
{
    Object* o = m_anchor != 0 ? Object::GetObject(m_anchor) : nullptr;
    return o != nullptr && o->IsA(Atom::classType) ? o : nullptr;
}

bool AcceptorFeature::AnchorPlaces(const Object& anchor) const
{
    // An oxygen loaded without its hydrogens has no bond to give a direction, so its feature is
    // placed by its points instead.
    return static_cast<const Atom&>(anchor).GetNumAttached() > 0;
}

void AcceptorFeature::PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail)
{
    GetHeadAndTailLocations(static_cast<const Atom*>(&anchor), head, tail);
}

void AcceptorFeature::SetOrientation(Orientation orientation)
{
    m_orientation = orientation;
    SetNeedsRecalc(true);
}

void AcceptorFeature::GetHeadAndTailLocations(const Atom* atom, Point3d& head, Point3d& tail)
{
    if (atom == nullptr)
        return;
    // Reference directions of a local frame: trigonal and tetrahedral.
    static const Point3d d[3] = {Point3d(1, 0, 0), Point3d(-0.5, 0.866, 0), Point3d(-0.5, -0.866, 0)};
    // e[0] stands for the bond to the neighbour; e[1] to e[3] lie about 109.5 degrees from it
    // (cosine -0.3338) and are indexed directly by the orientation values 1 to 3.
    static const Point3d e[4] = {Point3d(1, 0, 0), Point3d(-0.3338, 0.9426, 0), Point3d(-0.3338, -0.4713, 0.8164),
                                 Point3d(-0.3338, -0.4713, -0.8164)};
    tail = atom->GetXYZ();
    Point3d h;
    const int n = atom->GetNumAttached();
    const int lonePairs = atom->GetNumLonePairs();
    const int total = n + lonePairs;
    // Without a neighbour there is no bond to orient by: h stays (0, 0, 0).
    const Point3d b = n > 0 ? tail - NeighbourPosition(atom->GetAttached(0)) : Point3d();
    const bool hasBond = n > 0 && b.Length() > 0;
    const int o = static_cast<int32_t>(m_orientation);
    // The rotation that turns the frame's first direction onto the bond towards the neighbour.
    const auto frameRotation = [&b]() {
        // b runs from the neighbour to the atom, so a turn of 180 - theta about b x (1, 0, 0)
        // takes (1, 0, 0) onto -b, the direction of the neighbour. For b = (0, 1, 0) theta is 90,
        // the axis is (0, 0, -1) and (1, 0, 0) goes to (0, -1, 0).
        const double theta = Angle(b, Point3d::origin, Point3d(1, 0, 0));
        // When b is parallel to the x axis the cross product vanishes, so z serves as the axis:
        // theta 0 turns by 180 degrees, theta 180 by none.
        Point3d axis = theta > 0.00001 && theta < 179.99999 ? LonePairCross(b, Point3d(1, 0, 0)) : Point3d(0, 0, 1);
        axis.Normalize();
        return Matrix3x3(axis, 180 - theta);
    };
    // A carbonyl oxygen with one neighbour and two lone pairs gets here; orientations 1 and 2 give
    // directions 120 degrees from its bond.
    if (total == 3 && hasBond) {
        const Matrix3x3 r = frameRotation();
        if (o == 1)
            h = d[1] * r;
        else if (o == 2)
            h = d[2] * r;
        else {
            // There is no third lone pair in this case, so orientation 3 is set back to Projection
            // and the property text follows what is drawn.
            SetOrientation(Orientation::Projection);
            h = Unit(b);
        }
    } else if (total == 4 && lonePairs == 3 && hasBond) {
        const Matrix3x3 r = frameRotation();
        if (o >= 1 && o <= 3)
            h = e[o] * r;
        else {
            SetOrientation(Orientation::Projection);
            // e[0] * r points to the neighbour; negated, it points away from it, midway between
            // the three lone pairs.
            h = Unit(-(e[0] * r));
        }
    } else if (total == 4 && lonePairs == 2 && n >= 2) {
        const Point3d b1 = Unit(b);
        const Point3d b2 = Unit(tail - NeighbourPosition(atom->GetAttached(1)));
        // b1 and b2 point from the neighbours to the atom, so the negated sum points back to the
        // neighbours' side along the bisector.
        const Point3d u = Unit(-(b1 + b2));
        // Neighbours in line with the atom leave no plane to put the lone pairs about.
        if (u.Length() > 0) {
            // A quarter turn about the bisector moves both directions from the bond plane into the
            // plane at right angles to it, where the lone pairs lie. The angle between them, phi,
            // stays the bond angle.
            const Point3d q1 = Rotated(b1, u, 90);
            const Point3d q2 = Rotated(b2, u, 90);
            const double phi = Angle(q1, Point3d::origin, q2);
            const Point3d c = LonePairCross(q1, q2);
            // Half the missing angle goes to each side: for a bond angle of 104.5, t is (109.5 -
            // 104.5) / 2 = 2.5, and turning q1 and q2 apart by 2.5 each gives 109.5. A phi above
            // 109.5 makes t negative and closes them.
            const double t = (kLonePairAngle - phi) * 0.5;
            const Point3d l1 = Rotated(q1, -c, t);
            const Point3d l2 = Rotated(q2, c, t);
            if (o == 1)
                h = l1;
            else if (o == 2)
                h = l2;
            else {
                SetOrientation(Orientation::Projection);
                h = Unit(l1 + l2);
            }
        }
    } else if (total == 4 && lonePairs == 1 && n >= 3) {
        // Three unit vectors, each pointing from a neighbour to the atom, add up towards the open
        // side of the pyramid. With a single lone pair the orientation plays no part and is left
        // as it is.
        for (int i = 0; i < 3; ++i)
            h = h + Unit(tail - NeighbourPosition(atom->GetAttached(i)));
        h = Unit(h);
    }
    // Atoms that match no branch arrive with h still zero, and HeadFrom picks a direction for
    // them.
    head = HeadFrom(tail, h, m_length);
}

void AcceptorFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
    EndLoadedObject(archive);
}

// The orientation at every schema; the rest only above schema 3.
void AcceptorFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_orientation);
    } else {
        int32_t orientation = 0;
        ar >> orientation;
        m_orientation = static_cast<Orientation>(orientation);
    }
    // Storing writes all fields whatever the flag; on loading, schema 3 and below are taken to
    // hold nothing after the orientation.
    SerializeFields(ar, ar.GetObjectSchema() > 3);
}

std::string AcceptorFeature::GetPropertyAsString(const std::string& name) const
{
    return kAcceptorShown.Text(*this, name, [&] { return DirectionalFeature::GetPropertyAsString(name); });
}

bool AcceptorFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kAcceptorShown.Set(*this, name, value, [&] { return DirectionalFeature::SetPropertyFromString(name, value); });
}

ObjectProperty AcceptorFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kAcceptorShown.Describe(*this, name,
                                   [&] { return DirectionalFeature::GetPropertyAsObjectProperty(name); });
}

int AcceptorFeature::GetProperties(ObjectPropertyArray& properties) const
{
    DirectionalFeature::GetProperties(properties);
    return kAcceptorShown.List(*this, properties);
}

// DonorFeature

DonorFeature::DonorFeature() : DirectionalFeature(kAcceptorLength) {}

DonorFeature::DonorFeature(Object* parent, Atom* atom) : DirectionalFeature(parent, kAcceptorLength)
{
    BuildOnAtom(atom, {"Donor", DonorColor, "HBDonor_Head", "HBDonor_Tail"});
}

DonorFeature::DonorFeature(Object* parent, PointFeature* tail, PointFeature* head)
    : DirectionalFeature(parent, kAcceptorLength)
{
    BuildFromPoints(tail, head, {"Donor", DonorColor, "HBDonor_Head", "HBDonor_Tail"}, true);
}

bool DonorFeature::CanCreate(const OrdCollection& selection)
{
    if (selection.GetSize() != 1)
        return false;
    const Object* o = selection.GetAt(0);
    if (o == nullptr || !o->IsA(Atom::classType))
        return false;
    const auto* atom = static_cast<const Atom*>(o);
    // Only the hydrogen itself can be selected: its position is the tail, and the bond to its
    // neighbour gives the direction.
    return atom->IsHBondDonor() && atom->GetElementType() == ElementHydrogen;
}

std::unique_ptr<Base> DonorFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new DonorFeature(*this));
}

void DonorFeature::RegisterObjects(PointFeature* tail, PointFeature* head, Atom* atom)
{
    RegisterPoints(tail, head, atom);
}

Atom* DonorFeature::GetDonorAtom() const
{
    return static_cast<Atom*>(ResolveAnchor());
}

Object* DonorFeature::ResolveAnchor() const
{
    Object* o = m_anchor != 0 ? Object::GetObject(m_anchor) : nullptr;
    return o != nullptr && o->IsA(Atom::classType) ? o : nullptr;
}

void DonorFeature::PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail)
{
    GetHeadAndTailLocations(static_cast<const Atom*>(&anchor), head, tail);
}

void DonorFeature::GetHeadAndTailLocations(const Atom* atom, Point3d& head, Point3d& tail) const
{
    if (atom == nullptr)
        return;
    tail = atom->GetXYZ();
    Point3d h;
    // With one neighbour the sum is the bond direction continued outwards: a hydrogen at (1, 0, 0)
    // bonded to an atom at the origin gets its head at (3.4, 0, 0) with length 2.4. With no
    // neighbour the sum is zero and HeadFrom chooses.
    for (int i = 0; i < atom->GetNumAttached(); ++i)
        h = h + Unit(tail - NeighbourPosition(atom->GetAttached(i)));
    head = HeadFrom(tail, h, m_length);
}

void DonorFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
    EndLoadedObject(archive);
}

void DonorFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    SerializeFields(ar, ar.GetObjectSchema() > 3);
}

// RingAromaticFeature

RingAromaticFeature::RingAromaticFeature() : DirectionalFeature(kRingLength) {}

RingAromaticFeature::RingAromaticFeature(Object* parent, const OrdCollection& atoms)
    : DirectionalFeature(parent, kRingLength)
{
    SetLabel("RingAromatic");
    SetColor(RingAromaticColor);
    auto* plane = new PlaneMonitor(this, atoms);
    PointFeature* normal = nullptr;
    PointFeature* centroid = nullptr;
    MakePoints("_normal", "Ring_Aromatic_Normal", "_centroid", "Ring_Aromatic_Centroid", normal, centroid);
    const Point3d centre = plane->GetXYZ();
    centroid->SetXYZ(centre);
    // The centroid is placed now; the normal point gets its place from the first Calculate,
    // through PlaceFromAnchor.
    m_tailLocation = centre;
    RegisterObjects(centroid, normal, plane);
}

// The length stays 3.0: the first calculation pulls the normal point onto it.
RingAromaticFeature::RingAromaticFeature(Object* parent, PointFeature* centroid, PointFeature* normal)
    : DirectionalFeature(parent, kRingLength)
{
    BuildFromPoints(centroid, normal, {"RingAromatic", RingAromaticColor, "Ring_Aromatic_Normal", "Ring_Aromatic_Centroid"},
                    false);
}

bool RingAromaticFeature::CanCreate(const OrdCollection& selection)
{
    if (selection.GetSize() < 2)
        return false;
    int atoms = 0;
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o == nullptr || !o->IsA(Atom::classType))
            continue;
        const auto* atom = static_cast<const Atom*>(o);
        // One atom outside a ring or not sp2 refuses the whole selection, while objects that are
        // not atoms are passed over.
        if (!atom->IsInRing() || atom->GetHybridization() != Atom::Sp2)
            return false;
        ++atoms;
    }
    return atoms > 0;
}

std::unique_ptr<Base> RingAromaticFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new RingAromaticFeature(*this));
}

void RingAromaticFeature::RegisterObjects(PointFeature* centroid, PointFeature* normal, PlaneMonitor* plane)
{
    RegisterPoints(centroid, normal, plane);
}

PlaneMonitor* RingAromaticFeature::GetRingAromaticPlane() const
{
    return static_cast<PlaneMonitor*>(ResolveAnchor());
}

Object* RingAromaticFeature::ResolveAnchor() const
{
    Object* o = m_anchor != 0 ? Object::GetObject(m_anchor) : nullptr;
    return o != nullptr && o->IsA(PlaneMonitor::classType) ? o : nullptr;
}

void RingAromaticFeature::PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail)
{
    GetNormalAndCentroidLocations(static_cast<PlaneMonitor*>(&anchor), head, tail);
}

void RingAromaticFeature::GetNormalAndCentroidLocations(PlaneMonitor* plane, Point3d& normal, Point3d& centroid) const
{
    if (plane == nullptr)
        return;
    centroid = plane->GetXYZ();
    // The normal is brought to unit length before scaling: centroid (1, 1, 0) with plane normal
    // (0, 0, 2) and length 3 gives (1, 1, 3).
    normal = centroid + Unit(plane->GetNormal()) * m_length;
}

void RingAromaticFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
    EndLoadedObject(archive);
}

void RingAromaticFeature::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    // The flag is true at every schema, so a load expects the fields in the stream without a
    // version test.
    SerializeFields(ar, true);
}

} // namespace Halcyne
