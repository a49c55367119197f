// StructureMonitor: expected against actual valence, and the ring marks.
#include "datamodel/measure/StructureMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/TextPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <array>

namespace Halcyne {

// Compares the bond orders around watched atoms with what their element and formal charge call
// for, and rings those that differ. Calculate gathers the atoms, renews the event registrations
// and sorts the misfits into two lists of object identifiers. NormalDisplay brings those lists up
// to date and draws from them, while the property table reports their sizes. The constructors only
// register for events, so both lists stay empty until the first calculation. Tree and selection
// monitors differ in where Calculate finds its atoms: below the parent, or among the items already
// watched.
HALCYNE_IMPLEMENT_CLASS(StructureMonitor, GeometryMonitor)

namespace {

constexpr float kRingGap = 0.1f;
constexpr float kSmallestRing = 0.3f;
constexpr double kFullCircle = 360.0;
constexpr int kRingSegments = 20;
constexpr double kNoBondCarbonCorrection = 0.5;
constexpr double kLonePairCorrection = 1.0;

const char* ValenceFlagText(bool flag)
{
    return flag ? "true" : "false";
}

// "y..." or "Y..." or "true" in any case; anything else is false.
bool ValenceFlagFromText(const std::string& value)
{
    return (!value.empty() && (value[0] == 'y' || value[0] == 'Y')) || EqualsNoCase(value, "true");
}

// The events the tree constructor registers on the parent, for the subtree.
struct ParentEvent {
    unsigned classType;
    unsigned short code;
};
// Built at each call: the class types are set while the library loads, in no fixed order.
std::array<ParentEvent, 4> ParentEvents()
{
    // NodeCreated has to stay first: RegisterParentEvents stops after the first entry when it is
    // not asked for all of them.
    return {{{TreeNode::classType, TreeNode::NodeCreated},
             {Atom3d::classType, Atom3d::kElementChangedEvent},
             {Atom3d::classType, Atom3d::kFormalChargeChangedEvent},
             {Bond::classType, Bond::kTypeChangedEvent}}};
}

} // namespace

const PropertyList<StructureMonitor> StructureMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&StructureMonitor::m_tree>("StructureMonitor Monitor Tree"),
    prop::Field<&StructureMonitor::m_showUnder>("StructureMonitor Display Under Valence"),
    prop::Field<&StructureMonitor::m_showLabels>("StructureMonitor Display Labels"),
}};

// The two counts have a null setter because Calculate derives them. Reading them takes the lists
// as they stand and starts no calculation.
const ShownPropertyList<StructureMonitor> StructureMonitor::kShown{
    {"Over-valence Atoms", [](const StructureMonitor& m) { return FormatText("%d", m.GetNumOverValenceAtoms()); },
     nullptr, 1,
     [](const StructureMonitor& m) {
         return ObjectProperty("Over-valence Atoms", m.GetNumOverValenceAtoms(), 1, ObjectProperty::Text);
     }},
    {"Under-valence Atoms", [](const StructureMonitor& m) { return FormatText("%d", m.GetNumUnderValenceAtoms()); },
     nullptr, 1,
     [](const StructureMonitor& m) {
         return ObjectProperty("Under-valence Atoms", m.GetNumUnderValenceAtoms(), 1, ObjectProperty::Text);
     }},
    {"Show under-valence", [](const StructureMonitor& m) { return std::string(ValenceFlagText(m.m_showUnder)); },
     [](StructureMonitor& m, const std::string& value) {
         // Text that is not recognised counts as false and is still reported as set, so "on" or
         // "1" hides the under-valence marks.
         m.SetDisplayUnderValence(ValenceFlagFromText(value));
         return true;
     },
     3,
     [](const StructureMonitor& m) {
         return ObjectProperty("Show under-valence", ValenceFlagText(m.m_showUnder), 3, ObjectProperty::Boolean);
     }},
    {"Show labels", [](const StructureMonitor& m) { return std::string(ValenceFlagText(m.m_showLabels)); },
     [](StructureMonitor& m, const std::string& value) {
         m.SetDisplayLabels(ValenceFlagFromText(value));
         return true;
     },
     3,
     [](const StructureMonitor& m) {
         return ObjectProperty("Show labels", ValenceFlagText(m.m_showLabels), 3, ObjectProperty::Boolean);
     }},
};

StructureMonitor::StructureMonitor() = default;

// The parent's events cover later additions and changes of element, charge or bond type;
// CollectAtoms covers the moves of the atoms and bonds that exist now. A null parent leaves
// nothing to register.
StructureMonitor::StructureMonitor(Object* parent) : GeometryMonitor(parent), m_tree(true)
{
    OrdCollection objects;
    if (parent != nullptr) {
        ForEachBelowOfClass<Atom>(*parent, [&](Atom* atom) { objects.Add(atom); });
        ForEachBelowOfClass<Bond>(*parent, [&](Bond* bond) { objects.Add(bond); });
    }
    RegisterParentEvents(true);
    CollectAtoms(objects);
}

StructureMonitor::StructureMonitor(Object* parent, const OrdCollection& atoms) : GeometryMonitor(parent)
{
    RegisterParentEvents(false);
    CollectAtoms(atoms);
}

// The two result lists are not copied: they start empty in the copy and fill when Calculate runs
// on it.
StructureMonitor::StructureMonitor(const StructureMonitor& other)
    : GeometryMonitor(other), m_tree(other.m_tree), m_showUnder(other.m_showUnder), m_showLabels(other.m_showLabels)
{
}

std::unique_ptr<Base> StructureMonitor::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<Base>(new StructureMonitor(*this));
}

void StructureMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void StructureMonitor::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        // The order of these bytes is the stored form; the reading branch below has to take them
        // in the same order.
        ar << static_cast<uint8_t>(m_tree) << static_cast<uint8_t>(m_showUnder) << static_cast<uint8_t>(m_showLabels);
        return;
    }
    uint8_t tree = 0, under = 0, labels = 0;
    ar >> tree >> under >> labels;
    m_tree = tree != 0;
    m_showUnder = under != 0;
    m_showLabels = labels != 0;
    // The result lists are not stored, so a loaded monitor has to work them out again.
    SetNeedsRecalc(true);
}

void StructureMonitor::RegisterParentEvents(bool allEvents)
{
    Object* parent = GetParent();
    if (parent == nullptr)
        return;
    for (const ParentEvent& e : ParentEvents()) {
        RegisterTreeEvent(parent, e.classType, e.code, true, nullptr);
        if (!allEvents)
            break;
    }
}

void StructureMonitor::UnregisterParentEvents()
{
    // Uses the same table and the same trailing arguments as RegisterParentEvents, so that both
    // name the same registrations.
    if (Object* parent = GetParent()) {
        for (const ParentEvent& e : ParentEvents())
            UnregisterTreeEvent(parent, e.classType, e.code, true, nullptr);
    }
}

// Takes bonds as well as atoms, despite its name: the tree constructor passes both. Null and
// clipped elements get no registration here.
void StructureMonitor::CollectAtoms(const OrdCollection& objects)
{
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* o = objects.GetAt(i);
        if (o != nullptr && !o->IsClipped())
            RegisterTreeEvent(o, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

void StructureMonitor::Calculate()
{
    SetNeedsRecalc(false);
    // Gathered before the registrations below change, because a selection monitor has no record of
    // its atoms other than its item list.
    OrdCollection atoms;
    if (m_tree) {
        if (Object* parent = GetParent())
            ForEachBelowOfClass<Atom>(*parent, [&](Atom* atom) { atoms.Add(atom); });
    } else {
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            Object* item = GetItem(i);
            if (item != nullptr && item->IsA(Atom::classType))
                atoms.Add(item);
        }
    }
    UnregisterParentEvents();
    RegisterParentEvents(true);
    CollectAtoms(atoms);
    // Without emptying the lists, atoms corrected since the last run would stay marked and the
    // others would be listed twice.
    m_over.clear();
    m_under.clear();
    for (int i = 1; i < GetNumItemsMonitoring(); ++i) {
        Object* item = GetItem(i);
        if (item == nullptr || !item->IsA(Atom::classType))
            continue;
        const auto* atom = static_cast<const Atom*>(item);
        // A positive charge raises the expected sum and a negative one lowers it: an oxidation
        // state of 3 with charge +1 expects 4, one of 2 with charge -1 expects 1.
        const double expected =
            atom->GetElement()->GetCommonOxidationState() + static_cast<double>(atom->GetFormalCharge());
        double actual = 0;
        // Starts true so that a carbon without bonds also gets the correction. Three aromatic
        // bonds contributing 1.5 each make 4.5, which the correction brings to 4; one bond of
        // another type clears the flag and leaves the sum alone.
        bool allAromatic = true;
        for (int b = 0; b < atom->GetNumBonds(); ++b) {
            const Bond* bond = atom->GetBond(b);
            actual += bond->GetValenceContribution(atom);
            allAromatic = allAromatic && bond->GetType() == Bond::Aromatic;
        }
        // A carbon without bonds, or with only aromatic ones, counts half a bond less.
        if (allAromatic && atom->GetElementType() == ElementCarbon)
            actual -= kNoBondCarbonCorrection;
        // Only the presence of the property matters, not its value: a sum of 4 becomes 3.
        if (atom->HasProperty("nLP"))
            actual -= kLonePairCorrection;
        // There is no tolerance, and an exact match goes into neither list. With 4 expected, 4.5
        // is over and 3 is under.
        if (actual > expected)
            m_over.push_back(atom->GetOID());
        else if (actual < expected)
            m_under.push_back(atom->GetOID());
    }
}

// Drawing

void StructureMonitor::DrawMark(const Atom& atom, const char* text, const Color& color, DisplayList3D& list) const
{
    const Point3d c = atom.GetXYZ();
    const Point3d s = atom.GetAnnotationXYZ();
    // The rings clear the label anchor by the gap: an anchor 0.5 away gives a radius of 0.6, while
    // one 0.1 away would give 0.2 and is raised to 0.3.
    float r = static_cast<float>(Distance(c, s)) + kRingGap;
    if (r < kSmallestRing)
        r = kSmallestRing;
    const unsigned oid = GetOID();
    // Each ring starts at a point offset at right angles to its own normal, so the third one,
    // about the i axis, has to start along j instead of i.
    list.Add(ArcPrimitive(c, Point3d::jVector, c + Point3d::iVector * r, kFullCircle, kRingSegments, color, 1, oid));
    list.Add(ArcPrimitive(c, Point3d::kVector, c + Point3d::iVector * r, kFullCircle, kRingSegments, color, 1, oid));
    list.Add(ArcPrimitive(c, Point3d::iVector, c + Point3d::jVector * r, kFullCircle, kRingSegments, color, 1, oid));
    if (m_showLabels)
        list.Add(Text3DPrimitive(text, s, 0.0, color, Font::DefaultFont(), oid));
}

void StructureMonitor::NormalDisplay(DisplayList3D& list)
{
    if (!IsVisible())
        return;
    // Has to come before the lists are read, since Calculate refills them.
    Recalculate();
    const auto drawAll = [&](const std::vector<uint32_t>& atoms, const char* text, const Color& color) {
        for (const uint32_t oid : atoms) {
            const Object* o = Object::GetObject(oid);
            if (o == nullptr || !o->IsA(Atom::classType))
                continue;
            const auto* atom = static_cast<const Atom*>(o);
            if (atom->IsVisible() && atom->GetDisplayStyle() != 0 && atom->IsActive())
                DrawMark(*atom, text, color, list);
        }
    };
    // The selection colour replaces both red and cyan, so only the labels then tell over from
    // under.
    drawAll(m_over, "Over", IsSelected() ? Color::Selected() : Color::Red());
    // The flag affects drawing alone; Calculate fills the under list and its count either way.
    if (m_showUnder)
        drawAll(m_under, "Under", IsSelected() ? Color::Selected() : Color::Cyan());
}

// Properties

std::string StructureMonitor::GetPropertyAsString(const std::string& name) const
{
    return kShown.Text(*this, name, [&] { return name.empty() ? std::string() : Monitor::GetPropertyAsString(name); });
}

bool StructureMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kShown.Set(*this, name, value, [&] { return !name.empty() && Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty StructureMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kShown.Describe(*this, name, [&] {
        return name.empty() ? ObjectProperty() : Geometric::GetPropertyAsObjectProperty(name);
    });
}

int StructureMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    // Calls Object's version directly, so the classes in between add no entries of their own.
    Object::GetProperties(properties);
    return kShown.List(*this, properties);
}

} // namespace Halcyne
