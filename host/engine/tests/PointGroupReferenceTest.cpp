// The searches against a plain reference that follows the rules literally: every pair or triple
// of one kind in order, every image against every atom. The hashed test, the sorted distance
// windows, the remembered failures and the order atoms are tried in must change nothing: the
// same rows, in the same order, with the same numbers. Noisy molecules at loose tolerances put
// many candidates near the edges of the rules.
#include "host/engine/PointGroupAnalysis.h"
#include "host/engine/PointGroupMatcher.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace PointGroupReferenceTests {

using namespace PointGroup;
using namespace PointGroupTest;


// Holds the optimised symmetry searches to a brute-force implementation and requires equal text
// output. The plain class proposes planes and axes from atom pairs and triples, drops duplicates,
// and keeps those that map the molecule onto itself, appending them to a store in the order found.
// Each side of the comparison has its own store, and planes run before twofold axes because the
// twofold search reads the plane rows back. Coordinates must be centred first, since planes and
// axes pass through the origin. Further tests check the matcher against the plain mapping and the
// direction filter against the matcher.
class Reference {
public:
    Reference(const PointGroupMolecule& m, double tol, SymmetryElementStore& store) : m_(m), tol_(tol), store_(store)
    {
        // Kinds are kept in order of first appearance, so labels C, H, H, O give C, H, O. That
        // order decides which kind yields its rows first, and with it the order of the stored
        // text.
        for (size_t i = 0; i < m.labels.size(); ++i) {
            auto it = std::find(kinds_.begin(), kinds_.end(), m.labels[i]);
            if (it == kinds_.end())
                kinds_.push_back(m.labels[i]);
        }
    }

    // Looks for an atom with the same label near the image of each atom, with the tolerance
    // applied to each coordinate separately: at tol 0.1 an offset of (0.09, 0.09, 0.09) passes
    // although its length is about 0.156. Two images may settle on the same atom, since matches
    // are not reserved. A NaN coordinate fails the comparisons and so finds no match.
    bool Maps(const std::function<Vec3(const Vec3&)>& image) const
    {
        for (size_t i = 0; i < m_.positions.size(); ++i) {
            const Vec3 q = image(m_.positions[i]);
            bool found = false;
            for (size_t j = 0; j < m_.positions.size() && !found; ++j)
                found = m_.labels[j] == m_.labels[i] && std::fabs(q.x - m_.positions[j].x) <= tol_ &&
                        std::fabs(q.y - m_.positions[j].y) <= tol_ && std::fabs(q.z - m_.positions[j].z) <= tol_;
            if (!found)
                return false;
        }
        return true;
    }
    bool Reflects(const Vec3& n) const { return Maps([&](const Vec3& p) { return ReflectPoint(p, n); }); }
    // The axis carries its order as its length: callers pass a unit direction times the order.
    bool Rotates(const Vec3& a) const { return Maps([&](const Vec3& p) { return RotatePoint(p, a); }); }
    bool Rotoinverts(const Vec3& a) const { return Maps([&](const Vec3& p) { return VecNegate(RotatePoint(p, a)); }); }

    std::vector<int> Atoms(const std::string& kind) const
    {
        std::vector<int> atoms;
        for (size_t i = 0; i < m_.labels.size(); ++i)
            if (m_.labels[i] == kind)
                atoms.push_back(static_cast<int>(i));
        return atoms;
    }
    // One element when the rows agree within tol in each component, or their lines part by at
    // most tol at the atom farthest from the found one's line (never closer than a sine of tol).
    bool Duplicate(const std::vector<Vec3>& found, const Vec3& v) const
    {
        for (const Vec3& f : found) {
            // The largest distance of an atom from the line of f. With tol 0.1, a reach of 0.5
            // allows a sine up to 0.2, while a reach of 2 would give 0.05 and is raised to 0.1. A
            // reach of zero gives a limit of 1, which makes a second direction a duplicate
            // whatever its angle.
            double reach = 0.0;
            for (const Vec3& p : m_.positions)
                reach = std::max(reach, VecLength(VecCross(p, f)) / VecLength(f));
            const double limit = std::min(std::max(tol_, reach > 0.0 ? tol_ / reach : 1.0), 1.0);
            // The sine takes no notice of sign or length, so a direction and its opposite count as
            // one element.
            const double sine = VecLength(VecCross(f, v)) / (VecLength(f) * VecLength(v));
            if (SameWithin(f, v, tol_) || sine <= limit)
                return true;
        }
        return false;
    }
    // Takes the first atom whose cross product with the line through atoms 0 and 1 has a component
    // above tol, which passes over atoms nearly in line with those two. At least two atoms are
    // required. The result is normalised but does not go through CanonicalDirection, so its sign
    // follows the order of the atoms.
    Vec3 PlanarNormal() const
    {
        const auto& p = m_.positions;
        const Vec3 d1 = VecSub(p[1], p[0]);
        for (size_t i = 2; i < p.size(); ++i) {
            const Vec3 c = VecCross(d1, VecSub(p[i], p[0]));
            if (std::fabs(c.x) > tol_ || std::fabs(c.y) > tol_ || std::fabs(c.z) > tol_) {
                Vec3 u;
                VecNormalize(c, u);
                return u;
            }
        }
        return {};
    }

    int Planes(MoleculeShape shape)
    {
        store_.Replace(ElementFile::ReflectionPlanes);
        std::vector<Vec3> found;
        // The molecular plane goes in first and without a mapping test. Because it is also in
        // found, pairs that propose the same normal later are dropped as duplicates.
        if (shape == MoleculeShape::Planar) {
            found.push_back(PlanarNormal());
            store_.AppendRow(ElementFile::ReflectionPlanes, found.back());
        }
        const auto& p = m_.positions;
        for (const std::string& kind : kinds_) {
            const std::vector<int> atoms = Atoms(kind);
            for (size_t a = 0; a < atoms.size(); ++a)
                for (size_t b = a + 1; b < atoms.size(); ++b) {
                    const Vec3 d = VecSub(p[atoms[a]], p[atoms[b]]);
                    if (IsExactlyZero(d))
                        continue;
                    const Vec3 n = CanonicalDirection(d, tol_);
                    if (Duplicate(found, n))
                        continue;
                    const Vec3 mid = VecScale(0.5, VecAdd(p[atoms[a]], p[atoms[b]]));
                    // The mirror passes through the origin, so it can swap two atoms only if their
                    // midpoint lies in it. Atoms at x = 1 and x = -1 have their midpoint at 0 and
                    // pass; atoms at x = 3 and x = 1 have it at 2 and are skipped.
                    if (std::fabs(VecDot(mid, n)) > tol_)
                        continue;
                    if (Reflects(n)) {
                        found.push_back(n);
                        store_.AppendRow(ElementFile::ReflectionPlanes, n);
                    }
                }
        }
        // Then across every two planes found.
        const size_t fromPairs = found.size();
        // The bound was taken before this pass, so planes added here are not crossed in turn.
        // Normals along x and y, for example, propose a plane whose normal is along z.
        for (size_t a = 0; a < fromPairs; ++a)
            for (size_t b = a + 1; b < fromPairs; ++b) {
                const Vec3 across = VecCross(found[a], found[b]);
                if (IsExactlyZero(across))
                    continue;
                const Vec3 n = CanonicalDirection(across, tol_);
                if (!Duplicate(found, n) && Reflects(n)) {
                    found.push_back(n);
                    store_.AppendRow(ElementFile::ReflectionPlanes, n);
                }
            }
        return static_cast<int>(found.size());
    }

    // Planes must already have filled the same store, as its rows become candidates in the second
    // pass.
    int C2(MoleculeShape shape)
    {
        store_.Replace(ElementFile::C2Axes);
        std::vector<Vec3> found;
        if (shape == MoleculeShape::Planar && Rotates(VecScale(2, PlanarNormal()))) {
            found.push_back(VecScale(2, PlanarNormal()));
            store_.AppendRow(ElementFile::C2Axes, found.back());
        }
        const auto& p = m_.positions;
        for (const std::string& kind : kinds_) {
            const std::vector<int> atoms = Atoms(kind);
            for (size_t a = 0; a < atoms.size(); ++a)
                for (size_t b = a; b < atoms.size(); ++b) {
                    const Vec3 mid = VecScale(0.5, VecAdd(p[atoms[a]], p[atoms[b]]));
                    // Two atoms opposite each other through the origin have a zero midpoint and
                    // fix no direction. Axes that have such pairs alone are left to the second
                    // pass.
                    if (IsExactlyZero(mid))
                        continue;
                    const Vec3 axis = VecScale(2, CanonicalDirection(mid, tol_));
                    if (Duplicate(found, axis))
                        continue;
                    // The product equals half the difference of the squared distances from the
                    // origin, so a pair passes when both atoms are about equally far out. For
                    // (1,0,0) and (0,2,0) it is (1 - 4) / 2 = -1.5, and no half turn about their
                    // midpoint can swap them.
                    if (std::fabs(VecDot(VecSub(p[atoms[a]], p[atoms[b]]), mid)) > tol_)
                        continue;
                    if (Rotates(axis)) {
                        found.push_back(axis);
                        store_.AppendRow(ElementFile::C2Axes, axis);
                    }
                }
        }
        // Then along every plane's normal and across every two axes found.
        std::vector<Vec3> candidates = store_.Rows(ElementFile::ReflectionPlanes);
        const size_t fromPairs = found.size();
        for (size_t a = 0; a < fromPairs; ++a)
            for (size_t b = a + 1; b < fromPairs; ++b)
                candidates.push_back(VecCross(found[a], found[b]));
        // The list is complete before this loop starts, so axes accepted here produce no further
        // cross products. Plane normals come before the cross products, which fixes the order of
        // the added rows.
        for (const Vec3& c : candidates) {
            if (IsExactlyZero(c))
                continue;
            const Vec3 axis = VecScale(2, CanonicalDirection(c, tol_));
            if (!Duplicate(found, axis) && Rotates(axis)) {
                found.push_back(axis);
                store_.AppendRow(ElementFile::C2Axes, axis);
            }
        }
        return static_cast<int>(found.size());
    }

    int Cn(int order)
    {
        // All orders share one file. It is created by the first call and later calls append,
        // whereas found starts empty, so duplicates are judged within one order.
        if (!store_.Exists(ElementFile::CnAxes))
            store_.Replace(ElementFile::CnAxes);
        std::vector<Vec3> found;
        const auto& p = m_.positions;
        for (const std::string& kind : kinds_) {
            const std::vector<int> atoms = Atoms(kind);
            for (size_t a = 0; a < atoms.size(); ++a)
                for (size_t b = a + 1; b < atoms.size(); ++b)
                    for (size_t c = b + 1; c < atoms.size(); ++c) {
                        const Vec3 &pi = p[atoms[a]], &pj = p[atoms[b]], &pk = p[atoms[c]];
                        const Vec3 d1 = VecSub(pj, pi), d2 = VecSub(pk, pi), d3 = VecSub(pj, pk);
                        const Vec3 cross = VecCross(d1, d2);
                        // Three atoms on a line, or two at the same place, span no plane and so
                        // give no axis.
                        if (IsExactlyZero(cross))
                            continue;
                        const Vec3 axis = VecScale(order, CanonicalDirection(cross, tol_));
                        if (Duplicate(found, axis))
                            continue;
                        const double ri = VecDot(pi, pi), rj = VecDot(pj, pj), rk = VecDot(pk, pk);
                        // Atoms carried into each other by a rotation about an axis through the
                        // origin are equally far from it. Squared distances are compared with tol
                        // as it stands, which is part of the rule and has to match the fast
                        // search.
                        if (std::fabs(ri - rj) > tol_ || std::fabs(ri - rk) > tol_ || std::fabs(rj - rk) > tol_)
                            continue;
                        const double l1 = VecDot(d1, d1), l2 = VecDot(d2, d2), l3 = VecDot(d3, d3);
                        // The triangle is skipped when all three squared sides differ, so two
                        // equal sides are enough. Three successive corners of a regular hexagon of
                        // side 1 give 1, 1 and 3 and pass. Corners one, two and four give 1, 3 and
                        // 4 and are skipped, but the axis is already proposed by the first triple.
                        if (std::fabs(l1 - l2) > tol_ && std::fabs(l1 - l3) > tol_ && std::fabs(l2 - l3) > tol_)
                            continue;
                        if (Rotates(axis)) {
                            found.push_back(axis);
                            store_.AppendRow(ElementFile::CnAxes, axis);
                        }
                    }
        }
        return static_cast<int>(found.size());
    }

    int In(int order)
    {
        if (!store_.Exists(ElementFile::InAxes))
            store_.Replace(ElementFile::InAxes);
        std::vector<Vec3> found;
        // Unlike the proper axes, these candidates face no conditions on distances or sides before
        // the mapping test. The duplicate check comes first and saves that test for directions
        // already found.
        const auto consider = [&](const Vec3& v) {
            const Vec3 axis = VecScale(order, CanonicalDirection(v, tol_));
            if (!Duplicate(found, axis) && Rotoinverts(axis)) {
                found.push_back(axis);
                store_.AppendRow(ElementFile::InAxes, axis);
            }
        };
        const auto& p = m_.positions;
        for (const std::string& kind : kinds_) {
            const std::vector<int> atoms = Atoms(kind);
            for (size_t a = 0; a < atoms.size(); ++a)
                for (size_t b = a + 1; b < atoms.size(); ++b)
                    for (size_t c = b + 1; c < atoms.size(); ++c) {
                        const Vec3 cross = VecCross(VecSub(p[atoms[b]], p[atoms[a]]), VecSub(p[atoms[c]], p[atoms[a]]));
                        if (!IsExactlyZero(cross))
                            consider(cross);
                    }
        }
        // A fourfold rotoinversion axis need not be normal to a plane through three like atoms. In
        // a tetrahedron the triples give the body diagonals, while the axis runs through edge
        // midpoints: (1,1,1) and (1,-1,-1) have their midpoint at (1,0,0).
        if (order == 4)
            for (const std::string& kind : kinds_) {
                const std::vector<int> atoms = Atoms(kind);
                for (size_t a = 0; a < atoms.size(); ++a)
                    for (size_t b = a; b < atoms.size(); ++b) {
                        const Vec3 mid = VecScale(0.5, VecAdd(p[atoms[a]], p[atoms[b]]));
                        if (!IsExactlyZero(mid))
                            consider(mid);
                    }
            }
        return static_cast<int>(found.size());
    }

private:
    const PointGroupMolecule& m_;
    double tol_;
    SymmetryElementStore& store_;
    std::vector<std::string> kinds_;
};

PointGroupMolecule Noisy(PointGroupMolecule m, double amplitude, std::mt19937& random)
{
    std::uniform_real_distribution<double> noise(-amplitude, amplitude);
    // Each coordinate moves on its own. The braces evaluate the three draws from left to right, so
    // a given seed yields the same molecule with each compiler.
    for (Vec3& p : m.positions)
        p = VecAdd(p, {noise(random), noise(random), noise(random)});
    return m;
}

void ExpectSameAsReference(PointGroupMolecule m, double tol, const std::string& what)
{
    MoveToMassCenter(m.positions);
    SymmetryElementStore fast;
    SymmetryElementStore plain;
    PointGroupSearch search(m, tol, fast);
    Reference reference(m, tol, plain);
    // The reference has no classification of its own and takes over this result, so an error in
    // the shape itself would not show up here.
    const MoleculeShape shape = search.ClassifyShape();
    if (shape == MoleculeShape::SingleAtom || shape == MoleculeShape::Linear)
        return;  // special rows only
    EXPECT_EQ(search.FindReflectionPlanes(shape), reference.Planes(shape)) << what;
    EXPECT_EQ(search.FindC2Axes(shape), reference.C2(shape)) << what;
    // The orders run in the same sequence on both sides because the rows of different orders are
    // appended to one file.
    for (const int order : {3, 4, 5, 6, 7})
        EXPECT_EQ(search.FindCnAxes(shape, order), reference.Cn(order)) << what << " C" << order;
    for (const int order : {3, 4, 5, 6})
        EXPECT_EQ(search.FindInAxes(shape, order), reference.In(order)) << what << " S" << order;
    // Equal counts could still hide different elements. Comparing the text also catches a changed
    // order, sign or digit.
    for (const ElementFile file :
         {ElementFile::ReflectionPlanes, ElementFile::C2Axes, ElementFile::CnAxes, ElementFile::InAxes})
        EXPECT_EQ(fast.Text(file), plain.Text(file)) << what << " " << ElementFileName(file);
}

TEST(PointGroupReference, SearchesGiveTheReferenceRowsInOrder)
{
    std::mt19937 random(42);
    const std::vector<std::pair<const char*, PointGroupMolecule (*)()>> molecules = {
        {"water", Water}, {"benzene", Benzene}, {"methane", Methane}, {"sulfur hexafluoride", SulfurHexafluoride},
        {"ethane", StaggeredEthane}, {"ferrocene", EclipsedFerrocene}, {"allene", Allene}, {"naphthalene", Naphthalene},
    };
    for (const auto& [name, build] : molecules)
        for (const double tol : {0.0001, 0.01, 0.1, 0.3}) {
            ExpectSameAsReference(build(), tol, std::string(name) + " exact, tol " + std::to_string(tol));
            // Both an atom and its partner can shift by up to 0.7 tol, so they may end up 1.4 tol
            // apart in a coordinate. Matches therefore fall on both sides of the limit.
            for (int trial = 0; trial < 3; ++trial)
                ExpectSameAsReference(Noisy(RigidlyMoved(build(), random), tol * 0.7, random), tol,
                                      std::string(name) + " noisy, tol " + std::to_string(tol));
        }
}

TEST(PointGroupReference, C60WithTwoKindsAndNoise)
{
    std::mt19937 random(3);
    PointGroupMolecule c60 = Buckminsterfullerene();
    // Renaming every third atom turns 20 of the 60 into a second kind, so many operations of the
    // bare cage no longer map like onto like.
    for (size_t i = 0; i < c60.labels.size(); i += 3)
        c60.labels[i] = "B";
    ExpectSameAsReference(c60, 0.01, "C60 exact");
    ExpectSameAsReference(Noisy(c60, 0.05, random), 0.1, "C60 noisy");
}

TEST(PointGroupDirectionFilter, DropsOnlyDirectionsThatFail)
{
    // Directions near true axes and random ones, on noisy molecules at loose tolerances: a
    // direction the filter drops must fail the test, and true axes must be kept.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const auto build : {SulfurHexafluoride, Methane, Buckminsterfullerene, StaggeredEthane})
        for (const double tol : {0.001, 0.1, 0.3}) {
            PointGroupMolecule m = Noisy(build(), tol * 0.5, random);
            MoveToMassCenter(m.positions);
            std::vector<int> ids;
            for (const std::string& l : m.labels)
                ids.push_back(l == m.labels[0] ? 0 : 1);
            const PointGroupMatcher matcher(ids, m.positions, tol);
            // Order 10 is included because the C60 cage has rotoinversion axes of that order.
            for (const int order : {3, 4, 5, 6, 10}) {
                for (const int bins : {4, 16, 64}) {
                    const std::optional<PointGroupDirectionFilter> filter = matcher.RotoinversionFilter(order, bins);
                    if (!filter)
                        continue;  // the first atom tried has too many candidates for a short list
                    int dropped = 0;
                    for (int i = 0; i < 3000; ++i) {
                        Vec3 d{unit(random), unit(random), unit(random)};
                        // Of these directions, even i start from (1,1,1) and odd i from (0,0,1),
                        // with at most 0.01 added per component. Purely random directions would
                        // seldom come near a true axis.
                        if (i % 3 == 0)  // near a coordinate or body diagonal axis
                            d = VecAdd(i % 2 ? Vec3{0, 0, 1} : Vec3{1, 1, 1}, VecScale(0.01, d));
                        if (VecLength(d) < 1e-3)
                            continue;
                        // A kept direction proves nothing, as the filter may let failures through.
                        // Dropping one that passes the full test would lose an element.
                        if (filter->MayPass(d))
                            continue;
                        ++dropped;
                        Vec3 u;
                        VecNormalize(d, u);
                        // The filter sees a direction without a sense of rotation, so the full
                        // test has to fail for both signs of the axis.
                        ASSERT_FALSE(matcher.IsRotoinversionSymmetric(VecScale(order, u))) << i;
                        ASSERT_FALSE(matcher.IsRotoinversionSymmetric(VecScale(-order, u))) << i;
                    }
                    // A filter that kept everything would satisfy the checks above. At the tight
                    // tolerance with the most bins, over a third of the 3000 directions must go.
                    if (tol < 0.01 && bins == 64) {
                        EXPECT_GT(dropped, 1000);  // it does filter
                    }
                }
            }
        }
    // The true axes of the octahedron are kept.
    PointGroupMolecule sf6 = SulfurHexafluoride();
    std::vector<int> ids(sf6.labels.size(), 1);
    ids[0] = 0;
    const PointGroupMatcher matcher(ids, sf6.positions, 0.001);
    // Fourfold axes of an octahedron lie along the coordinate axes and threefold ones along the
    // body diagonals. The last direction has negative components and checks that the sign pattern
    // makes no difference.
    EXPECT_TRUE(matcher.RotoinversionFilter(4, 256)->MayPass({0, 0, 1}));
    EXPECT_TRUE(matcher.RotoinversionFilter(3, 256)->MayPass({1, 1, 1}));
    EXPECT_TRUE(matcher.RotoinversionFilter(3, 256)->MayPass({-1, 1, -1}));
}

TEST(PointGroupMatcher, AgreesWithEveryImageAgainstEveryAtom)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const double tol : {0.0, 0.0001, 0.05, 0.0625, 0.3}) {
        // A small lattice, where images fall exactly on atoms and on cell edges.
        PointGroupMolecule m;
        // Gives 25 points 0.5 apart with labels in a checkerboard. The remainder keeps the sign of
        // x * y in C++, so z runs from -0.5 to 0.5: x = 2, y = -1 gives -0.5, and x = y = 2 gives
        // 0.25.
        for (int x = -2; x <= 2; ++x)
            for (int y = -2; y <= 2; ++y)
                Add(m, (x + y) % 2 == 0 ? "A" : "B", x * 0.5, y * 0.5, (x * y) % 3 * 0.25);
        std::vector<int> ids;
        for (const std::string& l : m.labels)
            ids.push_back(l == "A" ? 0 : 1);
        const PointGroupMatcher matcher(ids, m.positions, tol);
        SymmetryElementStore unused;
        const Reference reference(m, tol, unused);
        for (int i = 0; i < 400; ++i) {
            Vec3 axis{unit(random), unit(random), unit(random)};
            if (i % 4 == 0)
                axis = {0, 0, 1};
            else if (i % 4 == 1)
                axis = {1, 1, 0};
            // Orders 2 to 6 repeat with period 5 and the fixed axes with period 4, so both fixed
            // axes meet each order within 20 rounds.
            const int order = 2 + i % 5;
            Vec3 u;
            VecNormalize(axis, u);
            const Vec3 a = VecScale(order, u);
            EXPECT_EQ(matcher.IsRotationSymmetric(a), reference.Rotates(a)) << i;
            EXPECT_EQ(matcher.IsRotoinversionSymmetric(a), reference.Rotoinverts(a)) << i;
            EXPECT_EQ(matcher.IsReflectionSymmetric(axis), reference.Reflects(axis)) << i;
            // Asking again gives the remembered answer.
            EXPECT_EQ(matcher.IsRotationSymmetric(a), reference.Rotates(a)) << i;
        }
        EXPECT_EQ(matcher.IsInversionSymmetric(), reference.Maps([](const Vec3& p) { return VecNegate(p); }));
        // Images about tol away in one coordinate match exactly when the plain comparison says so.
        for (const double away : {tol, std::nextafter(tol, 1.0), tol * 1.01, tol * 0.99}) {
            // The target is the A atom at (0.5, 0.5, 0.25). Other A atoms are at least 0.5 away in
            // y or x, beyond the largest tolerance, so this one decides. The expected value uses
            // the rounded sum: at tol 0 the smallest step above zero vanishes when added to 0.5,
            // and the image still matches.
            const Vec3 image{0.5 + away, 0.5, 0.25};
            EXPECT_EQ(matcher.HasMatch(image, 0), std::fabs(image.x - 0.5) <= tol) << tol << " " << away;
        }
        // Neither value may match. Converting NaN or 1e300 to an integer is undefined in C++, so a
        // lookup by cell cannot simply cast them.
        EXPECT_FALSE(matcher.HasMatch({std::nan(""), 0, 0}, 0));
        EXPECT_FALSE(matcher.HasMatch({1e300, 0, 0}, 0));
    }
}

}  // namespace PointGroupReferenceTests
