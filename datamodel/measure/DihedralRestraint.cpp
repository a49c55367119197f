// DihedralRestraint: the private monitor (made, copied, loaded and owned), the three values and
// the drawing through the monitor.
#include "datamodel/measure/DihedralRestraint.h"

#include "core/DisplayList3D.h"
#include "core/StringUtils.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/ValueText.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/LogicalIdentifierSet.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Ties a stored force constant, periodicity and reference angle to a monitor that measures and
// draws four items. The constructors that take atoms or a monitor build the private monitor, watch
// its items for deletion and then take its current angle as the reference, in that order because
// the last two steps read the monitor. Copying and loading carry the reference angle over instead
// of measuring it again. When a tree copy replaces the monitor, the old watches are dropped before
// new ones are set. The text properties go through one table, with Restraint as the fallback.
HALCYNE_IMPLEMENT_CLASS(DihedralRestraint, Restraint)

const PropertyList<DihedralRestraint> DihedralRestraint::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("Dihedral Monitor",
           [](DihedralRestraint& r, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               StoreProperty(archive, cls, name, PropertyStorageObject(r.m_monitor.get()));
           },
           [](DihedralRestraint& r, PropertyArchive& archive) {
               // A monitor already present is kept, so a repeated entry does not replace it.
               // release() hands the claimed monitor from its own smart pointer to m_monitor,
               // leaving one owner; an empty claim leaves m_monitor null.
               if (!r.m_monitor)
                   r.m_monitor.reset(static_cast<DihedralMonitor*>(
                       ClaimLoadedMonitor(archive, DihedralMonitor::classType).release()));
           }),
    prop::Field<&DihedralRestraint::m_forceConstant>("Force Constant"),
    prop::Field<&DihedralRestraint::m_periodicity>("Periodicity"),
    prop::Field<&DihedralRestraint::m_referenceAngle>("Reference Angle"),
}};

DihedralRestraint::DihedralRestraint() = default;

DihedralRestraint::DihedralRestraint(Object* parent) : Restraint(parent) {}

DihedralRestraint::DihedralRestraint(const DihedralMonitor& monitor)
{
    OrdCollection items;
    for (int i = 0; i < monitor.GetNumItemsMonitoring(); ++i)
        items.Add(monitor.GetItem(i));
    CreateMonitor(items);
    TakeAngleFromMonitor();
}

DihedralRestraint::DihedralRestraint(Object* parent, const DihedralMonitor& monitor) : Restraint(parent)
{
    OrdCollection items;
    for (int i = 0; i < monitor.GetNumItemsMonitoring(); ++i)
        items.Add(monitor.GetItem(i));
    CreateMonitor(items);
    TakeAngleFromMonitor();
}

DihedralRestraint::DihedralRestraint(Atom& a, Atom& b, Atom& c, Atom& d)
{
    OrdCollection atoms;
    for (Atom* atom : {&a, &b, &c, &d})
        atoms.Add(atom);
    CreateMonitor(atoms);
    TakeAngleFromMonitor();
}

DihedralRestraint::DihedralRestraint(Object* parent, Atom& a, Atom& b, Atom& c, Atom& d) : Restraint(parent)
{
    OrdCollection atoms;
    for (Atom* atom : {&a, &b, &c, &d})
        atoms.Add(atom);
    CreateMonitor(atoms);
    TakeAngleFromMonitor();
}

// A monitor on the same objects in the same order; DeepenShallowCopy moves it onto the copies.
DihedralRestraint::DihedralRestraint(const DihedralRestraint& other)
    : Restraint(other), m_forceConstant(other.m_forceConstant), m_periodicity(other.m_periodicity),
      m_referenceAngle(other.m_referenceAngle)
{
    if (!other.m_monitor)
        return;
    OrdCollection items;
    for (int i = 0; i < other.m_monitor->GetNumItemsMonitoring(); ++i)
        items.Add(other.m_monitor->GetItem(i));
    // The reference angle is not taken again here: a source with reference 180 whose monitor now
    // reads 60 gives a copy that still has 180.
    CreateMonitorOn(items);
}

DihedralRestraint::~DihedralRestraint()
{
    // Watches end before the monitor goes, so no deletion notice can reach the restraint while it
    // is being torn down.
    StopWatching();
    m_monitor.reset();
}

void DihedralRestraint::CreateMonitor(const OrdCollection& atoms)
{
    // The null parent keeps the monitor out of the object tree, so m_monitor is its single owner
    // and no tree deletes it a second time.
    m_monitor = std::make_unique<DihedralMonitor>(nullptr, atoms);
    WatchItems();
}

void DihedralRestraint::CreateMonitorOn(const OrdCollection& items)
{
    // Gives slot i its object, or null when the collection is shorter or the object is no
    // Geometric. Three items therefore fill slots 0 to 2 and leave slot 3 null.
    const auto item = [&items](int i) {
        Object* o = i < items.GetSize() ? items.GetAt(i) : nullptr;
        return o != nullptr && o->IsA(Geometric::classType) ? static_cast<Geometric*>(o) : nullptr;
    };
    m_monitor = std::make_unique<DihedralMonitor>(nullptr, item(0), item(1), item(2), item(3));
    WatchItems();
}

void DihedralRestraint::TakeAngleFromMonitor()
{
    // Starting from the measured angle makes the restraint agree with the geometry it was created
    // on: a monitor reading 60 gives a reference angle of 60.
    if (m_monitor)
        m_referenceAngle = m_monitor->GetAngle();
}

void DihedralRestraint::WatchItems()
{
    if (!m_monitor)
        return;
    for (int i = 0; i < m_monitor->GetNumItemsMonitoring(); ++i) {
        Object* item = m_monitor->GetItem(i);
        // The monitor is owned here and ends with the restraint, so only foreign items are
        // watched.
        if (item != m_monitor.get())
            WatchForDeletion(item);
    }
}

std::unique_ptr<Base> DihedralRestraint::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it; plain new inside
    // the class can.
    return std::unique_ptr<Base>(new DihedralRestraint(*this));
}

// Within a tree copy the monitor is made again on the counterparts, in the same order; objects
// outside the copy are left out. A copy made alone keeps the same objects.
void DihedralRestraint::DeepenShallowCopy()
{
    Restraint::DeepenShallowCopy();
    if (TreeNode::GetCopyRoot() == nullptr || !m_monitor)
        return;
    OrdCollection items;
    for (int i = 0; i < m_monitor->GetNumItemsMonitoring(); ++i) {
        // CopiedMember gives null for an object outside the copied tree. The others close up: when
        // the second of four has no counterpart, those of the first, third and fourth land in
        // slots 0, 1 and 2.
        if (Object* counterpart = BaseCollection::CopiedMember(m_monitor->GetItem(i)))
            items.Add(counterpart);
    }
    // The counterparts are gathered before this point because reset() destroys the monitor they
    // are looked up through. CreateMonitorOn sets watches on the counterparts, so the old ones
    // have to be cleared before it runs and not after.
    StopWatching();
    m_monitor.reset();
    CreateMonitorOn(items);
}

void DihedralRestraint::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Restraint::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

// After the monitor has found its items.
void DihedralRestraint::FinishLoading(unsigned schema)
{
    Restraint::FinishLoading(schema);
    // Clearing first keeps an item from being watched twice if watches are already in place.
    StopWatching();
    WatchItems();
}

void DihedralRestraint::GetAtoms(BaseCollection& out) const
{
    if (!m_monitor)
        return;
    for (int i = 0; i < m_monitor->GetNumItemsMonitoring(); ++i) {
        Object* item = m_monitor->GetItem(i);
        // Null slots and items that are not atoms are skipped, so the result can hold fewer than
        // four.
        if (item != nullptr && item->IsA(Atom::classType))
            out.Add(item);
    }
}

LogicalIdentifierSet DihedralRestraint::GetLogicalAtoms() const
{
    OrdCollection atoms;
    GetAtoms(atoms);
    return LogicalIdentifierSet(atoms);
}

double DihedralRestraint::CalculateDihedralAngle()
{
    return m_monitor ? m_monitor->GetAngle() : m_referenceAngle;
}

void DihedralRestraint::NormalDisplay(DisplayList3D& list)
{
    if (!m_monitor)
        return;
    const Color color = IsSelected() ? Color::Selected() : GetColor();
    OrdCollection atoms;
    GetAtoms(atoms);
    DisplayAtomMarkers(atoms, GetOID(), color, list);
    m_monitor->SetColor(color);
    DisplayList3D own;
    // The monitor draws into a list of its own so that what it draws can carry the restraint's
    // OID; looking up a drawn part by OID then leads to the restraint and not to the hidden
    // monitor. The caller's render mode is passed on because the new list does not know it.
    own.SetRenderMode(list.GetRenderMode());
    m_monitor->Display(own);
    own.SetOID(GetOID());
    list.Add(own);
}

// Properties

namespace {

const ShownPropertyList<DihedralRestraint> kDihedralRestraintShown{
    {.name = "Force Constant",
     .text = [](const DihedralRestraint& r) { return FormatText("%f", r.GetForceConstant()); },
     .set =
         [](DihedralRestraint& r, const std::string& v) {
             double value = 0;
             // Text that is refused leaves the force constant as it was and is reported by false.
             if (!valuetext::ReadWholeNumber(v, value))
                 return false;
             r.SetForceConstant(value);
             return true;
         },
     .access = 3,
     .describe =
         [](const DihedralRestraint& r) {
             return ObjectProperty("Force Constant", r.GetForceConstant(), 3, ObjectProperty::Text);
         }},
    {.name = "Periodicity",
     .text = [](const DihedralRestraint& r) { return FormatText("%d", r.GetPeriodicity()); },
     .set =
         [](DihedralRestraint& r, const std::string& v) {
             int value = 0;
             if (!StringUtils::StringToInteger(v.c_str(), value))
                 return false;
             r.SetPeriodicity(value);
             return true;
         },
     .access = 3,
     .describe =
         [](const DihedralRestraint& r) {
             return ObjectProperty("Periodicity", r.GetPeriodicity(), 3, ObjectProperty::Text);
         }},
    {.name = "Reference Angle",
     .text = [](const DihedralRestraint& r) { return FormatText("%f", r.GetReferenceAngle()); },
     .set =
         [](DihedralRestraint& r, const std::string& v) {
             double value = 0;
             if (!valuetext::ReadWholeNumber(v, value))
                 return false;
             r.SetReferenceAngle(value);
             return true;
         },
     .access = 3,
     .describe =
         [](const DihedralRestraint& r) {
             return ObjectProperty("Reference Angle", r.GetReferenceAngle(), 3, ObjectProperty::Text);
         }},
};

} // namespace

std::string DihedralRestraint::GetPropertyAsString(const std::string& name) const
{
    return kDihedralRestraintShown.Text(*this, name, [&] { return Restraint::GetPropertyAsString(name); });
}

bool DihedralRestraint::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDihedralRestraintShown.Set(*this, name, value, [&] { return Restraint::SetPropertyFromString(name, value); });
}

ObjectProperty DihedralRestraint::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDihedralRestraintShown.Describe(*this, name,
                                            [&] { return Restraint::GetPropertyAsObjectProperty(name); });
}

int DihedralRestraint::GetProperties(ObjectPropertyArray& properties) const
{
    Restraint::GetProperties(properties);
    return kDihedralRestraintShown.List(*this, properties);
}

} // namespace Halcyne
