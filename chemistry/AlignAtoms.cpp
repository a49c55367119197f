// AlignAtoms: the pair table of the tethers and the fits of the alignment.
#include "chemistry/AlignAtoms.h"

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace Halcyne {

namespace {

// Builds a table of tethered points, one row per molecule and one column per pair, and moves whole
// molecules until the points of each pair lie close together. SetApplyTo fills the table by asking
// FindOwner for the molecule of each tether item. Align then reads current positions through
// HasItems and ItemCenter and hands matching point lists to PerformFit, which writes the moved
// atoms back. Align depends on an earlier SetApplyTo, because rows are addressed with the pair
// count as their stride.
constexpr int kRefinementPasses = 4;

Object* NearestMolecule(const Object* atom)
{
    return atom->FindAncestor(FilterType(Molecule::classType));
}

} // namespace

Object* AlignAtoms::Held::Get() const
{
    // The stored pointer is compared with the result of the identifier lookup but not followed, so
    // a pointer to a deleted object yields null here instead of being read.
    return object != nullptr && Object::GetObject(oid) == object ? object : nullptr;
}

// An explicit stack walks nested monitors, each place remembering which item comes next. An atom
// without a molecule does not end the search; the walk simply goes on to the next item.
Object* AlignAtoms::FindOwner(const Object* item)
{
    if (item == nullptr)
        return nullptr;
    if (item->IsA(Atom::classType))
        return NearestMolecule(item);
    const auto* monitor = item->IsA(GeometryMonitor::classType) ? dynamic_cast<const GeometryMonitor*>(item) : nullptr;
    if (monitor == nullptr)
        return nullptr;
    // Depth first through the items in order, on a stack of our own: chains of monitors can
    // be long, and a monitor met again (a cycle, or one already searched) has nothing new.
    struct Place {
        const GeometryMonitor* monitor;
        int next;
    };
    std::vector<Place> path{{monitor, 0}};
    std::unordered_set<const Object*> seen{item};
    while (!path.empty()) {
        Place& top = path.back();
        if (top.next >= top.monitor->GetNumItemsMonitoring()) {
            path.pop_back();
            continue;
        }
        // The index moves on before anything is pushed: push_back may reallocate the stack, after
        // which `top` no longer refers to a live element.
        const Object* sub = top.monitor->GetItem(top.next++);
        if (sub == nullptr || !seen.insert(sub).second)
            continue;
        if (sub->IsA(Atom::classType)) {
            if (Object* molecule = NearestMolecule(sub))
                return molecule;
        } else if (sub->IsA(GeometryMonitor::classType)) {
            if (const auto* inner = dynamic_cast<const GeometryMonitor*>(sub))
                path.push_back({inner, 0});
        }
    }
    return nullptr;
}

// Works in two passes, because the table can be sized only once the numbers of molecules and pairs
// are both known. With 2 molecules and 3 pairs it has 6 cells, and molecule 1 in pair 2 is cell 1
// * 3 + 2 = 5.
void AlignAtoms::SetApplyTo(const OrdCollection* collection)
{
    if (collection == nullptr)
        return;
    m_objects.clear();
    m_items.clear();
    m_numPairs = 0;

    struct Tie {
        Object* item;
        int pair;
        int object;
    };
    std::vector<Tie> ties;
    std::unordered_map<const Object*, int> objectIndex;
    for (int i = 0; i < collection->GetSize(); ++i) {
        const Object* member = collection->GetAt(i);
        if (member == nullptr || !member->IsA(TupleMonitor::classType))
            continue;
        const auto* tether = dynamic_cast<const TupleMonitor*>(member);
        if (tether == nullptr)
            continue;
        // The pair number is used up even when no item of the tether has an owner; its column then
        // stays empty and HasItems keeps it out of the fits.
        const int pair = m_numPairs++;
        for (int j = 0; j < tether->GetNumItemsMonitoring(); ++j) {
            Object* item = tether->GetItem(j);
            Object* owner = FindOwner(item);
            if (owner == nullptr)
                continue;
            const auto [at, added] = objectIndex.try_emplace(owner, static_cast<int>(m_objects.size()));
            if (added) {
                m_objects.push_back({owner, owner->GetOID()});
                owner->SetTempData(reinterpret_cast<void*>(static_cast<std::intptr_t>(at->second)), false);
            }
            ties.push_back({item, pair, at->second});
        }
    }
    m_items.assign(m_objects.size() * static_cast<std::size_t>(m_numPairs), {});
    for (const Tie& tie : ties)
        m_items[static_cast<std::size_t>(tie.object) * m_numPairs + tie.pair].push_back({tie.item, tie.item->GetOID()});
}

Point3d AlignAtoms::GetCenter(const Point3d::Array& points)
{
    if (points.empty())
        return Point3d::zero;
    double x = 0, y = 0, z = 0;
    for (const Point3d& p : points) {
        x += p.GetX();
        y += p.GetY();
        z += p.GetZ();
    }
    const double n = static_cast<double>(points.size());
    return Point3d(x / n, y / n, z / n);
}

// Must be asked before ItemCenter: an empty cell has the origin as its centre, which a fit would
// take for a real point.
bool AlignAtoms::HasItems(int k, int p) const
{
    for (const Held& item : m_items[static_cast<std::size_t>(k) * m_numPairs + p]) {
        if (dynamic_cast<const Geometric*>(item.Get()) != nullptr)
            return true;
    }
    return false;
}

Point3d AlignAtoms::ItemCenter(int k, int p) const
{
    Point3d::Array points;
    for (const Held& item : m_items[static_cast<std::size_t>(k) * m_numPairs + p]) {
        if (const auto* g = dynamic_cast<const Geometric*>(item.Get()))
            points.push_back(g->GetXYZ());
    }
    return GetCenter(points);
}

// The two lists run in parallel, from[i] belonging to to[i]. Positions are copied out, changed in
// place by RMSBestFit and written back, so the atoms keep their arrangement within the molecule. A
// molecule that shares no pair arrives with empty lists and stays where it is.
void AlignAtoms::PerformFit(const Point3d::Array& from, const Point3d::Array& to, Object* object)
{
    if (object == nullptr || from.empty() || to.empty())
        return;
    std::vector<Atom*> atoms;
    Point3d::Array positions;
    DescendentIterator it(object, Atom::classType, true);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        if (auto* atom = dynamic_cast<Atom*>(o)) {
            atoms.push_back(atom);
            positions.push_back(atom->GetXYZ());
        }
    }
    RMSBestFit(from, to, positions);
    for (std::size_t i = 0; i < atoms.size(); ++i)
        atoms[i]->SetXYZ(positions[i]);
}

void AlignAtoms::Align()
{
    const int n = GetNumObjects();
    if (n < 2)
        return;

    // First placement: every molecule onto molecule 0 through the pairs the two share.
    for (int k = 1; k < n; ++k) {
        Point3d::Array from, to;
        for (int p = 0; p < m_numPairs; ++p) {
            if (HasItems(0, p) && HasItems(k, p)) {
                to.push_back(ItemCenter(0, p));
                from.push_back(ItemCenter(k, p));
            }
        }
        PerformFit(from, to, m_objects[static_cast<std::size_t>(k)].Get());
    }

    std::vector<Point3d> consensus(static_cast<std::size_t>(m_numPairs));
    for (int pass = 0; pass < kRefinementPasses; ++pass) {
        // The centres of a pass are computed before any molecule moves in it, so the order of the
        // molecules does not matter there. Items are averaged singly: a molecule with two items in
        // a pair weighs twice as much as one with a single item.
        for (int p = 0; p < m_numPairs; ++p) {
            Point3d::Array points;
            for (int k = 0; k < n; ++k) {
                for (const Held& item : m_items[static_cast<std::size_t>(k) * m_numPairs + p]) {
                    if (const auto* g = dynamic_cast<const Geometric*>(item.Get()))
                        points.push_back(g->GetXYZ());
                }
            }
            consensus[static_cast<std::size_t>(p)] = GetCenter(points);
        }
        for (int k = 0; k < n; ++k) {
            Point3d::Array from, to;
            for (int p = 0; p < m_numPairs; ++p) {
                // A pair whose items all sit in one molecule has that molecule's own centre as its
                // consensus, so it pulls the molecule towards staying put.
                if (HasItems(k, p)) {
                    from.push_back(ItemCenter(k, p));
                    to.push_back(consensus[static_cast<std::size_t>(p)]);
                }
            }
            PerformFit(from, to, m_objects[static_cast<std::size_t>(k)].Get());
        }
    }
}

} // namespace Halcyne
