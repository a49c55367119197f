// BumpMonitor: the contact search over the core neighbour grid and the contact lines.
#include "datamodel/measure/BumpMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/NeighborList.h"
#include "datamodel/measure/ContactSearch.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"


namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(BumpMonitor, GeometryMonitor)

namespace {

constexpr double kContactCell = 4.0;
constexpr int kContactBuckets = 1003;
constexpr float kImplicitHydrogenScale = 1.08f;
constexpr double kContactFactor = 0.7;
constexpr int kBumpDashes = 5;
constexpr int kBondPathDepth = 4; // atoms joined through this many bonds or fewer never bump

const ShownPropertyList<BumpMonitor> kBumpShown{
    {"Bumps", [](const BumpMonitor& m) { return FormatText("%d", m.GetNumberOfBumps()); }, nullptr, 1,
     [](const BumpMonitor& m) {
         return ObjectProperty("Bumps", static_cast<long>(m.GetNumberOfBumps()), 1, ObjectProperty::Text);
     }},
};

// What the search asks of each atom, looked up once.
struct ContactAtom {
    Atom3d* atom;
    Point3d position;
    float radius;
    bool visible;
    bool displayed;
    bool donor;
    bool acceptor;
};

} // namespace

const PropertyList<BumpMonitor> BumpMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&BumpMonitor::m_tree>("BumpMonitor Tree Monitor"),
}};

BumpMonitor::BumpMonitor() = default;

BumpMonitor::BumpMonitor(Object* parent) : GeometryMonitor(parent), m_tree(true)
{
    SetColor(Color::Magenta());
    OrdCollection atoms;
    if (parent != nullptr)
        ForEachBelowOfClass<Atom>(*parent, [&](Atom* atom) { atoms.Add(atom); });
    RegisterParentEvents(true);
    CollectAtoms(atoms);
}

BumpMonitor::BumpMonitor(Object* parent, const OrdCollection& atoms) : GeometryMonitor(parent)
{
    SetColor(Color::Magenta());
    RegisterParentEvents(false);
    CollectAtoms(atoms);
}

BumpMonitor::BumpMonitor(const BumpMonitor& other) : GeometryMonitor(other), m_tree(other.m_tree) {}

std::unique_ptr<Base> BumpMonitor::ShallowCopy() const
{
    return std::unique_ptr<Base>(new BumpMonitor(*this));
}

void BumpMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void BumpMonitor::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(m_tree);
        return;
    }
    uint8_t tree = 0;
    ar >> tree;
    m_tree = tree != 0;
    SetNeedsRecalc(true);
}

void BumpMonitor::RegisterParentEvents(bool elementChanges)
{
    Object* parent = GetParent();
    if (parent == nullptr)
        return;
    RegisterTreeEvent(parent, TreeNode::classType, TreeNode::NodeCreated, true, nullptr);
    if (elementChanges)
        RegisterTreeEvent(parent, Atom3d::classType, Atom3d::elementChangedEvent, true, nullptr);
}

void BumpMonitor::CollectAtoms(const OrdCollection& atoms)
{
    for (int i = 0; i < atoms.GetSize(); ++i) {
        Object* o = atoms.GetAt(i);
        if (o != nullptr && !o->IsClipped())
            RegisterTreeEvent(o, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

void BumpMonitor::Calculate()
{
    SetNeedsRecalc(false);
    OrdCollection atoms;
    if (m_tree) {
        if (Object* parent = GetParent())
            ForEachBelowOfClass<Atom3d>(*parent, [&](Atom3d* atom) { atoms.Add(atom); });
    } else {
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            Object* item = GetItem(i);
            if (item != nullptr && item->IsA(Atom::classType))
                atoms.Add(item);
        }
    }
    RegisterParentEvents(true);
    CollectAtoms(atoms);
    m_first.clear();
    m_second.clear();

    NeighborList grid(kContactCell, kContactBuckets);
    std::vector<ContactAtom> work;
    for (int i = 1; i < GetNumItemsMonitoring(); ++i) {
        Object* item = GetItem(i);
        if (item == nullptr || !item->IsA(Atom3d::classType))
            continue;
        auto* atom = static_cast<Atom3d*>(item);
        float radius = atom->GetElement()->GetVDWRadius();
        if (atom->GetNumHydrogensToAdd() > 0)
            radius *= kImplicitHydrogenScale;
        work.push_back({atom, atom->GetXYZ(), radius, atom->IsVisible(), atom->GetDisplayStyle() != 0,
                        atom->IsHBondDonor(), atom->IsHBondAcceptor()});
        grid.Add(atom->GetXYZ());
    }

    std::vector<int> neighbours;
    for (std::size_t ia = 0; ia < work.size(); ++ia) {
        const ContactAtom& a = work[ia];
        neighbours.clear();
        grid.GetNeighbors(a.position, neighbours);
        for (const int ib : neighbours) {
            if (static_cast<std::size_t>(ib) == ia)
                continue;
            const ContactAtom& b = work[static_cast<std::size_t>(ib)];
            if (!a.visible && !b.visible)
                continue;
            if (!a.displayed && !b.displayed)
                continue;
            const double s = a.radius + b.radius;
            if (Distance2(a.position, b.position) > kContactFactor * s * s)
                continue;
            if ((a.acceptor && b.donor) || (b.acceptor && a.donor))
                continue;
            if (JoinedWithin(a.atom, b.atom, kBondPathDepth))
                continue;
            m_first.push_back(a.atom->GetOID());
            m_second.push_back(b.atom->GetOID());
        }
    }
}

void BumpMonitor::NormalDisplay(DisplayList3D& list)
{
    if (!IsVisible())
        return;
    Recalculate();
    const Color color = GetDrawingColor();
    const unsigned oid = GetOID();
    for (std::size_t i = 0; i < m_first.size(); ++i) {
        const Object* a = Object::GetObject(m_first[i]);
        const Object* b = Object::GetObject(m_second[i]);
        if (a == nullptr || b == nullptr || !a->IsActive() || !b->IsActive())
            continue;
        list.Add(DashedLinePrimitive(static_cast<const Geometric*>(a)->GetXYZ(),
                                     static_cast<const Geometric*>(b)->GetXYZ(), color, 1, kBumpDashes, true, oid));
    }
}

// Properties

std::string BumpMonitor::GetPropertyAsString(const std::string& name) const
{
    return kBumpShown.Text(*this, name, [&] { return name.empty() ? std::string() : Monitor::GetPropertyAsString(name); });
}

bool BumpMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kBumpShown.Set(*this, name, value,
                          [&] { return !name.empty() && Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty BumpMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kBumpShown.Describe(*this, name, [&] {
        return name.empty() ? ObjectProperty() : Geometric::GetPropertyAsObjectProperty(name);
    });
}

int BumpMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kBumpShown.List(*this, properties);
}

} // namespace Halcyne
