// The point-group analysis: shape, element searches, relation tests and the decision tree.
#include "host/engine/PointGroupAnalysis.h"

#include "host/engine/PointGroupConsistency.h"
#include "host/engine/PointGroupMatcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace PointGroup {

// Names the point group of a molecule from its atoms. FindPointGroup checks the input, moves the
// atoms so that their mean is the origin, and runs a PointGroupSearch, whose steps propose
// directions from the atoms, test them with the matcher and append rows to the
// SymmetryElementStore. The decision tree counts those rows, reads them back to compare
// directions, and picks a name. The store is shared state, so order matters: planes come before
// two-fold axes, and lower orders before a quick search. A row is a plane's normal or an axis, and
// a tested axis has its order as its length.
std::string PointGroupStatusMessage(PointGroupStatus status, bool chinese)
{
    switch (status) {
    // An empty text means there is nothing to report; a molecule without atoms is treated that way
    // too.
    case PointGroupStatus::Ok:
    case PointGroupStatus::NoAtoms:
        return {};
    case PointGroupStatus::InvalidInput:
        return chinese ? "坐标或容差值不是有效的数字。" : "The coordinates or the tolerance are not valid numbers.";
    case PointGroupStatus::OrderTooHigh:
        return chinese ? "最高旋转对称轴次不能大于100。" : "The maximum rotation order must not be greater than 100.";
    case PointGroupStatus::MissingElementFile:
        return chinese ? "没有对称元素，请先进行点群分析。"
                       : "No symmetry elements are recorded; please analyse the molecule first.";
    case PointGroupStatus::UnsupportedQuickOrder:
        return chinese ? "该轴次不能快速搜索。" : "This rotation order cannot be searched quickly.";
    }
    return {};
}

// Nearest whole number with exact halves going down: 2.5 gives ceil(2.0) = 2 and 2.6 gives
// ceil(2.1) = 3.
int RoundHalfDown(double value)
{
    // The negated comparison is true for NaN as well, so NaN and sizes of 1e9 or more give 0 and
    // never reach the cast, which is undefined for values outside int.
    if (!(std::fabs(value) < 1e9))
        return 0;
    return static_cast<int>(std::ceil(value - 0.5));
}

// Subtracts the plain mean, every atom counting the same whatever its label, and returns it so
// that the caller can record where the origin was. An empty list returns early, before the
// division by the number of atoms.
Vec3 MoveToMassCenter(std::vector<Vec3>& positions)
{
    if (positions.empty())
        return {};
    Vec3 sum;
    for (const Vec3& p : positions)
        sum = VecAdd(sum, p);
    const double n = static_cast<double>(positions.size());
    const Vec3 centre{sum.x / n, sum.y / n, sum.z / n};
    for (Vec3& p : positions)
        p = VecSub(p, centre);
    return centre;
}

// ---------------------------------------------------------------------------------------------
// Searches

PointGroupSearch::PointGroupSearch(const PointGroupMolecule& molecule, double tol, SymmetryElementStore& store)
    : p_(molecule.positions), tol_(tol), store_(store)
{
    const size_t n = std::min(molecule.labels.size(), molecule.positions.size());
    std::map<std::string, int> ids;  // labels compared whole
    labelIds_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A new label takes the next free number, so ids follow first appearance: C, H, H, C gives
        // labelIds_ 0, 1, 1, 0 and kinds_ {0, 3} and {1, 2}. Indices rise inside a kind, which
        // fixes the order in which pairs are tried.
        const auto [it, added] = ids.emplace(molecule.labels[i], static_cast<int>(kinds_.size()));
        if (added)
            kinds_.emplace_back();
        labelIds_[i] = it->second;
        kinds_[it->second].push_back(static_cast<int>(i));
    }
    squaredRadius_.resize(n);
    for (size_t i = 0; i < n; ++i)
        squaredRadius_[i] = VecDot(p_[i], p_[i]);
    placeInKind_.resize(n);
    // A second copy of the kinds sorted by squared distance from the origin, with placeInKind_ as
    // its inverse, lets EqualDistancePartners walk outward from an atom instead of scanning its
    // kind. Equal radii fall back to the index, so the order is the same on each run.
    kindsByRadius_ = kinds_;
    for (std::vector<int>& kind : kindsByRadius_) {
        std::sort(kind.begin(), kind.end(), [this](int a, int b) {
            return squaredRadius_[a] != squaredRadius_[b] ? squaredRadius_[a] < squaredRadius_[b] : a < b;
        });
        for (size_t place = 0; place < kind.size(); ++place)
            placeInKind_[kind[place]] = static_cast<int>(place);
    }
    std::vector<Vec3> positions(p_.begin(), p_.begin() + static_cast<std::ptrdiff_t>(n));
    matcher_ = std::make_unique<PointGroupMatcher>(labelIds_, positions, tol);
}

PointGroupSearch::~PointGroupSearch() = default;

Vec3 PointGroupSearch::LinearAxis() const
{
    Vec3 axis;
    if (p_.size() >= 2)
        VecNormalize(VecSub(p_[1], p_[0]), axis);
    return axis;
}

// Uses the first atom that is off the line through atoms 0 and 1, by the same component test as
// ClassifyShape, so a molecule classed as planar yields a normal here. The sign follows the order
// of the atoms and is not made canonical.
Vec3 PointGroupSearch::PlanarNormal() const
{
    if (p_.size() < 3)
        return {};
    const Vec3 d1 = VecSub(p_[1], p_[0]);
    for (size_t i = 2; i < p_.size(); ++i) {
        const Vec3 c = VecCross(d1, VecSub(p_[i], p_[0]));
        if (std::fabs(c.x) > tol_ || std::fabs(c.y) > tol_ || std::fabs(c.z) > tol_) {
            Vec3 unit;
            VecNormalize(c, unit);
            return unit;
        }
    }
    return {};
}

// Gives the largest sine at which another direction still counts as the same line as row. Tilting
// a line slightly moves an atom at distance reach by about reach times the sine, so the limit is
// kSameLineReach tolerances of movement divided by reach, but at least tol_ and at most 1. When
// all atoms lie on the line, reach is 0 and the limit of 1 makes every direction match.
double PointGroupSearch::SameLineLimit(const Vec3& row) const
{
    Vec3 unit;
    if (!VecNormalize(row, unit))
        return tol_;
    double reach = 0.0;  // the largest distance of an atom from the line
    for (const Vec3& p : p_)
        reach = std::max(reach, VecLength(VecCross(p, unit)));
    return std::min(std::max(tol_, reach > 0.0 ? kSameLineReach * tol_ / reach : 1.0), 1.0);
}

// Adds one element to three lists that share an index, so they must grow together. The squared
// cosine is worked out once here because SameLineLimit visits every atom; a limit of 0.1 is stored
// as 1 - 0.01 = 0.99.
void PointGroupSearch::Keep(FoundElements& found, const Vec3& row) const
{
    found.rows.push_back(row);
    Vec3 unit;
    VecNormalize(row, unit);
    found.units.push_back(unit);
    const double limit = SameLineLimit(row);
    found.squaredCosines.push_back(1.0 - limit * limit);
}

bool PointGroupSearch::IsDuplicate(const FoundElements& found, const Vec3& candidate) const
{
    // One dot product per element (u unit: sin^2 = 1 - (u.c)^2 / |c|^2), as this runs for
    // every triple of the improper search.
    const double squaredLength = VecDot(candidate, candidate);
    for (size_t k = 0; k < found.units.size(); ++k) {
        if (SameWithin(found.rows[k], candidate, tol_))
            return true;
        // Squaring the product drops its sign, so opposite directions match: unit (0, 0, 1) and
        // candidate (0, 0, -3) give 9 >= 0.99 * 9. A zero candidate or a zero kept row has no line
        // and may not match by angle.
        const double along = VecDot(found.units[k], candidate);
        if (squaredLength > 0.0 && along * along >= found.squaredCosines[k] * squaredLength &&
            !IsExactlyZero(found.units[k]))
            return true;
    }
    return false;
}

void PointGroupSearch::EqualDistancePartners(int atom, std::vector<int>& partners) const
{
    partners.clear();
    const std::vector<int>& kind = kindsByRadius_[labelIds_[atom]];
    const double r2 = squaredRadius_[atom];
    const int place = placeInKind_[atom];
    // The list is sorted, so each walk can stop at the first atom outside the tolerance: with
    // squared radii 1.00, 1.00, 1.05 and 4.00 and a tolerance of 0.1, a walk up from the first
    // ends at 4.00. Keeping only higher indices makes each pair appear once.
    for (int s = place - 1; s >= 0 && std::fabs(r2 - squaredRadius_[kind[s]]) <= tol_; --s)
        if (kind[s] > atom)
            partners.push_back(kind[s]);
    for (size_t s = static_cast<size_t>(place) + 1; s < kind.size() && std::fabs(r2 - squaredRadius_[kind[s]]) <= tol_;
         ++s)
        if (kind[s] > atom)
            partners.push_back(kind[s]);
    // The walks collect by radius; FindCnAxes needs rising atom indices for its i < j < k order.
    std::sort(partners.begin(), partners.end());
}

// Decides by elimination: fewer than two atoms, then no atom off the line through atoms 0 and 1,
// then no atom off the plane; what is left is polyhedral. The result is also written to the store.
MoleculeShape PointGroupSearch::ClassifyShape()
{
    const auto decide = [this]() {
        const size_t n = p_.size();
        if (n <= 1)
            return MoleculeShape::SingleAtom;
        if (n == 2)
            return MoleculeShape::Linear;
        const Vec3 d1 = VecSub(p_[1], p_[0]);
        std::optional<Vec3> normal;
        for (size_t i = 2; i < n && !normal; ++i) {
            const Vec3 c = VecCross(d1, VecSub(p_[i], p_[0]));
            if (std::fabs(c.x) > tol_ || std::fabs(c.y) > tol_ || std::fabs(c.z) > tol_)
                normal = c;
        }
        if (!normal)
            return MoleculeShape::Linear;
        if (n == 3)
            return MoleculeShape::Planar;
        const double normalLength = VecLength(*normal);
        for (size_t k = 3; k < n; ++k) {
            const Vec3 q = VecSub(p_[k], p_[0]);
            const double qLength = VecLength(q);
            if (qLength == 0.0)
                continue;  // at atom 0's place: in the plane
            // Dividing by both lengths gives the sine of the angle between q and the plane, so the
            // test is angular: a height of 0.1 counts as 0.1 at distance 1 but as 0.01 at distance
            // 10.
            if (std::fabs(VecDot(q, *normal)) / (normalLength * qLength) > tol_)
                return MoleculeShape::Polyhedral;
        }
        return MoleculeShape::Planar;
    };
    const MoleculeShape shape = decide();
    store_.WriteShape(static_cast<int>(shape));
    return shape;
}

bool PointGroupSearch::FindInversion()
{
    const bool found = matcher_->IsInversionSymmetric();
    store_.WriteInversion(found, store_.RunCentre());
    return found;
}

// A reflection that moves an atom must exchange it with one of its own kind, so the differences of
// such pairs propose the normals. Returns the number of planes, or -1 for a single atom or a
// linear molecule, whose planes are infinite in number.
int PointGroupSearch::FindReflectionPlanes(MoleculeShape shape)
{
    const ElementFile file = ElementFile::ReflectionPlanes;
    store_.Replace(file);
    if (shape == MoleculeShape::SingleAtom) {
        store_.AppendRow(file, {});
        return -1;
    }
    if (shape == MoleculeShape::Linear) {
        store_.WritePlaneEquation(LinearAxis());
        return -1;
    }
    FoundElements found;
    if (shape == MoleculeShape::Planar) {
        const Vec3 normal = PlanarNormal();  // the molecule's own plane, as it stands
        // The flat molecule's own plane is kept without asking the matcher, and before the pair
        // loop, so a pair proposing the same normal is dropped as a duplicate and the count is at
        // least 1.
        Keep(found, normal);
        store_.AppendRow(file, normal);
    }
    for (const std::vector<int>& kind : kinds_)
        for (size_t a = 0; a < kind.size(); ++a)
            for (size_t b = a + 1; b < kind.size(); ++b) {
                const Vec3& pi = p_[kind[a]];
                const Vec3& pj = p_[kind[b]];
                const Vec3 difference = VecSub(pi, pj);
                if (IsExactlyZero(difference))
                    continue;
                const Vec3 normal = CanonicalDirection(difference, tol_);
                // The plane must be the perpendicular bisector of the pair.
                const Vec3 middle = VecScale(0.5, VecAdd(pi, pj));
                // The plane passes through the origin, so the pair's middle must lie in it. (1, 0,
                // 0) and (-1, 0, 0) have middle 0 and go on; (2, 0, 0) and (-1, 0, 0) have theirs
                // 0.5 off the plane and are skipped at any smaller tolerance. These cheap tests
                // come before the matcher.
                if (std::fabs(VecDot(middle, normal)) > tol_ || IsDuplicate(found, normal))
                    continue;
                if (matcher_->IsReflectionSymmetric(normal)) {
                    Keep(found, normal);
                    store_.AppendRow(file, normal);
                }
            }
    // A plane that holds every atom bisects no pair: when noise has made a flat molecule
    // polyhedral, its own plane lies across two planes already found.
    const size_t fromPairs = found.units.size();
    // The bound is taken before the loop because Keep extends the same lists; planes added here
    // are not crossed again.
    for (size_t a = 0; a < fromPairs; ++a)
        for (size_t b = a + 1; b < fromPairs; ++b) {
            const Vec3 across = VecCross(found.units[a], found.units[b]);
            if (IsExactlyZero(across))
                continue;
            const Vec3 normal = CanonicalDirection(across, tol_);
            if (!IsDuplicate(found, normal) && matcher_->IsReflectionSymmetric(normal)) {
                Keep(found, normal);
                store_.AppendRow(file, normal);
            }
        }
    return static_cast<int>(found.units.size());
}

// A half turn that exchanges two atoms passes through their middle, and one that leaves an atom in
// place passes through that atom. Returns the number of axes, -1 for a single atom, and 1 for a
// linear molecule, whose unit axis is written untested.
int PointGroupSearch::FindC2Axes(MoleculeShape shape)
{
    const ElementFile file = ElementFile::C2Axes;
    store_.Replace(file);
    if (shape == MoleculeShape::SingleAtom) {
        store_.AppendRow(file, {});
        return -1;
    }
    if (shape == MoleculeShape::Linear) {
        store_.AppendRow(file, LinearAxis());
        return 1;
    }
    FoundElements found;
    if (shape == MoleculeShape::Planar) {
        const Vec3 axis = VecScale(2.0, PlanarNormal());
        if (matcher_->IsRotationSymmetric(axis)) {
            Keep(found, axis);
            store_.AppendRow(file, axis);
        }
    }
    // Pairs with i == j give the axes through single atoms.
    for (const std::vector<int>& kind : kinds_)
        for (size_t a = 0; a < kind.size(); ++a)
            for (size_t b = a; b < kind.size(); ++b) {
                const Vec3& pi = p_[kind[a]];
                const Vec3& pj = p_[kind[b]];
                // For (1, 0, 1) and (-1, 0, 1) the middle is (0, 0, 1) and the difference (2, 0,
                // 0). Their dot product is half the difference of the squared distances from the
                // centre, here 0, so the pair goes on.
                const Vec3 middle = VecScale(0.5, VecAdd(pi, pj));
                if (IsExactlyZero(middle))
                    continue;
                // The two atoms must lie equally far from the centre.
                if (std::fabs(VecDot(VecSub(pi, pj), middle)) > tol_)
                    continue;
                const Vec3 axis = VecScale(2.0, CanonicalDirection(middle, tol_));
                if (IsDuplicate(found, axis))
                    continue;
                if (matcher_->IsRotationSymmetric(axis)) {
                    Keep(found, axis);
                    store_.AppendRow(file, axis);
                }
            }
    // An axis that exchanges only atoms opposite through the centre passes through no pair's
    // middle: in a flat molecule made polyhedral by noise, the axis across its plane. It lies
    // along the normal of a plane found, or across two two-fold axes found.
    std::vector<Vec3> candidates = store_.Rows(ElementFile::ReflectionPlanes);
    // The plane rows come from the store, so FindReflectionPlanes has to run first for this
    // molecule. Two perpendicular two-fold axes imply a third across both, hence the cross
    // products. All candidates are collected before the tests, since Keep extends found.
    const size_t fromPairs = found.units.size();
    for (size_t a = 0; a < fromPairs; ++a)
        for (size_t b = a + 1; b < fromPairs; ++b)
            candidates.push_back(VecCross(found.units[a], found.units[b]));
    for (const Vec3& candidate : candidates) {
        if (IsExactlyZero(candidate))
            continue;
        const Vec3 axis = VecScale(2.0, CanonicalDirection(candidate, tol_));
        if (!IsDuplicate(found, axis) && matcher_->IsRotationSymmetric(axis)) {
            Keep(found, axis);
            store_.AppendRow(file, axis);
        }
    }
    return static_cast<int>(found.units.size());
}

// Atoms that a turn carries into one another lie on a circle about its axis, so the normal of
// three of them gives the direction. Returns how many axes of this order the call kept, not the
// rows in the file.
int PointGroupSearch::FindCnAxes(MoleculeShape shape, int order)
{
    const ElementFile file = ElementFile::CnAxes;
    if (shape == MoleculeShape::SingleAtom) {
        store_.AppendRow(file, {});
        return -1;
    }
    if (shape == MoleculeShape::Linear) {
        store_.AppendRow(file, LinearAxis());
        return 1;
    }
    // Several orders share this file, so it is created when absent but not emptied; FindPointGroup
    // empties it at the start of a run.
    if (!store_.Exists(file))
        store_.Replace(file);
    if (order < 1)
        return 0;  // no turn to test
    const double tol = tol_;
    // Starts empty on each call, so a line kept for order 3 can be kept again as its own row for a
    // higher order.
    FoundElements found;
    std::vector<int> partners;
    // Only triples whose atoms lie equally far from the centre can pass, so the partners of
    // each atom come from a sorted window instead of every pair; the triples still run in the
    // order i < j < k, which decides the rows and their order.
    for (const std::vector<int>& kind : kinds_)
        for (const int i : kind) {
            EqualDistancePartners(i, partners);
            for (size_t a = 0; a < partners.size(); ++a)
                for (size_t b = a + 1; b < partners.size(); ++b) {
                    const int j = partners[a];
                    const int k = partners[b];
                    // Both atoms are within the tolerance of atom i yet may be up to twice that
                    // apart: 0.95 and 1.05 around 1.00 pass a tolerance of 0.06 there but fail it
                    // here.
                    if (std::fabs(squaredRadius_[j] - squaredRadius_[k]) > tol)
                        continue;
                    const Vec3 d1 = VecSub(p_[j], p_[i]);
                    const Vec3 d2 = VecSub(p_[k], p_[i]);
                    const Vec3 d3 = VecSub(p_[j], p_[k]);
                    const Vec3 normal = VecCross(d1, d2);
                    if (IsExactlyZero(normal))
                        continue;
                    const double l1 = VecDot(d1, d1);
                    const double l2 = VecDot(d2, d2);
                    const double l3 = VecDot(d3, d3);
                    // Three neighbouring corners of a regular polygon have two equal sides, so the
                    // atoms around an axis of order 3 or more supply such a triple. For (1, 0, 0),
                    // (0, 1, 0) and (-1, 0, 0) the squared sides are 2, 4 and 2, which pass, and
                    // the normal is (0, 0, 2).
                    if (std::fabs(l1 - l2) > tol && std::fabs(l1 - l3) > tol && std::fabs(l2 - l3) > tol)
                        continue;  // not isosceles
                    // The length carries the order to the matcher, which gets no other argument
                    // for it, and later to the HasOrder tests.
                    const Vec3 axis = VecScale(order, CanonicalDirection(normal, tol));
                    if (IsDuplicate(found, axis))
                        continue;
                    if (matcher_->IsRotationSymmetric(axis)) {
                        Keep(found, axis);
                        store_.AppendRow(file, axis);
                    }
                }
        }
    return static_cast<int>(found.units.size());
}

// Tests known axes for a higher order instead of building triples. An even order contains a half
// turn and so can only lie on a two-fold line; a multiple of 3 or 5 likewise lies on a three- or
// five-fold one. Orders 4, 6, 9 and 25 qualify; 3, 5 and 7 do not. The searches for the lower
// orders must have filled the store first.
StepResult PointGroupSearch::getCnAxesQuickly(MoleculeShape shape, int order)
{
    std::optional<ElementFile> required;
    if (order > 2 && order % 2 == 0)
        required = ElementFile::C2Axes;
    else if (order > 5 && (order % 3 == 0 || order % 5 == 0))
        required = ElementFile::CnAxes;
    if (!required)
        return {PointGroupStatus::UnsupportedQuickOrder, 0};
    if (!store_.Exists(*required))
        return {PointGroupStatus::MissingElementFile, 0};
    const ElementFile file = ElementFile::CnAxes;
    if (shape == MoleculeShape::SingleAtom) {
        store_.AppendRow(file, {});
        return {PointGroupStatus::Ok, -1};
    }
    if (shape == MoleculeShape::Linear) {
        store_.AppendRow(file, LinearAxis());
        return {PointGroupStatus::Ok, 1};
    }
    FoundElements found;
    // ReadAllAxes returns a vector of its own, so appending to the Cn file inside the loop does
    // not disturb it. The lengths it gives are dropped and replaced by order.
    for (const Vec3& known : ReadAllAxes(store_)) {
        // In canonical direction, so that one line met twice (a planar molecule's normal as it
        // was computed, and again from a triple) is tested and written once.
        if (IsExactlyZero(known))
            continue;
        const Vec3 axis = VecScale(order, CanonicalDirection(known, tol_));
        if (IsDuplicate(found, axis))
            continue;
        if (matcher_->IsRotationSymmetric(axis)) {
            Keep(found, axis);
            store_.AppendRow(file, axis);
        }
    }
    return {PointGroupStatus::Ok, static_cast<int>(found.units.size())};
}

// The order counts rotoinversions, a turn followed by inversion, and becomes the row's length;
// ReadAllAxes translates it to the Schoenflies order. As in FindCnAxes, rows are added to a file
// shared by several orders and the count covers this call alone.
int PointGroupSearch::FindInAxes(MoleculeShape shape, int order)
{
    const ElementFile file = ElementFile::InAxes;
    if (shape == MoleculeShape::SingleAtom) {
        store_.AppendRow(file, {});
        return -1;
    }
    if (shape == MoleculeShape::Linear) {
        store_.AppendRow(file, LinearAxis());
        return 1;
    }
    if (!store_.Exists(file))
        store_.Replace(file);
    if (order < 1)
        return 0;
    const double tol = tol_;
    FoundElements found;
    const auto consider = [&](const Vec3& direction) {
        const Vec3 axis = VecScale(order, CanonicalDirection(direction, tol));
        if (IsDuplicate(found, axis))
            return;
        if (matcher_->IsRotoinversionSymmetric(axis)) {
            Keep(found, axis);
            store_.AppendRow(file, axis);
        }
    };
    // Every triple of one kind: no distance test applies to an improper axis. The filter drops
    // nearly all of them before any square root, and only ones that would fail the test.
    double triples = 0.0;
    for (const std::vector<int>& kind : kinds_) {
        // Counted in double because triples grow with the cube: 10 atoms of a kind give 120, and
        // 3000 give about 4.5e9, more than a 32-bit integer holds.
        const double m = static_cast<double>(kind.size());
        triples += m * (m - 1) * (m - 2) / 6;
    }
    std::optional<PointGroupDirectionFilter> filter;
    // With fewer than 100 triples no filter is built and mayPass lets every direction through.
    // Above that the last argument rises with the count: 16 for 120 triples, 64 for a million.
    if (triples >= 100)
        filter = matcher_->RotoinversionFilter(order, triples < 1e5 ? 16 : triples < 1e7 ? 64 : 256);
    const auto mayPass = [&filter](const Vec3& direction) { return !filter || filter->MayPass(direction); };
    for (const std::vector<int>& kind : kinds_) {
        const size_t m = kind.size();
        for (size_t a = 0; a < m; ++a) {
            const Vec3& pi = p_[kind[a]];
            for (size_t b = a + 1; b < m; ++b) {
                const Vec3 d1 = VecSub(p_[kind[b]], pi);
                for (size_t c = b + 1; c < m; ++c) {
                    const Vec3 normal = VecCross(d1, VecSub(p_[kind[c]], pi));
                    if (!IsExactlyZero(normal) && mayPass(normal))
                        consider(normal);
                }
            }
        }
    }
    // A four-fold improper axis need not be normal to any triple. In methane the hydrogen triples
    // give the three-fold lines, while the S4 axes run through the middles of hydrogen pairs.
    // Pairs with a equal to b add the lines through single atoms.
    if (order == 4)
        for (const std::vector<int>& kind : kinds_)
            for (size_t a = 0; a < kind.size(); ++a)
                for (size_t b = a; b < kind.size(); ++b) {
                    const Vec3 middle = VecScale(0.5, VecAdd(p_[kind[a]], p_[kind[b]]));
                    if (!IsExactlyZero(middle) && mayPass(middle))
                        consider(middle);
                }
    return static_cast<int>(found.units.size());
}

// ---------------------------------------------------------------------------------------------
// Reading the rows back

std::vector<Vec3> ReadAllAxes(const SymmetryElementStore& store)
{
    struct Entry {
        Vec3 row;
        double length;
        double order;  // Schoenflies order
        bool improper;
    };
    // Proper rows go in before improper ones, and the exchanges below depend on it: an improper
    // entry changes places with a proper one ahead of it whatever the orders, so proper 5 followed
    // by improper 4 ends with improper 4 first. The rule would put either of those two before the
    // other, so it cannot serve as a std::sort comparison.
    std::vector<Entry> entries;
    for (const ElementFile file : {ElementFile::CnAxes, ElementFile::C2Axes, ElementFile::InAxes}) {
        const bool improper = file == ElementFile::InAxes;
        for (const Vec3& row : store.Rows(file)) {
            const double length = VecLength(row);
            double order = length;
            if (improper) {
                const int k = RoundHalfDown(length);
                // From rotoinversion to Schoenflies order: 4 stays 4, 6 becomes 3, 3 becomes 6 and
                // 1 becomes 2.
                order = k % 4 == 0 ? k : k % 2 == 0 ? k / 2 : 2 * k;
            }
            entries.push_back({row, length, order, improper});
        }
    }
    // The exchange order: not a stable sort, and the rows come out in exactly this order.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].order > entries[i].order || (entries[j].improper && !entries[i].improper))
                std::swap(entries[i], entries[j]);
    std::vector<Vec3> rows;
    rows.reserve(entries.size());
    for (const Entry& e : entries) {
        // An improper row leaves with length 1 / order, while a proper row keeps its own: length 3
        // has order 6 and is scaled by 1/18 to 1/6. A zero row, as a single atom gives, is passed
        // on unscaled.
        const double scale = e.length * e.order;
        rows.push_back(e.improper && scale != 0.0 ? VecScale(1.0 / scale, e.row) : e.row);
    }
    return rows;
}

namespace {

// Asks whether an axis of the given order stands in a relation to a row of the other file; Related
// supplies both the order test and the relation. It stops at the first match, so count is 1 or 0
// and not a number of pairs. A missing file is a status of its own, apart from a plain no.
template <typename Related>
StepResult FindRelatedRow(const SymmetryElementStore& store, ElementFile axisFile, ElementFile otherFile, int order,
                          const Related& related)
{
    if (!store.Exists(axisFile) || !store.Exists(otherFile))
        return {PointGroupStatus::MissingElementFile, 0};
    const std::vector<Vec3>& others = store.Rows(otherFile);
    for (const Vec3& row : store.Rows(axisFile)) {
        if (!related.HasOrder(row, order))
            continue;
        // When both files are the same, a row also meets itself; Perpendicular turns that down at
        // any tolerance below 1.
        for (const Vec3& other : others)
            if (related(row, other))
                return {PointGroupStatus::Ok, 1};
    }
    return {PointGroupStatus::Ok, 0};
}

// Plane rows are normals, so an axis parallel to one stands at right angles to the plane.
struct Parallel {
    double tol;
    bool HasOrder(const Vec3& row, int order) const { return std::fabs(VecLength(row) - order) <= tol; }
    bool operator()(const Vec3& a, const Vec3& b) const { return LineSine(a, b) <= tol; }
};

// Against a plane row this means that the axis lies in the plane; against an axis row, that the
// two are at right angles.
struct Perpendicular {
    double tol;
    bool HasOrder(const Vec3& row, int order) const { return std::fabs(VecLength(row) - order) <= tol; }
    bool operator()(const Vec3& a, const Vec3& b) const { return LineCosine(a, b) <= tol; }
};

}  // namespace

StepResult FindParallelRow(const SymmetryElementStore& store, ElementFile axisFile, ElementFile otherFile, int order,
                           double tol)
{
    return FindRelatedRow(store, axisFile, otherFile, order, Parallel{tol});
}

StepResult FindPerpendicularRow(const SymmetryElementStore& store, ElementFile axisFile, ElementFile otherFile,
                                int order, double tol)
{
    return FindRelatedRow(store, axisFile, otherFile, order, Perpendicular{tol});
}

// Removes axes of one order that share a line with a two- or three-fold axis whose order does not
// divide it, and returns how many of that order stay. For order 4 a three-fold row on the same
// line drops the axis; for order 6 there are no witnesses, as 2 and 3 both divide it. Rows of
// other orders are neither dropped nor counted.
int DropAxesAtOddsWithTheirLine(SymmetryElementStore& store, int order, double tol)
{
    const auto hasOrder = [](const Vec3& row, int n) { return std::fabs(VecLength(row) - n) <= 1e-3; };
    // The two- and three-fold searches try every pair and triple, so their axes are the
    // witnesses: an order that they do not divide cannot be the order of their line.
    std::vector<Vec3> witnesses;
    for (const ElementFile file : {ElementFile::CnAxes, ElementFile::C2Axes})
        for (const Vec3& row : store.Rows(file))
            if ((hasOrder(row, 2) && order % 2 != 0) || (hasOrder(row, 3) && order % 3 != 0))
                witnesses.push_back(row);
    const std::vector<Vec3>& rows = store.Rows(ElementFile::CnAxes);
    // One flag per row in file order, applied by a single KeepRows at the end, so the indices stay
    // valid while the rows are read.
    std::vector<bool> keep(rows.size(), true);
    int kept = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (!hasOrder(rows[k], order))
            continue;
        for (const Vec3& witness : witnesses)
            if (LineSine(rows[k], witness) <= tol)
                keep[k] = false;
        kept += keep[k] ? 1 : 0;
    }
    store.KeepRows(ElementFile::CnAxes, keep);
    return kept;
}

// ---------------------------------------------------------------------------------------------
// The decision tree

namespace {

// Lists of unequal length are refused even when there are no positions. A tolerance of 0 is
// accepted; NaN and infinite values are not.
PointGroupStatus CheckInput(const PointGroupMolecule& molecule, double tol)
{
    if (molecule.labels.size() != molecule.positions.size())
        return PointGroupStatus::InvalidInput;
    if (molecule.positions.empty())
        return PointGroupStatus::NoAtoms;
    if (!std::isfinite(tol) || tol < 0.0)
        return PointGroupStatus::InvalidInput;
    // Beyond this, the products and squares of the searches overflow.
    constexpr double kLargestCoordinate = 1e100;
    const auto fits = [](double c) { return std::fabs(c) <= kLargestCoordinate; };  // false for NaN
    const bool finite = std::all_of(molecule.positions.begin(), molecule.positions.end(),
                                    [&fits](const Vec3& p) { return fits(p.x) && fits(p.y) && fits(p.z); });
    return finite ? PointGroupStatus::Ok : PointGroupStatus::InvalidInput;
}

// Runs the tree on a centred molecule; a relation test or quick search that cannot run gives
// its status instead of a name.
class DecisionTree {
public:
    DecisionTree(PointGroupSearch& search, SymmetryElementStore& store, double tol)
        : search_(search), store_(store), tol_(tol)
    {
    }

    PointGroupOutcome Run(MoleculeShape shape, int maxOrder);
    const SearchedElements& Searched() const { return searched_; }

private:
    bool Parallel(ElementFile axes, ElementFile others, int order)
    {
        const StepResult r = FindParallelRow(store_, axes, others, order, tol_);
        Note(r);
        return r.count != 0;
    }
    bool Perpendicular(ElementFile axes, ElementFile others, int order)
    {
        const StepResult r = FindPerpendicularRow(store_, axes, others, order, tol_);
        Note(r);
        return r.count != 0;
    }
    int Quick(MoleculeShape shape, int order)
    {
        // Noted even when nothing is found: searched_ lists the orders tried, and FindPointGroup
        // hands it to the fit.
        searched_.Proper(order);
        const StepResult r = search_.getCnAxesQuickly(shape, order);
        Note(r);
        return r.count;
    }
    // Keeps the first failure only. The helpers return a plain yes or a count, so a test that
    // could not run looks like a no inside the tree; Answer then gives the stored status in place
    // of the name reached.
    void Note(const StepResult& r)
    {
        if (!r.ok() && status_ == PointGroupStatus::Ok)
            status_ = r.status;
    }
    PointGroupOutcome Answer(std::string name) const
    {
        if (status_ != PointGroupStatus::Ok)
            return {status_, {}};
        return {PointGroupStatus::Ok, std::move(name)};
    }

    PointGroupSearch& search_;
    SymmetryElementStore& store_;
    double tol_;
    int Cn(MoleculeShape shape, int order)
    {
        searched_.Proper(order);
        return search_.FindCnAxes(shape, order);
    }
    int In(MoleculeShape shape, int order)
    {
        // The search takes the rotoinversion order while searched_ is kept in Schoenflies orders,
        // hence the conversion.
        searched_.Improper(SchoenfliesOrder(order));
        return search_.FindInAxes(shape, order);
    }

    PointGroupStatus status_ = PointGroupStatus::Ok;
    SearchedElements searched_;
};

// Works from the richest groups down. Icosahedral and cubic ones are recognised by how many five-,
// four- and three-fold axes exist; the others by the highest order that has an axis, and then by
// the two-fold axes and planes around it. In the icosahedral and cubic branches the improper
// searches only record rows, and their counts are not used.
PointGroupOutcome DecisionTree::Run(MoleculeShape shape, int maxOrder)
{
    constexpr ElementFile kCn = ElementFile::CnAxes;
    constexpr ElementFile kC2 = ElementFile::C2Axes;
    constexpr ElementFile kPlanes = ElementFile::ReflectionPlanes;

    // These three run before any early answer, so single atoms and linear molecules also leave
    // their rows in the store. FindC2Axes reads the plane rows and must stay after the plane
    // search.
    const bool inversion = search_.FindInversion();
    const int planes = search_.FindReflectionPlanes(shape);
    const int c2 = search_.FindC2Axes(shape);
    if (shape == MoleculeShape::SingleAtom)
        return Answer("Kh");
    // The centre of inversion alone tells the two linear groups apart: carbon dioxide has one,
    // hydrogen cyanide has none.
    if (shape == MoleculeShape::Linear)
        return Answer(inversion ? "D*h" : "C*v");

    // FindC2Axes was called directly and not through a helper that records its order, so order 2
    // is noted by hand.
    searched_.Proper(2);
    const int c3 = Cn(shape, 3);
    const int c5 = Cn(shape, 5);
    // Six five-fold axes occur in the icosahedral groups alone.
    if (c5 == 6) {
        if (inversion || Parallel(kCn, kPlanes, 5)) {
            In(shape, 3);
            In(shape, 5);
            return Answer("Ih");
        }
        return Answer("I");
    }
    // Relies on the two-fold rows found above. The test for three four-fold axes has to precede
    // the one for four three-fold axes, because an octahedral molecule has those as well.
    const int c4 = Quick(shape, 4);
    if (c4 == 3) {
        if (inversion || Parallel(kCn, kPlanes, 4)) {
            In(shape, 4);
            In(shape, 3);
            return Answer("Oh");
        }
        return Answer("O");
    }
    if (c3 == 4) {
        if (inversion) {
            In(shape, 3);
            return Answer("Th");
        }
        // Methane passes here: it has no centre of inversion, and its planes each hold three-fold
        // axes.
        if (planes > 0 && Perpendicular(kCn, kPlanes, 3)) {
            In(shape, 4);
            return Answer("Td");
        }
        return Answer("T");
    }

    // The highest order with an axis decides, so the loop runs down. Orders 2 to 5 reuse the
    // counts from above, since a new search would append their rows again; 6, 8, 9 and 10 are
    // tested on known lines, and orders such as 7, 11 and 13 need the full triple search.
    for (int n = maxOrder; n >= 2; --n) {
        int count = 0;
        if (n == 2)
            count = c2;
        else if (n == 3)
            count = c3;
        else if (n == 4)
            count = c4;
        else if (n == 5)
            count = c5;
        else if (n % 2 == 0 || n % 3 == 0 || n % 5 == 0)
            count = Quick(shape, n);
        else
            count = Cn(shape, n);
        // The count can fall to 0 here, and the loop then goes on to the next lower order.
        if (count > 0 && n >= 4)
            count = DropAxesAtOddsWithTheirLine(store_, n, tol_);
        if (count == 0)
            continue;
        const std::string order = std::to_string(n);
        // Two-fold rows live in their own file with length 2, so for n = 2 the match comes from
        // the second test and for higher orders from the first.
        const bool dihedral = c2 != 0 && (Perpendicular(kCn, kC2, n) || Perpendicular(kC2, kC2, n));
        const auto horizontal = [&] { return planes > 0 && (Parallel(kCn, kPlanes, n) || Parallel(kC2, kPlanes, n)); };
        const auto vertical = [&] {
            return planes > 0 && (Perpendicular(kCn, kPlanes, n) || Perpendicular(kC2, kPlanes, n));
        };
        if (dihedral) {
            // Asked first because a group such as D6h, as in benzene, also has planes through its
            // main axis. Only without a horizontal plane does a vertical one mean the d groups, as
            // D3d for staggered ethane.
            if (horizontal())
                return Answer("D" + order + "h");
            if (vertical())
                return Answer("D" + order + "d");
            return Answer("D" + order);
        }
        if (horizontal())
            return Answer("C" + order + "h");
        if (vertical())
            return Answer("C" + order + "v");
        // Picks the rotoinversion order that equals S(2n): n = 2 searches 4, which is S4, and n =
        // 3 searches 3, which is S6. It comes last because it tries every triple, and it matters
        // only when there is no two-fold axis across and no plane.
        if (In(shape, n % 2 == 0 ? 2 * n : n) != 0)
            return Answer("S" + std::to_string(2 * n));
        return Answer("C" + order);
    }
    // Reached when no order from maxOrder down to 2 has an axis left, or at once when maxOrder is
    // below 2.
    if (planes > 0)
        return Answer("Cs");
    return Answer(inversion ? "Ci" : "C1");
}

}  // namespace

// Centres the caller's molecule in place, so its positions are changed on return. The store is not
// cleared as a whole: the plane and two-fold searches empty their own files, and improper rows add
// up over runs. A refused input returns before the molecule or the store is touched.
PointGroupOutcome FindPointGroup(PointGroupMolecule& molecule, double tol, int maxOrder, SymmetryElementStore& store)
{
    if (maxOrder > kMaxRotationOrder)
        return {PointGroupStatus::OrderTooHigh, {}};
    if (const PointGroupStatus input = CheckInput(molecule, tol); input != PointGroupStatus::Ok)
        return {input, {}};

    // The improper rows are appended to: only a run that starts without them sees its own
    // elements alone, and only then can they be fitted to the group.
    const bool ownElements = !store.Exists(ElementFile::InAxes);
    // The Cn searches only append, so rows left from another molecule would be taken for this
    // one's by the relation tests.
    store.Replace(ElementFile::CnAxes);
    // The atoms must be centred before the search measures their radii, and the centre stored
    // before FindInversion reads it.
    store.SetRunCentre(MoveToMassCenter(molecule.positions));
    PointGroupSearch search(molecule, tol, store);
    const MoleculeShape shape = search.ClassifyShape();
    DecisionTree tree(search, store, tol);
    PointGroupOutcome outcome = tree.Run(shape, maxOrder);
    // Set for a failed outcome too, since the shape was known before the tree ran.
    outcome.shape = shape;
    if (outcome.status == PointGroupStatus::Ok && ownElements)
        outcome.name = FitGroupToElements(store, outcome.name, tree.Searched(), maxOrder, tol);
    return outcome;
}

// The checks that FindPointGroup also makes are repeated ahead of Clear, so that a refused call
// keeps the elements of the previous analysis.
PointGroupOutcome RunPointGroupAnalysis(PointGroupMolecule& molecule, double tol, int maxOrder,
                                        SymmetryElementStore& store)
{
    if (maxOrder > kMaxRotationOrder)
        return {PointGroupStatus::OrderTooHigh, {}};
    if (const PointGroupStatus input = CheckInput(molecule, tol); input != PointGroupStatus::Ok)
        return {input, {}};
    store.Clear();
    return FindPointGroup(molecule, tol, maxOrder, store);
}

}  // namespace PointGroup
