// The named point group always agrees with the element list shown: noisy molecules of the kind
// real optimised geometries give, exact molecules of every axial family at every preset, and
// lists that fit no group.
#include "host/engine/PointGroupConsistency.h"
#include "host/engine/SymmetryElementList.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace PointGroupConsistencyTests {

using namespace PointGroup;
using namespace PointGroupTest;

constexpr double kPresets[] = {0.0001, 0.001, 0.01, 0.1, 0.3};

// What the elements list shows of the kinds every analysis searches.
struct Counts {
    int inversion = 0;
    int planes = 0;
    int c2 = 0;
    int c3 = 0;
    int c5 = 0;
    int c6 = 0;  // six-fold axes are looked for only below a larger order, so checked per case
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "i " << c.inversion << ", planes " << c.planes << ", C2 " << c.c2 << ", C3 " << c.c3 << ", C5 "
               << c.c5 << ", C6 " << c.c6;
}

struct Result {
    std::string name;
    Counts counts;
    std::vector<std::string> entries;
};

// Through the function the point-group window runs, then the list it shows.
Result Analyse(PointGroupMolecule m, double tol, int maxOrder = 12)
{
    SymmetryElementStore store;
    const PointGroupOutcome outcome = RunPointGroupAnalysis(m, tol, maxOrder, store);
    EXPECT_EQ(outcome.status, PointGroupStatus::Ok);
    Result r{outcome.name, {}, {}};
    for (const SymmetryElementEntry& e : BuildElementList(store, outcome.name).entries) {
        r.entries.push_back(e.name);
        if (e.kind == SymmetryElementKind::Inversion)
            ++r.counts.inversion;
        else if (e.kind == SymmetryElementKind::Reflection)
            ++r.counts.planes;
        else if (e.name == "C2  ")
            ++r.counts.c2;
        else if (e.name == "C3  ")
            ++r.counts.c3;
        else if (e.name == "C5  ")
            ++r.counts.c5;
        else if (e.name == "C6  ")
            ++r.counts.c6;
    }
    return r;
}

// The counts a group has of the kinds every analysis searches (the six-fold count left out).
Counts GroupCounts(const std::string& name)
{
    static const std::map<std::string, Counts> cubic = {
        {"T", {0, 0, 3, 4, 0, 0}},   {"Td", {0, 6, 3, 4, 0, 0}},    {"Th", {1, 3, 3, 4, 0, 0}},
        {"O", {0, 0, 9, 4, 0, 0}},   {"Oh", {1, 9, 9, 4, 0, 0}},    {"I", {0, 0, 15, 10, 6, 0}},
        {"Ih", {1, 15, 15, 10, 6, 0}}, {"C1", {0, 0, 0, 0, 0, 0}}, {"Ci", {1, 0, 0, 0, 0, 0}},
        {"Cs", {0, 1, 0, 0, 0, 0}}};
    if (const auto it = cubic.find(name); it != cubic.end())
        return it->second;
    const char letter = name[0];
    size_t end = 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    int n = std::stoi(name.substr(1, end - 1));
    const std::string suffix = name.substr(end);
    if (letter == 'S')
        n /= 2;  // S2n turns by the n-fold axis
    const bool even = n % 2 == 0;
    Counts c;
    c.c3 = n % 3 == 0 ? 1 : 0;
    c.c5 = n % 5 == 0 ? 1 : 0;
    c.c2 = even ? 1 : 0;
    if (letter == 'D')
        c.c2 += n;
    if (suffix == "v" || (letter == 'D' && !suffix.empty()))
        c.planes = n;
    if (suffix == "h")
        c.planes += 1;
    c.inversion = ((suffix == "h" && even) || (letter == 'D' && suffix == "d" && !even) || (letter == 'S' && !even)) ? 1 : 0;
    return c;
}

void ExpectListFitsName(const Result& r, const std::string& what)
{
    Counts want = GroupCounts(r.name);
    want.c6 = r.counts.c6;
    EXPECT_EQ(r.counts, want) << what << ": " << r.name;
}

PointGroupMolecule Noisy(PointGroupMolecule m, double amplitude, std::mt19937& random)
{
    std::uniform_real_distribution<double> noise(-amplitude, amplitude);
    for (Vec3& p : m.positions)
        p = VecAdd(p, {noise(random), noise(random), noise(random)});
    return m;
}

PointGroupMolecule Scaled(PointGroupMolecule m, double factor)
{
    for (Vec3& p : m.positions)
        p = VecScale(factor, p);
    return m;
}

// Benzene with one carbon lifted out of the ring's plane.
PointGroupMolecule LiftedBenzene(double lift)
{
    PointGroupMolecule m = Benzene();
    m.positions[0].z += lift;
    return m;
}

// A bare ring of six carbons: its seven-fold turn is within 0.3 of an atom for every atom.
PointGroupMolecule SixRing()
{
    PointGroupMolecule m;
    for (int k = 0; k < 6; ++k)
        Add(m, "C", 1.39 * std::cos(Radians(60.0 * k)), 1.39 * std::sin(Radians(60.0 * k)), 0);
    return m;
}

// An orbit of a general point under the 60 turns of the icosahedron, under 1 angstrom from its
// centre, where the tolerance allows the widest tilt of an axis.
PointGroupMolecule SmallChiralIcosahedron() { return Scaled(ChiralIcosahedral(), 0.5); }

struct NoisyCase {
    const char* molecule;
    std::function<PointGroupMolecule()> build;
    double noise;  // per coordinate, seeded
    double tol;
    const char* group;
    Counts counts;
};

TEST(PointGroupConsistency, NoisyMoleculesGetTheirGroupAndItsElements)
{
    const std::vector<NoisyCase> cases = {
        {"benzene, one carbon lifted 0.003", [] { return LiftedBenzene(0.003); }, 0, 0.01, "D6h", {1, 7, 7, 1, 0, 1}},
        {"icosahedral cluster", SmallChiralIcosahedron, 0.0005, 0.01, "I", {0, 0, 15, 10, 6, 0}},
        {"six-ring at the loosest preset", SixRing, 0, 0.3, "D6h", {1, 7, 7, 1, 0, 1}},
        {"benzene", Benzene, 0.0015, 0.01, "D6h", {1, 7, 7, 1, 0, 1}},
        {"naphthalene", Naphthalene, 0.0015, 0.01, "D2h", {1, 3, 3, 0, 0, 0}},
        {"staggered ethane", StaggeredEthane, 0.0015, 0.01, "D3d", {1, 3, 3, 1, 0, 0}},
        {"eclipsed ferrocene", EclipsedFerrocene, 0.0015, 0.01, "D5h", {0, 6, 5, 0, 1, 0}},
        {"methane", Methane, 0.0015, 0.01, "Td", {0, 6, 3, 4, 0, 0}},
        {"sulfur hexafluoride", SulfurHexafluoride, 0.0015, 0.01, "Oh", {1, 9, 9, 4, 0, 0}},
        {"C60", Buckminsterfullerene, 0.0015, 0.01, "Ih", {1, 15, 15, 10, 6, 0}},
        {"allene", Allene, 0.0015, 0.01, "D2d", {0, 2, 3, 0, 0, 0}},
        {"water", Water, 0.0015, 0.01, "C2v", {0, 2, 1, 0, 0, 0}},
        {"seven-fold prism", [] { return AxialMolecule("Dh", 7); }, 0.0015, 0.01, "D7h", {0, 8, 7, 0, 0, 0}},
        {"six-fold antiprism", [] { return AxialMolecule("Dd", 6); }, 0.0015, 0.01, "D6d", {0, 6, 7, 1, 0, 1}},
        {"five-fold propeller", [] { return AxialMolecule("D", 5); }, 0.0015, 0.01, "D5", {0, 0, 5, 0, 1, 0}},
        {"S8", [] { return AxialMolecule("S", 4); }, 0.0015, 0.01, "S8", {0, 0, 1, 0, 0, 0}},
        {"C6h", [] { return AxialMolecule("Ch", 6); }, 0.001, 0.01, "C6h", {1, 1, 1, 1, 0, 1}},
        {"benzene, loose", Benzene, 0.02, 0.1, "D6h", {1, 7, 7, 1, 0, 1}},
    };
    std::mt19937 random(75);
    for (const NoisyCase& c : cases)
        for (int trial = 0; trial < 4; ++trial) {
            PointGroupMolecule m = c.build();
            if (trial > 0)
                m = RigidlyMoved(m, random);
            const Result r = Analyse(Noisy(m, c.noise, random), c.tol);
            const std::string what = std::string(c.molecule) + " trial " + std::to_string(trial);
            EXPECT_EQ(r.name, c.group) << what;
            EXPECT_EQ(r.counts, c.counts) << what;
            ExpectListFitsName(r, what);
        }
}

PointGroupMolecule GaussianNoise(PointGroupMolecule m, double sigma, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, sigma);
    for (Vec3& p : m.positions)
        p = VecAdd(p, {noise(random), noise(random), noise(random)});
    return m;
}

// The cages' groups and their proper subgroups.
const std::map<std::string, std::set<std::string>> kSubgroups = {
    {"Ih", {"I", "Th", "T", "D5d", "D5", "C5v", "S10", "C5", "D3d", "D3", "C3v", "S6", "C3", "D2h", "D2", "C2v",
            "C2h", "C2", "Cs", "Ci", "C1"}},
    {"Oh", {"O", "Td", "Th", "T", "D4h", "D4", "C4v", "C4h", "S4", "C4", "D2d", "D3d", "D3", "C3v", "S6", "C3", "D2h",
            "D2", "C2v", "C2h", "C2", "Cs", "Ci", "C1"}},
    {"Td", {"T", "D2d", "S4", "C3v", "C3", "D2", "C2v", "C2", "Cs", "C1"}},
};

// Cages with noise up to half the tolerance: the true group or a subgroup of it, with every
// element of the named group in its list. Icosahedral ones were named Oh or O, with no
// four-fold axis found, from nine of their two-fold axes and four of their three-fold ones.
TEST(PointGroupConsistency, NoisyCagesGetTheirGroupOrASubgroupWithAllItsElements)
{
    const std::vector<std::tuple<const char*, std::function<PointGroupMolecule()>, const char*>> cages = {
        {"B12H12", ClosoDodecaborate, "Ih"}, {"C60", Buckminsterfullerene, "Ih"}, {"SF6", SulfurHexafluoride, "Oh"},
        {"CH4", Methane, "Td"},             {"adamantane", Adamantane, "Td"},
    };
    const std::pair<double, double> levels[] = {{0.01, 0.002}, {0.01, 0.005}, {0.1, 0.02}, {0.1, 0.05}};  // tol, sigma
    std::mt19937 random(85);
    for (const auto& [molecule, build, group] : cages) {
        EXPECT_EQ(Analyse(build(), 0.01).name, group) << molecule << " exact";
        for (const auto& [tol, sigma] : levels)
            for (int seed = 0; seed < 6; ++seed) {
                const Result r = Analyse(GaussianNoise(RigidlyMoved(build(), random), sigma, random), tol);
                const std::string what = std::string(molecule) + " at tol " + std::to_string(tol) + ", sigma " +
                                         std::to_string(sigma) + ", seed " + std::to_string(seed);
                EXPECT_TRUE(r.name == group || kSubgroups.at(group).count(r.name) == 1) << what << ": " << r.name;
                ExpectListFitsName(r, what);
                const int fourFold = static_cast<int>(std::count(r.entries.begin(), r.entries.end(), "C4  "));
                const bool octahedral = r.name == "O" || r.name == "Oh";
                const bool axialFour = r.name.size() > 1 && r.name[0] != 'S' && r.name[1] == '4';
                EXPECT_EQ(fourFold, octahedral ? 3 : axialFour ? 1 : 0) << what << ": " << r.name;
            }
    }
}

TEST(PointGroupConsistency, TheExactIcosahedralClusterIsChiralToo)
{
    EXPECT_EQ(Analyse(SmallChiralIcosahedron(), 0.01).name, "I");
    EXPECT_EQ(Analyse(SixRing(), 0.01).name, "D6h");
}

// Exact molecules of every axial family get their group up to the default preset (at the loose
// ones, molecules this small come apart, as they always have); at every preset the list fits
// the name.
TEST(PointGroupConsistency, ExactAxialMoleculesKeepTheirGroupsAndFitTheirLists)
{
    std::vector<std::pair<std::string, PointGroupMolecule>> molecules;
    for (const std::string family : {"C", "Cv", "Ch", "D", "Dh", "Dd"})
        for (int n = 2; n <= 8; ++n) {
            std::string name = (family[0] == 'C' ? "C" : "D") + std::to_string(n) + family.substr(1);
            molecules.emplace_back(name, AxialMolecule(family, n));
        }
    for (int n = 2; n <= 4; ++n)
        molecules.emplace_back("S" + std::to_string(2 * n), AxialMolecule("S", n));
    for (const auto& [group, molecule] : molecules)
        for (const double tol : kPresets) {
            const Result r = Analyse(molecule, tol);
            const std::string what = group + " at " + std::to_string(tol);
            if (tol <= 0.01) {
                EXPECT_EQ(r.name, group) << what;
            }
            ExpectListFitsName(r, what);
        }
}

TEST(PointGroupConsistency, TheTestMoleculesFitTheirListsAtEveryPreset)
{
    for (const auto build : {Water, TransDichloroethylene, Ethylene, Naphthalene, Allene, Benzene, Methane,
                             SulfurHexafluoride, StaggeredEthane, EclipsedFerrocene, Buckminsterfullerene,
                             HydrogenPeroxide, TwistedS4, CentrosymmetricOnly, MirrorOnly, NoSymmetry,
                             ChiralTetrahedral, ChiralOctahedral, ChiralIcosahedral})
        for (const double tol : kPresets) {
            const Result r = Analyse(build(), tol);
            ExpectListFitsName(r, "at " + std::to_string(tol));
        }
}

TEST(PointGroupConsistency, ALowMaximumOrderShowsOnlyTheNamedGroupsElements)
{
    // The six-fold axis is not looked for: the group is D3h, and the list holds its elements
    // alone (no inversion centre, no two-fold axis along the three-fold one).
    const Result d3h = Analyse(Benzene(), 0.01, 4);
    EXPECT_EQ(d3h.name, "D3h");
    EXPECT_EQ(d3h.counts, (Counts{0, 4, 3, 1, 0, 0}));
    const Result d2h = Analyse(Benzene(), 0.01, 2);
    EXPECT_EQ(d2h.name, "D2h");
    EXPECT_EQ(d2h.counts, (Counts{1, 3, 3, 0, 0, 0}));
    const Result cs = Analyse(Benzene(), 0.01, 1);
    EXPECT_EQ(cs.name, "Cs");
    EXPECT_EQ(cs.entries, std::vector<std::string>{"Plane1"});
}

// Stores written by hand: a list against a name that does not fit it.
struct StoreCase {
    const char* what;
    bool inversion;
    std::vector<Vec3> planes, c2, cn;
    const char* named;
    const char* expected;
    Counts counts;
};

TEST(PointGroupConsistency, AListThatFitsNoGroupGetsTheLargestGroupFound)
{
    std::vector<Vec3> fan;  // six two-fold axes across z, 30 degrees apart
    std::vector<Vec3> verticals;
    for (int k = 0; k < 6; ++k) {
        fan.push_back(VecScale(2, {std::cos(Radians(30.0 * k)), std::sin(Radians(30.0 * k)), 0}));
        verticals.push_back({-std::sin(Radians(30.0 * k)), std::cos(Radians(30.0 * k)), 0});
    }
    std::vector<Vec3> allPlanes = verticals;
    allPlanes.insert(allPlanes.begin(), Vec3{0, 0, 1});
    std::vector<Vec3> allC2 = fan;
    allC2.insert(allC2.begin(), Vec3{0, 0, 2});
    const std::vector<StoreCase> cases = {
        // The horizontal plane is there: a D6d name lacks it and the inversion centre.
        {"D6h elements named D6d", true, allPlanes, allC2, {{0, 0, 3}, {0, 0, 6}}, "D6d", "D6h", {1, 7, 7, 1, 0, 1}},
        // No horizontal plane: inversion and the two-fold axis make no group without it.
        {"C2 and inversion", true, {}, {{0, 0, 2}}, {}, "C2h", "C2", {0, 0, 1, 0, 0, 0}},
        // A five-fold axis along a six-fold one: the six-fold group, without the five-fold axis.
        {"a five-fold axis too", true, allPlanes, allC2, {{0, 0, 3}, {0, 0, 5}, {0, 0, 6}}, "D6h", "D6h",
         {1, 7, 7, 1, 0, 1}},
        // Only two of the six vertical planes: C6 with its axes, the planes dropped for C2v.
        {"two planes of six", false, {verticals[0], verticals[3]}, {{0, 0, 2}}, {{0, 0, 3}, {0, 0, 6}}, "C6v", "C6",
         {0, 0, 1, 1, 0, 1}},
    };
    for (const StoreCase& c : cases) {
        SymmetryElementStore store;
        store.WriteInversion(c.inversion, {});
        for (const auto& [file, rows] : {std::pair{ElementFile::ReflectionPlanes, &c.planes},
                                         std::pair{ElementFile::C2Axes, &c.c2}, std::pair{ElementFile::CnAxes, &c.cn}}) {
            store.Replace(file);
            for (const Vec3& row : *rows)
                store.AppendRow(file, row);
        }
        SearchedElements searched;
        for (const int order : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            searched.Proper(order);
        const std::string name = FitGroupToElements(store, c.named, searched, 12, 0.01);
        EXPECT_EQ(name, c.expected) << c.what;
        Counts counts;
        counts.inversion = store.HasInversion() ? 1 : 0;
        counts.planes = static_cast<int>(store.Rows(ElementFile::ReflectionPlanes).size());
        counts.c2 = static_cast<int>(store.Rows(ElementFile::C2Axes).size());
        for (const Vec3& row : store.Rows(ElementFile::CnAxes)) {
            const int order = RoundHalfDown(VecLength(row));
            counts.c3 += order == 3;
            counts.c5 += order == 5;
            counts.c6 += order == 6;
        }
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

// The elements of an icosahedral molecule with one three-fold axis off the cube's diagonals
// lost, as noise loses it: nine two-fold axes and four three-fold ones are there, but no
// four-fold axis was found, so the group is Th on the three perpendicular two-fold axes, not Oh,
// and not Td, whose planes an icosahedron does not have.
TEST(PointGroupConsistency, AnIcosahedralListWithoutOneThreeFoldAxisIsTh)
{
    const std::vector<Vec3> vertices = Icosahedron(1.0);
    std::vector<Vec3> c2, c3;
    const auto addLine = [](std::vector<Vec3>& lines, const Vec3& v, double order) {
        for (const Vec3& l : lines)
            if (LineSine(l, v) < 1e-9)
                return;
        lines.push_back(VecScale(order / VecLength(v), v));
    };
    const auto adjacent = [&vertices](size_t a, size_t b) { return VecDot(vertices[a], vertices[b]) > 0.3; };
    for (size_t a = 0; a < vertices.size(); ++a)
        for (size_t b = a + 1; b < vertices.size(); ++b) {
            if (!adjacent(a, b))
                continue;
            addLine(c2, VecAdd(vertices[a], vertices[b]), 2);
            for (size_t c = b + 1; c < vertices.size(); ++c)
                if (adjacent(a, c) && adjacent(b, c))
                    addLine(c3, VecAdd(VecAdd(vertices[a], vertices[b]), vertices[c]), 3);
        }
    ASSERT_EQ(c2.size(), 15u);
    ASSERT_EQ(c3.size(), 10u);
    const auto onDiagonal = [](const Vec3& v) {
        return std::fabs(std::fabs(v.x) - std::fabs(v.y)) < 1e-9 && std::fabs(std::fabs(v.y) - std::fabs(v.z)) < 1e-9;
    };
    const auto lost = std::find_if(c3.begin(), c3.end(), [&](const Vec3& v) { return !onDiagonal(v); });
    ASSERT_NE(lost, c3.end());
    c3.erase(lost);

    SymmetryElementStore store;
    store.WriteInversion(true, {});
    for (const ElementFile file : {ElementFile::ReflectionPlanes, ElementFile::C2Axes, ElementFile::CnAxes})
        store.Replace(file);
    for (const Vec3& axis : c2) {
        store.AppendRow(ElementFile::C2Axes, axis);
        store.AppendRow(ElementFile::ReflectionPlanes, VecScale(0.5, axis));
    }
    for (const Vec3& axis : c3)
        store.AppendRow(ElementFile::CnAxes, axis);
    for (size_t a = 0; a < vertices.size(); ++a)
        if (vertices[a].x > 1e-9 || (std::fabs(vertices[a].x) < 1e-9 && vertices[a].y > 1e-9))
            store.AppendRow(ElementFile::CnAxes, VecScale(5, vertices[a]));
    ASSERT_EQ(store.Rows(ElementFile::CnAxes).size(), 15u);
    SearchedElements searched;
    for (const int order : {2, 3, 5})
        searched.Proper(order);
    EXPECT_EQ(FitGroupToElements(store, "Ih", searched, 12, 0.01), "Th");
    EXPECT_TRUE(store.HasInversion());
    EXPECT_EQ(store.Rows(ElementFile::ReflectionPlanes).size(), 3u);
    // One of the icosahedron's Th subgroups that kept all its axes: three perpendicular two-fold
    // axes and four three-fold ones on the diagonals of their cube.
    const std::vector<Vec3>& frame = store.Rows(ElementFile::C2Axes);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_LT(LineCosine(frame[0], frame[1]) + LineCosine(frame[1], frame[2]) + LineCosine(frame[0], frame[2]), 1e-6);
    EXPECT_EQ(store.Rows(ElementFile::CnAxes).size(), 4u);
    for (const Vec3& row : store.Rows(ElementFile::CnAxes)) {
        EXPECT_NEAR(VecLength(row), 3.0, 1e-6);
        for (const Vec3& axis : frame)
            EXPECT_NEAR(LineCosine(row, axis), 1 / std::sqrt(3.0), 1e-6);
    }
}

}  // namespace PointGroupConsistencyTests
