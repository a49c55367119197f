// Constraint, Restraint and FixedAtomConstraint: the enabled flag, the label prefix, the atom
// markers, self-deletion and the stored atom set.
#include "datamodel/measure/Constraint.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/StringUtils.h"
#include "datamodel/measure/Monitor.h"
#include "datamodel/measure/StoredValues.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"

#include <algorithm>

namespace Halcyne {

// Holds the shared behaviour of constraints, which can be enabled, draw markers around atoms and
// delete themselves when what they depend on goes. An atom event passes from ConstraintAtomSet to
// its owner's AtomChanged, and FixedAtomConstraint answers the loss of its last atom with
// DeleteSelf. Restraint reaches DeleteSelf by another path, through deletion events on the items
// it watches. Loading the atom set takes two steps: identifiers are gathered while the properties
// are read, and FinishLoading turns them into members.
HALCYNE_IMPLEMENT_CLASS(Constraint, Geometric)
HALCYNE_IMPLEMENT_CLASS(Restraint, Constraint)
HALCYNE_IMPLEMENT_CLASS(FixedAtomConstraint, Constraint)

namespace {

constexpr double kMarkerGap = 0.1;
constexpr double kMinimumMarkerRadius = 0.3;
constexpr int kMarkerSegments = 20;

} // namespace

// ConstraintAtomSet

std::vector<Atom*> ConstraintAtomSet::GetAtomList() const
{
    std::vector<Atom*> atoms;
    atoms.reserve(static_cast<std::size_t>(GetSize()));
    // GetNext moves the position on, and 0 marks the end, so an empty set skips the loop.
    for (Position p = GetStartPosition(); p != 0;)
        atoms.push_back(GetNext(p));
    return atoms;
}

// Identifiers that no longer resolve are dropped. The list is emptied afterwards, so a second call
// adds nothing. The kind of object is not tested here; TakeLoadedAtom has admitted only atoms.
void ConstraintAtomSet::AddLoaded(std::vector<uint32_t>& oids)
{
    OrdCollection atoms;
    for (const uint32_t oid : oids) {
        if (Object* atom = Object::GetObject(oid))
            atoms.Add(atom);
    }
    AddAtomSet(atoms);
    oids.clear();
}

void ConstraintAtomSet::RepointToCopies()
{
    // Without a copy root no tree copy is under way, and the set keeps the atoms it was copied
    // with.
    if (TreeNode::GetCopyRoot() != nullptr)
        DeepenShallowCopy();
}

void ConstraintAtomSet::ProcessAtomEvent(Event& e)
{
    // The set handles the event before its owner does, because the owner's hook may ask whether
    // the set is now empty.
    AtomSet::ProcessAtomEvent(e);
    // Has to stay the last statement: the owner may delete itself in this call, and this set is a
    // member of it.
    m_owner->AtomChanged(e);
}

// Constraint

const PropertyList<Constraint> Constraint::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Constraint::m_enabled>("Enabled"),
}};

Constraint::Constraint()
{
    SetDisplayStyle(1);
    SetColor(kConstraintColor);
}

Constraint::Constraint(Object* parent) : Geometric(parent)
{
    SetDisplayStyle(1);
    SetColor(kConstraintColor);
}

void Constraint::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric::GetSetObjectProperties(archive); });
}

std::string Constraint::GetLabel() const
{
    return FormatLabel(Geometric::GetLabel());
}

// By default atom events have no effect on a constraint; a class that depends on its atoms
// overrides this.
void Constraint::AtomChanged(Event&) {}

// May destroy this object, so a caller must not touch the constraint after the call.
void Constraint::DeleteSelf(const TreeNode* cause)
{
    // A cause below this constraint ends the call. The loss of one of its own children must not
    // delete it, least of all while it is itself being destroyed.
    if (cause != nullptr && cause->HasAncestor(this))
        return;
    // Only a constraint its parent holds is deleted here; any other belongs to whoever made it.
    if (GetParent() == nullptr)
        return;
    SetParent(nullptr);
    // If the parent is still set, the detachment did not happen and the parent still holds the
    // object, so deleting it here would leave the parent with a dead pointer.
    if (GetParent() != nullptr)
        return;
    // Takes over the detached object and destroys it at the closing brace.
    std::unique_ptr<Constraint> owned(this);
}

Point3d Constraint::CalculateAtomCentroid(const BaseCollection& objects)
{
    Point3d sum;
    int count = 0;
    CollectionIterator it(&objects);
    while (const Object* o = it.GetNext()) {
        if (!o->IsA(Atom::classType))
            continue;
        sum += static_cast<const Atom*>(o)->GetXYZ();
        ++count;
    }
    // A single atom's sum is already its position. Atoms at (0, 0, 0) and (2, 4, 6) give (1, 2,
    // 3). Without any atom the result is the starting sum, which a caller cannot tell from an atom
    // at the origin.
    if (count >= 2)
        sum /= static_cast<double>(count);
    return sum;
}

void Constraint::DisplayAtomMarkers(const BaseCollection& objects, unsigned oid, const Color& colour,
                                    DisplayList3D& list)
{
    CollectionIterator it(&objects);
    while (const Object* o = it.GetNext()) {
        if (!o->IsA(Atom::classType) || !o->IsVisible() || o->GetDisplayStyle() == 0 || !o->IsActive())
            continue;
        const auto* atom = static_cast<const Atom*>(o);
        const Point3d c = atom->GetXYZ();
        // The radius clears the annotation point by the gap but never falls below the minimum: a
        // distance of 0.5 gives 0.6, while 0.15 gives 0.25 and is raised to 0.3.
        const double r = std::max(Distance(c, atom->GetAnnotationXYZ()) + kMarkerGap, kMinimumMarkerRadius);
        // Three full circles about the y, z and x axes. The start point must lie off the circle's
        // own axis, which is why the third one starts along y instead of x.
        list.Add(ArcPrimitive(c, Point3d::jVector, c + Point3d::iVector * r, 360, kMarkerSegments, colour, 1, oid));
        list.Add(ArcPrimitive(c, Point3d::kVector, c + Point3d::iVector * r, 360, kMarkerSegments, colour, 1, oid));
        list.Add(ArcPrimitive(c, Point3d::iVector, c + Point3d::jVector * r, 360, kMarkerSegments, colour, 1, oid));
    }
}

namespace {

const ShownPropertyList<Constraint> kConstraintShown{
    {.name = "Enabled",
     .text = [](const Constraint& c) { return std::string(c.CheckEnabled() ? "true" : "false"); },
     .set =
         [](Constraint& c, const std::string& value) {
             bool on = false;
             // Text that is not a boolean is refused, and the constraint stays as it was.
             if (!StringUtils::StringToBoolean(value.c_str(), on))
                 return false;
             if (on)
                 c.Enable();
             else
                 c.Disable();
             return true;
         },
     .access = 3,
     .describe = [](const Constraint& c) { return ObjectProperty("Enabled", c.CheckEnabled(), 3, ObjectProperty::Boolean); }},
};

} // namespace

std::string Constraint::GetPropertyAsString(const std::string& name) const
{
    return kConstraintShown.Text(*this, name, [&] { return Geometric::GetPropertyAsString(name); });
}

bool Constraint::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kConstraintShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty Constraint::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kConstraintShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int Constraint::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kConstraintShown.List(*this, properties);
}

// Restraint

Restraint::Restraint()
{
    SetColor(kRestraintColor);
}

Restraint::Restraint(Object* parent) : Constraint(parent)
{
    // The base constructor has already set the constraint colour, so this must follow it to take
    // effect.
    SetColor(kRestraintColor);
}

void Restraint::WatchForDeletion(Object* item)
{
    if (item == nullptr || item == this)
        return;
    // The restraint itself is passed as the event's data, which is how the static callback finds
    // it again.
    item->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &Restraint::WatchedDeleted, false, this, nullptr);
    // The identifier is kept beside the pointer because the pointer alone cannot show whether the
    // item still exists.
    m_watched.emplace_back(item, item->GetOID());
}

void Restraint::StopWatching()
{
    for (const auto& [node, oid] : m_watched) {
        // Still there, also while being destroyed (its identifier resolves until it is gone).
        if (Base::GetObject(oid) == static_cast<Base*>(node))
            node->UnregisterAllEvents(this);
    }
    m_watched.clear();
}

void Restraint::WatchedDeleted(Event& event)
{
    auto* restraint = static_cast<Restraint*>(event.GetData());
    // The node being deleted goes along as the cause, so DeleteSelf can tell whether it lies below
    // the restraint. The restraint may be gone after this call.
    if (restraint != nullptr && event.CheckType(TreeNode::classType, TreeNode::NodeDeleted))
        restraint->DeleteSelf(event.GetTreeNode(true));
}

// Hands the caller ownership of a monitor read from the archive. The result is null when the value
// is missing, is of another kind or already has a parent, since a monitor in the tree is held
// there.
std::unique_ptr<Monitor> Restraint::ClaimLoadedMonitor(PropertyArchive& archive, unsigned classType)
{
    Base* object = archive.GetObjectValue();
    // The second type test keeps the cast below valid whatever class the caller asks for.
    if (object == nullptr || !object->IsA(classType) || !object->IsA(Monitor::classType))
        return nullptr;
    auto* monitor = static_cast<Monitor*>(object);
    if (monitor->GetParent() != nullptr)
        return nullptr;
    return archive.ClaimLoaded(monitor);
}

// FixedAtomConstraint

namespace {

// The "Atom Set" of the fixed-atom constraint and the harmonic restraint: object references in
// the set's order; loaded references are kept by identifier and only atoms count.
void TakeLoadedAtom(std::vector<uint32_t>& loaded, PropertyArchive& archive)
{
    const Base* object = archive.GetObjectValue();
    if (object != nullptr && object->IsA(Atom::classType))
        loaded.push_back(object->GetOID());
}

} // namespace

// Reading fills only m_loadedAtoms; the atom set itself is not touched before FinishLoading.
const PropertyList<FixedAtomConstraint> FixedAtomConstraint::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Atom Set", [](FixedAtomConstraint& c) { return c.m_atoms.GetAtomList(); },
                [](Atom* atom) { return PropertyStorageObject(atom); },
                [](FixedAtomConstraint& c, PropertyArchive& archive) { TakeLoadedAtom(c.m_loadedAtoms, archive); },
                [](FixedAtomConstraint& c, PropertyArchive&) { c.m_loadedAtoms.clear(); }),
}};

FixedAtomConstraint::FixedAtomConstraint() = default;

FixedAtomConstraint::FixedAtomConstraint(Object* parent) : Constraint(parent) {}

// Made without a parent, so as long as it has none DeleteSelf leaves it alone and its creator must
// delete it.
FixedAtomConstraint::FixedAtomConstraint(const BaseCollection& objects)
{
    m_atoms.AddAtomSet(objects);
}

FixedAtomConstraint::FixedAtomConstraint(Object* parent, const BaseCollection& objects) : Constraint(parent)
{
    m_atoms.AddAtomSet(objects);
}

FixedAtomConstraint::FixedAtomConstraint(const FixedAtomConstraint& other)
    : Constraint(other), m_atoms(*this, other.m_atoms)
{
}

FixedAtomConstraint::~FixedAtomConstraint()
{
    // Done in the destructor's body, while the members and the base part still exist.
    m_atoms.RemoveAllAtoms();
}

std::unique_ptr<Base> FixedAtomConstraint::ShallowCopy() const
{
    return std::unique_ptr<Base>(new FixedAtomConstraint(*this));
}

// Within a tree copy the atoms inside it become their copies and the others go; a copy made
// alone watches the same atoms.
void FixedAtomConstraint::DeepenShallowCopy()
{
    Constraint::DeepenShallowCopy();
    m_atoms.RepointToCopies();
}

void FixedAtomConstraint::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Constraint::GetSetObjectProperties(archive); });
    // Only at the end of the object, after the visit above has passed that same step on to the
    // base.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

void FixedAtomConstraint::FinishLoading(unsigned schema)
{
    Constraint::FinishLoading(schema);
    // The references have all been gathered by now and enter the set in one batch.
    m_atoms.AddLoaded(m_loadedAtoms);
}

void FixedAtomConstraint::GetAtoms(BaseCollection& out) const
{
    m_atoms.GetAtoms(out);
}

LogicalIdentifierSet FixedAtomConstraint::GetLogicalAtoms() const
{
    return m_atoms.GetLogicalAtoms();
}

void FixedAtomConstraint::AtomChanged(Event& event)
{
    // Only a deletion that leaves the set empty counts. With three atoms, losing two keeps the
    // constraint and losing the third removes it.
    if (event.CheckType(TreeNode::classType, TreeNode::NodeDeleted) && m_atoms.IsEmpty())
        DeleteSelf(event.GetTreeNode(true));
}

void FixedAtomConstraint::NormalDisplay(DisplayList3D& list)
{
    OrdCollection atoms;
    GetAtoms(atoms);
    // The markers carry the constraint's identifier, not that of the atom they surround.
    DisplayAtomMarkers(atoms, GetOID(), IsSelected() ? Color::Selected() : GetColor(), list);
}

} // namespace Halcyne
