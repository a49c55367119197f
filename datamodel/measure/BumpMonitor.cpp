// BumpMonitor: the contact search over the core neighbour grid and the contact lines.
#include "datamodel/measure/BumpMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SpatialGrid.h"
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>


namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(BumpMonitor, GeometryMonitor)

namespace {

// Candidates are the atoms closer than one cell of the 4.0 grid, in the grid's search order.
constexpr double kContactCell = 4.0;
constexpr double kContactCell2 = kContactCell * kContactCell;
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

// The squared distance as Point3d's Distance2 computes it (double differences, summed x, y,
// z), inline in the pair sweep.
inline double SquaredDistance(const Point3d& p, const Point3d& q)
{
    const double dx = double(p.GetX()) - double(q.GetX());
    const double dy = double(p.GetY()) - double(q.GetY());
    const double dz = double(p.GetZ()) - double(q.GetZ());
    return dx * dx + dy * dy + dz * dz;
}

// Every test of a pair but the bond path; each is symmetric, so a pair is asked once.
bool MayBump(const ContactAtom& a, const ContactAtom& b, double d2)
{
    if (!(d2 < kContactCell2))
        return false;
    if (!a.visible && !b.visible)
        return false;
    if (!a.displayed && !b.displayed)
        return false;
    const double s = a.radius + b.radius;
    if (d2 > kContactFactor * s * s)
        return false;
    return !((a.acceptor && b.donor) || (b.acceptor && a.donor));
}

// The pairs (i < j not required) within the squared limit that pass MayBump, from one sweep
// over the cells of a grid of that size.
std::vector<std::pair<int, int>> CandidatePairs(const std::vector<ContactAtom>& work,
                                                const std::vector<Point3d>& positions, double squaredLimit)
{
    SpatialGrid grid(std::max(std::sqrt(squaredLimit) * (1.0 + 1e-6), 0.01));
    grid.Build(positions.data(), positions.size(), SpatialGrid::Searches::CellSweeps);
    std::vector<std::pair<int, int>> pairs;
    grid.VisitNeighbourCellPairs([&](std::size_t ca, std::size_t cb) {
        for (const int* i = grid.CellBegin(ca); i != grid.CellEnd(ca); ++i) {
            const ContactAtom& a = work[static_cast<std::size_t>(*i)];
            for (const int* j = ca == cb ? i + 1 : grid.CellBegin(cb); j != grid.CellEnd(cb); ++j) {
                const ContactAtom& b = work[static_cast<std::size_t>(*j)];
                const double d2 = SquaredDistance(a.position, b.position);
                if (d2 <= squaredLimit && MayBump(a, b, d2))
                    pairs.emplace_back(*i, *j);
            }
        }
    });
    return pairs;
}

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
        RegisterTreeEvent(parent, Atom3d::classType, Atom3d::kElementChangedEvent, true, nullptr);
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

    std::vector<ContactAtom> work;
    std::vector<Point3d> positions;
    for (int i = 1; i < GetNumItemsMonitoring(); ++i) {
        Object* item = GetItem(i);
        if (item == nullptr || !item->IsA(Atom3d::classType))
            continue;
        auto* atom = static_cast<Atom3d*>(item);
        float radius = atom->GetElement()->GetVDWRadius();
        if (atom->GetNumHydrogensToAdd() > 0)
            radius *= kImplicitHydrogenScale;
        positions.push_back(atom->GetXYZ());
        work.push_back({atom, positions.back(), radius, atom->IsVisible(), atom->GetDisplayStyle() != 0,
                        atom->IsHBondDonor(), atom->IsHBondAcceptor()});
    }

    // The order is that of the 4.0 grid: for each atom, the 27 cells around its cell in search
    // order, ascending within a cell. Only pairs within the largest radius limit can bump, so
    // they are found in a grid of that size and then put in that order.
    float largestRadius = 0;
    for (const ContactAtom& a : work)
        largestRadius = std::max(largestRadius, a.radius);
    // Summed in single precision like every pair's radii, so no pair's limit exceeds it.
    const double widest = largestRadius + largestRadius;
    const double largestLimit = std::min(kContactFactor * widest * widest, kContactCell2);
    // The pairs that pass every test but the bond path, found once from one sweep over the
    // cells; the bond path only for those.
    std::vector<std::pair<int, int>> pairs = CandidatePairs(work, positions, largestLimit);
    std::vector<const Bondable*> bondables(work.size());
    for (std::size_t i = 0; i < work.size(); ++i)
        bondables[i] = work[i].atom;
    BondedWithin joined(std::move(bondables), kBondPathDepth);
    std::erase_if(pairs, [&](const std::pair<int, int>& p) {
        return joined.Joined(static_cast<std::size_t>(p.first), static_cast<std::size_t>(p.second));
    });

    // Each contact from both its atoms, grouped by atom, each atom's partners in the order of
    // the 4.0 grid's search: the 27 cells around its cell in search order, ascending within a
    // cell.
    std::vector<uint32_t> first(work.size() + 1, 0);
    for (const auto& [i, j] : pairs) {
        ++first[static_cast<std::size_t>(i) + 1];
        ++first[static_cast<std::size_t>(j) + 1];
    }
    for (std::size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];
    std::vector<int> partners(first.back());
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (const auto& [i, j] : pairs) {
            partners[next[static_cast<std::size_t>(i)]++] = j;
            partners[next[static_cast<std::size_t>(j)]++] = i;
        }
    }
    const SpatialGrid cells(kContactCell);
    std::vector<std::pair<int, int>> ordered; // search rank, index
    for (std::size_t ia = 0; ia < work.size(); ++ia) {
        if (first[ia] == first[ia + 1])
            continue;
        const ContactAtom& a = work[ia];
        SpatialGrid::CellKey home{};
        if (!cells.CellOf(a.position, home))
            continue; // a position that is no finite point is near nothing
        ordered.clear();
        for (uint32_t k = first[ia]; k < first[ia + 1]; ++k) {
            const int ib = partners[k];
            SpatialGrid::CellKey there{};
            cells.CellOf(work[static_cast<std::size_t>(ib)].position, there);
            ordered.emplace_back(SpatialGrid::SearchRank(static_cast<int>(there.x - home.x),
                                                         static_cast<int>(there.y - home.y),
                                                         static_cast<int>(there.z - home.z)),
                                 ib);
        }
        std::sort(ordered.begin(), ordered.end());
        for (const auto& [rank, ib] : ordered) {
            m_first.push_back(a.atom->GetOID());
            m_second.push_back(work[static_cast<std::size_t>(ib)].atom->GetOID());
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
        if (a == nullptr || b == nullptr || !a->IsA(Geometric::classType) || !b->IsA(Geometric::classType) ||
            !a->IsActive() || !b->IsActive())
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
