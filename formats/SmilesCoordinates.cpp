// The SMILES coordinate builder: every atom starts as a rigid fragment of its own with ideal bond
// directions for its geometry class; fragments are joined bond by bond, stereo centres and double
// bonds first, by turning one fragment so that the two bond directions meet head on. Ring
// systems come in whole from their layout, one rigid fragment each, with the directions of their
// outward bonds taken from the shape. Bond lengths come out as 1; the force field refines them.
#include "formats/SmilesGraph.h"
#include "formats/SmilesRingLayout.h"

#include "core/Matrix3x3.h"
#include "core/Vec3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Halcyne {

namespace {

constexpr std::size_t kMaxDirections = 8;
// Turns tried about a single bond at a join, the distance (in bond lengths) below which atoms of
// the two fragments count as clashing, and the most atom pairs a join weighs.
constexpr int kTurnSteps = 12;
constexpr double kClearDistance = 2.0;
constexpr std::size_t kClashPairBudget = 200000;
// Passes of the clash relief over the chain bonds, and the most atom pairs it weighs in all.
constexpr int kRelievePasses = 3;
constexpr std::size_t kRelieveBudget = 4000000;

struct Templates {
    std::array<Point3d, 4> tetrahedral;
    std::array<Point3d, 4> planar;
    std::array<Point3d, 5> bipyramidal;
    std::array<Point3d, 2> linear;
    std::array<Point3d, 3> trigonal;
    std::array<Point3d, 8> octahedral;
};

const Templates& DirectionTemplates()
{
    static const Templates t = [] {
        Templates k;
        k.tetrahedral[0] = Point3d(1, 0, 0);
        k.tetrahedral[1] = k.tetrahedral[0] * Matrix3x3(ZAxis, 109.28);
        k.tetrahedral[2] = k.tetrahedral[1] * Matrix3x3(XAxis, 120.0);
        k.tetrahedral[3] = k.tetrahedral[2] * Matrix3x3(XAxis, 120.0);
        k.planar = {Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(-1, 0, 0), Point3d(0, -1, 0)};
        k.bipyramidal[0] = Point3d(1, 0, 0);
        k.bipyramidal[1] = Point3d(-1, 0, 0);
        k.bipyramidal[2] = Point3d(0, 1, 0);
        k.bipyramidal[3] = k.bipyramidal[2] * Matrix3x3(XAxis, 120.0);
        k.bipyramidal[4] = k.bipyramidal[3] * Matrix3x3(XAxis, 120.0);
        k.linear = {Point3d(1, 0, 0), Point3d(-1, 0, 0)};
        k.trigonal[0] = Point3d(1, 0, 0);
        k.trigonal[1] = k.trigonal[0] * Matrix3x3(ZAxis, 120.0);
        k.trigonal[2] = k.trigonal[1] * Matrix3x3(ZAxis, 120.0);
        k.octahedral = {Point3d(1, 0, 0),  Point3d(0, 1, 0),  Point3d(-1, 0, 0), Point3d(0, -1, 0),
                        Point3d(0, 0, 1),  Point3d(0, 0, -1), Point3d(1, 0, 0),  Point3d(1, 0, 0)};
        return k;
    }();
    return t;
}

struct Placed {
    int fragment = 0;
    std::size_t count = 0;
    std::array<Point3d, kMaxDirections> directions;
    // Placed with its ring system: its directions are those of its real bonds.
    bool laidOut = false;
};

template <std::size_t N>
void Take(Placed& p, const std::array<Point3d, N>& from, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        p.directions[k] = from[k];
    p.count = count;
}

void SetDirections(Placed& p, int geometry)
{
    const Templates& t = DirectionTemplates();
    switch (geometry) {
    case kSmilesTetrahedral: Take(p, t.tetrahedral, 4); break;
    case kSmilesAlleneLike: Take(p, t.planar, 2); break;
    case kSmilesPlanar: Take(p, t.planar, 4); break;
    case kSmilesLinear: Take(p, t.linear, 2); break;
    case kSmilesBipyramidal: Take(p, t.bipyramidal, 5); break;
    case kSmilesOctahedral: Take(p, t.octahedral, 6); break;
    case kSmilesTrigonal: Take(p, t.trigonal, 3); break;
    case kSmilesSingleClass: Take(p, t.linear, 1); break;
    default: Take(p, t.octahedral, 8); break;
    }
}

int ListPosition(const SmilesAtom& atom, int bond)
{
    for (std::size_t k = 0; k < atom.bonds.size(); ++k) {
        if (atom.bonds[k] == bond)
            return static_cast<int>(k);
    }
    return -1;
}

int PositionOfNeighbour(const SmilesGraph& g, int atom, int neighbour)
{
    const SmilesAtom& a = g.atoms[static_cast<std::size_t>(atom)];
    for (std::size_t k = 0; k < a.bonds.size(); ++k) {
        if (g.bonds[static_cast<std::size_t>(a.bonds[k])].Other(atom) == neighbour)
            return static_cast<int>(k);
    }
    return -1;
}

double Volume(const Point3d& p0, const Point3d& p1, const Point3d& p2, const Point3d& p3)
{
    return (p1 - p0).Dot((p2 - p0).Cross(p3 - p0));
}

// Whether the directions at the four list positions of a marked centre give the hand the
// template gives it (with the centre's last two directions turned round, as below).
bool HasMarkedHand(const std::array<Point3d, kMaxDirections>& d)
{
    static const bool positive = [] {
        const auto& t = DirectionTemplates().tetrahedral;
        return Volume(t[0], t[1], t[3], t[2]) > 0;
    }();
    return (Volume(d[0], d[1], d[2], d[3]) > 0) == positive;
}

bool IsMarkedCentre(const SmilesAtom& a)
{
    return a.chiralValue != 0 && a.geometry == kSmilesTetrahedral && a.bonds.size() == 4;
}

Point3d UnitOf(const Point3d& v)
{
    Point3d u = v;
    return u.Length2() > 0 ? u.Normalize() : u;
}

class Builder {
public:
    explicit Builder(SmilesGraph& graph) : m_g(graph), m_placed(graph.atoms.size()) {}

    void Run();

private:
    int NewFragment(int atom)
    {
        m_members.emplace_back(1, atom);
        m_placed[static_cast<std::size_t>(atom)].fragment = static_cast<int>(m_members.size()) - 1;
        return static_cast<int>(m_members.size()) - 1;
    }
    int FragmentOf(int atom) const { return m_placed[static_cast<std::size_t>(atom)].fragment; }
    Point3d& Position(int atom) { return m_g.atoms[static_cast<std::size_t>(atom)].position; }
    bool Join(int bond);
    // The turn about the new bond's axis (through the target, along axis) that keeps the
    // moved fragment, already turned by m, and the directions where its next neighbours go
    // clearest of the kept fragment's atoms; s joins along its direction j to r.
    Matrix3x3 ClearestTurn(int from, int into, int s, int j, int r, const Matrix3x3& m, const Point3d& origin,
                           const Point3d& target, const Point3d& axis) const;
    // Makes the double bond come out with its marked neighbours on the sides the line asks for.
    void PrepareCisTrans(int bond);
    bool CanJoin(int bond, int& r, int& s, int& i, int& j) const;
    // Places the two marked neighbours of a double bond along the directions prepared for them.
    // Left to the general joins, a ring reached the second one the long way round.
    void JoinMarkedNeighbours(const SmilesBond& bond);
    // Places every ring system that its layout gives as one fragment.
    void PlaceRingSystems();
    // The directions of a laid-out atom: to its ring neighbours, and outward for the rest (on
    // the marked side where the shape leaves a choice). decided tells whether the shape alone
    // fixes the hand of a marked centre, right whether the hand comes out as marked.
    void RingAtomDirections(int atom, const SmilesRingLayout& layout, bool& decided, bool& right);

    SmilesGraph& m_g;
    std::vector<Placed> m_placed;
    // Members of each fragment by number; number 0 is "none" and stays empty.
    std::vector<std::vector<int>> m_members{1};
    int m_alive = 0;
};

void Builder::RingAtomDirections(int atom, const SmilesRingLayout& layout, bool& decided, bool& right)
{
    const SmilesAtom& s = m_g.atoms[static_cast<std::size_t>(atom)];
    Placed& p = m_placed[static_cast<std::size_t>(atom)];
    const int system = layout.system[static_cast<std::size_t>(atom)];
    p.count = s.bonds.size();
    p.laidOut = true;
    std::vector<std::size_t> outward;
    Point3d sum;
    Point3d normal;
    std::vector<Point3d> ring;
    for (std::size_t k = 0; k < s.bonds.size(); ++k) {
        const int b = s.bonds[k];
        const int o = m_g.bonds[static_cast<std::size_t>(b)].Other(atom);
        if (layout.ringBond[static_cast<std::size_t>(b)] && layout.system[static_cast<std::size_t>(o)] == system) {
            p.directions[k] = UnitOf(layout.position[static_cast<std::size_t>(o)] - layout.position[static_cast<std::size_t>(atom)]);
            sum += p.directions[k];
            ring.push_back(p.directions[k]);
        } else {
            outward.push_back(k);
        }
    }
    // The normal of the ring neighbours' plane: the largest cross product of two of them.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        for (std::size_t j = i + 1; j < ring.size(); ++j) {
            const Point3d c = ring[i].Cross(ring[j]);
            if (c.Length2() > normal.Length2())
                normal = c;
        }
    }
    normal = normal.Length2() > 0 ? UnitOf(normal) : Point3d(0, 0, 1);
    // Outward along the opposite of the ring bonds; off a flat junction, along the normal.
    const bool flat = sum.Length() < 0.3;
    const Point3d axis = flat ? normal : UnitOf(sum * -1.0);
    decided = IsMarkedCentre(s) && outward.size() <= 1 && !flat;
    const auto tryHands = [&](auto&& place) {
        place(false);
        if (IsMarkedCentre(s) && !HasMarkedHand(p.directions))
            place(true);
    };
    if (outward.size() == 1) {
        tryHands([&](bool other) { p.directions[outward[0]] = other && flat ? axis * -1.0 : axis; });
    } else if (outward.size() == 2) {
        Point3d side = normal - axis * normal.Dot(axis);
        side = side.Length() > 1e-6 ? UnitOf(side) : UnitOf(Point3d(axis).Normal());
        const double h = 54.75 * detail::kDegToRad;
        tryHands([&](bool other) {
            const double sign = other ? -1.0 : 1.0;
            p.directions[outward[0]] = axis * std::cos(h) + side * (sign * std::sin(h));
            p.directions[outward[1]] = axis * std::cos(h) - side * (sign * std::sin(h));
        });
    } else if (outward.size() > 2) {
        // A cone about the outward axis.
        Point3d side = UnitOf(Point3d(axis).Normal());
        const Point3d third = axis.Cross(side);
        const double cone = 70.5 * detail::kDegToRad;
        for (std::size_t e = 0; e < outward.size(); ++e) {
            const double turn = 2.0 * 3.14159265358979323846 * static_cast<double>(e) / static_cast<double>(outward.size());
            p.directions[outward[e]] =
                axis * std::cos(cone) + (side * std::cos(turn) + third * std::sin(turn)) * std::sin(cone);
        }
    }
    right = !IsMarkedCentre(s) || HasMarkedHand(p.directions);
}

void Builder::PlaceRingSystems()
{
    SmilesRingLayout layout = LayOutSmilesRings(m_g);
    m_g.ringSystem = layout.system;
    m_g.rings = layout.rings;
    std::vector<std::vector<int>> systems(static_cast<std::size_t>(layout.systems));
    for (std::size_t a = 0; a < m_g.atoms.size(); ++a) {
        if (layout.system[a] >= 0)
            systems[static_cast<std::size_t>(layout.system[a])].push_back(static_cast<int>(a));
    }
    for (const std::vector<int>& members : systems) {
        bool fits = true;
        for (int a : members)
            fits = fits && m_g.atoms[static_cast<std::size_t>(a)].bonds.size() <= kMaxDirections;
        if (!fits)
            continue;
        // The shape decides the hands of centres inside the system; when most come out
        // mirrored, the mirror image is the shape to use.
        int rightHands = 0, mirrored = 0;
        bool decided = false, right = false;
        for (int a : members) {
            RingAtomDirections(a, layout, decided, right);
            if (decided)
                ++(right ? rightHands : mirrored);
        }
        if (mirrored > rightHands) {
            for (int a : members) {
                Point3d& q = layout.position[static_cast<std::size_t>(a)];
                q = Point3d(-q.GetX(), q.GetY(), q.GetZ());
            }
        }
        const int fragment = NewFragment(members[0]);
        ++m_alive;
        for (int a : members) {
            RingAtomDirections(a, layout, decided, right);
            Position(a) = layout.position[static_cast<std::size_t>(a)];
            if (a != members[0]) {
                m_placed[static_cast<std::size_t>(a)].fragment = fragment;
                m_members[static_cast<std::size_t>(fragment)].push_back(a);
            }
        }
    }
}

bool Builder::CanJoin(int bond, int& r, int& s, int& i, int& j) const
{
    const SmilesBond& b = m_g.bonds[static_cast<std::size_t>(bond)];
    r = b.atom1;
    s = b.atom2;
    if (FragmentOf(s) < FragmentOf(r))
        std::swap(r, s);
    i = ListPosition(m_g.atoms[static_cast<std::size_t>(r)], bond);
    j = ListPosition(m_g.atoms[static_cast<std::size_t>(s)], bond);
    return i >= 0 && j >= 0 && static_cast<std::size_t>(i) < m_placed[static_cast<std::size_t>(r)].count &&
           static_cast<std::size_t>(j) < m_placed[static_cast<std::size_t>(s)].count;
}

Matrix3x3 Builder::ClearestTurn(int from, int into, int s, int j, int r, const Matrix3x3& m, const Point3d& origin,
                                const Point3d& target, const Point3d& axis) const
{
    const auto& moved = m_members[static_cast<std::size_t>(from)];
    const auto& kept = m_members[static_cast<std::size_t>(into)];
    Matrix3x3 best(Matrix3x3::IdentityMatrix);
    if (moved.size() * kept.size() * kMaxDirections > kClashPairBudget)
        return best;
    // The moved atoms and the tips of their directions, where their next neighbours go.
    std::vector<Point3d> placed;
    for (int a : moved) {
        const Point3d at = (m_g.atoms[static_cast<std::size_t>(a)].position - origin) * m;
        if (a != s)
            placed.push_back(at);
        const Placed& p = m_placed[static_cast<std::size_t>(a)];
        for (std::size_t k = 0; k < p.count; ++k) {
            if (a != s || static_cast<int>(k) != j)
                placed.push_back(at + p.directions[k] * m);
        }
    }
    double bestPenalty = 0;
    for (int step = 0; step < kTurnSteps; ++step) {
        const Matrix3x3 turn(axis, 360.0 * step / kTurnSteps);
        double penalty = 0;
        for (const Point3d& q : placed) {
            const Point3d p = q * turn + target;
            for (int k : kept) {
                if (k == r)
                    continue;
                const double d = (p - m_g.atoms[static_cast<std::size_t>(k)].position).Length();
                if (d < kClearDistance)
                    penalty += (kClearDistance - d) * (kClearDistance - d);
            }
        }
        // The first turn wins ties, so that joins without clashes stay as they were.
        if (step == 0 || penalty < bestPenalty - 1e-9) {
            bestPenalty = penalty;
            best = turn;
        }
    }
    return best;
}

bool Builder::Join(int bond)
{
    int r = 0, s = 0, i = 0, j = 0;
    if (!CanJoin(bond, r, s, i, j))
        return false;
    const Point3d dr = m_placed[static_cast<std::size_t>(r)].directions[static_cast<std::size_t>(i)];
    const Point3d ds = m_placed[static_cast<std::size_t>(s)].directions[static_cast<std::size_t>(j)];
    const Point3d target = Position(r) + dr;
    const Matrix3x3 m(ds * -1.0, dr);
    // The moved fragment turns about its own bond atom, which lands on the target.
    const Point3d origin = Position(s);
    const int from = FragmentOf(s);
    const int into = FragmentOf(r);
    // About a single bond the fragment takes the turn about the bond that keeps it clear of the
    // other: left as it comes, a chain curls back onto its ring and the clean-up cannot undo it.
    const int code = m_g.bonds[static_cast<std::size_t>(bond)].code;
    const Matrix3x3 turn = code != kSmilesDouble && code != kSmilesAromatic
                               ? ClearestTurn(from, into, s, j, r, m, origin, target, dr)
                               : Matrix3x3(Matrix3x3::IdentityMatrix);
    for (int a : m_members[static_cast<std::size_t>(from)]) {
        Placed& p = m_placed[static_cast<std::size_t>(a)];
        for (std::size_t k = 0; k < p.count; ++k)
            p.directions[k] = p.directions[k] * m * turn;
        Position(a) = (Position(a) - origin) * m * turn + target;
        p.fragment = into;
    }
    auto& moved = m_members[static_cast<std::size_t>(from)];
    auto& kept = m_members[static_cast<std::size_t>(into)];
    kept.insert(kept.end(), moved.begin(), moved.end());
    moved.clear();
    // The highest number takes the freed one, so that numbers stay 1 to the fragment count.
    const int highest = static_cast<int>(m_members.size()) - 1;
    if (from != highest) {
        for (int a : m_members[static_cast<std::size_t>(highest)])
            m_placed[static_cast<std::size_t>(a)].fragment = from;
        moved.swap(m_members[static_cast<std::size_t>(highest)]);
    }
    m_members.pop_back();
    --m_alive;
    return true;
}

void Builder::PrepareCisTrans(int bond)
{
    const SmilesBond& b = m_g.bonds[static_cast<std::size_t>(bond)];
    if (b.cisTrans == kSmilesNoCisTrans)
        return;
    int r = 0, s = 0, i = 0, j = 0;
    if (!CanJoin(bond, r, s, i, j))
        return;
    const int refR = r == b.atom1 ? b.cisTransRef1 : b.cisTransRef2;
    const int refS = r == b.atom1 ? b.cisTransRef2 : b.cisTransRef1;
    const int pr = PositionOfNeighbour(m_g, r, refR);
    const int ps = PositionOfNeighbour(m_g, s, refS);
    Placed& at = m_placed[static_cast<std::size_t>(r)];
    Placed& as = m_placed[static_cast<std::size_t>(s)];
    if (pr < 0 || ps < 0 || static_cast<std::size_t>(pr) >= at.count || static_cast<std::size_t>(ps) >= as.count)
        return;
    const Point3d dr = at.directions[static_cast<std::size_t>(i)];
    const Point3d ds = as.directions[static_cast<std::size_t>(j)];
    const Matrix3x3 m(ds * -1.0, dr);
    Point3d axis = dr;
    axis.Normalize();
    const Point3d u = at.directions[static_cast<std::size_t>(pr)];
    const Point3d w = as.directions[static_cast<std::size_t>(ps)] * m;
    const Point3d up = u - axis * u.Dot(axis);
    const Point3d wp = w - axis * w.Dot(axis);
    const bool cis = up.Dot(wp) > 0;
    if (cis == (b.cisTrans == kSmilesCis))
        return;
    // Exchange the neighbour's direction with the atom's other free one, at whichever end has
    // not placed that neighbour yet.
    const auto swapAt = [&](int atom, Placed& p, int bondPos, int refPos, int ref) {
        if ((FragmentOf(ref) == FragmentOf(atom) && FragmentOf(ref) != 0) || p.laidOut)
            return false;
        for (std::size_t k = 0; k < p.count && k < 3; ++k) {
            if (static_cast<int>(k) != bondPos && static_cast<int>(k) != refPos) {
                std::swap(p.directions[k], p.directions[static_cast<std::size_t>(refPos)]);
                return true;
            }
        }
        return false;
    };
    if (!swapAt(r, at, i, pr, refR))
        swapAt(s, as, j, ps, refS);
}

void Builder::JoinMarkedNeighbours(const SmilesBond& bond)
{
    if (bond.cisTrans == kSmilesNoCisTrans)
        return;
    for (const auto& [atom, ref] : {std::pair(bond.atom1, bond.cisTransRef1), std::pair(bond.atom2, bond.cisTransRef2)}) {
        const int position = PositionOfNeighbour(m_g, atom, ref);
        if (ref < 0 || position < 0)
            continue;
        if (FragmentOf(ref) == 0) {
            NewFragment(ref);
            ++m_alive;
        }
        if (FragmentOf(ref) != FragmentOf(atom))
            Join(m_g.atoms[static_cast<std::size_t>(atom)].bonds[static_cast<std::size_t>(position)]);
    }
}

void Builder::Run()
{
    auto& atoms = m_g.atoms;
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        atoms[a].position = Point3d(0, 0, 0);
        m_placed[a] = Placed();
        SetDirections(m_placed[a], atoms[a].geometry);
        // Our rotations turn the template into the mirror image of the hand the parser's "@"
        // swap expects: a centre takes its last two directions the other way round.
        if (atoms[a].chiralValue != 0 && atoms[a].geometry == kSmilesTetrahedral)
            std::swap(m_placed[a].directions[2], m_placed[a].directions[3]);
    }
    PlaceRingSystems();
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        if (atoms[a].chiralValue != 0 && m_placed[a].fragment == 0) {
            NewFragment(static_cast<int>(a));
            ++m_alive;
        }
    }
    for (std::size_t k = 0; k < m_g.bonds.size(); ++k) {
        const SmilesBond& b = m_g.bonds[k];
        if (!b.IsReal() || (b.code != kSmilesDouble && b.code != kSmilesAromatic))
            continue;
        for (int a : {b.atom1, b.atom2}) {
            if (FragmentOf(a) == 0) {
                NewFragment(a);
                ++m_alive;
            }
        }
        if (FragmentOf(b.atom1) != FragmentOf(b.atom2)) {
            PrepareCisTrans(static_cast<int>(k));
            if (Join(static_cast<int>(k)))
                JoinMarkedNeighbours(b);
        }
    }
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        if (m_placed[a].fragment == 0) {
            NewFragment(static_cast<int>(a));
            ++m_alive;
        }
    }
    bool joined = true;
    while (m_alive > 1 && joined) {
        joined = false;
        for (std::size_t k = 0; k < m_g.bonds.size(); ++k) {
            const SmilesBond& b = m_g.bonds[k];
            if (b.IsReal() && FragmentOf(b.atom1) != FragmentOf(b.atom2) && Join(static_cast<int>(k)))
                joined = true;
        }
    }
}

// Joins see only the fragments of their moment: a branch turned clear of its own fragment can
// still come to lie on a ring joined later. Each single bond outside rings is tried once more,
// its smaller side turned rigidly about it, and the turn that clears the most is kept; rigid
// turns about a bond keep every centre's hand and every double bond's sides.
void RelieveClashes(SmilesGraph& g)
{
    const std::size_t n = g.atoms.size();
    // Connected pieces: atoms of different pieces are spread apart afterwards.
    std::vector<int> piece(n, -1);
    std::vector<int> stack;
    for (std::size_t start = 0, count = 0; start < n; ++start) {
        if (piece[start] >= 0)
            continue;
        piece[start] = static_cast<int>(count);
        stack.assign(1, static_cast<int>(start));
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            for (int b : g.atoms[static_cast<std::size_t>(a)].bonds) {
                const int o = g.bonds[static_cast<std::size_t>(b)].Other(a);
                if (o >= 0 && piece[static_cast<std::size_t>(o)] < 0) {
                    piece[static_cast<std::size_t>(o)] = static_cast<int>(count);
                    stack.push_back(o);
                }
            }
        }
        ++count;
    }
    std::size_t work = 0;
    std::vector<char> onSide(n);
    std::vector<int> side, rest;
    for (int pass = 0; pass < kRelievePasses; ++pass) {
        bool turned = false;
        for (std::size_t k = 0; k < g.bonds.size() && work < kRelieveBudget; ++k) {
            const SmilesBond& b = g.bonds[k];
            if (!b.IsReal() || b.code == kSmilesDouble || b.code == kSmilesTriple || b.code == kSmilesAromatic)
                continue;
            // The side of atom2 without passing atom1; a ring bond reaches atom1 again.
            std::fill(onSide.begin(), onSide.end(), 0);
            side.assign(1, b.atom2);
            onSide[static_cast<std::size_t>(b.atom2)] = 1;
            onSide[static_cast<std::size_t>(b.atom1)] = 1;
            bool ring = false;
            for (std::size_t i = 0; i < side.size() && !ring; ++i) {
                for (int e : g.atoms[static_cast<std::size_t>(side[i])].bonds) {
                    const SmilesBond& eb = g.bonds[static_cast<std::size_t>(e)];
                    if (!eb.IsReal() || static_cast<int>(e) == static_cast<int>(k))
                        continue;
                    const int o = eb.Other(side[i]);
                    if (o == b.atom1) {
                        ring = true;
                        break;
                    }
                    if (!onSide[static_cast<std::size_t>(o)]) {
                        onSide[static_cast<std::size_t>(o)] = 1;
                        side.push_back(o);
                    }
                }
            }
            if (ring || side.size() < 2)
                continue;
            onSide[static_cast<std::size_t>(b.atom1)] = 0;
            rest.clear();
            for (std::size_t a = 0; a < n; ++a) {
                if (!onSide[a] && piece[a] == piece[static_cast<std::size_t>(b.atom1)])
                    rest.push_back(static_cast<int>(a));
            }
            // Turn the smaller side; the bond atom of the other side stays on the axis.
            int pivot = b.atom1;
            if (rest.size() < side.size()) {
                std::swap(side, rest);
                pivot = b.atom2;
            }
            if (rest.size() < 2)
                continue;
            const int hinge = pivot == b.atom1 ? b.atom2 : b.atom1;
            const Point3d centre = g.atoms[static_cast<std::size_t>(hinge)].position;
            Point3d axis = centre - g.atoms[static_cast<std::size_t>(pivot)].position;
            if (axis.Length2() < 1e-12)
                continue;
            axis.Normalize();
            work += side.size() * rest.size() * kTurnSteps;
            const auto penaltyOf = [&](const Matrix3x3* turn) {
                double penalty = 0;
                for (int a : side) {
                    Point3d p = g.atoms[static_cast<std::size_t>(a)].position;
                    if (turn != nullptr)
                        p = (p - centre) * *turn + centre;
                    for (int o : rest) {
                        const double d = (p - g.atoms[static_cast<std::size_t>(o)].position).Length();
                        if (d < kClearDistance)
                            penalty += (kClearDistance - d) * (kClearDistance - d);
                    }
                }
                return penalty;
            };
            double best = penaltyOf(nullptr);
            int bestStep = 0;
            for (int step = 1; step < kTurnSteps && best > 0; ++step) {
                const Matrix3x3 turn(axis, 360.0 * step / kTurnSteps);
                const double penalty = penaltyOf(&turn);
                if (penalty < best - 1e-6) {
                    best = penalty;
                    bestStep = step;
                }
            }
            if (bestStep == 0)
                continue;
            const Matrix3x3 turn(axis, 360.0 * bestStep / kTurnSteps);
            for (int a : side) {
                Point3d& p = g.atoms[static_cast<std::size_t>(a)].position;
                p = (p - centre) * turn + centre;
            }
            turned = true;
        }
        if (!turned)
            break;
    }
}

} // namespace

void BuildSmilesCoordinates(SmilesGraph& graph)
{
    if (graph.atoms.empty())
        return;
    Builder(graph).Run();
    RelieveClashes(graph);
}

} // namespace Halcyne
