// HarmonicAtomRestraint: the watched atom set, its two values and the atom markers.
#include "datamodel/measure/HarmonicAtomRestraint.h"

#include "core/StringUtils.h"
#include "datamodel/measure/ValueText.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Holds a set of atoms with a force constant and a mass-weighting switch, and draws a marker set
// for them. The atoms live in m_atoms, which is tied to this object as its owner; AtomChanged ends
// the restraint once a deletion has left that set empty. Loading takes two steps: reading the
// archive collects atom identifiers, and FinishLoading turns them into watched atoms. One property
// table serves archives and another the text and object properties.
HALCYNE_IMPLEMENT_CLASS(HarmonicAtomRestraint, Restraint)

const PropertyList<HarmonicAtomRestraint> HarmonicAtomRestraint::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Atom Set", [](HarmonicAtomRestraint& r) { return r.m_atoms.GetAtomList(); },
                [](Atom* atom) { return PropertyStorageObject(atom); },
                [](HarmonicAtomRestraint& r, PropertyArchive& archive) {
                    // Only the identifier is kept, as the atom joins the set later in
                    // FinishLoading. A null entry or an object that is no Atom is skipped without
                    // stopping the load.
                    const Base* object = archive.GetObjectValue();
                    if (object != nullptr && object->IsA(Atom::classType))
                        r.m_loadedAtoms.push_back(object->GetOID());
                },
                [](HarmonicAtomRestraint& r, PropertyArchive&) { r.m_loadedAtoms.clear(); }),
    prop::Field<&HarmonicAtomRestraint::m_forceConstant>("Force Constant"),
    prop::Field<&HarmonicAtomRestraint::m_useMassWeighting>("Use Mass Weighting"),
}};

HarmonicAtomRestraint::HarmonicAtomRestraint() = default;

HarmonicAtomRestraint::HarmonicAtomRestraint(Object* parent) : Restraint(parent) {}

HarmonicAtomRestraint::HarmonicAtomRestraint(const BaseCollection& objects)
{
    m_atoms.AddAtomSet(objects);
}

HarmonicAtomRestraint::HarmonicAtomRestraint(Object* parent, const BaseCollection& objects) : Restraint(parent)
{
    m_atoms.AddAtomSet(objects);
}

// The set is built with the copy as its owner, so that it is not tied to the source restraint.
// Identifiers still waiting from a load are not taken over.
HarmonicAtomRestraint::HarmonicAtomRestraint(const HarmonicAtomRestraint& other)
    : Restraint(other), m_atoms(*this, other.m_atoms), m_forceConstant(other.m_forceConstant),
      m_useMassWeighting(other.m_useMassWeighting)
{
}

HarmonicAtomRestraint::~HarmonicAtomRestraint()
{
    // Emptied while this object is still whole; its members and its Restraint base are destroyed
    // only after this body ends.
    m_atoms.RemoveAllAtoms();
}

std::unique_ptr<Base> HarmonicAtomRestraint::ShallowCopy() const
{
    return std::unique_ptr<Base>(new HarmonicAtomRestraint(*this));
}

// Within a tree copy the atoms inside it become their copies and the others go; a copy made
// alone watches the same atoms.
void HarmonicAtomRestraint::DeepenShallowCopy()
{
    // The base goes first, so its part of the copy is settled before the atoms are redirected.
    Restraint::DeepenShallowCopy();
    m_atoms.RepointToCopies();
}

void HarmonicAtomRestraint::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Restraint::GetSetObjectProperties(archive); });
    // Runs after the table has been visited, so the atom identifiers are already collected when
    // the archive is asked to finish this object.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

void HarmonicAtomRestraint::FinishLoading(unsigned schema)
{
    Restraint::FinishLoading(schema);
    // Until this call GetAtoms does not report the atoms just read, as they exist only as
    // identifiers in m_loadedAtoms.
    m_atoms.AddLoaded(m_loadedAtoms);
}

void HarmonicAtomRestraint::GetAtoms(BaseCollection& out) const
{
    m_atoms.GetAtoms(out);
}

LogicalIdentifierSet HarmonicAtomRestraint::GetLogicalAtoms() const
{
    return m_atoms.GetLogicalAtoms();
}

void HarmonicAtomRestraint::AtomChanged(Event& event)
{
    // Relies on the deleted atom having left m_atoms already. With two atoms, the first deletion
    // leaves one and the restraint stays; the second empties the set and ends it. Other events
    // never delete it. DeleteSelf must remain the last step, since members may not be touched
    // afterwards.
    if (event.CheckType(TreeNode::classType, TreeNode::NodeDeleted) && m_atoms.IsEmpty())
        DeleteSelf(event.GetTreeNode(true));
}

void HarmonicAtomRestraint::NormalDisplay(DisplayList3D& list)
{
    OrdCollection atoms;
    GetAtoms(atoms);
    // The markers carry the restraint's identifier rather than those of the atoms.
    DisplayAtomMarkers(atoms, GetOID(), IsSelected() ? Color::Selected() : GetColor(), list);
}

// Properties

namespace {

// Separate from kProperties, which serves archives: a value meant to be both stored and shown
// needs an entry in each table. The setters go through the virtual accessors, so a derived class
// that overrides them is respected.
const ShownPropertyList<HarmonicAtomRestraint> kHarmonicShown{
    {.name = "Force Constant",
     .text = [](const HarmonicAtomRestraint& r) { return FormatText("%f", r.GetForceConstant()); },
     .set =
         [](HarmonicAtomRestraint& r, const std::string& v) {
             double value = 0;
             // Parsed into a local first, so refused text leaves the force constant unchanged.
             if (!valuetext::ReadWholeNumber(v, value))
                 return false;
             r.SetForceConstant(value);
             return true;
         },
     .access = 3,
     .describe =
         [](const HarmonicAtomRestraint& r) {
             return ObjectProperty("Force Constant", r.GetForceConstant(), 3, ObjectProperty::Text);
         }},
    {.name = "Use Mass Weighting",
     .text = [](const HarmonicAtomRestraint& r) { return std::string(r.CheckUseMassWeighting() ? "true" : "false"); },
     .set =
         [](HarmonicAtomRestraint& r, const std::string& v) {
             bool on = false;
             if (!StringUtils::StringToBoolean(v.c_str(), on))
                 return false;
             r.SetUseMassWeighting(on);
             return true;
         },
     .access = 3,
     .describe =
         [](const HarmonicAtomRestraint& r) {
             return ObjectProperty("Use Mass Weighting", r.CheckUseMassWeighting(), 3, ObjectProperty::Boolean);
         }},
};

} // namespace

std::string HarmonicAtomRestraint::GetPropertyAsString(const std::string& name) const
{
    // Names the table does not know are passed on to Restraint, as in the setter and the
    // description below.
    return kHarmonicShown.Text(*this, name, [&] { return Restraint::GetPropertyAsString(name); });
}

bool HarmonicAtomRestraint::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kHarmonicShown.Set(*this, name, value, [&] { return Restraint::SetPropertyFromString(name, value); });
}

ObjectProperty HarmonicAtomRestraint::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kHarmonicShown.Describe(*this, name, [&] { return Restraint::GetPropertyAsObjectProperty(name); });
}

int HarmonicAtomRestraint::GetProperties(ObjectPropertyArray& properties) const
{
    // The base fills the array first, and this class's entries are then listed into the same
    // array.
    Restraint::GetProperties(properties);
    return kHarmonicShown.List(*this, properties);
}

} // namespace Halcyne
