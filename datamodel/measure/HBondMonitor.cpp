// HBondMonitor: collecting donors and acceptors, the bond test, the grid search and its lines.
#include "datamodel/measure/HBondMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/measure/ContactSearch.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_set>

namespace Halcyne {

// Collects donor and acceptor atoms, watches them and pairs them into dashed lines when drawn. The
// constructors and Calculate register the parent and then the atoms as monitored items; Calculate
// does so again after the recalculation flag was raised. NormalDisplay first brings the items up
// to date, sorts them into donors and acceptors, takes close candidates from a NearPoints grid and
// lets IsHBondingPair decide on each. The distance limits are kept squared throughout, and the
// bond count is a by-product of drawing.
HALCYNE_IMPLEMENT_CLASS(HBondMonitor, GeometryMonitor)

namespace {

constexpr double kMaxCriterion = 100.0;
// Multiplies the squared limit, not the distance: 2.5 gives 6.25 for hydrogens and 10.3125 for
// other donors, a distance about 1.28 times as long.
constexpr double kHeavyFactor = 1.65;
constexpr int kBondDashes = 5;
constexpr int kPathBonds = 4; // atoms joined through this many bonds or fewer never pair

// A stored limit that is not a finite positive number (NaN made every pair a bond) keeps the
// default.
bool IsUsableLimit(double limit)
{
    return std::isfinite(limit) && limit > 0;
}

bool IsDonor(const Atom& atom)
{
    return atom.IsHBondDonor();
}

bool IsAcceptor(const Atom& atom)
{
    return atom.IsHBondAcceptor();
}

} // namespace

// Archives carry both limits squared, as the fields hold them, while the shown "Distance
// Criterion" is a plain distance.
const PropertyList<HBondMonitor> HBondMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&HBondMonitor::m_tree>("HBondMonitor Tree Monitor"),
    prop::Field<&HBondMonitor::m_internal>("HBondMonitor Internal HBs"),
    prop::Field<&HBondMonitor::m_hydrogenLimit, double, IsUsableLimit>("HBondMonitor DistCriterion"),
    prop::Field<&HBondMonitor::m_heavyLimit, double, IsUsableLimit>("HBondMonitor NoHDistCriterion"),
}};

const ShownPropertyList<HBondMonitor> HBondMonitor::kShown{
    {"Hydrogen Bonds", [](const HBondMonitor& m) { return FormatText("%d", m.GetNumberOfHydrogenBonds()); }, nullptr, 1,
     [](const HBondMonitor& m) {
         return ObjectProperty("Hydrogen Bonds", m.GetNumberOfHydrogenBonds(), 1, ObjectProperty::Text);
     }},
    {"Distance Criterion", [](const HBondMonitor& m) { return FormatText("%.2f", std::sqrt(m.GetDistanceCriterion())); },
     [](HBondMonitor& m, const std::string& value) {
         std::istringstream in(value);
         double d = 0;
         // The negated test turns away NaN as well as zero and negatives, and the upper bound
         // applies before squaring. An entry of "3" stores 9 and 14.85. The recalculation flag is
         // left alone because NormalDisplay reads the limits afresh each time.
         if (!(in >> d) || !(d > 0) || d > kMaxCriterion)
             return false;
         m.m_hydrogenLimit = d * d;
         m.m_heavyLimit = kHeavyFactor * d * d;
         return true;
     },
     3,
     [](const HBondMonitor& m) {
         return ObjectProperty("Distance Criterion", std::sqrt(m.GetDistanceCriterion()), 3, ObjectProperty::Text);
     }},
};

HBondMonitor::HBondMonitor() = default;

HBondMonitor::HBondMonitor(Object* parent) : GeometryMonitor(parent), m_tree(true)
{
    SetColor(Color::Green());
    OrdCollection atoms;
    if (parent != nullptr)
        ForEachBelowOfClass<Atom>(*parent, [&](Atom* atom) { atoms.Add(atom); });
    // The parent is registered before the atoms because NormalDisplay starts its item loop at
    // index 1.
    RegisterParentEvents();
    CollectDonorAtoms(atoms);
    CollectAcceptorAtoms(atoms);
}

HBondMonitor::HBondMonitor(Object* parent, const OrdCollection& atoms, bool internal)
    : GeometryMonitor(parent), m_internal(internal)
{
    SetColor(Color::Green());
    RegisterParentEvents();
    CollectDonorAtoms(atoms);
    CollectAcceptorAtoms(atoms);
}

// The bond count is not taken over; it stays 0 until the copy is drawn.
HBondMonitor::HBondMonitor(const HBondMonitor& other)
    : GeometryMonitor(other), m_tree(other.m_tree), m_internal(other.m_internal),
      m_hydrogenLimit(other.m_hydrogenLimit), m_heavyLimit(other.m_heavyLimit)
{
}

std::unique_ptr<Base> HBondMonitor::ShallowCopy() const
{
    return std::unique_ptr<Base>(new HBondMonitor(*this));
}

void HBondMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void HBondMonitor::Serialize(CArchive& ar)
{
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(m_tree);
        return;
    }
    uint8_t tree = 0;
    ar >> tree;
    m_tree = tree != 0;
    // A loaded monitor gathers its atoms anew before its first visible drawing.
    SetNeedsRecalc(true);
}

// Collecting

void HBondMonitor::RegisterParentEvents()
{
    Object* parent = GetParent();
    if (parent == nullptr)
        return;
    // A new node or a changed element can alter which atoms donate or accept, so both have to lead
    // to a new collection.
    RegisterTreeEvent(parent, TreeNode::classType, TreeNode::NodeCreated, true, nullptr);
    RegisterTreeEvent(parent, Atom3d::classType, Atom3d::kElementChangedEvent, true, nullptr);
}

void HBondMonitor::Collect(const OrdCollection& atoms, bool (*wanted)(const Atom&))
{
    for (int i = 0; i < atoms.GetSize(); ++i) {
        Object* o = atoms.GetAt(i);
        // Clipped atoms are passed over here, so one that is clipped during a collection is not
        // registered by it.
        if (o == nullptr || !o->IsA(Atom::classType) || o->IsClipped() || !wanted(*static_cast<Atom*>(o)))
            continue;
        RegisterTreeEvent(o, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

void HBondMonitor::CollectDonorAtoms(const OrdCollection& atoms)
{
    Collect(atoms, IsDonor);
}

void HBondMonitor::CollectAcceptorAtoms(const OrdCollection& atoms)
{
    Collect(atoms, IsAcceptor);
}

void HBondMonitor::Calculate()
{
    // Cleared before the collecting, so that a change which raises the flag during registration
    // stays pending for the next pass.
    SetNeedsRecalc(false);
    OrdCollection atoms;
    if (m_tree) {
        if (Object* parent = GetParent())
            ForEachBelowOfClass<Atom>(*parent, [&](Atom* atom) { atoms.Add(atom); });
    } else {
        // Heavy atoms with their hydrogens, so that new hydrogens of a selected atom join.
        OrdCollection hydrogens;
        // The atoms go into a local collection first, so the item list is not being extended while
        // this loop walks it. The class test also drops a parent that is no atom.
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            Object* item = GetItem(i);
            if (item == nullptr || !item->IsA(Atom::classType))
                continue;
            auto* atom = static_cast<Atom*>(item);
            // In this loop hydrogens enter through their heavy atom, which keeps one that is
            // itself an item from being added twice.
            if (atom->GetElementType() == ElementHydrogen)
                continue;
            atoms.Add(atom);
            hydrogens.RemoveAll();
            atom->GetHydrogens(hydrogens);
            for (int h = 0; h < hydrogens.GetSize(); ++h)
                atoms.Add(hydrogens.GetAt(h));
        }
    }
    // No item is removed here. One that has stopped being a donor or acceptor is filtered out by
    // NormalDisplay, which asks each atom again.
    RegisterParentEvents();
    CollectDonorAtoms(atoms);
    CollectAcceptorAtoms(atoms);
}

// The search

double HBondMonitor::LimitFor(const Atom* donor) const
{
    return donor->GetElementType() == ElementHydrogen ? m_hydrogenLimit : m_heavyLimit;
}

bool HBondMonitor::IsHBondingPair(const Point3d& acceptorPosition, const Point3d& donorPosition, Atom* acceptor,
                                  Atom* donor) const
{
    // One visible atom is enough to keep the pair, and the display style below follows the same
    // rule.
    if (!acceptor->IsVisible() && !donor->IsVisible())
        return false;
    if (acceptor->GetDisplayStyle() == 0 && donor->GetDisplayStyle() == 0)
        return false;
    // Written so that a distance or limit that is no number never passes.
    if (!(Distance2(donorPosition, acceptorPosition) <= LimitFor(donor)))
        return false;
    // The bond walk comes last, so it runs just for pairs that are already close enough. Atoms
    // four bonds apart are refused, atoms five bonds apart may pair.
    return !JoinedWithin(acceptor, donor, kPathBonds);
}

namespace {

// Keeps the order of the atoms, because the indices that NearPoints returns are used to look up
// the atom vectors.
std::vector<Point3d> PositionsOf(const std::vector<Atom*>& atoms)
{
    std::vector<Point3d> positions;
    positions.reserve(atoms.size());
    for (const Atom* atom : atoms)
        positions.push_back(atom->GetXYZ());
    return positions;
}

} // namespace

void HBondMonitor::NormalDisplay(DisplayList3D& list)
{
    if (!IsVisible())
        return;
    Recalculate();
    const Color color = GetDrawingColor();
    const unsigned oid = GetOID();

    std::vector<Atom*> donors;
    std::vector<Atom*> acceptors;
    for (int i = 1; i < GetNumItemsMonitoring(); ++i) {
        Object* item = GetItem(i);
        if (item == nullptr || !item->IsA(Atom::classType))
            continue;
        auto* atom = static_cast<Atom*>(item);
        // An atom that is both donor and acceptor is listed as a donor only, so it never stands in
        // two places of the same search.
        if (atom->IsHBondDonor())
            donors.push_back(atom);
        else if (atom->IsHBondAcceptor())
            acceptors.push_back(atom);
    }
    // Counted anew by each visible drawing; a hidden monitor returned above and keeps its previous
    // count.
    m_count = 0;
    const auto addBond = [&](const Point3d& from, const Point3d& to) {
        ++m_count;
        list.Add(DashedLinePrimitive(from, to, color, 1, kBondDashes, true, oid));
    };

    // The grid must serve hydrogen and heavy donors alike, so it is built for the wider of the two
    // squared limits.
    const double largest = std::max(m_hydrogenLimit, m_heavyLimit);
    const NearPoints nearAcceptors(PositionsOf(acceptors), largest);
    std::vector<int> found;
    if (m_internal || m_tree) {
        for (Atom* donor : donors) {
            const Point3d d = donor->GetXYZ();
            // The donor is known here, so its own limit narrows the search; IsHBondingPair then
            // adds the visibility, style and bond path tests.
            nearAcceptors.Find(d, LimitFor(donor), found);
            for (const int k : found) {
                Atom* acceptor = acceptors[static_cast<std::size_t>(k)];
                const Point3d a = acceptor->GetXYZ();
                if (IsHBondingPair(a, d, acceptor, donor))
                    addBond(d, a);
            }
        }
    }
    Object* parent = GetParent();
    // A tree monitor already holds the atoms below its parent, so the scan of outside atoms serves
    // selection monitors.
    if (m_tree || parent == nullptr)
        return;

    // The other atoms below the parent, each tested against the items of the other kind.
    std::unordered_set<const Atom*> listed(donors.begin(), donors.end());
    listed.insert(acceptors.begin(), acceptors.end());
    const NearPoints nearDonors(PositionsOf(donors), largest);
    ForEachBelowOfClass<Atom>(*parent, [&](Atom* x) {
        if (listed.count(x) != 0)
            return;
        const Point3d p = x->GetXYZ();
        if (x->IsHBondAcceptor()) {
            // The donors found may have different limits, so the search uses the wider one and
            // IsHBondingPair applies each donor's own. With the defaults, a hydrogen at squared
            // distance 9 is found (within 10.25) and then refused (above 6.25).
            nearDonors.Find(p, largest, found);
            for (const int k : found) {
                Atom* donor = donors[static_cast<std::size_t>(k)];
                const Point3d d = donor->GetXYZ();
                if (IsHBondingPair(p, d, x, donor))
                    addBond(d, p);
            }
        } else if (x->IsHBondDonor()) {
            // Reached only by outside atoms that do not accept; one that does both is treated as
            // an acceptor, the reverse of the order used for the items.
            nearAcceptors.Find(p, LimitFor(x), found);
            for (const int k : found) {
                Atom* acceptor = acceptors[static_cast<std::size_t>(k)];
                const Point3d a = acceptor->GetXYZ();
                if (IsHBondingPair(a, p, acceptor, x))
                    addBond(p, a);
            }
        }
    });
}

// Properties

std::string HBondMonitor::GetPropertyAsString(const std::string& name) const
{
    // An empty name yields empty text without asking the table's fallback base.
    return kShown.Text(*this, name, [&] { return name.empty() ? std::string() : Monitor::GetPropertyAsString(name); });
}

bool HBondMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kShown.Set(*this, name, value,
                           [&] { return !name.empty() && Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty HBondMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kShown.Describe(*this, name, [&] {
        return name.empty() ? ObjectProperty() : Geometric::GetPropertyAsObjectProperty(name);
    });
}

int HBondMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    // Starts from Object's own list, so properties listed by the levels between are not included.
    Object::GetProperties(properties);
    return kShown.List(*this, properties);
}

} // namespace Halcyne
