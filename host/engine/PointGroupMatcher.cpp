// The symmetry test of the point-group analysis over a hash of cells.
#include "host/engine/PointGroupMatcher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace PointGroup {

namespace {

// Decides whether a symmetry operation sends each atom onto some atom of the same label within
// tol. The constructor does the preparation once: a hash of cells, a short list of candidates for
// atoms that have few, and an order of testing. Each public symmetry test builds an image function
// and hands it to MapsOntoItself, which walks the atoms in that order and looks for each image in
// the short list or, without one, in the cells. The tests are const but write two caches, the late
// failures and the last turn angles, so threads sharing one object need a lock.
uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Guards the casts of cell indices to int64_t: converting a NaN or an infinity to an integer is
// undefined.
bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Cells are at least a millionth of the molecule's extent, so that the small widening of an
// image's box below never spans more than a few cells.
constexpr double kCellsPerExtent = 1e6;

}  // namespace

// A tolerance that is not finite becomes -1. No coordinate difference is <= a negative number, so
// then no image matches, while a molecule without atoms still passes each test.
PointGroupMatcher::PointGroupMatcher(const std::vector<int>& labelIds, const std::vector<Vec3>& positions, double tol)
    : tol_(std::isfinite(tol) ? tol : -1.0), positions_(positions), labelIds_(labelIds)
{
    const size_t n = std::min(labelIds.size(), positions.size());
    positions_.resize(n);
    labelIds_.resize(n);

    double extent = 0.0;
    for (const Vec3& p : positions_)
        if (IsFinite(p))
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    extent_ = extent;
    // With tol 0.1 and extent 10 the side is max(0.2, 0.00001) = 0.2; with tol 0 it is 0.00001.
    // The last term keeps the divisor above zero when all atoms sit at the origin.
    cellSize_ = std::max({2.0 * std::max(tol_, 0.0), extent / kCellsPerExtent, 1e-300});

    // Group the atoms by cell key.
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = positions_[i];
        if (!IsFinite(p))
            continue;
        keyed.emplace_back(CellKey(labelIds_[i], static_cast<int64_t>(std::floor(p.x / cellSize_)),
                                   static_cast<int64_t>(std::floor(p.y / cellSize_)),
                                   static_cast<int64_t>(std::floor(p.z / cellSize_))),
                           static_cast<int>(i));
    }
    // Sorting by key makes each cell one contiguous run, so a Cell needs only begin and end.
    std::sort(keyed.begin(), keyed.end());
    size_t cells = 0;
    for (size_t i = 0; i < keyed.size(); ++i)
        if (i == 0 || keyed[i].first != keyed[i - 1].first)
            ++cells;
    // At least twice as many slots as cells leaves empty ones, which is what ends the probe in
    // FindCell. Five cells ask for 10 slots and get 16, with mask 15; the minimum of 4 keeps the
    // table usable without atoms.
    const size_t capacity = std::bit_ceil(std::max<size_t>(2 * cells, 4));
    table_.assign(capacity, Cell{});
    tableMask_ = capacity - 1;
    for (size_t i = 0; i < keyed.size();) {
        size_t end = i;
        while (end < keyed.size() && keyed[end].first == keyed[i].first)
            ++end;
        // Linear probing from the mixed key; FindCell must start and step the same way. A run
        // holds at least one atom, so its end is never 0 and cannot be taken for an empty slot.
        uint64_t slot = Mix(keyed[i].first) & tableMask_;
        while (table_[slot].end != 0)
            slot = (slot + 1) & tableMask_;
        table_[slot] = Cell{keyed[i].first, static_cast<uint32_t>(i), static_cast<uint32_t>(end)};
        i = end;
    }
    cellPositions_.reserve(keyed.size());
    cellLabels_.reserve(keyed.size());
    // Copied in sorted order, so that begin and end of a Cell index these arrays directly.
    for (const auto& [key, atom] : keyed) {
        cellPositions_.push_back(positions_[atom]);
        cellLabels_.push_back(labelIds_[atom]);
    }

    // Rank the atoms by how many of their kind lie at a similar distance from the centre: only
    // those can receive their image under a turn, a reflection or the inversion.
    std::vector<double> radius(n, 0.0);
    // Atoms without finite coordinates get radius 0, because a NaN would break the strict ordering
    // that the sorts below require.
    for (size_t i = 0; i < n; ++i)
        radius[i] = IsFinite(positions_[i]) ? VecLength(positions_[i]) : 0.0;
    std::vector<int> byKindAndRadius(n);
    std::iota(byKindAndRadius.begin(), byKindAndRadius.end(), 0);
    std::sort(byKindAndRadius.begin(), byKindAndRadius.end(), [&](int a, int b) {
        return labelIds_[a] != labelIds_[b] ? labelIds_[a] < labelIds_[b] : radius[a] < radius[b];
    });
    // The image of an atom under a turn, a reflection or the inversion keeps its distance from
    // the centre, and an atom within tol of it, coordinate by coordinate, is within sqrt(3) tol
    // in space: only atoms of its kind in that shell can receive it. The slack covers rounding.
    std::vector<size_t> partners(n, 0);
    std::vector<std::pair<size_t, size_t>> windows(n);  // ranges of byKindAndRadius
    for (size_t s = 0; s < n; ++s) {
        const int atom = byKindAndRadius[s];
        // With tol 0.1 and radius 5 the window is about 0.1732, so candidates have radii from
        // 4.8268 to 5.1732.
        const double window = std::sqrt(3.0) * std::max(tol_, 0.0) + 1e-9 * (radius[atom] + 1.0);
        const auto before = [&](int other, double r) {
            return labelIds_[other] != labelIds_[atom] ? labelIds_[other] < labelIds_[atom] : radius[other] < r;
        };
        // Other labels compare as wholly before or after this atom's label, so both searches stay
        // inside its own kind.
        const auto first = std::lower_bound(byKindAndRadius.begin(), byKindAndRadius.end(), radius[atom] - window,
                                            [&](int other, double r) { return before(other, r); });
        const auto last = std::upper_bound(byKindAndRadius.begin(), byKindAndRadius.end(), radius[atom] + window,
                                           [&](double r, int other) {
                                               return labelIds_[other] != labelIds_[atom]
                                                          ? labelIds_[atom] < labelIds_[other]
                                                          : r < radius[other];
                                           });
        windows[atom] = {static_cast<size_t>(first - byKindAndRadius.begin()),
                         static_cast<size_t>(last - byKindAndRadius.begin())};
        partners[atom] = windows[atom].second - windows[atom].first;
    }

    // Atoms with few candidates for their image compare with those directly, which is cheaper
    // than probing cells.
    constexpr size_t kShortList = 48;
    // Entry i is where the candidates of atom i start and entry i + 1 where they end, hence n + 1
    // entries. Counts of 3, none and 2 give 0, 3, 3, 5; the flag tells an atom without a list from
    // one whose list is empty.
    shortList_.assign(n + 1, 0);
    hasShortList_.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        shortList_[i] = static_cast<uint32_t>(shortPositions_.size());
        if (partners[i] > kShortList || !IsFinite(positions_[i]))
            continue;
        hasShortList_[i] = true;
        for (size_t s = windows[i].first; s < windows[i].second; ++s)
            shortPositions_.push_back(positions_[byKindAndRadius[s]]);
    }
    shortList_[n] = static_cast<uint32_t>(shortPositions_.size());

    // Atoms at the centre map onto themselves under every operation and decide nothing.
    const double nearCentre = std::sqrt(3.0) * std::max(tol_, 0.0);
    testOrder_.resize(n);
    std::iota(testOrder_.begin(), testOrder_.end(), 0);
    // Among atoms with equally many candidates the farther one goes first, since a slightly wrong
    // axis or angle moves it more. Remaining ties keep index order, which makes the sequence
    // repeatable.
    std::stable_sort(testOrder_.begin(), testOrder_.end(), [&](int a, int b) {
        const bool centralA = radius[a] <= nearCentre;
        const bool centralB = radius[b] <= nearCentre;
        if (centralA != centralB)
            return centralB;
        return partners[a] != partners[b] ? partners[a] < partners[b] : radius[a] > radius[b];
    });
}

std::optional<PointGroupDirectionFilter> PointGroupMatcher::RotoinversionFilter(int order, int bins) const
{
    // The empty test must come first, because testOrder_[0] is read in the same condition.
    if (testOrder_.empty() || tol_ < 0.0 || !hasShortList_[testOrder_[0]])
        return std::nullopt;
    const int pivot = testOrder_[0];
    const std::vector<Vec3> partners(shortPositions_.begin() + shortList_[pivot],
                                     shortPositions_.begin() + shortList_[pivot + 1]);
    return PointGroupDirectionFilter(positions_[pivot], partners, tol_, order, bins);
}

// Each part is mixed in before the next, so swapping two indices changes the key. The constructor
// and HasMatch must derive indices with the same cellSize_ and floor, or lookups miss.
uint64_t PointGroupMatcher::CellKey(int labelId, int64_t ix, int64_t iy, int64_t iz) const
{
    uint64_t h = Mix(static_cast<uint64_t>(static_cast<uint32_t>(labelId)) + 0x9e3779b97f4a7c15ULL);
    h = Mix(h ^ static_cast<uint64_t>(ix));
    h = Mix(h ^ static_cast<uint64_t>(iy));
    return Mix(h ^ static_cast<uint64_t>(iz));
}

const PointGroupMatcher::Cell* PointGroupMatcher::FindCell(uint64_t key) const
{
    for (uint64_t slot = Mix(key) & tableMask_;; slot = (slot + 1) & tableMask_) {
        const Cell& cell = table_[slot];
        if (cell.end == 0)
            return nullptr;
        if (cell.key == key)
            return &cell;
    }
}

bool PointGroupMatcher::HasMatch(const Vec3& image, int labelId) const
{
    if (tol_ < 0.0 || !IsFinite(image))
        return false;
    // Widen the cell range a little so that rounding in the division never hides an atom that
    // the exact comparison below accepts.
    const double c[3] = {image.x, image.y, image.z};
    int64_t lo[3];
    int64_t hi[3];
    // Besides saving the search, this bound keeps the quotients below small enough for int64_t.
    const double limit = extent_ + tol_ + 1e-9 * (extent_ + tol_) + 1e-300;
    for (int d = 0; d < 3; ++d) {
        if (std::fabs(c[d]) > limit)
            return false;  // beyond every atom by more than tol
        const double reach = tol_ + 1e-9 * (extent_ + tol_) + 1e-300;
        // With tol 0.1, cells of 0.2 and a coordinate of 0.45, the range 0.35 to 0.55 covers cells
        // 1 and 2.
        lo[d] = static_cast<int64_t>(std::floor((c[d] - reach) / cellSize_));
        hi[d] = static_cast<int64_t>(std::floor((c[d] + reach) / cellSize_));
    }
    for (int64_t ix = lo[0]; ix <= hi[0]; ++ix)
        for (int64_t iy = lo[1]; iy <= hi[1]; ++iy)
            for (int64_t iz = lo[2]; iz <= hi[2]; ++iz) {
                const Cell* cell = FindCell(CellKey(labelId, ix, iy, iz));
                if (cell == nullptr)
                    continue;
                for (uint32_t k = cell->begin; k < cell->end; ++k) {
                    const Vec3& p = cellPositions_[k];
                    // The label is compared again because different cells could hash to the same
                    // 64-bit key and share a run.
                    if (cellLabels_[k] == labelId && std::fabs(image.x - p.x) <= tol_ &&
                        std::fabs(image.y - p.y) <= tol_ && std::fabs(image.z - p.z) <= tol_)
                        return true;
                }
            }
    return false;
}

// Needs no label test, as the constructor put only atoms of the same kind in the list. It holds
// only for operations that keep the distance from the centre; a new kind of operation that moves
// the centre must use HasMatch.
bool PointGroupMatcher::HasShortListMatch(const Vec3& image, int atom) const
{
    for (uint32_t k = shortList_[atom]; k < shortList_[atom + 1]; ++k) {
        const Vec3& p = shortPositions_[k];
        if (std::fabs(image.x - p.x) <= tol_ && std::fabs(image.y - p.y) <= tol_ && std::fabs(image.z - p.z) <= tol_)
            return true;
    }
    return false;
}

// Stops at the first atom whose image finds no partner. The image function must depend on nothing
// but operation and v, since those two alone identify a remembered failure.
template <typename Image>
bool PointGroupMatcher::MapsOntoItself(Operation operation, const Vec3& v, const Image& image) const
{
    // Most candidates fail on the first atoms; only a failure found late is worth remembering.
    constexpr size_t kCheapAtoms = 8;
    for (size_t k = 0; k < testOrder_.size(); ++k) {
        // Asked once, after the first eight atoms have passed, so candidates that fail early never
        // pay for a hash lookup.
        if (k == kCheapAtoms && !failures_.empty() && Remembered(operation, v))
            return false;
        const int atom = testOrder_[k];
        const Vec3 q = image(positions_[atom]);
        if (!(hasShortList_[atom] ? HasShortListMatch(q, atom) : HasMatch(q, labelIds_[atom]))) {
            if (k >= kCheapAtoms)
                RememberFailure(operation, v);
            return false;
        }
    }
    return true;
}

// Adding the operation to x gives a reflection and a rotation with the same vector different
// hashes.
size_t PointGroupMatcher::FailureKeyHash::operator()(const FailureKey& k) const
{
    return static_cast<size_t>(Mix(Mix(Mix(k.x + static_cast<uint64_t>(k.operation)) ^ k.y) ^ k.z));
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, which costs a repeated test
// but never changes an answer.
bool PointGroupMatcher::Remembered(Operation operation, const Vec3& v) const
{
    return failures_.count(FailureKey{operation, std::bit_cast<uint64_t>(v.x), std::bit_cast<uint64_t>(v.y),
                                      std::bit_cast<uint64_t>(v.z)}) != 0;
}

// Entries remain valid for the object's life because atoms and tolerance do not change after
// construction.
void PointGroupMatcher::RememberFailure(Operation operation, const Vec3& v) const
{
    failures_.insert(FailureKey{operation, std::bit_cast<uint64_t>(v.x), std::bit_cast<uint64_t>(v.y),
                                std::bit_cast<uint64_t>(v.z)});
}

AxisRotation PointGroupMatcher::Rotation(const Vec3& axis) const
{
    const double length = VecLength(axis);
    if (length == 0.0)
        return AxisRotation(axis);
    // Exact comparison is intended: a length differing in the last bit gets its own entry, so
    // results match a freshly built AxisRotation. Unused entries hold -1, which no length equals.
    for (const AngleEntry& entry : angles_)
        if (entry.length == length)
            return AxisRotation::FromParts(VecScale(1.0 / length, axis), entry.cosMinusOne, entry.sin);
    const AngleEntry entry{length, std::cos(2.0 * kPi / length) - 1.0, std::sin(2.0 * kPi / length)};
    // The four entries are overwritten in turn, oldest first.
    angles_[nextAngle_++ % 4] = entry;
    return AxisRotation::FromParts(VecScale(1.0 / length, axis), entry.cosMinusOne, entry.sin);
}

bool PointGroupMatcher::IsInversionSymmetric() const
{
    // The inversion has no vector, so the zero vector stands in the failure key.
    return MapsOntoItself(Operation::Inversion, {}, [](const Vec3& p) { return VecNegate(p); });
}

bool PointGroupMatcher::IsReflectionSymmetric(const Vec3& normal) const
{
    Vec3 unit;
    // A zero normal defines no plane, so the points stay where they are, as in ReflectPoint.
    if (!VecNormalize(normal, unit))
        return MapsOntoItself(Operation::Reflection, normal, [](const Vec3& p) { return p; });
    return MapsOntoItself(Operation::Reflection, normal,
                          [&unit](const Vec3& p) { return VecSub(p, VecScale(2.0 * VecDot(p, unit), unit)); });
}

bool PointGroupMatcher::IsRotationSymmetric(const Vec3& axis) const
{
    return MapsOntoItself(Operation::Rotation, axis, Rotation(axis));
}

// For an axis of length 2 along z the turn takes (x, y, z) to (-x, -y, z) and the negation gives
// (x, y, -z), a mirror plane; length 1 gives the plain inversion.
bool PointGroupMatcher::IsRotoinversionSymmetric(const Vec3& axis) const
{
    const AxisRotation rotation = Rotation(axis);
    return MapsOntoItself(Operation::Rotoinversion, axis, [&rotation](const Vec3& p) { return VecNegate(rotation(p)); });
}

}  // namespace PointGroup
