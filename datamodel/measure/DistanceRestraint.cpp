// DistanceRestraint: the private monitors (made, copied, loaded and owned), the ordered pairs of
// constants and the drawing through the monitors.
#include "datamodel/measure/DistanceRestraint.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/ValueText.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/NumberText.h"

#include <algorithm>

namespace Halcyne {

// Holds a restraint on the distance between two groups, with the monitors serving both as the
// measuring device and as the record of which atoms belong to each group. The constructors and
// DeepenShallowCopy build them through CreateMonitors, while loading claims them from the archive
// and leaves the deletion watches to FinishLoading. Measuring, storing and drawing reach the
// distance monitor through LiveDistanceMonitor, because its raw pointer may outlive it. Replacing
// the monitors has a fixed order: read the old items, stop watching, delete, then create. The
// property table at the end edits one number of a pair at a time and relies on the sorting
// setters.
HALCYNE_IMPLEMENT_CLASS(DistanceRestraint, Restraint)

namespace {

// The members of a collection to measure: atoms, or for copies every positioned object.
OrdCollection MonitorItems(const BaseCollection& objects, bool atomsOnly)
{
    OrdCollection items;
    CollectionIterator it(&objects);
    while (Object* o = it.GetNext()) {
        // With atomsOnly false, positioned objects that are not atoms stay in the group. With it
        // true they are dropped silently, so a group can come out empty.
        if (o->IsA(atomsOnly ? Atom::classType : Geometric::classType))
            items.Add(o);
    }
    return items;
}

// The items of a monitor, in order: within a tree copy their counterparts inside the copy.
OrdCollection ItemsForCopy(const Monitor& monitor)
{
    OrdCollection items;
    const bool inCopy = TreeNode::GetCopyRoot() != nullptr;
    for (int i = 0; i < monitor.GetNumItemsMonitoring(); ++i) {
        Object* item = monitor.GetItem(i);
        // CopiedMember maps an original to its counterpart. A null result is dropped below, so the
        // new group may be shorter than the old one but keeps its order.
        if (inCopy)
            item = BaseCollection::CopiedMember(item);
        if (item != nullptr)
            items.Add(item);
    }
    return items;
}

// Appends to out without clearing it, which lets GetAtoms gather both groups in one collection.
// Positioned items that are not atoms are passed over, and a null monitor adds nothing.
void AtomItems(const Monitor* monitor, BaseCollection& out)
{
    if (monitor == nullptr)
        return;
    for (int i = 0; i < monitor->GetNumItemsMonitoring(); ++i) {
        Object* item = monitor->GetItem(i);
        if (item != nullptr && item->IsA(Atom::classType))
            out.Add(item);
    }
}

void WriteReference(PropertyArchive& archive, const std::string& cls, const std::string& name, Base* object)
{
    StoreProperty(archive, cls, name, PropertyStorageObject(object));
}

} // namespace

// The stored form: the monitors go out as object references and come back through
// ClaimLoadedMonitor, which hands over ownership. The five numbers are bound straight to their
// members, not to the sorting setters.
const PropertyList<DistanceRestraint> DistanceRestraint::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("Centroid Monitor One",
           [](DistanceRestraint& r, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               WriteReference(archive, cls, name, r.m_one.get());
           },
           [](DistanceRestraint& r, PropertyArchive& archive) {
               // A monitor already held is kept, so a repeated property cannot destroy one that
               // the distance monitor is built on. The downcast rests on the class type named in
               // the claim.
               if (!r.m_one)
                   r.m_one.reset(static_cast<CentroidMonitor*>(
                       ClaimLoadedMonitor(archive, CentroidMonitor::classType).release()));
           }),
    prop::Custom("Centroid Monitor Two",
           [](DistanceRestraint& r, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               WriteReference(archive, cls, name, r.m_two.get());
           },
           [](DistanceRestraint& r, PropertyArchive& archive) {
               if (!r.m_two)
                   r.m_two.reset(static_cast<CentroidMonitor*>(
                       ClaimLoadedMonitor(archive, CentroidMonitor::classType).release()));
           }),
    prop::Custom("Distance Monitor",
           [](DistanceRestraint& r, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               // Asking for the live monitor writes null for one that is gone, where the raw
               // pointer would be stale.
               WriteReference(archive, cls, name, r.LiveDistanceMonitor());
           },
           [](DistanceRestraint& r, PropertyArchive& archive) {
               if (r.LiveDistanceMonitor() != nullptr)
                   return;
               if (std::unique_ptr<Monitor> claimed = ClaimLoadedMonitor(archive, DistanceMonitor::classType)) {
                   // Pointer and identifier must be set together, since LiveDistanceMonitor treats
                   // a pointer without its matching identifier as dead.
                   r.m_distance = static_cast<DistanceMonitor*>(claimed.release());
                   r.m_distanceOid = r.m_distance->GetOID();
               }
           }),
    prop::Field<&DistanceRestraint::m_forceConstantMinimum>("Force Constant Minimum"),
    prop::Field<&DistanceRestraint::m_forceConstantMaximum>("Force Constant Maximum"),
    prop::Field<&DistanceRestraint::m_forceMaximum>("Force Maximum"),
    prop::Field<&DistanceRestraint::m_thresholdMinimum>("Threshold Minimum"),
    prop::Field<&DistanceRestraint::m_thresholdMaximum>("Threshold Maximum"),
}};

DistanceRestraint::DistanceRestraint() = default;

DistanceRestraint::DistanceRestraint(Object* parent) : Restraint(parent) {}

DistanceRestraint::DistanceRestraint(const BaseCollection& one, const BaseCollection& two)
{
    CreateMonitors(one, two, true);
    // Both limits start at the measured value: a distance of 4.5 gives thresholds of 4.5 and 4.5,
    // a range with no width until one end is edited.
    if (DistanceMonitor* distance = LiveDistanceMonitor()) {
        const double d = distance->GetDistance();
        SetThreshold(d, d);
    }
}

DistanceRestraint::DistanceRestraint(Object* parent, const BaseCollection& one, const BaseCollection& two)
    : Restraint(parent)
{
    CreateMonitors(one, two, true);
    // SetThreshold is virtual, but during construction the version of this class runs, even when a
    // derived class overrides it.
    if (DistanceMonitor* distance = LiveDistanceMonitor()) {
        const double d = distance->GetDistance();
        SetThreshold(d, d);
    }
}

// New monitors on the same objects; DeepenShallowCopy moves them onto the copies.
DistanceRestraint::DistanceRestraint(const DistanceRestraint& other)
    : Restraint(other), m_forceConstantMinimum(other.m_forceConstantMinimum),
      m_forceConstantMaximum(other.m_forceConstantMaximum), m_forceMaximum(other.m_forceMaximum),
      m_thresholdMinimum(other.m_thresholdMinimum), m_thresholdMaximum(other.m_thresholdMaximum)
{
    // The thresholds come from the source and are not measured again, so edited limits survive a
    // copy. Unless both centroid monitors exist the copy gets no monitors. The items are not
    // narrowed to atoms, because the source may hold other positioned objects.
    if (other.m_one && other.m_two) {
        OrdCollection one;
        OrdCollection two;
        for (int i = 0; i < other.m_one->GetNumItemsMonitoring(); ++i)
            one.Add(other.m_one->GetItem(i));
        for (int i = 0; i < other.m_two->GetNumItemsMonitoring(); ++i)
            two.Add(other.m_two->GetItem(i));
        CreateMonitors(one, two, false);
    }
}

DistanceRestraint::~DistanceRestraint()
{
    // Watching ends first, so that taking the monitors down happens with no deletion watch of this
    // restraint still in place.
    StopWatching();
    DeleteMonitors();
}

void DistanceRestraint::DeleteMonitors()
{
    // The distance monitor first: it watches the centroid monitors.
    if (DistanceMonitor* distance = LiveDistanceMonitor())
        std::unique_ptr<DistanceMonitor> owned(distance);
    // The temporary owner above has deleted the monitor by the end of its own statement. Both
    // fields are cleared even if the monitor was already gone, so a second call finds nothing to
    // delete.
    m_distance = nullptr;
    m_distanceOid = 0;
    m_one.reset();
    m_two.reset();
}

// The address alone cannot show whether the monitor still exists, so the object registered under
// the stored identifier must be that very address. Callers should ask again each time and not keep
// the result across code that may delete objects.
DistanceMonitor* DistanceRestraint::LiveDistanceMonitor() const
{
    if (m_distance == nullptr || Base::GetObject(m_distanceOid) != static_cast<Base*>(m_distance))
        return nullptr;
    return m_distance;
}

// Builds the two centroid monitors first, as the distance monitor takes them as its items. Local
// owners hold all three until each is made, so an exception frees the earlier ones. Moving the
// owners leaves the addresses given to the distance monitor valid. Call DeleteMonitors before
// using this on a restraint that has monitors: the assignments would destroy the old centroids
// first and lose the pointer to the old distance monitor.
void DistanceRestraint::CreateMonitors(const BaseCollection& one, const BaseCollection& two, bool atomsOnly)
{
    auto a = std::make_unique<CentroidMonitor>(nullptr, MonitorItems(one, atomsOnly));
    auto b = std::make_unique<CentroidMonitor>(nullptr, MonitorItems(two, atomsOnly));
    auto distance = std::make_unique<DistanceMonitor>(nullptr, a.get(), b.get());
    m_one = std::move(a);
    m_two = std::move(b);
    m_distance = distance.release();
    m_distanceOid = m_distance->GetOID();
    WatchGroups();
}

void DistanceRestraint::WatchGroups()
{
    for (const CentroidMonitor* monitor : {m_one.get(), m_two.get()}) {
        if (monitor == nullptr)
            continue;
        for (int i = 0; i < monitor->GetNumItemsMonitoring(); ++i) {
            Object* item = monitor->GetItem(i);
            // The private monitors are compared by address and left out, since their deletion is
            // this restraint's own business and not the loss of a group member.
            if (item != m_one.get() && item != m_two.get() && item != m_distance)
                WatchForDeletion(item);
        }
    }
}

std::unique_ptr<Base> DistanceRestraint::ShallowCopy() const
{
    return std::unique_ptr<Base>(new DistanceRestraint(*this));
}

// Within a tree copy the monitors are made again on the counterparts, in the same order;
// objects outside the copy are left out. A copy made alone keeps the same objects.
void DistanceRestraint::DeepenShallowCopy()
{
    Restraint::DeepenShallowCopy();
    if (TreeNode::GetCopyRoot() == nullptr || !m_one || !m_two)
        return;
    // Must come before DeleteMonitors, because only the old monitors know the members of the
    // groups.
    const OrdCollection one = ItemsForCopy(*m_one);
    const OrdCollection two = ItemsForCopy(*m_two);
    // The copy constructor set watches on the original objects. Left in place, they would tie the
    // copy to atoms outside its own tree.
    StopWatching();
    DeleteMonitors();
    CreateMonitors(one, two, false);
}

void DistanceRestraint::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Restraint::GetSetObjectProperties(archive); });
    // Only the end of an object that is being loaded passes it to FinishObject; saving has nothing
    // to finish.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

// After the monitors have found their items.
void DistanceRestraint::FinishLoading(unsigned schema)
{
    Restraint::FinishLoading(schema);
    // The property readers store the claimed monitors without calling WatchGroups, so the watches
    // are made here. Stopping first keeps an object from being watched twice.
    StopWatching();
    WatchGroups();
}

// Groups and constants

void DistanceRestraint::GetAtomSetOne(BaseCollection& out) const
{
    AtomItems(m_one.get(), out);
}

void DistanceRestraint::GetAtomSetTwo(BaseCollection& out) const
{
    AtomItems(m_two.get(), out);
}

void DistanceRestraint::GetAtoms(BaseCollection& out) const
{
    // Group one must go first to keep the promised order. An atom that is in both groups is
    // offered to the collection twice.
    GetAtomSetOne(out);
    GetAtomSetTwo(out);
}

void DistanceRestraint::GetLogicalAtoms(LogicalIdentifierSet& one, LogicalIdentifierSet& two) const
{
    OrdCollection a;
    OrdCollection b;
    // Going through the atom getters keeps positioned items that are not atoms out of the
    // identifier sets.
    GetAtomSetOne(a);
    GetAtomSetTwo(b);
    one.AddObjects(a);
    two.AddObjects(b);
}

void DistanceRestraint::GetForceConstants(double& minimum, double& maximum) const
{
    minimum = m_forceConstantMinimum;
    maximum = m_forceConstantMaximum;
}

void DistanceRestraint::SetForceConstants(double a, double b)
{
    // Both results come from the arguments, so the order of the call does not matter: (6, 4)
    // stores 4 as the minimum and 6 as the maximum.
    m_forceConstantMinimum = std::min(a, b);
    m_forceConstantMaximum = std::max(a, b);
}

void DistanceRestraint::GetThreshold(double& minimum, double& maximum) const
{
    minimum = m_thresholdMinimum;
    maximum = m_thresholdMaximum;
}

void DistanceRestraint::SetThreshold(double a, double b)
{
    m_thresholdMinimum = std::min(a, b);
    m_thresholdMaximum = std::max(a, b);
}

double DistanceRestraint::CalculateDistance() const
{
    DistanceMonitor* distance = LiveDistanceMonitor();
    // GetDistance recalculates a stale monitor, so this const method can still change the
    // monitor's state. A result of 0.0 may mean coinciding centroids or no monitor; check
    // GetDistanceMonitor to tell them apart.
    return distance != nullptr ? distance->GetDistance() : 0.0;
}

// Drawing: the rings of both groups, then the monitors in the restraint's colour, each picked
// as the restraint. A monitor a damaged document left out is skipped.
void DistanceRestraint::NormalDisplay(DisplayList3D& list)
{
    DistanceMonitor* distance = LiveDistanceMonitor();
    // Without the distance monitor nothing is drawn, not even the rings; a missing centroid
    // monitor costs only its own part.
    if (distance == nullptr)
        return;
    const Color color = IsSelected() ? Color::Selected() : GetColor();
    OrdCollection atoms;
    GetAtoms(atoms);
    DisplayAtomMarkers(atoms, GetOID(), color, list);
    DisplayList3D own;
    // The monitors draw into a list of their own so that it can carry the restraint's identifier,
    // and it needs the caller's render mode before they do.
    own.SetRenderMode(list.GetRenderMode());
    for (Object* monitor : {static_cast<Object*>(distance), static_cast<Object*>(m_one.get()),
                            static_cast<Object*>(m_two.get())}) {
        if (monitor == nullptr)
            continue;
        // Set again at each drawing, so the monitors follow a change of colour or selection
        // without being told of it.
        monitor->SetColor(color);
        monitor->Display(own);
    }
    own.SetOID(GetOID());
    list.Add(own);
}

// Properties

namespace {

using ConstantPair = void (DistanceRestraint::*)(double&, double&) const;

std::string Fixed(double value)
{
    // The format gives six decimals: 2.5 becomes 2.500000.
    return FormatText("%f", value);
}

// The getters are virtual, and a call through a member pointer still reaches an override in a
// derived class.
double LowerOf(const DistanceRestraint& r, ConstantPair get)
{
    double a = 0;
    double b = 0;
    (r.*get)(a, b);
    return a;
}

double UpperOf(const DistanceRestraint& r, ConstantPair get)
{
    double a = 0;
    double b = 0;
    (r.*get)(a, b);
    return b;
}

// A constant typed as text: a finite number only.
template <class Apply>
bool SetConstant(DistanceRestraint& r, const std::string& text, Apply apply)
{
    double value = 0;
    // Text that cannot be read returns false before apply runs, so the restraint keeps its old
    // value.
    if (!valuetext::ReadWholeNumber(text, value))
        return false;
    apply(r, value);
    return true;
}

// Passes the number itself, not the six-decimal text that Fixed makes.
ObjectProperty DescribeConstant(const char* name, double value)
{
    return ObjectProperty(name, value, 3, ObjectProperty::Text);
}

// One entry for each editable number, tying its name to the ways to show, set and describe it.
// Both ends of a pair share one getter and one setter, so an edit reads the other end back and
// passes both on.
const ShownPropertyList<DistanceRestraint> kDistanceRestraintShown{
    {.name = "Force Constant Maximum",
     .text = [](const DistanceRestraint& r) { return Fixed(UpperOf(r, &DistanceRestraint::GetForceConstants)); },
     .set =
         [](DistanceRestraint& r, const std::string& v) {
             // The setter sorts the pair, so a maximum typed below the minimum swaps their roles:
             // with 1 and 1 stored, typing 0.5 passes (1, 0.5) and leaves a minimum of 0.5 and a
             // maximum of 1.
             return SetConstant(r, v, [](DistanceRestraint& d, double x) {
                 d.SetForceConstants(LowerOf(d, &DistanceRestraint::GetForceConstants), x);
             });
         },
     .access = 3,
     .describe =
         [](const DistanceRestraint& r) {
             return DescribeConstant("Force Constant Maximum", UpperOf(r, &DistanceRestraint::GetForceConstants));
         }},
    {.name = "Force Constant Minimum",
     .text = [](const DistanceRestraint& r) { return Fixed(LowerOf(r, &DistanceRestraint::GetForceConstants)); },
     .set =
         [](DistanceRestraint& r, const std::string& v) {
             // The mirror case: with 1 and 4 stored, typing 6 passes (6, 4), and the pair becomes
             // 4 and 6.
             return SetConstant(r, v, [](DistanceRestraint& d, double x) {
                 d.SetForceConstants(x, UpperOf(d, &DistanceRestraint::GetForceConstants));
             });
         },
     .access = 3,
     .describe =
         [](const DistanceRestraint& r) {
             return DescribeConstant("Force Constant Minimum", LowerOf(r, &DistanceRestraint::GetForceConstants));
         }},
    {.name = "Force Maximum",
     .text = [](const DistanceRestraint& r) { return Fixed(r.GetForceMaximum()); },
     .set =
         [](DistanceRestraint& r, const std::string& v) {
             // This value has no partner, so it is stored as typed, with no ordering and no check
             // of its sign.
             return SetConstant(r, v, [](DistanceRestraint& d, double x) { d.SetForceMaximum(x); });
         },
     .access = 3,
     .describe = [](const DistanceRestraint& r) { return DescribeConstant("Force Maximum", r.GetForceMaximum()); }},
    {.name = "Threshold Maximum",
     .text = [](const DistanceRestraint& r) { return Fixed(UpperOf(r, &DistanceRestraint::GetThreshold)); },
     .set =
         [](DistanceRestraint& r, const std::string& v) {
             // Widens a new restraint upwards: with both thresholds at 4.5, typing 5 gives the
             // range 4.5 to 5.
             return SetConstant(r, v, [](DistanceRestraint& d, double x) {
                 d.SetThreshold(LowerOf(d, &DistanceRestraint::GetThreshold), x);
             });
         },
     .access = 3,
     .describe =
         [](const DistanceRestraint& r) {
             return DescribeConstant("Threshold Maximum", UpperOf(r, &DistanceRestraint::GetThreshold));
         }},
    {.name = "Threshold Minimum",
     .text = [](const DistanceRestraint& r) { return Fixed(LowerOf(r, &DistanceRestraint::GetThreshold)); },
     .set =
         [](DistanceRestraint& r, const std::string& v) {
             // Widens it downwards: from 4.5 to 5, typing 4 gives the range 4 to 5.
             return SetConstant(r, v, [](DistanceRestraint& d, double x) {
                 d.SetThreshold(x, UpperOf(d, &DistanceRestraint::GetThreshold));
             });
         },
     .access = 3,
     .describe =
         [](const DistanceRestraint& r) {
             return DescribeConstant("Threshold Minimum", LowerOf(r, &DistanceRestraint::GetThreshold));
         }},
};

} // namespace

std::string DistanceRestraint::GetPropertyAsString(const std::string& name) const
{
    // The lambda is the way out to Restraint for names that this table does not hold; the two
    // methods below work alike.
    return kDistanceRestraintShown.Text(*this, name, [&] { return Restraint::GetPropertyAsString(name); });
}

bool DistanceRestraint::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDistanceRestraintShown.Set(*this, name, value, [&] { return Restraint::SetPropertyFromString(name, value); });
}

ObjectProperty DistanceRestraint::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDistanceRestraintShown.Describe(*this, name,
                                            [&] { return Restraint::GetPropertyAsObjectProperty(name); });
}

int DistanceRestraint::GetProperties(ObjectPropertyArray& properties) const
{
    // Restraint fills the array first. Its return value is dropped, and the caller gets the one
    // from List.
    Restraint::GetProperties(properties);
    return kDistanceRestraintShown.List(*this, properties);
}

} // namespace Halcyne
