// ImportSMI: the format's answers and the SMILES writer with its stereo descriptors. The writer
// copies each molecule, perceives rings and adds the tertiary carbons' hydrogens on the copy,
// flattens it into arrays and keeps every piece of walk state in side tables, so that writing
// is linear in the molecule and leaves the document as it was.
#include "formats/ImportSMI.h"

#include "chemistry/RingPerception.h"
#include "datamodel/object/EventNotifyPause.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"

#include <algorithm>
#include <tuple>
#include <array>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace {

constexpr int kMaxRingNumber = 99;
// Double bonds in rings of this size or more can be either way round.
constexpr int kSmallestStereoRing = 8;

bool IsAtomNode(const Object* o)
{
    return o != nullptr && o->IsA(Atom::classType);
}

bool HasAromaticBond(const Atom& atom)
{
    for (int i = 0; i < atom.GetNumBonds(); ++i) {
        if (atom.GetBond(i)->GetType() == Bond::Aromatic)
            return true;
    }
    return false;
}

bool IsStereoCentre(Atom& atom)
{
    return atom.GetChirality(true) != Atom::NotStereoCenter;
}

// Elements whose hydrogens the valence rules give soundly; metals get none.
bool TakesValenceHydrogens(int z)
{
    switch (z) {
    case 5: case 6: case 7: case 8: case 9: case 14: case 15: case 16: case 17: case 33: case 34: case 35:
    case 52: case 53: return true;
    default: return false;
    }
}

bool IsBondAromatic(const Bondable* a, const Bondable* b)
{
    const Bond* bond = a->FindBond(b);
    return bond != nullptr && bond->GetType() == Bond::Aromatic;
}

// An aromatic atom that gives two electrons to a five ring.
bool IsLonePairDonor(const Bondable* node)
{
    if (!IsAtomNode(node))
        return false;
    const auto* atom = static_cast<const Atom*>(node);
    const int z = atom->GetAtomicNumber();
    if (z == 8 || z == 16 || z == 34 || z == 52)
        return true;
    const int charge = atom->GetFormalCharge().GetNumerator();
    return (z == 7 && atom->GetNumBonds() == 3 && charge == 0) || (z == 6 && charge < 0);
}

bool IsPyrroleCandidate(const Bondable* node)
{
    if (!IsAtomNode(node))
        return false;
    const auto* atom = static_cast<const Atom*>(node);
    if (atom->GetAtomicNumber() != 7 || atom->GetNumBonds() != 2 || atom->GetFormalCharge().GetNumerator() != 0)
        return false;
    return atom->GetBond(0)->GetType() == Bond::Aromatic && atom->GetBond(1)->GetType() == Bond::Aromatic;
}

// Whether the aromatic nitrogen carries its five ring's lone pair and so a hydrogen: the ring
// has no other donor and no earlier nitrogen of the same kind.
bool CarriesRingLonePair(const Atom& n)
{
    if (!IsPyrroleCandidate(&n))
        return false;
    const Bondable* n1 = n.GetAttached(0);
    const Bondable* n2 = n.GetAttached(1);
    for (int i = 0; i < n1->GetNumAttached(); ++i) {
        const Bondable* x = n1->GetAttached(i);
        if (x == &n || !IsBondAromatic(n1, x))
            continue;
        for (int k = 0; k < x->GetNumAttached(); ++k) {
            const Bondable* y = x->GetAttached(k);
            if (y == n1 || y == &n || y == n2 || !IsBondAromatic(x, y) || !IsBondAromatic(y, n2))
                continue;
            const std::array<const Bondable*, 4> others = {n1, x, y, n2};
            bool taken = false;
            for (const Bondable* o : others) {
                if (IsLonePairDonor(o) || (IsPyrroleCandidate(o) && o->GetParent() == n.GetParent() &&
                                           o->GetIndex() < n.GetIndex()))
                    taken = true;
            }
            if (!taken)
                return true;
        }
    }
    return false;
}

// The element change IsProStereo makes on a neighbour, undone when it ends.
class ElementSwap {
public:
    ElementSwap(Atom3d* atom, ElementType to) : m_atom(atom), m_from(atom->GetElementType()), m_nLP(atom->HasProperty("nLP"))
    {
        atom->SetElement(to);
    }
    ~ElementSwap()
    {
        m_atom->SetElement(m_from);
        if (m_nLP)
            m_atom->SetProperty("nLP");
    }
    ElementSwap(const ElementSwap&) = delete;
    ElementSwap& operator=(const ElementSwap&) = delete;

private:
    Atom3d* m_atom;
    ElementType m_from;
    bool m_nLP;
};

// The molecule flattened for writing: atoms in tree order with their neighbours in bond order.
struct WriterAtom {
    Atom3d* atom = nullptr;
    int childIndex = 0;
    std::vector<int> neighbours;
    std::vector<const Bond*> bonds;
};

struct RingMark {
    int partner;
    std::string text; // bond symbol and number as written
};

class SmilesLineWriter {
public:
    // smallestRing: the size of the smallest ring through each ring bond.
    SmilesLineWriter(Molecule& copy, std::unordered_map<const Object*, int> smallestRing);

    // Appends the molecule's fragments, joined by "."; false when ring numbers run out.
    bool Write(std::string& out);

private:
    int NextFragmentStart();
    void Walk(int start);
    bool NumberRings();
    void MarkBranches();
    void MarkCisTrans();
    void WriteAtom(std::string& out, int a, bool proStereo);
    std::string Parity(int a) const;
    bool IsProStereoHere(int a);
    bool IsCentreHere(int a);

    std::vector<WriterAtom> m_atoms;
    std::unordered_map<const Object*, int> m_index;
    std::unordered_map<const Object*, int> m_smallestRing;
    // Fragment scans resume where they stopped.
    std::size_t m_terminalCursor = 0;
    std::size_t m_anyCursor = 0;
    std::vector<bool> m_visited;
    // Walk state of the current fragment.
    std::vector<int> m_order;
    std::vector<int> m_id;      // 1-based walk position, 0 before the visit
    std::vector<int> m_parent;  // walk parent or -1
    std::vector<std::vector<int>> m_children;
    std::vector<std::vector<RingMark>> m_rings;
    std::vector<int> m_open, m_close, m_unexplored;
    std::vector<char> m_mark;   // "/" or "\" before the atom, or 0
    std::vector<int> m_proStereo; // -1 unknown, 0 no, 1 yes
    std::vector<int> m_centre;    // -1 unknown, 0 no, 1 a stereo centre with four neighbours
};

SmilesLineWriter::SmilesLineWriter(Molecule& copy, std::unordered_map<const Object*, int> smallestRing)
    : m_smallestRing(std::move(smallestRing))
{
    ForEachBelowOfClass<Atom3d>(copy, [this](Atom3d* a) {
        m_index.emplace(a, static_cast<int>(m_atoms.size()));
        m_atoms.push_back(WriterAtom{a, 0, {}, {}});
    });
    std::unordered_map<const TreeNode*, bool> indexed;
    for (WriterAtom& w : m_atoms) {
        const TreeNode* parent = w.atom->GetParent();
        if (parent != nullptr && indexed.emplace(parent, true).second) {
            for (int i = 0; i < parent->GetNumChildren(); ++i) {
                const auto found = m_index.find(static_cast<const Object*>(parent->GetChild(i)));
                if (found != m_index.end())
                    m_atoms[static_cast<std::size_t>(found->second)].childIndex = i;
            }
        }
        for (int i = 0; i < w.atom->GetNumBonds(); ++i) {
            const auto found = m_index.find(w.atom->GetAttached(i));
            if (found == m_index.end())
                continue;
            w.neighbours.push_back(found->second);
            w.bonds.push_back(w.atom->GetBond(i));
        }
    }
    const std::size_t n = m_atoms.size();
    m_visited.assign(n, false);
    m_id.assign(n, 0);
    m_parent.assign(n, -1);
    m_children.resize(n);
    m_rings.resize(n);
    m_open.assign(n, 0);
    m_close.assign(n, 0);
    m_unexplored.assign(n, 0);
    m_mark.assign(n, 0);
    m_proStereo.assign(n, -1);
    m_centre.assign(n, -1);
}

int SmilesLineWriter::NextFragmentStart()
{
    for (; m_terminalCursor < m_atoms.size(); ++m_terminalCursor) {
        if (!m_visited[m_terminalCursor] && m_atoms[m_terminalCursor].atom->GetNumBonds() == 1)
            return static_cast<int>(m_terminalCursor);
    }
    for (; m_anyCursor < m_atoms.size(); ++m_anyCursor) {
        if (!m_visited[m_anyCursor])
            return static_cast<int>(m_anyCursor);
    }
    return -1;
}

// Depth first; terminal neighbours first, then fewer neighbours, then child position, so that
// the most connected neighbour continues the chain.
void SmilesLineWriter::Walk(int start)
{
    m_order.clear();
    std::vector<std::pair<int, int>> stack = {{-1, start}};
    std::vector<int> next;
    while (!stack.empty()) {
        const auto [parent, a] = stack.back();
        stack.pop_back();
        if (m_visited[static_cast<std::size_t>(a)])
            continue;
        m_visited[static_cast<std::size_t>(a)] = true;
        m_id[static_cast<std::size_t>(a)] = static_cast<int>(m_order.size()) + 1;
        m_parent[static_cast<std::size_t>(a)] = parent;
        if (parent >= 0)
            m_children[static_cast<std::size_t>(parent)].push_back(a);
        m_order.push_back(a);
        next.clear();
        for (int e : m_atoms[static_cast<std::size_t>(a)].neighbours) {
            if (e != parent)
                next.push_back(e);
        }
        std::stable_sort(next.begin(), next.end(), [this](int x, int y) {
            const int dx = m_atoms[static_cast<std::size_t>(x)].atom->GetNumBonds();
            const int dy = m_atoms[static_cast<std::size_t>(y)].atom->GetNumBonds();
            if ((dx <= 1) != (dy <= 1))
                return dx <= 1;
            if (dx != dy)
                return dx < dy;
            return m_atoms[static_cast<std::size_t>(x)].childIndex < m_atoms[static_cast<std::size_t>(y)].childIndex;
        });
        for (auto it = next.rbegin(); it != next.rend(); ++it)
            stack.emplace_back(a, *it);
    }
}

// Ring closures, numbered 1 to 99 in turn; past 99 a number is taken again only once the ring
// it last closed has ended before the new ring opens.
bool SmilesLineWriter::NumberRings()
{
    std::array<int, kMaxRingNumber + 1> closedAt{}; // walk position where the number last closed
    int k = 0;
    int used = 0;
    for (int a : m_order) {
        const WriterAtom& w = m_atoms[static_cast<std::size_t>(a)];
        for (std::size_t i = 0; i < w.neighbours.size(); ++i) {
            const int e = w.neighbours[i];
            if (e == m_parent[static_cast<std::size_t>(a)] || m_id[static_cast<std::size_t>(e)] == 0 ||
                m_id[static_cast<std::size_t>(e)] >= m_id[static_cast<std::size_t>(a)])
                continue;
            // A second bond to the same earlier atom closes no further ring.
            const auto& ring = m_rings[static_cast<std::size_t>(a)];
            if (std::any_of(ring.begin(), ring.end(), [e](const RingMark& m) { return m.partner == e; }))
                continue;
            int number = 0;
            if (used < kMaxRingNumber) {
                number = ++used;
            } else {
                for (int t = 0; t < kMaxRingNumber && number == 0; ++t) {
                    const int candidate = (k + t) % kMaxRingNumber + 1;
                    if (closedAt[static_cast<std::size_t>(candidate)] < m_id[static_cast<std::size_t>(e)])
                        number = candidate;
                }
                if (number == 0)
                    return false;
            }
            k = number;
            closedAt[static_cast<std::size_t>(number)] = m_id[static_cast<std::size_t>(a)];
            const Bond::BondType type = w.bonds[i]->GetType();
            std::string text = type == Bond::Double ? "=" : type == Bond::Triple ? "#" : "";
            if (number > 9)
                text += '%';
            text += std::to_string(number);
            m_rings[static_cast<std::size_t>(e)].push_back(RingMark{a, text});
            m_rings[static_cast<std::size_t>(a)].push_back(RingMark{e, text});
        }
    }
    return true;
}

void SmilesLineWriter::MarkBranches()
{
    for (int a : m_order) {
        const auto i = static_cast<std::size_t>(a);
        m_open[i] = m_close[i] = m_unexplored[i] = 0;
        const int p = m_parent[i];
        if (p >= 0) {
            const auto pi = static_cast<std::size_t>(p);
            if (m_unexplored[pi] < 1) {
                m_close[i] = m_close[pi];
                m_close[pi] = 0;
            } else {
                m_open[i] = 1;
                m_close[i] = 1;
                --m_unexplored[pi];
            }
        }
        const int children = static_cast<int>(m_children[i].size());
        if (children >= 2)
            m_unexplored[i] = children - 1;
    }
}

// "/" and "\" before atoms next to tree double bonds. A mark m on the bond written x then y
// says that y lies on side m of x as the line runs, so a double-bond atom sees a neighbour
// written after it on side m and one written before it on side -m. Each marked double bond asks
// its two chosen neighbours for sides equal (cis) or opposite (trans), and every marked bond at
// one of its atoms for the side opposite to the chosen neighbour there; marks shared by
// conjugated double bonds must answer all of them, and so must the marks next to a double bond
// that is itself unmarked (in a small ring), since a reader takes them as its geometry too. The
// constraints are solved as signs over the marked bonds; a double bond that cannot be satisfied
// (a geometry that contradicts itself) is left unmarked.
void SmilesLineWriter::MarkCisTrans()
{
    const auto bondBetween = [this](int a, int b) -> const Bond* {
        const WriterAtom& w = m_atoms[static_cast<std::size_t>(a)];
        for (std::size_t i = 0; i < w.neighbours.size(); ++i) {
            if (w.neighbours[i] == b)
                return w.bonds[i];
        }
        return nullptr;
    };
    const auto isSingle = [](const Bond* b) {
        return b != nullptr && b->GetType() != Bond::Double && b->GetType() != Bond::Triple &&
               b->GetType() != Bond::Aromatic;
    };
    // A marked double bond: its atoms, and its chosen neighbours' tree bonds, each named by the
    // atom the mark is written before (the bond's later atom), with the side factor that turns
    // the mark into the neighbour's side as seen from the double-bond atom.
    struct Marked {
        int a1, a2;
        int bond1, bond2;
        int factor1, factor2;
        bool cis;
    };
    std::vector<Marked> marked;
    for (int a2 : m_order) {
        const int a1 = m_parent[static_cast<std::size_t>(a2)];
        if (a1 < 0)
            continue;
        const Bond* doubleBond = bondBetween(a1, a2);
        if (doubleBond == nullptr || doubleBond->GetType() != Bond::Double)
            continue;
        // The neighbour at a1: its walk parent, else another child; at a2: a child.
        int s1 = -1;
        int markAt1 = -1;
        bool after1 = false;
        const int g = m_parent[static_cast<std::size_t>(a1)];
        if (g >= 0 && isSingle(bondBetween(g, a1))) {
            s1 = g;
            markAt1 = a1;
        } else {
            for (int c : m_children[static_cast<std::size_t>(a1)]) {
                if (c != a2 && isSingle(bondBetween(a1, c))) {
                    s1 = markAt1 = c;
                    after1 = true;
                    break;
                }
            }
        }
        int s2 = -1;
        for (int c : m_children[static_cast<std::size_t>(a2)]) {
            if (isSingle(bondBetween(a2, c))) {
                s2 = c;
                break;
            }
        }
        if (s1 < 0 || s2 < 0)
            continue;
        // Inside a ring below eight atoms the ring fixes the geometry; larger rings keep marks.
        const auto ring = m_smallestRing.find(doubleBond);
        const bool smallRing = ring == m_smallestRing.end() || ring->second < kSmallestStereoRing;
        if (bondBetween(s1, a1)->IsInRing() && doubleBond->IsInRing() && bondBetween(a2, s2)->IsInRing() &&
            smallRing)
            continue;
        const Point3d p1 = m_atoms[static_cast<std::size_t>(a1)].atom->GetXYZ();
        Point3d axis = m_atoms[static_cast<std::size_t>(a2)].atom->GetXYZ() - p1;
        if (axis.Length2() == 0)
            continue;
        axis.Normalize();
        const Point3d u = m_atoms[static_cast<std::size_t>(s1)].atom->GetXYZ() - p1;
        const Point3d w = m_atoms[static_cast<std::size_t>(s2)].atom->GetXYZ() -
                          m_atoms[static_cast<std::size_t>(a2)].atom->GetXYZ();
        const double overlap = (u - axis * u.Dot(axis)).Dot(w - axis * w.Dot(axis));
        if (overlap == 0)
            continue;
        marked.push_back({a1, a2, markAt1, s2, after1 ? 1 : -1, 1, overlap > 0});
    }
    // The tree bond named by its later atom, with its side factor at atom a, when it is single
    // and meets a; 0 otherwise.
    const auto factorAt = [this](int bond, int a) {
        if (bond == a)
            return -1; // written from the walk parent into a
        return m_parent[static_cast<std::size_t>(bond)] == a ? 1 : 0;
    };
    // The atom across a tree bond from a, which the bond meets.
    const auto across = [this](int bond, int a) { return bond == a ? m_parent[static_cast<std::size_t>(a)] : bond; };
    // Every double bond of the fragment, marked or not: a reader takes the marks next to any
    // double bond as its geometry, so the marks at each must agree with it.
    std::vector<std::pair<int, int>> doubles;
    for (int a : m_order) {
        const WriterAtom& w = m_atoms[static_cast<std::size_t>(a)];
        for (std::size_t i = 0; i < w.neighbours.size(); ++i) {
            const int e = w.neighbours[i];
            if (w.bonds[i]->GetType() == Bond::Double && m_id[static_cast<std::size_t>(e)] > m_id[static_cast<std::size_t>(a)])
                doubles.emplace_back(a, e);
        }
    }
    // Whether u and w, on the ends of the double bond x=y, lie on one side of it: 1 yes, -1 no,
    // 0 when the geometry does not tell.
    const auto sameSide = [this](int x, int y, int u, int w) {
        const Point3d px = m_atoms[static_cast<std::size_t>(x)].atom->GetXYZ();
        const Point3d py = m_atoms[static_cast<std::size_t>(y)].atom->GetXYZ();
        Point3d axis = py - px;
        if (axis.Length2() == 0)
            return 0;
        axis.Normalize();
        const Point3d du = m_atoms[static_cast<std::size_t>(u)].atom->GetXYZ() - px;
        const Point3d dw = m_atoms[static_cast<std::size_t>(w)].atom->GetXYZ() - py;
        const double overlap = (du - axis * du.Dot(axis)).Dot(dw - axis * dw.Dot(axis));
        return overlap > 0 ? 1 : overlap < 0 ? -1 : 0;
    };
    // Signs with parity over the marked bonds: value(x) = parity(x) * value(root(x)).
    std::vector<int> root(m_atoms.size()), parity(m_atoms.size());
    const auto find = [&](int x) {
        int p = 1;
        while (root[static_cast<std::size_t>(x)] != x) {
            p *= parity[static_cast<std::size_t>(x)];
            x = root[static_cast<std::size_t>(x)];
        }
        return std::pair(x, p);
    };
    // value(x) * value(y) = want; false when it contradicts what is joined already.
    const auto join = [&](int x, int y, int want) {
        const auto [rx, px] = find(x);
        const auto [ry, py] = find(y);
        if (rx == ry)
            return px * py == want;
        root[static_cast<std::size_t>(ry)] = rx;
        parity[static_cast<std::size_t>(ry)] = px * py * want;
        return true;
    };
    // The marked single tree bonds at a, with their side factors there.
    std::vector<bool> inUse(m_atoms.size(), false);
    const auto marksAt = [&](int a, std::vector<std::pair<int, int>>& out) {
        out.clear();
        const auto i = static_cast<std::size_t>(a);
        if (m_parent[i] >= 0 && inUse[i] && isSingle(bondBetween(a, m_parent[i])))
            out.emplace_back(a, -1);
        for (int c : m_children[i]) {
            if (inUse[static_cast<std::size_t>(c)] && isSingle(bondBetween(a, c)))
                out.emplace_back(c, factorAt(c, a));
        }
    };
    // Solves the marks in use afresh: the chosen pairs as the geometry asks, two marks at one
    // double-bond atom on opposite sides, marks on the two ends as the geometry has them.
    std::vector<std::pair<int, int>> at1, at2;
    const auto solve = [&](const std::vector<bool>& accepted) {
        for (std::size_t x = 0; x < m_atoms.size(); ++x) {
            root[x] = static_cast<int>(x);
            parity[x] = 1;
        }
        for (std::size_t d = 0; d < marked.size(); ++d) {
            const Marked& m = marked[d];
            // side1 = factor1 * mark1, side2 = factor2 * mark2; cis wants the sides equal.
            if (accepted[d] && !join(m.bond1, m.bond2, (m.cis ? 1 : -1) * m.factor1 * m.factor2))
                return false;
        }
        for (const auto& [x, y] : doubles) {
            marksAt(x, at1);
            marksAt(y, at2);
            for (const auto* end : {&at1, &at2}) {
                for (std::size_t i = 0; i < end->size(); ++i) {
                    for (std::size_t j = i + 1; j < end->size(); ++j) {
                        if (!join((*end)[i].first, (*end)[j].first, -(*end)[i].second * (*end)[j].second))
                            return false;
                    }
                }
            }
            for (const auto& [b1, f1] : at1) {
                for (const auto& [b2, f2] : at2) {
                    const int side = sameSide(x, y, across(b1, x), across(b2, y));
                    if (side != 0 && !join(b1, b2, side * f1 * f2))
                        return false;
                }
            }
        }
        return true;
    };
    // Marked double bonds are taken in walk order, each kept when its marks agree with those
    // already kept.
    std::vector<bool> accepted(marked.size(), false);
    std::vector<bool> dropped(marked.size(), true);
    for (std::size_t d = 0; d < marked.size(); ++d) {
        const std::vector<bool> before = inUse;
        accepted[d] = true;
        inUse[static_cast<std::size_t>(marked[d].bond1)] = inUse[static_cast<std::size_t>(marked[d].bond2)] = true;
        if (solve(accepted)) {
            dropped[d] = false;
        } else {
            accepted[d] = false;
            inUse = before;
        }
    }
    solve(accepted);
    // The first marked bond of each set of joined marks is written "/".
    std::vector<int> value(m_atoms.size(), 0);
    for (int b : m_order) {
        bool used = false;
        for (std::size_t d = 0; d < marked.size(); ++d)
            used = used || (!dropped[d] && (marked[d].bond1 == b || marked[d].bond2 == b));
        if (!used)
            continue;
        const auto [r, p] = find(b);
        int& rootValue = value[static_cast<std::size_t>(r)];
        if (rootValue == 0)
            rootValue = p;
        m_mark[static_cast<std::size_t>(b)] = rootValue * p > 0 ? '/' : '\\';
    }
}

// The neighbours in the order the line names them: walk parent, ring-closure partners by
// digit, then the children as written.
std::string SmilesLineWriter::Parity(int a) const
{
    const auto i = static_cast<std::size_t>(a);
    std::vector<const Bondable*> order;
    if (m_parent[i] >= 0)
        order.push_back(m_atoms[static_cast<std::size_t>(m_parent[i])].atom);
    for (const RingMark& m : m_rings[i])
        order.push_back(m_atoms[static_cast<std::size_t>(m.partner)].atom);
    for (int c : m_children[i])
        order.push_back(m_atoms[static_cast<std::size_t>(c)].atom);
    if (order.size() != 4)
        return "";
    return ImportSMI::GetStereoParity(*m_atoms[i].atom, order.data());
}

bool SmilesLineWriter::IsCentreHere(int a)
{
    int& known = m_centre[static_cast<std::size_t>(a)];
    if (known < 0) {
        Atom3d& atom = *m_atoms[static_cast<std::size_t>(a)].atom;
        known = atom.GetNumBonds() == 4 && IsStereoCentre(atom) ? 1 : 0;
    }
    return known == 1;
}

bool SmilesLineWriter::IsProStereoHere(int a)
{
    int& known = m_proStereo[static_cast<std::size_t>(a)];
    if (known < 0)
        known = ImportSMI::IsProStereo(m_atoms[static_cast<std::size_t>(a)].atom) ? 1 : 0;
    return known == 1;
}

void SmilesLineWriter::WriteAtom(std::string& out, int a, bool proStereo)
{
    Atom3d& atom = *m_atoms[static_cast<std::size_t>(a)].atom;
    const int charge = atom.GetFormalCharge().GetNumerator();
    const int z = atom.GetAtomicNumber();
    bool bracket = charge != 0 || (z != 6 && z != 7 && z != 8);
    std::string stereo;
    if (IsCentreHere(a) || (atom.GetNumBonds() == 4 && z == 6 && proStereo && IsProStereoHere(a))) {
        stereo = Parity(a);
        bracket = true;
    }
    std::string symbol = atom.GetElementSymbol();
    if (symbol == "?")
        symbol = "*";
    const bool aromatic = HasAromaticBond(atom);
    // Only the elements a line can write in lower case; any other keeps its symbol.
    if (aromatic && (symbol == "B" || symbol == "C" || symbol == "N" || symbol == "O" || symbol == "P" ||
                     symbol == "S" || symbol == "Se")) {
        for (char& c : symbol)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    const int hydrogens = ImportSMI::GetBracketHydrogens(atom);
    if (aromatic && z == 7 && hydrogens > 0)
        bracket = true;
    if (!bracket) {
        out += symbol;
        return;
    }
    out += '[';
    out += symbol;
    out += stereo;
    if (hydrogens > 0) {
        out += 'H';
        if (hydrogens > 1)
            out += std::to_string(hydrogens);
    }
    out.append(static_cast<std::size_t>(std::abs(charge)), charge > 0 ? '+' : '-');
    out += ']';
}

bool SmilesLineWriter::Write(std::string& out)
{
    int fragments = 0;
    for (int start = NextFragmentStart(); start >= 0; start = NextFragmentStart()) {
        Walk(start);
        if (!NumberRings())
            return false;
        MarkBranches();
        MarkCisTrans();
        int centres = 0;
        for (int a : m_order) {
            const Atom3d& atom = *m_atoms[static_cast<std::size_t>(a)].atom;
            if (IsCentreHere(a) || (atom.GetNumBonds() == 4 && atom.GetAtomicNumber() == 6 && IsProStereoHere(a)))
                ++centres;
        }
        for (int a : m_order) {
            const auto i = static_cast<std::size_t>(a);
            const int p = m_parent[i];
            if (p < 0 && ++fragments > 1)
                out += '.';
            if (m_open[i] != 0)
                out += '(';
            if (p >= 0) {
                const Bond* bond = m_atoms[i].atom->FindBond(m_atoms[static_cast<std::size_t>(p)].atom);
                const Bond::BondType type = bond != nullptr ? bond->GetType() : Bond::Single;
                if (type == Bond::Double)
                    out += '=';
                else if (type == Bond::Triple)
                    out += '#';
            }
            if (m_mark[i] != 0)
                out += m_mark[i];
            WriteAtom(out, a, centres > 1);
            for (const RingMark& m : m_rings[i])
                out += m.text;
            out.append(static_cast<std::size_t>(m_close[i]), ')');
        }
    }
    return true;
}

} // namespace

std::unique_ptr<Importer> ImportSMI::Copy() const
{
    return std::make_unique<ImportSMI>(*this);
}

bool ImportSMI::IsFileType(const std::string& type) const
{
    if (type.size() != 3)
        return false;
    std::string lower = type;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "smi";
}

bool ImportSMI::Test(CArchive&)
{
    return false;
}

bool ImportSMI::Export(CArchive& ar, Object* root)
{
    if (root == nullptr)
        return true;
    const EventNotifyPause pause;
    std::vector<const Molecule*> molecules;
    ForEachBelowOfClass<Molecule>(*root, [&](Molecule* m) { molecules.push_back(m); });
    std::string out;
    for (const Molecule* m : molecules) {
        if (!WriteMolecule(out, *m)) {
            SetErrorMessage(kTooManyRingClosures);
            return false;
        }
    }
    ar.Write(out.data(), static_cast<unsigned>(out.size()));
    return true;
}

bool ImportSMI::WriteMolecule(std::string& out, const Molecule& molecule)
{
    std::unique_ptr<TreeNode> copyNode(molecule.TreeCopy());
    auto* copy = dynamic_cast<Molecule*>(copyNode.get());
    if (copy == nullptr)
        return true;
    RingPerception rings(copy);
    rings.SetApplyPerception(true);
    rings.SetFindSmallestSetOfRings(true);
    rings.SetApplyAromaticity(false);
    rings.Perceive();
    // The tertiary carbons' hydrogens, so that their centres have four neighbours.
    std::vector<Atom3d*> carbons;
    ForEachBelowOfClass<Atom3d>(*copy, [&](Atom3d* a) {
        if (a->GetElementType() == ElementCarbon && a->GetNumBonds() == 3)
            carbons.push_back(a);
    });
    for (Atom3d* c : carbons)
        c->UpdateHydrogens(Atom::AllHydrogens, true);
    std::unordered_map<const Object*, int> smallestRing;
    for (unsigned r = 0; r < rings.GetNumRings(); ++r) {
        OrdCollection ringBonds;
        rings.GetRingBonds(r, ringBonds);
        for (int i = 0; i < ringBonds.GetSize(); ++i) {
            const auto [at, added] = smallestRing.emplace(ringBonds.GetAt(i), ringBonds.GetSize());
            if (!added)
                at->second = std::min(at->second, ringBonds.GetSize());
        }
    }
    std::string line;
    if (!SmilesLineWriter(*copy, std::move(smallestRing)).Write(line))
        return false;
    out += line;
    const std::string label = molecule.GetLabel();
    if (!label.empty()) {
        out += ' ';
        out += label;
    }
    out += '\n';
    return true;
}

std::string ImportSMI::GetStereoParity(const Atom& atom, const Bondable* const order[4])
{
    if (atom.GetNumBonds() != 4)
        return "";
    const Point3d centre = atom.GetXYZ();
    const Point3d a = order[0]->GetXYZ() - centre;
    const Point3d b = order[1]->GetXYZ() - centre;
    const Point3d c = order[2]->GetXYZ() - centre;
    const Point3d d = order[3]->GetXYZ() - centre;
    // Seen from the first neighbour, the other three anticlockwise: "@". The volume of the four
    // neighbours decides, so that a strained centre reads as other programs read it; four in
    // one plane fall back to the first three about the centre.
    const double volume = (b - a).Dot((c - a).Cross(d - a));
    if (volume != 0)
        return volume < 0 ? "@" : "@@";
    return a.Cross(b).Dot(c) >= 0 ? "@" : "@@";
}

int ImportSMI::GetNumberOfExocyclicAttachments(const Atom* atom)
{
    if (atom == nullptr || !atom->IsInRing())
        return 0;
    int n = 0;
    for (int i = 0; i < atom->GetNumBonds(); ++i)
        n += atom->GetBond(i)->IsInRing() ? 0 : 1;
    return n;
}

int ImportSMI::GetNumberOfNonExocyclicAttachments(const Atom* atom)
{
    if (atom == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < atom->GetNumBonds(); ++i)
        n += atom->GetBond(i)->IsInRing() ? 1 : 0;
    return n;
}

Bondable* ImportSMI::GetExocyclicAttachment(const Atom* atom, int index)
{
    if (atom == nullptr || !atom->IsInRing())
        return nullptr;
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        if (!atom->GetBond(i)->IsInRing() && index-- == 0)
            return atom->GetAttached(i);
    }
    return nullptr;
}

Bondable* ImportSMI::GetNonExocyclicAttachment(const Atom* atom, int index)
{
    if (atom == nullptr)
        return nullptr;
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        if (atom->GetBond(i)->IsInRing() && index-- == 0)
            return atom->GetAttached(i);
    }
    return nullptr;
}

bool ImportSMI::IsProStereoCandidate(const Atom* atom)
{
    if (atom == nullptr)
        return true;
    if (!atom->IsInRing())
        return false;
    const int exo = GetNumberOfExocyclicAttachments(atom);
    // A ring junction with one substituent (decalin's) is a candidate: its equivalent ring
    // neighbours are told apart by the other junction.
    if (exo == 1)
        return GetNumberOfNonExocyclicAttachments(atom) == 3;
    if (exo == 2) {
        const Bondable* x = GetExocyclicAttachment(atom, 0);
        const Bondable* y = GetExocyclicAttachment(atom, 1);
        if (x != nullptr && y != nullptr && x->GetNumBonds() == 1 && y->GetNumBonds() == 1 && IsAtomNode(x) &&
            IsAtomNode(y) &&
            static_cast<const Atom*>(x)->GetElementType() == static_cast<const Atom*>(y)->GetElementType())
            return false;
    }
    if (GetNumberOfNonExocyclicAttachments(atom) == 2) {
        const Bondable* x = GetNonExocyclicAttachment(atom, 0);
        const Bondable* y = GetNonExocyclicAttachment(atom, 1);
        if (IsAtomNode(x) && IsAtomNode(y) &&
            static_cast<const Atom*>(x)->GetElementType() != static_cast<const Atom*>(y)->GetElementType())
            return false;
    }
    return true;
}

bool ImportSMI::IsProStereo(Atom3d* atom)
{
    if (atom == nullptr || !IsProStereoCandidate(atom))
        return false;
    bool inMolecule = false;
    for (const TreeNode* p = atom->GetParent(); p != nullptr && !inMolecule; p = p->GetParent())
        inMolecule = static_cast<const Object*>(p)->IsA(Molecule::classType);
    if (!inMolecule)
        return false;
    const EventNotifyPause pause;
    int32_t storedChirality = 0;
    const bool hadChirality = atom->GetProperty("Chirality", storedChirality);
    const int ringNeighbours = GetNumberOfNonExocyclicAttachments(atom);
    bool pro = false;
    {
        std::vector<std::unique_ptr<ElementSwap>> swaps;
        const auto change = [&](int v, ElementType to) {
            Bondable* n = GetNonExocyclicAttachment(atom, v);
            if (n == nullptr || !n->IsA(Atom3d::classType))
                return false;
            swaps.push_back(std::make_unique<ElementSwap>(static_cast<Atom3d*>(n), to));
            return true;
        };
        if (ringNeighbours == 2) {
            Bondable* first = GetNonExocyclicAttachment(atom, 0);
            const bool carbon = IsAtomNode(first) && static_cast<Atom*>(first)->GetElementType() == ElementCarbon;
            if (change(0, carbon ? ElementNitrogen : ElementCarbon))
                pro = IsStereoCentre(*atom);
        } else if (ringNeighbours == 3) {
            for (int v = 0; v < 3 && !pro; ++v) {
                Bondable* n = GetNonExocyclicAttachment(atom, v);
                const bool carbon = IsAtomNode(n) && static_cast<Atom*>(n)->GetElementType() == ElementCarbon;
                if (change(v, carbon ? ElementNitrogen : ElementCarbon))
                    pro = IsStereoCentre(*atom);
                swaps.pop_back();
            }
        } else if (ringNeighbours == 4 && GetNumberOfExocyclicAttachments(atom) == 0) {
            for (int v = 0; v < 3 && !pro; ++v) {
                if (change(v, ElementRadon))
                    pro = IsStereoCentre(*atom);
            }
        }
        // Swaps undo themselves newest first.
        while (!swaps.empty())
            swaps.pop_back();
    }
    if (hadChirality)
        atom->SetProperty("Chirality", storedChirality, 0);
    else
        atom->RemoveProperty("Chirality");
    return pro;
}

int ImportSMI::GetBracketHydrogens(const Atom3d& atom)
{
    const int z = atom.GetAtomicNumber();
    if (!TakesValenceHydrogens(z))
        return 0;
    // A lone-pair mark stands for the hydrogen only on nitrogen (pyrrole); thiophene's sulfur has none.
    int m = atom.GetNumHydrogensToAdd() + (z == 7 && atom.HasProperty("nLP") ? 1 : 0);
    const int used = atom.GetValenceUsed();
    if (used + m > 4)
        m = std::max(4 - used, 0);
    if (m == 0 && CarriesRingLonePair(atom))
        m = 1;
    return m;
}

} // namespace Halcyne
