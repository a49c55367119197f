// Ring perception over a flat copy of the bond graph. Atoms are numbered in OID order, so
// seeds, ring bond sets and the aromatic set come out the same on every run; each walk is a
// breadth-first walk that hands out the same objects, from the same parents, as the structure
// model's BondGraphIterator would.
#include "chemistry/RingPerception.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/OidNumbers.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_set>

namespace Halcyne {

namespace {

constexpr int kNone = -1;
const char* const kLonePairProperty = "nLP";

bool ByOid(const Object* a, const Object* b)
{
    return a->GetOID() < b->GetOID();
}

// Pointer to dense number, open addressing with linear probing: the look-ups of a walk over a
// million atoms, without a node allocation per entry.
class PointerIndex {
public:
    void Reserve(std::size_t n)
    {
        std::size_t size = 16;
        while (size < 2 * n)
            size *= 2;
        m_keys.assign(size, nullptr);
        m_values.assign(size, kNone);
        m_mask = size - 1;
        m_shift = 64 - std::countr_zero(size);
        m_count = 0;
    }

    // The number of key, or kNone.
    int Find(const void* key) const
    {
        if (m_keys.empty())
            return kNone;
        for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
            if (m_keys[at] == key)
                return m_values[at];
            if (m_keys[at] == nullptr)
                return kNone;
        }
    }

    // The number of key, giving it value when it has none; second tells whether it was added.
    std::pair<int, bool> Insert(const void* key, int value)
    {
        if (2 * (m_count + 1) > m_keys.size())
            Grow();
        for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
            if (m_keys[at] == key)
                return {m_values[at], false};
            if (m_keys[at] == nullptr) {
                m_keys[at] = key;
                m_values[at] = value;
                ++m_count;
                return {value, true};
            }
        }
    }

private:
    std::size_t Slot(const void* key) const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(key);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    void Grow()
    {
        std::vector<const void*> keys = std::move(m_keys);
        std::vector<int> values = std::move(m_values);
        Reserve(std::max<std::size_t>(keys.size(), 8));
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != nullptr)
                Insert(keys[k], values[k]);
    }

    std::vector<const void*> m_keys;
    std::vector<int> m_values;
    std::size_t m_mask = 0;
    int m_shift = 63;
    std::size_t m_count = 0;
};

} // namespace

// The bond graph of everything reachable from the object's bondable descendants. Neighbours
// keep each atom's bond order; a dangling bond keeps its slot with no neighbour. A node's number
// is found by its identifier; the objects' scratch words stay the callers'.
struct RingPerception::Graph {
    std::vector<Bondable*> nodes;
    OidNumbers numbers;
    std::vector<int> first;          // adjacency of node i: [first[i], first[i + 1])
    std::vector<int> neighbor;       // node number or kNone
    std::vector<Bond*> bond;
    // For nodes of more than kLongDegree neighbours, their edges by neighbour number (each
    // neighbour's edges in bond order), so that a bond between two atoms of a crowded spot is
    // found without a walk over hundreds of bonds; empty when no node is that long.
    std::vector<int> byNeighbor;
    static constexpr int kLongDegree = 16;
    int descendants = 0; // the object's own bondables: nodes [0, descendants), by OID

    explicit Graph(const Object* object)
    {
        std::size_t slots = 0;
        {
            // Gone before the adjacency is made: at a million atoms it is as large as the
            // neighbour numbers.
            std::vector<std::pair<uint32_t, Bondable*>> byOid;
            DescendentIterator it(object, Bondable::classType);
            while (Object* o = it.GetNext())
                byOid.push_back({o->GetOID(), static_cast<Bondable*>(o)});
            // A walk of objects made in file order mostly meets them in identifier order.
            if (!std::is_sorted(byOid.begin(), byOid.end()))
                std::sort(byOid.begin(), byOid.end());
            if (!byOid.empty())
                numbers = OidNumbers(byOid.front().first, byOid.back().first, byOid.size());
            nodes.reserve(byOid.size());
            for (const auto& entry : byOid) {
                Number(entry.second);
                slots += static_cast<std::size_t>(std::max(entry.second->GetNumBonds(), 0));
            }
        }
        descendants = static_cast<int>(nodes.size());
        first.reserve(nodes.size() + 1);
        // The descendants' own bond slots; atoms outside that bonds reach add theirs as they come.
        neighbor.reserve(slots);
        bond.reserve(slots);
        // Bonds may lead out of the object; the walks follow them, so those atoms join too.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            first.push_back(static_cast<int>(neighbor.size()));
            const Bondable* node = nodes[i];
            for (int j = 0; j < node->GetNumBonds(); ++j) {
                Bondable* other = node->GetAttached(j);
                neighbor.push_back(other == nullptr ? kNone : Number(other));
                bond.push_back(node->GetBond(j));
            }
        }
        first.push_back(static_cast<int>(neighbor.size()));
        for (std::size_t i = 0; i + 1 < first.size(); ++i) {
            if (first[i + 1] - first[i] <= kLongDegree)
                continue;
            if (byNeighbor.empty())
                byNeighbor.resize(neighbor.size());
            const auto begin = byNeighbor.begin() + first[i], end = byNeighbor.begin() + first[i + 1];
            std::iota(begin, end, first[i]);
            std::stable_sort(begin, end, [this](int x, int y) { return neighbor[x] < neighbor[y]; });
        }
    }

    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // The node's number, numbering it when it has none yet.
    int Number(Bondable* b)
    {
        const int known = IndexOf(b);
        if (known != kNone)
            return known;
        const int number = static_cast<int>(nodes.size());
        nodes.push_back(b);
        numbers.Set(b->GetOID(), number);
        return number;
    }

    int IndexOf(const Bondable* b) const
    {
        const int number = numbers.Find(b->GetOID());
        return number >= 0 && nodes[static_cast<std::size_t>(number)] == b ? number : kNone;
    }

    int Size() const { return static_cast<int>(nodes.size()); }
    int Degree(int i) const { return first[i + 1] - first[i]; }

    // The first bond of u's list that leads to v.
    Bond* FindBond(int u, int v) const
    {
        if (Degree(u) > kLongDegree) {
            const auto end = byNeighbor.begin() + first[u + 1];
            const auto at = std::lower_bound(byNeighbor.begin() + first[u], end, v,
                                             [this](int k, int node) { return neighbor[k] < node; });
            return at != end && neighbor[*at] == v ? bond[*at] : nullptr;
        }
        for (int k = first[u]; k < first[u + 1]; ++k)
            if (neighbor[k] == v)
                return bond[k];
        return nullptr;
    }
};

namespace {

// A breadth-first walk with the structure model's rules: pairs (from, to) are queued for every
// neighbour except the one the object was reached from, and a queued object is handed out once,
// from the first pair that reached it. Marks are stamped, so a walker is reused without clearing.
class Walker {
public:
    explicit Walker(int size) : m_stamp(static_cast<std::size_t>(size), 0), m_from(static_cast<std::size_t>(size), kNone) {}

    template <class Accept>
    void Start(int start, Accept accept)
    {
        ++m_generation;
        m_queue.clear();
        m_head = 0;
        if (accept(start))
            m_queue.push_back({kNone, start});
    }

    // The next object handed out, or kNone at the end; From() is where it was reached from.
    template <class Graph, class Accept>
    int Next(const Graph& graph, Accept accept)
    {
        while (m_head < m_queue.size()) {
            const auto [from, to] = m_queue[m_head++];
            if (m_stamp[to] == m_generation)
                continue;
            m_stamp[to] = m_generation;
            m_from[to] = from;
            for (int k = graph.first[to]; k < graph.first[to + 1]; ++k) {
                const int m = graph.neighbor[k];
                if (m != kNone && m != from && accept(m))
                    m_queue.push_back({to, m});
            }
            return to;
        }
        return kNone;
    }

    int From(int node) const { return m_from[node]; }

private:
    std::vector<uint32_t> m_stamp;
    std::vector<int> m_from;
    std::vector<std::pair<int, int>> m_queue;
    std::size_t m_head = 0;
    uint32_t m_generation = 0;
};

} // namespace

namespace {

// Sorts by OID and drops repeats: the ring bond sets and the aromatic set are sets.
void SortUnique(std::vector<Bond*>& bonds)
{
    std::sort(bonds.begin(), bonds.end(), ByOid);
    bonds.erase(std::unique(bonds.begin(), bonds.end()), bonds.end());
}

} // namespace

RingPerception::RingPerception(Object* object) : m_object(object) {}

RingPerception::~RingPerception() = default;

void RingPerception::Perceive()
{
    if (m_object == nullptr)
        return;
    const Graph graph(m_object);
    m_graph = &graph;
    const int n = graph.Size();

    // Fragments and closure bonds in one walk per seed: a seed is the descendant of lowest OID
    // that no earlier walk reached. Atoms with one neighbour lie on no ring and are passed over.
    std::vector<uint8_t> reached(static_cast<std::size_t>(n), 0);
    std::vector<uint8_t> visited(static_cast<std::size_t>(n), 0);
    std::vector<int> parent(static_cast<std::size_t>(n), kNone);
    std::vector<std::pair<int, int>> closures;
    Walker walker(n);
    const auto everything = [](int) { return true; };
    for (int seed = 0; seed < graph.descendants; ++seed) {
        if (reached[seed])
            continue;
        walker.Start(seed, everything);
        for (int c = walker.Next(graph, everything); c != kNone; c = walker.Next(graph, everything)) {
            reached[c] = 1;
            if (graph.Degree(c) <= 1)
                continue;
            visited[c] = 1;
            const int p = walker.From(c);
            if (p == kNone)
                continue;
            parent[c] = p;
            for (int k = graph.first[c]; k < graph.first[c + 1]; ++k) {
                const int m = graph.neighbor[k];
                if (m != kNone && m != p && visited[m])
                    closures.push_back({c, m});
            }
        }
    }
    m_numRings = static_cast<unsigned>(closures.size());

    // Fundamental rings: climb from both ends of each closure until the climbs meet.
    m_ringAtoms.assign(closures.size(), {});
    m_ringBonds.assign(closures.size(), {});
    std::vector<int> front, back, sequence;
    for (std::size_t i = 0; i < closures.size(); ++i) {
        auto [a, b] = closures[i];
        front.clear();
        back.clear();
        for (;;) {
            front.push_back(a);
            back.push_back(b);
            const int pa = parent[a];
            const int pb = parent[b];
            if (pa == pb) {
                front.push_back(pa);
                back.push_back(pa);
                break;
            }
            if (a == pb) {
                back.push_back(pb);
                break;
            }
            if (b == pa) {
                front.push_back(pa);
                break;
            }
            a = pa;
            b = pb;
            if (a == kNone || b == kNone)
                break;
        }
        // Front reversed, then back: the path starts and ends at the meeting atom.
        sequence.assign(front.rbegin(), front.rend());
        sequence.insert(sequence.end(), back.begin(), back.end());
        auto& bonds = m_ringBonds[i];
        for (std::size_t k = 0; k + 1 < sequence.size(); ++k) {
            if (sequence[k] == kNone || sequence[k + 1] == kNone)
                continue;
            if (Bond* bond = graph.FindBond(sequence[k], sequence[k + 1])) {
                if (m_applyPerception)
                    bond->SetIsInRing(true);
                bonds.push_back(bond);
            }
        }
        SortUnique(bonds);
        sequence.pop_back();
        auto& atoms = m_ringAtoms[i];
        for (int k : sequence)
            if (k != kNone)
                atoms.push_back(graph.nodes[k]);
    }

    // A small ring inside a larger breadth-first envelope would escape the aromaticity search,
    // so that search narrows the rings too; counts and in-ring flags stay as they are.
    if (m_findSmallestSetOfRings || m_applyAromaticity) {
        std::vector<std::pair<Bondable*, Bondable*>> pairs;
        pairs.reserve(closures.size());
        for (auto [a, b] : closures)
            pairs.push_back({graph.nodes[a], graph.nodes[b]});
        FindSmallestSetOfSmallestRings(pairs);
    }
    if (m_applyAromaticity)
        FindAllAromaticRings();
    if (m_applyPerception) {
        for (Bond* bond : m_aromaticBonds)
            bond->SetType(Bond::Aromatic);
    }
    m_graph = nullptr;
}

void RingPerception::FindSmallestSetOfSmallestRings(const std::vector<std::pair<Bondable*, Bondable*>>& closures)
{
    std::unique_ptr<Graph> own;
    if (m_graph == nullptr) {
        if (m_object == nullptr)
            return;
        own = std::make_unique<Graph>(m_object);
    }
    const Graph& graph = m_graph != nullptr ? *m_graph : *own;
    const int n = graph.Size();

    // Seen: atoms of the rings handled so far; border: their neighbours outside. The walkers
    // stop at the border, so each search stays inside its own ring system.
    std::vector<uint8_t> seen(static_cast<std::size_t>(n), 0);
    std::vector<uint8_t> border(static_cast<std::size_t>(n), 0);
    Walker walker1(n), walker2(n);
    std::vector<uint32_t> shared(static_cast<std::size_t>(n), 0);
    std::vector<int> via2(static_cast<std::size_t>(n), kNone); // the bonded-neighbour step
    uint32_t turn = 0;
    std::unordered_set<std::string> recorded;
    std::vector<int> path, ringIndices;
    const auto key = [](std::vector<int> atoms) {
        std::sort(atoms.begin(), atoms.end());
        return std::string(reinterpret_cast<const char*>(atoms.data()), atoms.size() * sizeof(int));
    };

    const std::size_t rings = std::min(closures.size(), m_ringAtoms.size());
    for (std::size_t i = 0; i < rings; ++i) {
        const int a = graph.IndexOf(closures[i].first);
        const int b = graph.IndexOf(closures[i].second);
        if (a == kNone || b == kNone)
            continue;
        ringIndices.clear();
        for (const Bondable* atom : m_ringAtoms[i])
            ringIndices.push_back(graph.IndexOf(atom));
        for (int k : ringIndices) {
            seen[k] = 1;
            border[k] = 0;
        }
        for (int k : ringIndices)
            for (int e = graph.first[k]; e < graph.first[k + 1]; ++e)
                if (const int m = graph.neighbor[e]; m != kNone && !seen[m])
                    border[m] = 1;

        const auto stop1 = [&](int m) { return !border[m] && m != b; };
        const auto stop2 = [&](int m) { return !border[m] && m != a; };
        walker1.Start(a, stop1);
        walker2.Start(b, stop2);
        ++turn;
        int meet = kNone;
        bool shortcut = false;
        for (;;) {
            const int x = walker1.Next(graph, stop1);
            if (x != kNone) {
                if (shared[x] == turn) {
                    meet = x;
                    break;
                }
                shared[x] = turn;
            }
            const int y = walker2.Next(graph, stop2);
            if (y != kNone) {
                if (shared[y] == turn)
                    meet = y;
                else
                    shared[y] = turn;
            }
            // The bonded-neighbour step only while the walkers have not met: taken in the turn
            // they meet it could lead the ring through one atom twice.
            if (meet == kNone && x != kNone && x != a && y != b && y != kNone && graph.FindBond(x, y) != nullptr) {
                meet = x;
                via2[x] = y;
                shortcut = true;
                break;
            }
            if (meet != kNone || (x == kNone && y == kNone))
                break;
        }
        if (meet == kNone)
            continue;

        path.clear();
        for (int k = walker1.From(meet); k != kNone; k = walker1.From(k))
            path.push_back(k);
        std::reverse(path.begin(), path.end());
        path.push_back(meet);
        for (int k = shortcut ? via2[meet] : walker2.From(meet); k != kNone; k = walker2.From(k))
            path.push_back(k);

        std::vector<int> sorted = path;
        std::sort(sorted.begin(), sorted.end());
        const bool repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        if (!repeats && path.size() < ringIndices.size() && !recorded.count(key(path))) {
            auto& atoms = m_ringAtoms[i];
            atoms.clear();
            for (int k : path)
                atoms.push_back(graph.nodes[k]);
            auto& bonds = m_ringBonds[i];
            bonds.clear();
            for (std::size_t k = 0; k < path.size(); ++k)
                if (Bond* bond = graph.FindBond(path[k], path[(k + 1) % path.size()]))
                    bonds.push_back(bond);
            SortUnique(bonds);
            ringIndices = path;
        }
        recorded.insert(key(ringIndices));
    }
}

bool RingPerception::IsRingBond(int ring, const Bond* bond) const
{
    const auto& bonds = m_ringBonds[static_cast<std::size_t>(ring)];
    return std::binary_search(bonds.begin(), bonds.end(), bond, [](const Bond* x, const Bond* y) { return ByOid(x, y); });
}

int RingPerception::GetAtomPiElectrons(Atom* atom, int ring) const
{
    if (atom == nullptr || ring < 0 || static_cast<std::size_t>(ring) >= m_ringBonds.size())
        return -1;
    bool conjugated = false;
    for (int k = 0; k < atom->GetNumBonds() && !conjugated; ++k) {
        const Bond* bond = atom->GetBond(k);
        conjugated = IsRingBond(ring, bond) && (IsConjugating(bond->GetType()) || IsAromaticBond(bond));
    }
    return Contribution(atom, conjugated, nullptr);
}

bool RingPerception::IsConjugating(int type)
{
    return type == Bond::Double || type == Bond::Aromatic || type == Bond::PartialDouble;
}

bool RingPerception::IsAromaticBond(const Bond* bond) const
{
    return std::binary_search(m_aromaticBonds.begin(), m_aromaticBonds.end(), bond, [](const Bond* x, const Bond* y) { return ByOid(x, y); });
}

int RingPerception::Contribution(Atom* atom, bool conjugated, std::vector<LonePairMark>* marks) const
{
    if (conjugated) {
        if (atom->GetElementType() != ElementNitrogen)
            return 1;
        int aromaticOrPartial = 0;
        for (int k = 0; k < atom->GetNumBonds(); ++k) {
            const Bond::BondType type = atom->GetBond(k)->GetType();
            aromaticOrPartial += (type == Bond::Aromatic || type == Bond::PartialDouble) ? 1 : 0;
        }
        if (aromaticOrPartial != 2 || atom->GetNumHydrogens() != 1)
            return 1;
        if (marks != nullptr)
            marks->push_back({atom, false});
        return 2;
    }
    if (m_applyAromaticity && atom->GetNumLonePairs() > 0) {
        if (marks != nullptr)
            marks->push_back({atom, true});
        return 2;
    }
    return -1;
}

namespace {

// Rows of a table grouped by key: the rows of key k are rows[first[k] .. first[k + 1]).
struct Grouped {
    std::vector<int> first;
    std::vector<int> rows;

    Grouped(const std::vector<int>& keys, int keyCount) : first(static_cast<std::size_t>(keyCount) + 1, 0), rows(keys.size())
    {
        for (int k : keys)
            ++first[static_cast<std::size_t>(k) + 1];
        for (std::size_t k = 1; k < first.size(); ++k)
            first[k] += first[k - 1];
        std::vector<int> next(first.begin(), first.end() - 1);
        for (std::size_t r = 0; r < keys.size(); ++r)
            rows[static_cast<std::size_t>(next[static_cast<std::size_t>(keys[r])]++)] = static_cast<int>(r);
    }
};

} // namespace

unsigned RingPerception::FindAllAromaticRings()
{
    m_numAromaticRings = 0;
    const std::size_t rings = m_ringAtoms.size();
    if (rings == 0)
        return 0;

    // The rings' bonds in one flat table, each bond numbered once, with its type and ends read
    // once: bond types do not change while the search runs.
    struct RingBond {
        Bond* bond;
        const Bondable* end1;
        const Bondable* end2;
        int number;
        int ring;
        bool conjugating;
    };
    std::vector<RingBond> table;
    std::vector<int> tableFirst(rings + 1, 0);
    PointerIndex bondNumber, atomNumber;
    std::vector<Bond*> numberedBonds;
    std::vector<int> atomNumbers, atomRing; // per ring-atom row
    for (std::size_t i = 0; i < rings; ++i) {
        tableFirst[i] = static_cast<int>(table.size());
        for (Bond* bond : m_ringBonds[i]) {
            const auto [number, added] = bondNumber.Insert(bond, static_cast<int>(numberedBonds.size()));
            if (added)
                numberedBonds.push_back(bond);
            table.push_back({bond, bond->GetAtom1(), bond->GetAtom2(), number, static_cast<int>(i), IsConjugating(bond->GetType())});
        }
        for (const Bondable* atom : m_ringAtoms[i]) {
            atomNumbers.push_back(atomNumber.Insert(atom, static_cast<int>(atomNumbers.size())).first);
            atomRing.push_back(static_cast<int>(i));
        }
    }
    tableFirst[rings] = static_cast<int>(table.size());
    std::vector<int> bondKeys;
    bondKeys.reserve(table.size());
    for (const RingBond& row : table)
        bondKeys.push_back(row.number);
    // A ring is asked again only when one of its bonds turned aromatic, or one of its atoms got
    // a lone-pair mark (which can change how the atom counts), since it was last asked.
    const Grouped ringsOfBond(bondKeys, static_cast<int>(numberedBonds.size()));
    const Grouped ringsOfAtom(atomNumbers, static_cast<int>(atomNumbers.size()));

    std::vector<uint8_t> aromatic(numberedBonds.size(), 0);
    if (!m_aromaticBonds.empty())
        for (std::size_t k = 0; k < numberedBonds.size(); ++k)
            aromatic[k] = IsAromaticBond(numberedBonds[k]) ? 1 : 0;

    std::vector<uint8_t> marked(rings, 0);
    std::vector<uint8_t> dirty(rings, 1);
    std::vector<LonePairMark> marks;
    std::vector<const Bondable*> conjugatedAtoms; // ends of the ring's conjugating bonds
    const auto markRings = [&](const Grouped& group, int key, const auto& ringOfRow) {
        for (int r = group.first[static_cast<std::size_t>(key)]; r < group.first[static_cast<std::size_t>(key) + 1]; ++r)
            dirty[static_cast<std::size_t>(ringOfRow(group.rows[static_cast<std::size_t>(r)]))] = 1;
    };
    for (bool added = true; added;) {
        added = false;
        for (std::size_t i = 0; i < rings; ++i) {
            if (marked[i] || !dirty[i])
                continue;
            dirty[i] = 0;
            marks.clear();
            int sum = 0;
            conjugatedAtoms.clear();
            for (int r = tableFirst[i]; r < tableFirst[i + 1]; ++r) {
                const RingBond& row = table[static_cast<std::size_t>(r)];
                if (row.conjugating || aromatic[static_cast<std::size_t>(row.number)]) {
                    conjugatedAtoms.push_back(row.end1);
                    conjugatedAtoms.push_back(row.end2);
                }
            }
            std::sort(conjugatedAtoms.begin(), conjugatedAtoms.end());
            for (Bondable* member : m_ringAtoms[i]) {
                const bool conjugated = std::binary_search(conjugatedAtoms.begin(), conjugatedAtoms.end(), member);
                const int pi = member->IsA(Atom::classType) ? Contribution(static_cast<Atom*>(member), conjugated, &marks) : -1;
                if (pi < 0) {
                    sum = 0;
                    break;
                }
                sum += pi;
            }
            if (sum % 4 != 2)
                continue;
            // Only a ring that proves aromatic marks its lone pairs: a mark elsewhere would
            // count as a phantom hydrogen.
            for (const LonePairMark& mark : marks) {
                if (!mark.replace && mark.atom->HasProperty(kLonePairProperty))
                    continue;
                mark.atom->SetProperty(kLonePairProperty, 2, 0);
                markRings(ringsOfAtom, atomNumber.Find(mark.atom), [&](int row) { return atomRing[static_cast<std::size_t>(row)]; });
            }
            for (int r = tableFirst[i]; r < tableFirst[i + 1]; ++r) {
                const RingBond& row = table[static_cast<std::size_t>(r)];
                if (aromatic[static_cast<std::size_t>(row.number)])
                    continue;
                aromatic[static_cast<std::size_t>(row.number)] = 1;
                m_aromaticBonds.push_back(row.bond);
                markRings(ringsOfBond, row.number, [&](int at) { return table[static_cast<std::size_t>(at)].ring; });
            }
            marked[i] = 1;
            ++m_numAromaticRings;
            added = true;
        }
    }
    SortUnique(m_aromaticBonds);
    return m_numAromaticRings;
}

void RingPerception::GetRingAtoms(BaseCollection& out) const
{
    for (std::size_t i = 0; i < m_ringAtoms.size(); ++i)
        GetRingAtoms(static_cast<unsigned>(i), out);
}

void RingPerception::GetRingAtoms(unsigned ring, BaseCollection& out) const
{
    if (ring >= m_numRings || ring >= m_ringAtoms.size())
        return;
    for (const Bondable* atom : m_ringAtoms[ring])
        out.Add(atom);
}

void RingPerception::GetRingBonds(BaseCollection& out) const
{
    for (std::size_t i = 0; i < m_ringBonds.size(); ++i)
        GetRingBonds(static_cast<unsigned>(i), out);
}

void RingPerception::GetRingBonds(unsigned ring, BaseCollection& out) const
{
    if (ring >= m_numRings || ring >= m_ringBonds.size())
        return;
    for (const Bond* bond : m_ringBonds[ring])
        out.Add(bond);
}

void RingPerception::GetAromaticBonds(BaseCollection& out) const
{
    for (const Bond* bond : m_aromaticBonds)
        out.Add(bond);
}

} // namespace Halcyne
