// Grid searches and fragment bookkeeping of the crystal build.
#include "datamodel/structure/crystal/CrystalBuildGeometry.h"

#include "core/NeighborList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Halcyne::CrystalBuildGeometry {

namespace {

constexpr int kCoincidenceGridBuckets = 1003;

double GridEdgeFor(double tol)
{
    return std::isfinite(tol) ? std::max(kCoincidenceGridEdge, tol) : kCoincidenceGridEdge;
}

// The whole-cell shifts worth searching for a wrapped point: 0 on every axis, and +1 (-1) on an
// axis where the point lies within the face tolerance of 0 (of 1). Calls fn(shift) for every
// combination, the zero shift first.
template <typename Fn>
void ForEachFaceShift(const Point3d& w, const Point3d& faceTol, Fn&& fn)
{
    int options[3][3];
    int counts[3];
    for (int axis = 0; axis < 3; ++axis) {
        int n = 0;
        options[axis][n++] = 0;
        if (w[axis] < faceTol[axis])
            options[axis][n++] = 1;
        if (w[axis] > 1.0 - faceTol[axis])
            options[axis][n++] = -1;
        counts[axis] = n;
    }
    for (int i = 0; i < counts[0]; ++i)
        for (int j = 0; j < counts[1]; ++j)
            for (int k = 0; k < counts[2]; ++k)
                fn(options[0][i], options[1][j], options[2][k]);
}

} // namespace

int RoundToLatticeStep(double x)
{
    const double r = std::floor(x + 0.5);
    if (!(r > -32768.0))
        return r < 0 ? -32768 : 0; // NaN gives 0
    return r < 32767.0 ? static_cast<int>(r) : 32767;
}

Point3d Wrap(const Point3d& frac)
{
    Point3d w;
    for (int axis = 0; axis < 3; ++axis) {
        const double x = frac[axis];
        float v = static_cast<float>(x - std::floor(x));
        // A tiny negative coordinate rounds to 1 in single precision: that is the cell's 0.
        if (v >= 1.0f)
            v = 0.0f;
        w[axis] = v;
    }
    return w;
}

Point3d FractionalTolerance(const Matrix3x3& cartToFrac, double tol)
{
    Point3d f;
    for (int axis = 0; axis < 3; ++axis) {
        const double cx = cartToFrac.Get(0, axis), cy = cartToFrac.Get(1, axis), cz = cartToFrac.Get(2, axis);
        f[axis] = static_cast<float>(tol * std::sqrt(cx * cx + cy * cy + cz * cz));
    }
    return f;
}

PeriodicPointSet::PeriodicPointSet(const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac, double tol)
    : m_toCart(fracToCart),
      m_tol(tol),
      m_faceTol(FractionalTolerance(cartToFrac, tol)),
      m_grid(std::make_unique<NeighborList>(GridEdgeFor(tol), kCoincidenceGridBuckets))
{
}

PeriodicPointSet::~PeriodicPointSet() = default;

int PeriodicPointSet::Add(const Point3d& wrapped)
{
    return m_grid->Add(wrapped * m_toCart);
}

int PeriodicPointSet::FindFirst(const Point3d& wrapped) const
{
    int best = -1;
    ForEachFaceShift(wrapped, m_faceTol, [&](int sx, int sy, int sz) {
        m_hits.clear();
        const Point3d shifted(wrapped.GetX() + sx, wrapped.GetY() + sy, wrapped.GetZ() + sz);
        m_grid->GetNeighbors(shifted * m_toCart, m_tol, m_hits);
        for (int hit : m_hits)
            if (best < 0 || hit < best)
                best = hit;
    });
    return best;
}

std::vector<uint8_t> FindRepeatedAtoms(const std::vector<Point3d>& frac, const Matrix3x3& fracToCart, double tol)
{
    const int n = static_cast<int>(frac.size());
    std::vector<uint8_t> repeated(frac.size(), 0);
    Matrix3x3 toFrac = fracToCart;
    toFrac.Invert();
    const Point3d faceTol = FractionalTolerance(toFrac, tol);

    NeighborList grid(GridEdgeFor(tol), kCoincidenceGridBuckets);
    std::vector<Point3d> wrapped(frac.size());
    for (int i = 0; i < n; ++i) {
        wrapped[i] = Wrap(frac[i]);
        grid.Add(wrapped[i] * fracToCart);
    }

    // Atom i lies on atom j moved by T = -shift. It goes when T is zero and j came first, or
    // when the first non-zero component of T is positive: of an atom near 0 and one near 1 on
    // an axis, the one near 1 goes. Every pair is decided the same way from either side.
    std::vector<int> hits;
    for (int i = 0; i < n; ++i) {
        const Point3d& w = wrapped[i];
        ForEachFaceShift(w, faceTol, [&](int sx, int sy, int sz) {
            if (repeated[i])
                return;
            hits.clear();
            grid.GetNeighbors(Point3d(w.GetX() + sx, w.GetY() + sy, w.GetZ() + sz) * fracToCart, tol, hits);
            const int first = sx != 0 ? sx : (sy != 0 ? sy : sz);
            for (int j : hits) {
                if (j == i)
                    continue;
                if (first == 0 ? j < i : first < 0) {
                    repeated[i] = 1;
                    return;
                }
            }
        });
    }
    return repeated;
}

void MatchEarlierImages(const std::vector<Point3d>& images, const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac,
                        double tol, std::vector<int>& earlier, std::vector<LatticeOffset>& offsets)
{
    const std::size_t count = images.size();
    earlier.assign(count, -1);
    offsets.assign(count, LatticeOffset());
    PeriodicPointSet seen(fracToCart, cartToFrac, tol);
    for (std::size_t k = 0; k < count; ++k) {
        const Point3d w = Wrap(images[k]);
        if (k > 0) {
            const int m = seen.FindFirst(w);
            earlier[k] = m;
            if (m >= 0) {
                for (int axis = 0; axis < 3; ++axis)
                    offsets[k].SetAt(axis, RoundToLatticeStep(double{images[k][axis]} - images[m][axis]));
            }
        }
        seen.Add(w);
    }
}

namespace {

// Fragments as member lists with a shared offset per list, merged smaller into larger so that
// labelling stays O(n log n) whatever the order of the entries. A list is a chain through the
// entries (next entry, head, tail): joining and merging allocate nothing.
class FragmentMerger {
public:
    explicit FragmentMerger(int n) : m_list(n, -1), m_next(n, -1), m_rel(n) {}

    int OpenFragment(int number, int entry)
    {
        const int list = static_cast<int>(m_lists.size());
        m_lists.push_back(List{entry, entry, 1, LatticeOffset(), number});
        if (static_cast<int>(m_listOfFragment.size()) <= number)
            m_listOfFragment.resize(number + 1, -1);
        m_listOfFragment[number] = list;
        m_list[entry] = list;
        m_next[entry] = -1;
        m_rel[entry] = LatticeOffset();
        return list;
    }
    bool Labelled(int entry) const { return m_list[entry] >= 0; }
    int Fragment(int entry) const { return m_lists[m_list[entry]].number; }
    LatticeOffset Offset(int entry) const { return m_rel[entry] + m_lists[m_list[entry]].base; }

    // Puts an entry into the fragment with the given absolute offset (taking it out of the
    // one-entry fragment it may have opened).
    void Join(int entry, int fragment, const LatticeOffset& offset)
    {
        if (m_list[entry] >= 0)
            m_lists[m_list[entry]].Clear();
        const int list = m_listOfFragment[fragment];
        m_list[entry] = list;
        m_rel[entry] = offset - m_lists[list].base;
        m_next[entry] = -1;
        Append(m_lists[list], entry, entry, 1);
    }

    // Moves every entry of fragment `from` into fragment `into`, their offsets grown by delta.
    void Merge(int from, int into, const LatticeOffset& delta)
    {
        int src = m_listOfFragment[from];
        int dst = m_listOfFragment[into];
        if (m_lists[src].size > m_lists[dst].size) {
            // Keep the larger list: it takes the number `into` and absorbs the smaller one.
            m_lists[src].base += delta;
            m_lists[src].number = into;
            m_listOfFragment[into] = src;
            m_listOfFragment[from] = -1;
            std::swap(src, dst);
            // Now src is the old `into` list, whose offsets stay as they are.
            Move(src, dst, LatticeOffset());
            return;
        }
        m_listOfFragment[from] = -1;
        Move(src, dst, delta);
    }

private:
    struct List {
        int head; // -1 when empty
        int tail;
        int size;
        LatticeOffset base;
        int number;

        void Clear()
        {
            head = tail = -1;
            size = 0;
        }
    };

    // Links the chain first..last of count entries to the end of the list.
    void Append(List& list, int first, int last, int count)
    {
        if (list.tail >= 0)
            m_next[list.tail] = first;
        else
            list.head = first;
        list.tail = last;
        list.size += count;
    }

    void Move(int src, int dst, const LatticeOffset& delta)
    {
        List& from = m_lists[src];
        List& into = m_lists[dst];
        if (from.size == 0)
            return;
        for (int e = from.head; e >= 0; e = m_next[e]) {
            m_rel[e] = m_rel[e] + from.base + delta - into.base;
            m_list[e] = dst;
        }
        Append(into, from.head, from.tail, from.size);
        from.Clear();
    }

    std::vector<int> m_list;            // per entry: its list, -1 before it is reached
    std::vector<int> m_next;            // per entry: the next entry of its list, -1 at the end
    std::vector<LatticeOffset> m_rel;   // per entry: offset relative to its list's base
    std::vector<List> m_lists;
    std::vector<int> m_listOfFragment;  // per fragment number: its list
};

} // namespace

void LabelFragments(const LatticeGraph& graph, FragmentLabels& labels)
{
    const int n = graph.Size();
    FragmentMerger merger(n);
    labels.closes.assign(n, 0);
    int counter = 0;
    int highest = 0;
    for (int i = 0; i < n; ++i) {
        bool isNew = false;
        if (!merger.Labelled(i)) {
            merger.OpenFragment(counter++, i);
            highest = std::max(highest, counter);
            isNew = true;
        }
        for (int b = graph.start[i]; b < graph.start[i + 1]; ++b, isNew = false) {
            const int k = graph.index[b];
            if (k < 0)
                continue;
            const LatticeOffset& o = graph.offset[b];
            const int fi = merger.Fragment(i);
            if (!merger.Labelled(k)) {
                merger.Join(k, fi, merger.Offset(i) + o);
                continue;
            }
            const int fk = merger.Fragment(k);
            if (fk == fi) {
                const LatticeOffset gap = merger.Offset(i) + o - merger.Offset(k);
                for (int axis = 0; axis < 3; ++axis)
                    if (gap.GetAt(axis) != 0)
                        labels.closes[i] |= static_cast<uint8_t>(1u << axis);
            } else if (isNew) {
                // A fresh entry whose first neighbour is labelled joins that fragment.
                merger.Join(i, fk, merger.Offset(k) - o);
                --counter;
            } else {
                merger.Merge(fk, fi, merger.Offset(i) + o - merger.Offset(k));
            }
        }
    }
    labels.fragment.resize(n);
    labels.offset.resize(n);
    for (int i = 0; i < n; ++i) {
        labels.fragment[i] = merger.Fragment(i);
        labels.offset[i] = merger.Offset(i);
    }
    labels.count = highest;
}

} // namespace Halcyne::CrystalBuildGeometry
