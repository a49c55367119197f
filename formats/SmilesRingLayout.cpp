// Ring systems laid out by stress majorisation: target distances for every pair of a system's
// atoms (regular-polygon chords within each smallest ring, a zigzag estimate from the bond count
// otherwise, the marked side for ring double bonds), a classical scaling of them for a start
// that no atom order can tangle, then sweeps that move each atom to where its targets agree.
#include "formats/SmilesRingLayout.h"

#include "core/Vec3d.h"
#include "formats/SmilesGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace Halcyne {

namespace {

using detail::Vec3d;

// Ends of a ring double bond's marked neighbours, bonds 1 long and angles 120 degrees.
constexpr double kCisSpan = 2.0;
constexpr double kTransSpan = 2.6458;
// Fixed number of rounds with no convergence test. A rough result is enough, since Majorise
// refines the start afterwards.
constexpr int kScalingRounds = 60;
// Rings up to this size start flat; larger ones get the 1-3 span of a 112 degree angle.
constexpr std::size_t kLargestFlatRing = 8;
constexpr double kLargeRingSpan = 1.658;
constexpr int kMaxSweeps = 300;
// Measured in target units, where a bond is 1, because Normalise runs only after the sweeps.
constexpr double kSettledMove = 1e-4;

using Adjacency = std::vector<std::vector<std::pair<int, int>>>; // (other atom, bond)

// Lists each usable bond under both of its atoms, with its position in g.bonds. Bonds without two
// atoms, with code none or from an atom to itself are left out. Two bonds between the same atoms
// give two entries, which FindRingBonds relies on.
Adjacency BuildAdjacency(const SmilesGraph& g, bool aromaticOnly = false)
{
    Adjacency adj(g.atoms.size());
    for (std::size_t k = 0; k < g.bonds.size(); ++k) {
        const SmilesBond& b = g.bonds[k];
        if (!b.IsReal() || b.atom1 == b.atom2 || (aromaticOnly && b.code != kSmilesAromatic))
            continue;
        adj[static_cast<std::size_t>(b.atom1)].emplace_back(b.atom2, static_cast<int>(k));
        adj[static_cast<std::size_t>(b.atom2)].emplace_back(b.atom1, static_cast<int>(k));
    }
    return adj;
}

// Every real bond that is no bridge lies on a ring (a walk with low links, on an explicit stack;
// two bonds between one pair of atoms make a ring of their own).
std::vector<bool> FindRingBonds(const SmilesGraph& g, const Adjacency& adj)
{
    const std::size_t n = adj.size();
    std::vector<bool> ring(g.bonds.size(), false);
    std::vector<bool> bridge(g.bonds.size(), false);
    // disc is the order in which an atom was reached, -1 while unreached. low is the earliest disc
    // that the atom's subtree reaches by a bond other than the one it was entered through.
    std::vector<int> disc(n, -1), low(n, 0);
    struct Frame {
        int atom;
        int via;
        std::size_t next;
    };
    std::vector<Frame> stack;
    int time = 0;
    for (std::size_t s = 0; s < n; ++s) {
        if (disc[s] >= 0)
            continue;
        disc[s] = low[s] = time++;
        stack.push_back({static_cast<int>(s), -1, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& list = adj[static_cast<std::size_t>(f.atom)];
            if (f.next < list.size()) {
                const auto [o, b] = list[f.next++];
                // Compares the bond and not the parent atom, so a second bond back to the parent
                // still counts as a way round and makes both bonds ring bonds.
                if (b == f.via)
                    continue;
                // Copied out because f refers into the stack, and the push_back below may move its
                // storage.
                const int from = f.atom;
                if (disc[static_cast<std::size_t>(o)] < 0) {
                    disc[static_cast<std::size_t>(o)] = low[static_cast<std::size_t>(o)] = time++;
                    stack.push_back({o, b, 0});
                } else {
                    low[static_cast<std::size_t>(from)] = std::min(low[static_cast<std::size_t>(from)], disc[static_cast<std::size_t>(o)]);
                }
                continue;
            }
            // Both values are taken before pop_back, which ends the life of the frame that f
            // refers to.
            const int a = f.atom;
            const int via = f.via;
            stack.pop_back();
            if (!stack.empty()) {
                const int p = stack.back().atom;
                low[static_cast<std::size_t>(p)] = std::min(low[static_cast<std::size_t>(p)], low[static_cast<std::size_t>(a)]);
                // Nothing below a gets back to p or earlier without this bond, so it is a bridge.
                // In a chain 0-1, low[1] = 1 > disc[0] = 0 makes one; in a triangle the closing
                // bond brings low[1] down to 0 and it does not.
                if (low[static_cast<std::size_t>(a)] > disc[static_cast<std::size_t>(p)])
                    bridge[static_cast<std::size_t>(via)] = true;
            }
        }
    }
    // Bonds that BuildAdjacency left out were never walked and so never marked as bridges. They
    // must be looked up in the list, or they would pass as ring bonds. The max keeps a missing
    // atom1 of -1 from being used as an index.
    for (std::size_t k = 0; k < g.bonds.size(); ++k) {
        bool listed = false;
        for (const auto& [o, bond] : adj[static_cast<std::size_t>(std::max(g.bonds[k].atom1, 0))])
            listed = listed || bond == static_cast<int>(k);
        ring[k] = listed && !bridge[k];
    }
    return ring;
}

// One ring system during its layout: atoms by local index, its ring bonds, targets and weights.
class SystemLayout {
public:
    // Needs local to hold the position in members of every member. A ring bond has both ends in
    // one system, so each neighbour stored here has a valid local index; the second value stays a
    // position in the graph's bond array.
    SystemLayout(const SmilesGraph& g, const std::vector<int>& members, const std::vector<int>& local,
                 const Adjacency& adj, const std::vector<bool>& ringBond)
        : m_g(g), m_local(local), m_k(members.size())
    {
        m_adj.resize(m_k);
        for (std::size_t i = 0; i < m_k; ++i) {
            for (const auto& [o, b] : adj[static_cast<std::size_t>(members[i])]) {
                if (ringBond[static_cast<std::size_t>(b)])
                    m_adj[i].emplace_back(local[static_cast<std::size_t>(o)], b);
            }
        }
    }

    // Empty until Run has been called, since RingChords fills it.
    const std::vector<std::vector<int>>& Rings() const { return m_rings; }

    std::vector<Vec3d> Run()
    {
        // The order matters: Targets reads the bond counts, RingChords overwrites its estimates,
        // and MarkedDoubleBonds overwrites the ring chords in turn. The scaling then needs the
        // finished table.
        Distances();
        Targets();
        RingChords();
        MarkedDoubleBonds();
        std::vector<Vec3d> x = ClassicalScaling();
        Majorise(x);
        Normalise(x);
        return x;
    }

private:
    double& T(std::size_t i, std::size_t j) { return m_target[i * m_k + j]; }
    double& W(std::size_t i, std::size_t j) { return m_weight[i * m_k + j]; }
    // Writes both halves of the tables. ClassicalScaling uses row means as column means, which
    // holds only while the targets are symmetric.
    void SetPair(std::size_t i, std::size_t j, double t, double w)
    {
        T(i, j) = T(j, i) = t;
        W(i, j) = W(j, i) = w;
    }

    // Counts bonds between all pairs with one breadth-first search per atom, along ring bonds
    // only. A pair that is not connected would keep -1.
    void Distances()
    {
        m_dist.assign(m_k * m_k, -1);
        std::vector<std::size_t> queue;
        for (std::size_t s = 0; s < m_k; ++s) {
            int* d = &m_dist[s * m_k];
            queue.assign(1, s);
            d[s] = 0;
            // Walks by index because the queue grows inside the loop.
            for (std::size_t q = 0; q < queue.size(); ++q) {
                const std::size_t a = queue[q];
                for (const auto& [o, b] : m_adj[a]) {
                    if (d[static_cast<std::size_t>(o)] < 0) {
                        d[static_cast<std::size_t>(o)] = d[a] + 1;
                        queue.push_back(static_cast<std::size_t>(o));
                    }
                }
            }
        }
    }

    // A zigzag chain's span for pairs that share no small ring.
    void Targets()
    {
        m_target.assign(m_k * m_k, 0);
        m_weight.assign(m_k * m_k, 0);
        m_fromRing.assign(m_k * m_k, false);
        for (std::size_t i = 0; i < m_k; ++i) {
            for (std::size_t j = i + 1; j < m_k; ++j) {
                // The floor of 1 keeps the target above zero, as it is divided by below.
                const int d = std::max(1, m_dist[i * m_k + j]);
                // Two bonds at 120 degrees span sqrt(3) = 1.7321; beyond that each bond adds about
                // cos 30 = 0.87. Four bonds give 3.48 with weight 0.3 / 12.11 = 0.025, so distant
                // guesses hardly pull against bonds and angles.
                const double t = d == 1 ? 1.0 : d == 2 ? 1.7321 : 0.87 * d;
                SetPair(i, j, t, (d <= 2 ? 1.0 : 0.3) / (t * t));
            }
        }
    }

    // The smallest ring through each ring bond, as a regular polygon; a pair in several rings
    // keeps the smallest ring's chord.
    void RingChords()
    {
        std::vector<std::vector<int>> rings, keys;
        std::vector<int> parent(m_k);
        std::vector<std::size_t> queue;
        for (std::size_t u = 0; u < m_k; ++u) {
            for (const auto& [v, bond] : m_adj[u]) {
                // Every bond is listed at both ends; this takes it from the lower index only.
                if (static_cast<std::size_t>(v) < u)
                    continue;
                // Shortest way from u back to v without this bond.
                std::fill(parent.begin(), parent.end(), -2);
                // In parent, -2 means not reached and -1 marks the start, which also ends the walk
                // back from v.
                parent[u] = -1;
                queue.assign(1, u);
                bool found = false;
                for (std::size_t q = 0; q < queue.size() && !found; ++q) {
                    const std::size_t a = queue[q];
                    for (const auto& [o, b] : m_adj[a]) {
                        if (b == bond || parent[static_cast<std::size_t>(o)] != -2)
                            continue;
                        parent[static_cast<std::size_t>(o)] = static_cast<int>(a);
                        // Breadth-first order makes the first arrival at v a shortest way, so the
                        // ring closed by the skipped bond is a smallest one. Among equal rings the
                        // order of the bond lists decides.
                        if (o == v) {
                            found = true;
                            break;
                        }
                        queue.push_back(static_cast<std::size_t>(o));
                    }
                }
                if (!found)
                    continue;
                std::vector<int> ring;
                // Following the parents gives the atoms in ring order, from v to u, with the
                // skipped bond joining last to first. RingChords counts steps along this order
                // below.
                for (int a = v; a >= 0; a = parent[static_cast<std::size_t>(a)])
                    ring.push_back(a);
                std::vector<int> key = ring;
                std::sort(key.begin(), key.end());
                // The same ring turns up once for each of its bonds, started at different atoms,
                // so the sorted atoms serve as its identity. Two parallel bonds give a ring of two
                // atoms, which has no polygon and is dropped.
                if (ring.size() >= 3 && std::find(keys.begin(), keys.end(), key) == keys.end()) {
                    keys.push_back(std::move(key));
                    rings.push_back(std::move(ring));
                }
            }
        }
        // Pairs are filled by the first ring that holds them, so ascending size is what lets the
        // smallest win. Being stable, the sort keeps the order found among equal sizes, and the
        // result repeatable.
        std::stable_sort(rings.begin(), rings.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
        m_rings = rings;
        for (const auto& ring : rings) {
            const std::size_t n = ring.size();
            // With sides of length 1, a chord over d steps is sin(pi d / n) / sin(pi / n). In a
            // six-membered ring two steps give 0.866 / 0.5 = 1.732 and three give 1 / 0.5 = 2.
            const double side = std::sin(std::numbers::pi / static_cast<double>(n));
            for (std::size_t p = 0; p < n; ++p) {
                for (std::size_t q = p + 1; q < n; ++q) {
                    const std::size_t i = static_cast<std::size_t>(ring[p]);
                    const std::size_t j = static_cast<std::size_t>(ring[q]);
                    if (m_fromRing[i * m_k + j])
                        continue;
                    // The shorter way round: with n = 6, positions 0 and 5 are one step apart, not
                    // five.
                    const std::size_t d = std::min(q - p, n - q + p);
                    double t = d == 1 ? 1.0 : std::sin(std::numbers::pi * static_cast<double>(d) / static_cast<double>(n)) / side;
                    // Weighting by the inverse square makes errors count in proportion to the
                    // length. In a ring of 12, two steps get 1.658 with weight 0.364, while three
                    // steps keep the polygon chord 2.732 at only 0.2 / 7.46 = 0.027, so the ring
                    // can pucker.
                    double w = 1.0 / (t * t);
                    // A large ring keeps tetrahedral angles and folds out of its plane instead.
                    if (n > kLargestFlatRing && d == 2)
                        t = kLargeRingSpan, w = 1.0 / (t * t);
                    else if (n > kLargestFlatRing && d > 2)
                        w *= 0.2;
                    SetPair(i, j, t, w);
                    m_fromRing[i * m_k + j] = m_fromRing[j * m_k + i] = true;
                }
            }
        }
    }

    // A ring double bond whose line marks its neighbours' sides: the two neighbours get the cis
    // or trans span. A marked neighbour outside the system stands for the ring neighbour on the
    // other side of its atom.
    void MarkedDoubleBonds()
    {
        // This runs over the bonds of the whole graph. m_local is -1 for atoms outside this
        // system, which filters out the others.
        for (const SmilesBond& b : m_g.bonds) {
            if (b.cisTrans == kSmilesNoCisTrans || !b.IsReal() || b.code != kSmilesDouble || b.cisTransRef1 < 0 ||
                b.cisTransRef2 < 0)
                continue;
            const int a1 = m_local[static_cast<std::size_t>(b.atom1)];
            const int a2 = m_local[static_cast<std::size_t>(b.atom2)];
            if (a1 < 0 || a2 < 0 || m_dist[static_cast<std::size_t>(a1) * m_k + static_cast<std::size_t>(a2)] != 1)
                continue;
            bool cis = b.cisTrans == kSmilesCis;
            // Returns the ring neighbour of atom that stands for ref, or -1 if there is no clear
            // one. Each substitution flips cis, because the two neighbours at one end lie on
            // opposite sides. With both marks outside the ring the flips cancel: trans marks leave
            // the ring neighbours trans. With one outside, trans becomes cis.
            const auto inRing = [&](int atom, int partner, int ref) {
                const int r = m_local[static_cast<std::size_t>(ref)];
                if (r >= 0 && m_dist[static_cast<std::size_t>(atom) * m_k + static_cast<std::size_t>(r)] == 1)
                    return r;
                int other = -1;
                for (const auto& [o, bond] : m_adj[static_cast<std::size_t>(atom)]) {
                    if (o == partner)
                        continue;
                    // Two different ring neighbours besides the partner leave no way to tell which
                    // is meant, so the mark is not used.
                    if (other >= 0 && other != o)
                        return -1;
                    other = o;
                }
                if (other >= 0)
                    cis = !cis;
                return other;
            };
            const int s1 = inRing(a1, a2, b.cisTransRef1);
            const int s2 = inRing(a2, a1, b.cisTransRef2);
            // In a three-membered ring both ends find the same third atom, and a pair needs two
            // different atoms.
            if (s1 < 0 || s2 < 0 || s1 == s2 || s1 == a2 || s2 == a1)
                continue;
            const double t = cis ? kCisSpan : kTransSpan;
            // Replaces the polygon chord with four times the usual weight so that the mark
            // prevails. In a ring of eight the chord over three steps is 2.414; cis pulls the pair
            // in to 2.0 and trans pushes it out to 2.6458.
            SetPair(static_cast<std::size_t>(s1), static_cast<std::size_t>(s2), t, 4.0 / (t * t));
            m_fromRing[static_cast<std::size_t>(s1) * m_k + static_cast<std::size_t>(s2)] = true;
        }
    }

    // The three largest axes of the doubly centred squared targets (orthogonal iteration from a
    // fixed start, so that a line always gives the same shape).
    std::vector<Vec3d> ClassicalScaling()
    {
        const std::size_t k = m_k;
        std::vector<double> b(k * k);
        std::vector<double> rowMean(k, 0);
        double mean = 0;
        // Centring the squared distances turns them into dot products of positions about the
        // centre. Two atoms 1 apart give 0.25 on the diagonal and -0.25 off it; the one axis has
        // eigenvalue 0.5 and places them at -0.5 and 0.5.
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < k; ++j) {
                const double t = i == j ? 0 : T(i, j);
                b[i * k + j] = t * t;
                rowMean[i] += t * t;
            }
            rowMean[i] /= static_cast<double>(k);
            mean += rowMean[i];
        }
        mean /= static_cast<double>(k);
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < k; ++j)
                b[i * k + j] = -0.5 * (b[i * k + j] - rowMean[i] - rowMean[j] + mean);
        }
        std::vector<std::vector<double>> v(3, std::vector<double>(k));
        for (std::size_t d = 0; d < 3; ++d) {
            for (std::size_t i = 0; i < k; ++i)
                v[d][i] = std::cos(0.7 * static_cast<double>((i + 1) * (d + 1)) + static_cast<double>(d));
        }
        std::vector<double> w(k);
        std::array<double, 3> lambda{};
        for (int round = 0; round < kScalingRounds; ++round) {
            for (std::size_t d = 0; d < 3; ++d) {
                for (std::size_t i = 0; i < k; ++i) {
                    double s = 0;
                    for (std::size_t j = 0; j < k; ++j)
                        s += b[i * k + j] * v[d][j];
                    w[i] = s;
                }
                // Takes out the parts along the axes already updated in this round. Without it all
                // three vectors would drift to the same strongest axis.
                for (std::size_t e = 0; e < d; ++e) {
                    double dot = 0;
                    for (std::size_t i = 0; i < k; ++i)
                        dot += w[i] * v[e][i];
                    for (std::size_t i = 0; i < k; ++i)
                        w[i] -= dot * v[e][i];
                }
                double norm = 0;
                double rayleigh = 0;
                for (std::size_t i = 0; i < k; ++i) {
                    norm += w[i] * w[i];
                    rayleigh += w[i] * v[d][i];
                }
                norm = std::sqrt(norm);
                // While v[d] has unit length, this estimates its eigenvalue. In the first round
                // the start vectors are not yet unit, but later rounds overwrite the value.
                lambda[d] = rayleigh;
                // No extent is left in this direction, as for the second and third axes of a
                // two-atom system. A zero vector avoids dividing by almost nothing and gives zero
                // coordinates.
                if (norm < 1e-12) {
                    std::fill(v[d].begin(), v[d].end(), 0.0);
                    continue;
                }
                for (std::size_t i = 0; i < k; ++i)
                    v[d][i] = w[i] / norm;
            }
        }
        std::vector<Vec3d> x(k, Vec3d(0, 0, 0));
        for (std::size_t d = 0; d < 3; ++d) {
            // Targets that fit no shape in space can yield negative eigenvalues; such an axis is
            // flattened to zero instead of taking the root of a negative number.
            const double scale = std::sqrt(std::max(lambda[d], 0.0));
            for (std::size_t i = 0; i < k; ++i) {
                const double c = v[d][i] * scale;
                x[i] = d == 0 ? Vec3d(c, x[i].y, x[i].z) : d == 1 ? Vec3d(x[i].x, c, x[i].z) : Vec3d(x[i].x, x[i].y, c);
            }
        }
        // Atoms that the scaling put on one another (symmetric systems) are told apart, and a
        // flat start may leave its plane where the targets ask for it.
        for (std::size_t i = 0; i < k; ++i)
            x[i] = x[i] + Vec3d(1e-3 * std::sin(1.3 * static_cast<double>(i)), 1e-3 * std::cos(1.7 * static_cast<double>(i)),
                                0.05 * std::sin(2.3 * static_cast<double>(i)));
        return x;
    }

    // Each atom in turn moves to the weighted mean of where its targets would put it.
    void Majorise(std::vector<Vec3d>& x)
    {
        // Positions are updated in place, so later atoms in a sweep already see the earlier moves.
        // The cap ends the work when conflicting targets settle slowly.
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            double moved = 0;
            for (std::size_t i = 0; i < m_k; ++i) {
                Vec3d sum(0, 0, 0);
                double weights = 0;
                for (std::size_t j = 0; j < m_k; ++j) {
                    if (j == i)
                        continue;
                    const Vec3d d = x[i] - x[j];
                    const double len = Norm(d);
                    // Atoms on the same spot have no direction between them, so a fixed one stands
                    // in and avoids a division by zero.
                    const Vec3d unit = len > 1e-9 ? d * (1.0 / len) : Vec3d(1, 0, 0);
                    const double w = W(i, j);
                    // Partner j votes for the point at the target distance from itself, in the
                    // direction where i lies now. With a single partner 1.2 away and a target of
                    // 1, the atom would move straight to distance 1.
                    sum = sum + (x[j] + unit * T(i, j)) * w;
                    weights += w;
                }
                if (weights <= 0)
                    continue;
                const Vec3d next = sum * (1.0 / weights);
                // Only the largest move in a sweep decides whether the layout has settled; one
                // restless atom keeps it going.
                moved = std::max(moved, Norm(next - x[i]));
                x[i] = next;
            }
            if (moved < kSettledMove)
                break;
        }
    }

    // About the centre, bonds 1 long on average.
    void Normalise(std::vector<Vec3d>& x) const
    {
        Vec3d centre(0, 0, 0);
        for (const Vec3d& p : x)
            centre = centre + p;
        centre = centre * (1.0 / static_cast<double>(m_k));
        double total = 0;
        int bonds = 0;
        for (std::size_t i = 0; i < m_k; ++i) {
            // Each bond is met from both ends, which doubles the sum and the count alike and
            // leaves the mean right. A mean of 0.8 gives a scale of 1.25.
            for (const auto& [o, b] : m_adj[i]) {
                total += Norm(x[i] - x[static_cast<std::size_t>(o)]);
                ++bonds;
            }
        }
        const double scale = bonds > 0 && total > 1e-9 ? bonds / total : 1.0;
        for (Vec3d& p : x)
            p = (p - centre) * scale;
    }

    const SmilesGraph& m_g;
    // Refers to the caller's array, which must stay alive and unchanged until Run has finished.
    const std::vector<int>& m_local;
    std::size_t m_k;
    std::vector<std::vector<std::pair<int, int>>> m_adj;
    // This and the next three tables hold m_k * m_k entries, row by row, so memory grows with the
    // square of the system's size.
    std::vector<int> m_dist;
    std::vector<double> m_target;
    std::vector<double> m_weight;
    std::vector<bool> m_fromRing;
    std::vector<std::vector<int>> m_rings; // local indices
};

} // namespace

// The result runs parallel to graph.bonds. With aromaticOnly a bond counts only if a ring of
// aromatic bonds alone passes through it, so one in a partly aromatic ring gives false.
std::vector<bool> FindSmilesRingBonds(const SmilesGraph& graph, bool aromaticOnly)
{
    return FindRingBonds(graph, BuildAdjacency(graph, aromaticOnly));
}

// Gathers atoms joined by ring bonds into systems and lays out each by itself. Positions are
// relative to each system's own centre, so different systems overlap until they are placed. Atoms
// in no laid-out system keep system -1 and the origin.
SmilesRingLayout LayOutSmilesRings(const SmilesGraph& graph)
{
    SmilesRingLayout out;
    const std::size_t n = graph.atoms.size();
    out.system.assign(n, -1);
    out.position.assign(n, Point3d(0, 0, 0));
    const Adjacency adj = BuildAdjacency(graph);
    out.ringBond = FindRingBonds(graph, adj);
    std::vector<int> component(n, -1);
    std::vector<int> local(n, -1);
    std::vector<int> members;
    for (std::size_t s = 0; s < n; ++s) {
        if (component[s] >= 0)
            continue;
        members.assign(1, static_cast<int>(s));
        component[s] = static_cast<int>(s);
        // Spreads along ring bonds only. Rings that share a single atom therefore form one system,
        // while two rings joined by a bridge bond form two.
        for (std::size_t q = 0; q < members.size(); ++q) {
            for (const auto& [o, b] : adj[static_cast<std::size_t>(members[q])]) {
                if (out.ringBond[static_cast<std::size_t>(b)] && component[static_cast<std::size_t>(o)] < 0) {
                    component[static_cast<std::size_t>(o)] = static_cast<int>(s);
                    members.push_back(o);
                }
            }
        }
        // A lone atom is in no ring. A system over the size limit is skipped too, but its bonds
        // stay marked in ringBond, so a ring bond may join atoms whose system is -1.
        if (members.size() < 2 || members.size() > static_cast<std::size_t>(kSmilesMaxLaidOutRingAtoms))
            continue;
        for (std::size_t i = 0; i < members.size(); ++i)
            local[static_cast<std::size_t>(members[i])] = static_cast<int>(i);
        SystemLayout system(graph, members, local, adj, out.ringBond);
        const std::vector<Vec3d> x = system.Run();
        for (const auto& ring : system.Rings()) {
            std::vector<int> atoms;
            for (int i : ring)
                atoms.push_back(members[static_cast<std::size_t>(i)]);
            // Rings go out in the graph's atom positions, translated from the local indices that
            // SystemLayout uses.
            out.rings.push_back(std::move(atoms));
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            out.system[static_cast<std::size_t>(members[i])] = out.systems;
            out.position[static_cast<std::size_t>(members[i])] = x[i].ToPoint();
            // Cleared for the next system, whose MarkedDoubleBonds takes any index of 0 or more as
            // one of its own atoms.
            local[static_cast<std::size_t>(members[i])] = -1;
        }
        // Counts only the systems laid out, so skipped ones leave no gaps in the numbering.
        ++out.systems;
    }
    return out;
}

} // namespace Halcyne
