// The alignment: least-squares fits and whole alignments against numpy's SVD (the reference
// file), degenerate point sets, the tether edge cases, owners through monitors, empty slots.
#include "chemistry/AlignAtoms.h"

#include "core/Matrix4x4.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;
using StructureTest::MakeHolder;

// Largest distance allowed between a computed and an expected point, and largest difference
// allowed between two atom distances.
constexpr double kTolerance = 1e-4;

// Makes the fit callable from a test, so that it can run on bare point arrays without tethers or
// monitors.
class AlignProbe : public AlignAtoms {
public:
    using AlignAtoms::GetCenter;
    using AlignAtoms::PerformFit;
};

// Keeps the order of the list. For a tether that order decides which slot an item gets and which
// molecule is met first.
OrdCollection Items(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

void ExpectNear(const Point3d& got, const Point3d& want, const std::string& what)
{
    // The error is measured over the three axes together: 0.00006 off on each gives about 0.000104
    // and fails. A NaN coordinate fails too, since no comparison with NaN is true.
    EXPECT_LT(Distance(got, want), kTolerance) << what << ": got " << got << ", want " << want;
}

// A molecule of atoms at the points, under the holder.
std::vector<Atom3d*> AddMolecule(Object* holder, const std::vector<Point3d>& points)
{
    auto* molecule = new Molecule(holder);
    // Filled in the order of the points, so atoms[i] belongs to points[i]; the comparisons by
    // index depend on it.
    std::vector<Atom3d*> atoms;
    for (const Point3d& p : points)
        atoms.push_back(AddAtom(molecule, "C", p));
    return atoms;
}

Point3d ReadPoint(std::istringstream& in)
{
    // The three reads share one statement to fix their order; as separate constructor arguments
    // they could run in any order. Numbers missing from a short line come out as 0.
    double x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    return Point3d(x, y, z);
}

// One line "<tag> x y z <tag> x y z" as the two points.
std::pair<Point3d, Point3d> ReadPair(std::istream& file)
{
    std::string line, tag;
    std::getline(file, line);
    std::istringstream in(line);
    in >> tag;
    // The tags are read and dropped, so a line "<tag> 1 2 3 <tag> 4 5 6" gives (1, 2, 3) and (4,
    // 5, 6) whatever the tags say.
    const Point3d a = ReadPoint(in);
    in >> tag;
    return {a, ReadPoint(in)};
}

// One fit: from[i] is to land on to[i], and the motion found is applied to points, which should
// then equal expected. When unique is false the fit leaves some freedom, and points has to begin
// with the fitted points for the comparison to make sense.
struct FitCase {
    std::string name;
    bool unique = true;
    Point3d::Array from, to;
    std::vector<Point3d> points, expected;
};

// Whole alignment: before and after have the same shape and are indexed by molecule, then atom.
// The pairs in tethers are indices into them.
struct AlignCase {
    std::string name;
    std::vector<std::vector<Point3d>> before, after;
    std::vector<std::vector<std::pair<int, int>>> tethers; // (molecule, atom) per item
};

struct Reference {
    std::vector<FitCase> fits;
    std::vector<AlignCase> alignments;
};

const Reference& LoadReference()
{
    // The lambda runs once, on the first call, and later calls share the result. A file that
    // cannot be opened gives an empty Reference and no error here.
    static const Reference reference = [] {
        Reference r;
        std::ifstream file(std::string(HALCYNE_TESTDATA) + "/align_reference.txt");
        std::string line;
        // This loop expects a header line each time round, and the inner loops take the lines that
        // belong to it from the same stream. The counts in a header therefore have to match the
        // lines after it, or a later header is swallowed as data. Lines that start with another
        // word are skipped.
        while (std::getline(file, line)) {
            std::istringstream head(line);
            std::string kind;
            head >> kind;
            if (kind == "FIT") {
                FitCase c;
                int pairs = 0, points = 0, unique = 1;
                head >> c.name >> pairs >> points >> unique;
                c.unique = unique != 0;
                for (int i = 0; i < pairs; ++i) {
                    const auto [f, t] = ReadPair(file);
                    c.from.push_back(f);
                    c.to.push_back(t);
                }
                for (int i = 0; i < points; ++i) {
                    const auto [p, e] = ReadPair(file);
                    c.points.push_back(p);
                    c.expected.push_back(e);
                }
                r.fits.push_back(c);
            } else if (kind == "ALIGN") {
                AlignCase c;
                int molecules = 0, tethers = 0;
                head >> c.name >> molecules >> tethers;
                for (int m = 0; m < molecules; ++m) {
                    std::getline(file, line);
                    std::istringstream mh(line);
                    int atoms = 0;
                    // The branch has been chosen by now, so kind can be reused to swallow the
                    // leading word of the line.
                    mh >> kind >> atoms;
                    c.before.emplace_back();
                    c.after.emplace_back();
                    for (int a = 0; a < atoms; ++a) {
                        const auto [p, e] = ReadPair(file);
                        c.before.back().push_back(p);
                        c.after.back().push_back(e);
                    }
                }
                for (int t = 0; t < tethers; ++t) {
                    std::getline(file, line);
                    std::istringstream th(line);
                    int items = 0;
                    // After the leading word come the number of items and then that many index
                    // pairs: "<word> 2 0 3 1 4" ties atom 3 of molecule 0 to atom 4 of molecule 1.
                    th >> kind >> items;
                    c.tethers.emplace_back();
                    for (int i = 0; i < items; ++i) {
                        int m = 0, a = 0;
                        th >> m >> a;
                        c.tethers.back().emplace_back(m, a);
                    }
                }
                r.alignments.push_back(c);
            }
        }
        return r;
    }();
    return reference;
}

TEST(AlignAtomsTest, ReferenceHasEveryKindOfCase)
{
    // The tests below loop over these lists and would pass without checking anything if the file
    // were missing or cut short. The counts have to be changed together with the file.
    const Reference& r = LoadReference();
    ASSERT_EQ(r.fits.size(), 28u);
    ASSERT_EQ(r.alignments.size(), 10u);
}

// Random sets, half turns, mirror images, planar, collinear and coincident sets, two points
// and one: the moved points equal numpy's Kabsch fit. Where the motion is pinned every point
// is compared; in a degenerate set only the fitted points are, and distances must survive.
TEST(AlignAtomsTest, FitsEqualNumpysKabsch)
{
    for (const FitCase& c : LoadReference().fits) {
        SCOPED_TRACE(c.name);
        auto holder = MakeHolder();
        const std::vector<Atom3d*> atoms = AddMolecule(holder.get(), c.points);
        // Atom 0 only serves to find the molecule to move, so a case needs at least one point. A
        // new probe per case keeps state from leaking between fits.
        AlignProbe().PerformFit(c.from, c.to, atoms[0]->GetParent());
        // With 2 pairs and 5 points, for example, a unique case compares 5 atoms and a degenerate
        // one the first 2.
        const std::size_t compared = c.unique ? atoms.size() : c.from.size();
        for (std::size_t i = 0; i < compared; ++i)
            ExpectNear(atoms[i]->GetXYZ(), c.expected[i], c.name + " point " + std::to_string(i));
        // Unchanged distances show that the molecule moved as a rigid body. A mirror image would
        // keep them as well, so handedness rests on the point comparison above.
        for (std::size_t i = 0; i < atoms.size(); ++i)
            for (std::size_t j = i + 1; j < atoms.size(); ++j)
                EXPECT_NEAR(Distance(atoms[i]->GetXYZ(), atoms[j]->GetXYZ()), Distance(c.points[i], c.points[j]), kTolerance);
    }
}

TEST(AlignAtomsTest, AlignmentsEqualNumpys)
{
    for (const AlignCase& c : LoadReference().alignments) {
        SCOPED_TRACE(c.name);
        auto holder = MakeHolder();
        std::vector<std::vector<Atom3d*>> molecules;
        for (const auto& points : c.before)
            molecules.push_back(AddMolecule(holder.get(), points));
        OrdCollection tethers;
        for (const auto& items : c.tethers) {
            OrdCollection points;
            for (const auto& [m, a] : items)
                points.Add(molecules[m][a]);
            // The monitor goes under the holder like the molecules, while the collection lists the
            // tethers in file order.
            tethers.Add(new TupleMonitor(holder.get(), points));
        }
        AlignAtoms align;
        align.SetApplyTo(&tethers);
        // The pairs are already collected by SetApplyTo, one for each tether here, before anything
        // moves.
        EXPECT_EQ(align.GetNumPairs(), static_cast<int>(c.tethers.size()));
        align.Align();
        // Checks untied atoms too, since a molecule has to move as a whole and not just at its
        // tethers.
        for (std::size_t m = 0; m < molecules.size(); ++m)
            for (std::size_t a = 0; a < molecules[m].size(); ++a)
                ExpectNear(molecules[m][a]->GetXYZ(), c.after[m][a], "molecule " + std::to_string(m) + " atom " + std::to_string(a));
    }
}

// A non-planar shape and a rotated, shifted copy of it.
struct TwoCopies {
    // Initialised before the constructor body runs, which hangs both molecules under it. The
    // vectors hold plain pointers that are good while the holder lives.
    std::unique_ptr<Object> holder = MakeHolder();
    std::vector<Atom3d*> first, second;
    TwoCopies()
    {
        // Three points lie in the plane z = 0, one above it and one below, so a mirrored fit
        // cannot pass for the right one.
        const std::vector<Point3d> shape{{0, 0, 0}, {1.5, 0, 0}, {1.9, 1.4, 0}, {0.7, 2.1, 0.8}, {-0.6, 1.2, -1.1}};
        first = AddMolecule(holder.get(), shape);
        std::vector<Point3d> moved;
        const Matrix4x4 turn(Point3d(1, 2, -0.5), Point3d(3, -1, 2), 137.0);
        // Turned first, then shifted; the second molecule is a rigid copy, atom for atom in the
        // same order.
        for (const Point3d& p : shape)
            moved.push_back(p * turn + Point3d(10, -4, 7));
        second = AddMolecule(holder.get(), moved);
    }
    // The atom of the first molecule comes first in the tether. The tests count on that molecule
    // staying put while the second moves to it.
    TupleMonitor* Tie(int i, int j) { return new TupleMonitor(holder.get(), Items({first[i], second[j]})); }
};

TEST(AlignAtomsTest, ThreeTethersSuperimposeARotatedCopy)
{
    TwoCopies c;
    // Atoms 0, 2 and 3 are not on one line, so they fix the rotation. Atoms 1 and 4 are untied,
    // and their landing in place below shows that the whole copy was moved.
    const OrdCollection tethers = Items({c.Tie(0, 0), c.Tie(2, 2), c.Tie(3, 3)});
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    EXPECT_EQ(align.GetNumObjects(), 2);
    align.Align();
    for (std::size_t i = 0; i < c.first.size(); ++i)
        ExpectNear(c.second[i]->GetXYZ(), c.first[i]->GetXYZ(), "atom " + std::to_string(i));
}

TEST(AlignAtomsTest, OneTetherTranslatesWithoutTurning)
{
    TwoCopies c;
    std::vector<Point3d> first, second;
    for (std::size_t i = 0; i < c.first.size(); ++i) {
        first.push_back(c.first[i]->GetXYZ());
        second.push_back(c.second[i]->GetXYZ());
    }
    // Taken from positions saved before Align, which moves the atoms. Atom 1 is tied to atom 3, so
    // the copies do not end up superimposed and an unwanted turn would show in the other atoms.
    const Point3d shift = first[1] - second[3];
    const OrdCollection tethers = Items({c.Tie(1, 3)});
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    align.Align();
    ExpectNear(c.second[3]->GetXYZ(), c.first[1]->GetXYZ(), "tied atom");
    for (std::size_t i = 0; i < first.size(); ++i) {
        ExpectNear(c.first[i]->GetXYZ(), first[i], "first molecule stays");
        ExpectNear(c.second[i]->GetXYZ(), second[i] + shift, "second molecule translated");
    }
}

// A tether inside one molecule is a pair that only anchors that molecule.
TEST(AlignAtomsTest, TetherWithinOneMoleculeAnchorsIt)
{
    TwoCopies c;
    const std::vector<Atom3d*> third = AddMolecule(c.holder.get(), {{20, 0, 0}, {21, 1, 0}, {22, 0, 1}});
    const Point3d before = third[2]->GetXYZ();
    auto* inner = new TupleMonitor(c.holder.get(), Items({third[0], third[1]}));
    const OrdCollection tethers = Items({c.Tie(0, 0), inner});
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    EXPECT_EQ(align.GetNumObjects(), 3);
    EXPECT_EQ(align.GetNumPairs(), 2);
    align.Align();
    // Compared exactly, without tolerance: the molecule is not to be touched at all. This atom is
    // outside the tether, so it speaks for the rest of its molecule.
    EXPECT_EQ(third[2]->GetXYZ(), before);
    ExpectNear(c.second[0]->GetXYZ(), c.first[0]->GetXYZ(), "tied atoms");
}

// A centroid, and a point feature (a centroid that is also a query term), tie by their own
// position and count for the molecule of their first atom.
TEST(AlignAtomsTest, CentroidAndPointFeatureItemsUseTheirOwnPosition)
{
    for (const bool feature : {false, true}) {
        TwoCopies c;
        const OrdCollection atoms = Items({c.first[0], c.first[1], c.first[2]});
        CentroidMonitor* centroid = feature ? new PointFeature(c.holder.get(), atoms)
                                            : new CentroidMonitor(c.holder.get(), atoms);
        const Point3d centre = centroid->GetXYZ();
        auto* tether = new TupleMonitor(c.holder.get(), Items({centroid, c.second[4]}));
        // The tether has to hold the centroid as one item; taking its three atoms instead would
        // make four.
        ASSERT_EQ(tether->GetNumItemsMonitoring(), 2) << feature;
        const OrdCollection tethers = Items({tether});
        AlignAtoms align;
        align.SetApplyTo(&tethers);
        ASSERT_EQ(align.GetNumObjects(), 2);
        // SetApplyTo leaves each molecule's index in its temp data as an integer cast to a
        // pointer. Index 0 looks the same as a null pointer, so it is the 1 on the second molecule
        // that shows the numbering took place.
        EXPECT_EQ(c.first[0]->GetParent()->GetTempData(), reinterpret_cast<void*>(std::intptr_t{0}));
        EXPECT_EQ(c.second[0]->GetParent()->GetTempData(), reinterpret_cast<void*>(std::intptr_t{1}));
        align.Align();
        ExpectNear(c.second[4]->GetXYZ(), centre, "atom on the point");
        ExpectNear(centroid->GetXYZ(), centre, "point kept");
    }
}

TEST(AlignAtomsTest, NothingMovesWithoutTwoMolecules)
{
    TwoCopies c;
    const Point3d first = c.first[3]->GetXYZ(), second = c.second[3]->GetXYZ();
    auto* inner = new TupleMonitor(c.holder.get(), Items({c.first[0], c.first[4]}));
    // A monitor, but not a tether. Listed below with atoms of both molecules, it shows that two
    // molecules do not count unless a tether joins them.
    auto* other = new CentroidMonitor(c.holder.get(), Items({c.first[0], c.first[1]}));
    struct Case {
        const char* name;
        OrdCollection members;
    };
    const Case cases[] = {
        {"empty collection", OrdCollection()},
        {"no tether", Items({other, c.first[0], c.second[0]})},
        {"one molecule", Items({inner})},
    };
    for (const Case& k : cases) {
        AlignAtoms align;
        align.SetApplyTo(&k.members);
        // Either 0 or 1 will do; what matters is that Align, still called next, finds fewer than
        // two molecules and leaves both exactly in place.
        EXPECT_LT(align.GetNumObjects(), 2) << k.name;
        align.Align();
        EXPECT_EQ(c.first[3]->GetXYZ(), first) << k.name;
        EXPECT_EQ(c.second[3]->GetXYZ(), second) << k.name;
    }
}

TEST(AlignAtomsTest, NullCollectionKeepsThePairs)
{
    TwoCopies c;
    const OrdCollection tethers = Items({c.Tie(0, 0), c.Tie(2, 2), c.Tie(3, 3)});
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    // Null is ignored and does not clear the pairs: the three from the call before are still there
    // for Align.
    align.SetApplyTo(nullptr);
    EXPECT_EQ(align.GetNumPairs(), 3);
    align.Align();
    ExpectNear(c.second[1]->GetXYZ(), c.first[1]->GetXYZ(), "aligned");
}

// Monitors of monitors lead to a molecule; monitors that only watch each other lead nowhere,
// and the search ends.
TEST(AlignAtomsTest, OwnersThroughMonitorsOfMonitors)
{
    TwoCopies c;
    auto* inner = new CentroidMonitor(c.holder.get(), Items({c.second[0], c.second[1]}));
    auto* outer = new CentroidMonitor(c.holder.get());
    // Two steps are needed from here to the second molecule: outer to inner, then inner to its
    // atoms.
    outer->AddMonitoredItem(inner);
    auto* a = new CentroidMonitor(c.holder.get());
    auto* b = new CentroidMonitor(c.holder.get());
    a->AddMonitoredItem(b);
    // Closes the circle: a and b now watch each other and nothing else, so a search without a stop
    // would run for ever.
    b->AddMonitoredItem(a);
    const OrdCollection tethers = Items({
        new TupleMonitor(c.holder.get(), Items({a, c.first[0]})),
        new TupleMonitor(c.holder.get(), Items({outer, c.first[1]})),
    });
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    EXPECT_EQ(align.GetNumObjects(), 2);
    // The item a has no molecule, so the first tether yields just the first molecule, index 0. The
    // second molecule is met through outer in the next tether and gets 1.
    EXPECT_EQ(c.second[0]->GetParent()->GetTempData(), reinterpret_cast<void*>(std::intptr_t{1}));
}

// An item that went while notification was off is an empty slot of its tether; an atom
// deleted between SetApplyTo and Align is passed over.
TEST(AlignAtomsTest, EmptySlotsAndVanishedItemsAreSkipped)
{
    TwoCopies c;
    auto* extra = AddAtom(c.first[0]->GetParent(), "O", Point3d(50, 50, 50));
    auto* tether = new TupleMonitor(c.holder.get(), Items({c.first[1], extra, c.second[1]}));
    // With notification off the tether does not hear of the deletion, so its middle slot stays,
    // empty. The switch is static and has to be turned on again, or later tests would run without
    // events.
    TreeNode::SetEventNotify(false);
    RemoveNode(extra);
    TreeNode::SetEventNotify(true);
    ASSERT_EQ(tether->GetItem(1), nullptr);
    const OrdCollection tethers = Items({tether, c.Tie(0, 0), c.Tie(2, 2), c.Tie(3, 3), c.Tie(4, 4)});
    AlignAtoms align;
    align.SetApplyTo(&tethers);
    TreeNode::SetEventNotify(false);
    // The pairs have been gathered by now, so Align meets a tether whose first atom is gone.
    RemoveNode(c.first[4]);
    TreeNode::SetEventNotify(true);
    align.Align();
    // Stops before atom 4, whose pointer in first is no longer good. Atoms 0 to 3 are still tied
    // and fix the fit.
    for (int i = 0; i < 4; ++i)
        ExpectNear(c.second[i]->GetXYZ(), c.first[i]->GetXYZ(), "atom " + std::to_string(i));
}

} // namespace
} // namespace Halcyne
