// ChiralityMonitor: collecting the stereo centres, the stored tree flag and the labels.
#include "datamodel/measure/ChiralityMonitor.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/StoredValues.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>

namespace Halcyne {

// Finds the carbon stereo centres below the parent and draws a chirality label at each visible
// one. A drawing first recalculates, which refills a list and a set of atom identifiers, then
// resolves the identifiers to live atoms and counts the labels it adds. The list keeps the order
// and the set answers membership, so the two must change together. Each calculation also registers
// the subtree events that tell the monitor of later edits.
HALCYNE_IMPLEMENT_CLASS(ChiralityMonitor, GeometryMonitor)

namespace {

constexpr int kCarbon = 6;

const ShownPropertyList<ChiralityMonitor> kChiralityMonitorShown{
    {"Chiral atoms", [](const ChiralityMonitor& m) { return FormatText("%d", m.GetNumberOfChiralAtoms()); }, nullptr,
     1,
     [](const ChiralityMonitor& m) {
         return ObjectProperty("Chiral atoms", m.GetNumberOfChiralAtoms(), 1, ObjectProperty::Text);
     }},
};

} // namespace

const PropertyList<ChiralityMonitor> ChiralityMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("ChiralityMonitor Tree Monitor",
           [](ChiralityMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, m.m_treeMonitor);
           },
           [](ChiralityMonitor& m, PropertyArchive& archive) {
               int64_t value = 0;
               // When no integer can be read the flag keeps its value.
               if (stored::ReadInteger(archive, value))
                   m.m_treeMonitor = value != 0;
           }),
}};

ChiralityMonitor::ChiralityMonitor(Object* parent) : GeometryMonitor(parent), m_treeMonitor(true)
{
    SetColor(Color::Green());
    if (parent == nullptr)
        return;
    // Collects at once, so the events are hung before the first drawing. In a constructor this
    // call runs this class's Calculate, even for a derived type.
    Calculate();
}

// The label count starts at 0 as well, so a copy reports no chiral atoms until it has been drawn.
ChiralityMonitor::ChiralityMonitor(const ChiralityMonitor& other)
    : GeometryMonitor(other), m_treeMonitor(other.m_treeMonitor)
{
}

ChiralityMonitor::~ChiralityMonitor()
{
    if (Object* parent = GetParent())
        WatchSubtree(parent, false);
}

std::unique_ptr<Base> ChiralityMonitor::ShallowCopy() const
{
    return std::unique_ptr<Base>(new ChiralityMonitor(*this));
}

void ChiralityMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    // Written documents carry the centres as the next drawing will find them.
    if (archive.GetMethodType() == PropertyArchive::BeginObject && archive.IsStoring())
        SetNeedsRecalc(true);
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void ChiralityMonitor::Serialize(CArchive& ar)
{
    // The flag byte follows the base's data, and reading must take the two in the same order as
    // writing.
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(m_treeMonitor ? 1 : 0);
        return;
    }
    uint8_t flag = 0;
    ar >> flag;
    m_treeMonitor = flag != 0;
    // The found atoms are not part of the stream, so a loaded monitor has to collect them itself.
    SetNeedsRecalc(true);
}

void ChiralityMonitor::WatchSubtree(Object* object, bool on)
{
    // One table serves both directions, so what is taken off is exactly what was hung. An event
    // added here is covered in both.
    const struct {
        unsigned classType;
        unsigned short mask;
    } events[] = {{Atom3d::classType, 1},
                  {TreeNode::classType, TreeNode::NodeCreated},
                  {Bond::classType, 1},
                  {Geometric::classType, Geometric::Moved}};
    for (const auto& e : events) {
        if (on)
            RegisterTreeEvent(object, e.classType, e.mask, true, nullptr);
        else
            UnregisterTreeEvent(object, e.classType, e.mask, true, nullptr);
    }
}

// An identifier that no longer resolves stays in the list and is only left out of the result. The
// type test guards the cast.
std::vector<Atom3d*> ChiralityMonitor::GetChiralAtoms() const
{
    std::vector<Atom3d*> atoms;
    for (const uint32_t oid : m_chiralAtoms) {
        Object* o = Object::GetObject(oid);
        if (o != nullptr && o->IsA(Atom3d::classType))
            atoms.push_back(static_cast<Atom3d*>(o));
    }
    return atoms;
}

void ChiralityMonitor::CollectChiralAtoms(const std::vector<Atom3d*>& atoms)
{
    for (Atom3d* atom : atoms) {
        if (atom == nullptr || atom->GetAtomicNumber() != kCarbon)
            continue;
        // Drops a carbon with fewer than four bonds and at least two hydrogens before the
        // chirality is worked out. With 2 bonds and 2 hydrogens it is skipped; with 3 bonds and 1
        // hydrogen, or 4 bonds and 2 hydrogens, it goes on to GetChirality.
        if (atom->GetNumBonds() < 4 && atom->GetNumHydrogens() > 1)
            continue;
        const uint32_t oid = atom->GetOID();
        const Atom::Chirality chirality = atom->GetChirality(true);
        if (chirality == Atom::ChiralityUndetermined || chirality == Atom::NotStereoCenter) {
            // The set decides whether the list has to be searched at all. As both hold the same
            // identifiers, the search is sure to find the entry, and erase is never handed the end
            // iterator.
            if (m_chiralMembers.erase(oid) != 0)
                m_chiralAtoms.erase(std::find(m_chiralAtoms.begin(), m_chiralAtoms.end(), oid));
            continue;
        }
        // An atom that is already a member is not listed a second time, so it gets one label.
        if (m_chiralMembers.insert(oid).second)
            m_chiralAtoms.push_back(oid);
        if (Object* parent = atom->GetParent())
            WatchSubtree(parent, true);
    }
}

void ChiralityMonitor::Calculate()
{
    // Cleared before the early return, so a monitor without a parent does not stay stale.
    SetNeedsRecalc(false);
    m_chiralAtoms.clear();
    m_chiralMembers.clear();
    Object* parent = GetParent();
    if (parent == nullptr)
        return;
    // The atoms are gathered first so that the tree walk is over before CollectChiralAtoms
    // registers events on its nodes.
    std::vector<Atom3d*> atoms;
    DescendentIterator it(parent, Atom3d::classType);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        atoms.push_back(static_cast<Atom3d*>(o));
    CollectChiralAtoms(atoms);
    // Again on every calculation: a loaded monitor, or one restored by undo, hears edits too.
    WatchSubtree(parent, true);
}

void ChiralityMonitor::NormalDisplay(DisplayList3D& list)
{
    // Must come before GetChiralAtoms, which only reads what the last calculation left.
    Recalculate();
    const Color color = GetDrawingColor();
    // Counted afresh in each drawing: of five centres with two hidden, three are reported.
    m_numChiralAtoms = 0;
    for (Atom3d* atom : GetChiralAtoms()) {
        if (!atom->IsVisible() || atom->GetDisplayStyle() == 0)
            continue;
        ++m_numChiralAtoms;
        const Point3d at = atom->GetXYZ();
        const std::string text = atom->GetChiralityAsString();
        // The third argument is the distance from the atom's centre to its annotation point, so it
        // follows the size at which the atom is annotated.
        list.Add(Text3DPrimitive(text.c_str(), at, Distance(atom->GetAnnotationXYZ(), at), color,
                                 Font::DefaultBigFont(), GetOID()));
    }
}

std::string ChiralityMonitor::GetPropertyAsString(const std::string& name) const
{
    return kChiralityMonitorShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool ChiralityMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kChiralityMonitorShown.Set(*this, name, value,
                                      [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty ChiralityMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kChiralityMonitorShown.Describe(*this, name,
                                           [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int ChiralityMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kChiralityMonitorShown.List(*this, properties);
}

} // namespace Halcyne
