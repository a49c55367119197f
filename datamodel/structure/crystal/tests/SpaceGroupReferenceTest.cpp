// Every setting of the tables against an independent reference: the operators from gemmi and
// the Schoenflies symbols from spglib, stored in testdata/spacegroup_reference.txt by
// make_spacegroup_reference.py beside this file. Operator sets are compared modulo lattice
// translations, with translations counted in 24ths; the sites that the loaded operators and a
// built cell give are compared with the reference's sites in angstroms.
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "datamodel/object/TreeIterators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Halcyne;

namespace {

using SeitzKey = std::array<int, 12>;  // rotation rows, then translation in 24ths modulo 24

struct ReferenceSpaceGroupSetting {
    int number = 0;
    std::string extension;  // "1", "2", "H", "R" or "-"
    std::string symbol;
    std::string axes;  // gemmi's setting qualifier: "b1" for unique axis b, cell choice 1
    std::vector<std::array<int, 3>> centring;
    std::vector<SeitzKey> operators;

    std::set<SeitzKey> FullSet() const
    {
        std::set<SeitzKey> set;
        for (const auto& c : centring)
            for (SeitzKey op : operators) {
                for (int r = 0; r < 3; ++r) op[9 + r] = ((op[9 + r] + c[r]) % 24 + 24) % 24;
                set.insert(op);
            }
        return set;
    }
};

struct SpaceGroupReferenceData {
    std::map<int, std::string> schoenflies;
    std::vector<ReferenceSpaceGroupSetting> settings;
};

const SpaceGroupReferenceData& LoadSpaceGroupReference()
{
    static const SpaceGroupReferenceData reference = [] {
        SpaceGroupReferenceData ref;
        std::ifstream in(std::string(HALCYNE_TESTDATA) + "/spacegroup_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string tag;
            fields >> tag;
            if (tag == "S") {
                int number = 0;
                fields >> number;
                fields >> ref.schoenflies[number];
            } else if (tag == "G") {
                ReferenceSpaceGroupSetting s;
                fields >> s.number >> s.extension >> s.symbol >> s.axes;
                ref.settings.push_back(s);
            } else if (tag == "C" && !ref.settings.empty()) {
                std::array<int, 3> c{};
                fields >> c[0] >> c[1] >> c[2];
                ref.settings.back().centring.push_back(c);
            } else if (tag == "O" && !ref.settings.empty()) {
                SeitzKey op{};
                for (int& v : op) fields >> v;
                ref.settings.back().operators.push_back(op);
            }
        }
        return ref;
    }();
    return reference;
}

SeitzKey SeitzKeyOf(const BuiltOperator& op)
{
    SeitzKey key{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) key[r * 3 + c] = static_cast<int>(std::lround(op.matrix[r][c]));
        const long t = std::lround(op.matrix[r][3] * 24.0);
        key[9 + r] = static_cast<int>((t % 24 + 24) % 24);
    }
    return key;
}

std::set<std::array<int, 9>> RotationParts(const std::set<SeitzKey>& ops)
{
    std::set<std::array<int, 9>> rotations;
    for (const SeitzKey& op : ops) {
        std::array<int, 9> r{};
        std::copy(op.begin(), op.begin() + 9, r.begin());
        rotations.insert(r);
    }
    return rotations;
}

std::string ReferenceSettingExtension(const SpaceGroupSetting& s)
{
    const std::string q = s.qualifier;
    if (q == "Origin-1") return "1";
    if (q == "Origin-2") return "2";
    if (q == "Hexagonal") return "H";
    if (q == "Rhombohedral") return "R";
    return "-";
}

// The reference setting with the same group, symbol and (where the group has several) origin
// or axes choice; null when there is none or more than one.
const ReferenceSpaceGroupSetting* MatchingReferenceSetting(const SpaceGroupReferenceData& ref, const SpaceGroupSetting& s)
{
    std::vector<const ReferenceSpaceGroupSetting*> bySymbol;
    for (const ReferenceSpaceGroupSetting& r : ref.settings)
        if (r.number == s.number && r.symbol == s.fullSymbol) bySymbol.push_back(&r);
    if (bySymbol.size() == 1) return bySymbol[0];
    const ReferenceSpaceGroupSetting* match = nullptr;
    for (const ReferenceSpaceGroupSetting* r : bySymbol)
        if (r->extension == ReferenceSettingExtension(s)) {
            if (match) return nullptr;
            match = r;
        }
    return match;
}

}  // namespace

TEST(SpaceGroupReference, SchoenfliesSymbolsMatch)
{
    const SpaceGroupReferenceData& ref = LoadSpaceGroupReference();
    ASSERT_EQ(ref.schoenflies.size(), 230u) << "reference file missing or damaged";
    for (int g = 1; g <= kSpaceGroupCount; ++g)
        EXPECT_EQ(SpaceGroupIndex[g].schoenflies, ref.schoenflies.at(g)) << "group " << g;
}

// Each setting builds the whole group: point-group order times centring multiplicity operators,
// none equal to another modulo lattice translations, and the same set as the reference's -
// except the three "a-cb" settings below, which use the other origin of International Tables.
TEST(SpaceGroupReference, EverySettingBuildsTheReferenceGroup)
{
    const SpaceGroupReferenceData& ref = LoadSpaceGroupReference();
    ASSERT_GT(ref.settings.size(), 482u) << "reference file missing or damaged";
    const std::set<std::string> otherOrigin = {"P2212", "B2212", "FD2D"};

    std::set<std::string> differing;
    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        const SpaceGroupSetting& s = SpaceGroupSettings[i];
        SCOPED_TRACE("record " + std::to_string(i) + " " + s.fullSymbol + " " + s.qualifier);
        const std::vector<BuiltOperator> ops = SpaceGroupBuilder::BuildOperators(s);

        std::set<SeitzKey> built;
        for (const BuiltOperator& op : ops) built.insert(SeitzKeyOf(op));
        EXPECT_EQ(built.size(), ops.size()) << "operators equal modulo lattice translations";

        const ReferenceSpaceGroupSetting* r = MatchingReferenceSetting(ref, s);
        ASSERT_NE(r, nullptr);
        const std::set<SeitzKey> expected = r->FullSet();
        EXPECT_EQ(ops.size(), r->operators.size() * r->centring.size());
        if (s.number >= 3 && s.number <= 15) {
            // "b" or "c" for the unique axis, then the cell choice where there are three.
            const std::string q = s.qualifier;
            const std::string axis = q == "B-Unique" ? "b" : "c";
            EXPECT_TRUE(r->axes == axis + std::to_string(s.choice) || (r->axes == axis && s.choice == 1)) << r->axes;
        }
        if (built != expected) {
            differing.insert(s.fullSymbol);
            // Same point group and centring, only shifted.
            EXPECT_EQ(RotationParts(built), RotationParts(expected));
            EXPECT_EQ(built.size(), expected.size());
        }
    }
    EXPECT_EQ(differing, otherOrigin);
}

TEST(SpaceGroupReference, OperatorCountsOfSelectedGroups)
{
    const std::pair<int, std::size_t> cases[] = {{1, 1},   {14, 4},   {196, 48},  {202, 96},  {210, 96},
                                                 {225, 192}, {226, 192}, {227, 192}, {228, 192}, {230, 96}};
    for (const auto& [group, count] : cases)
        EXPECT_EQ(SymTableEntry(group, "", 0).GetOperatorCount(), static_cast<int>(count)) << group;
}

namespace {

using Site = std::array<double, 3>;  // fractional

// One operator in double precision: x' = R x + t.
struct ExactOperator {
    std::array<int, 9> rotation{};
    Site translation{};

    Site Apply(const Site& p) const
    {
        Site q{};
        for (int r = 0; r < 3; ++r)
            q[r] = rotation[r * 3] * p[0] + rotation[r * 3 + 1] * p[1] + rotation[r * 3 + 2] * p[2] + translation[r];
        return q;
    }
};

std::vector<ExactOperator> ReferenceOperators(const ReferenceSpaceGroupSetting& r)
{
    std::vector<ExactOperator> ops;
    for (const auto& c : r.centring)
        for (const SeitzKey& key : r.operators) {
            ExactOperator op;
            std::copy(key.begin(), key.begin() + 9, op.rotation.begin());
            for (int k = 0; k < 3; ++k) op.translation[k] = (key[9 + k] + c[k]) / 24.0;
            ops.push_back(op);
        }
    return ops;
}

// A cell of 50 A edges with the angles the setting's lattice needs.
Matrix3x3 TestCellMatrix(const SpaceGroupSetting& s, std::array<double, 6>& geometry)
{
    const std::string q = s.qualifier;
    if (q == "Rhombohedral")
        geometry = {50, 50, 50, 70, 70, 70};
    else if ((s.number >= 143 && s.number <= 194) || q == "Hexagonal")
        geometry = {50, 50, 50, 90, 90, 120};
    else
        geometry = {50, 50, 50, 90, 90, 90};
    Matrix3x3 m;
    m.FractionalToCartesian(geometry[0], geometry[1], geometry[2], geometry[3], geometry[4], geometry[5]);
    return m;
}

// Distance in angstroms between two sites, across cell faces.
double PeriodicDistance(const Site& a, const Site& b, const Matrix3x3& fracToCart)
{
    double d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = a[k] - b[k];
        d[k] -= std::floor(d[k] + 0.5);
    }
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        double x = 0;
        for (int r = 0; r < 3; ++r) x += d[r] * fracToCart.Get(r, c);
        sum += x * x;
    }
    return std::sqrt(sum);
}

// The distinct images of p, wrapped into the cell.
std::vector<Site> Orbit(const std::vector<ExactOperator>& ops, const Site& p, const Matrix3x3& fracToCart)
{
    std::vector<Site> orbit;
    for (const ExactOperator& op : ops) {
        Site q = op.Apply(p);
        for (double& x : q) x -= std::floor(x);
        bool seen = false;
        for (const Site& o : orbit) seen = seen || PeriodicDistance(o, q, fracToCart) < 1e-3;
        if (!seen) orbit.push_back(q);
    }
    return orbit;
}

// The largest distance from a site of `sites` to the nearest site of `reference`.
double WorstDistance(const std::vector<Site>& sites, const std::vector<Site>& reference, const Matrix3x3& fracToCart)
{
    double worst = 0;
    for (const Site& s : sites) {
        double nearest = 1e300;
        for (const Site& r : reference) nearest = std::min(nearest, PeriodicDistance(s, r, fracToCart));
        worst = std::max(worst, nearest);
    }
    return worst;
}

// The general position and, for operators that fix a point, the average of its cycle: a site
// on that operator's axis or plane. Sites whose orbits are already taken are skipped.
std::vector<Site> TestSites(const std::vector<ExactOperator>& ops, const Matrix3x3& fracToCart)
{
    const Site general = {0.1377, 0.2903, 0.4111};
    std::vector<Site> sites = {general};
    std::vector<Site> taken = Orbit(ops, general, fracToCart);
    for (const ExactOperator& op : ops) {
        if (sites.size() >= 6) break;
        Site sum = general, q = general;
        int order = 1;
        for (; order <= 6; ++order) {
            q = op.Apply(q);
            if (std::abs(q[0] - general[0]) + std::abs(q[1] - general[1]) + std::abs(q[2] - general[2]) < 1e-9) break;
            for (int k = 0; k < 3; ++k) sum[k] += q[k];
        }
        if (order == 1 || order > 6) continue;  // the identity, or no fixed point
        Site special{};
        for (int k = 0; k < 3; ++k) special[k] = sum[k] / order;
        const std::vector<Site> orbit = Orbit(ops, special, fracToCart);
        if (WorstDistance(orbit, taken, fracToCart) < 0.1) continue;
        sites.push_back(special);
        taken.insert(taken.end(), orbit.begin(), orbit.end());
    }
    return sites;
}

}  // namespace

// The loaded operators (double precision) and a built cell of every setting put a general
// position and special positions where the reference's operators do: the operators within
// 1e-6 A in cells of 50 A edges, the built atoms within the single precision of their stored
// coordinates.
TEST(SpaceGroupReference, SitesOfEverySettingMatchTheReference)
{
    const SpaceGroupReferenceData& ref = LoadSpaceGroupReference();
    ASSERT_GT(ref.settings.size(), 482u) << "reference file missing or damaged";
    const std::set<std::string> otherOrigin = {"P2212", "B2212", "FD2D"};
    double worstOperators = 0, worstBuilt = 0;
    int sitesChecked = 0;

    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        const SpaceGroupSetting& s = SpaceGroupSettings[i];
        if (otherOrigin.count(s.fullSymbol)) continue;
        SCOPED_TRACE("record " + std::to_string(i) + " " + s.fullSymbol + " " + s.qualifier);
        const ReferenceSpaceGroupSetting* r = MatchingReferenceSetting(ref, s);
        ASSERT_NE(r, nullptr);
        const std::vector<ExactOperator> reference = ReferenceOperators(*r);
        std::array<double, 6> geometry{};
        const Matrix3x3 fracToCart = TestCellMatrix(s, geometry);

        Cell3d cell;
        ASSERT_TRUE(cell.SetGeometry(geometry[0], geometry[1], geometry[2], geometry[3], geometry[4], geometry[5]));
        ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(static_cast<int>(s.number), s.qualifier, s.choice));
        ASSERT_EQ(SpaceGroupBuilder::m_currentSetting, i);
        const Symmetry& symmetry = *cell.GetSymmetry();
        std::vector<ExactOperator> loaded;
        for (int k = 0; k < symmetry.GetNumSymmetryOps(); ++k) {
            Matrix4x4 m;
            symmetry.GetSymmetryOp(k)->GetMatrix(m);  // row vectors: x' = x M
            ExactOperator op;
            for (int row = 0; row < 3; ++row) {
                for (int c = 0; c < 3; ++c) op.rotation[row * 3 + c] = static_cast<int>(std::lround(m.Get(c, row)));
                op.translation[row] = m.Get(3, row);
            }
            loaded.push_back(op);
        }

        const std::vector<Site> sites = TestSites(reference, fracToCart);
        std::vector<Site> expectedAll;
        for (const Site& p : sites) {
            const std::vector<Site> expected = Orbit(reference, p, fracToCart);
            const std::vector<Site> mine = Orbit(loaded, p, fracToCart);
            EXPECT_EQ(mine.size(), expected.size());
            const double worst = std::max(WorstDistance(mine, expected, fracToCart), WorstDistance(expected, mine, fracToCart));
            EXPECT_LT(worst, 1e-6);
            worstOperators = std::max(worstOperators, worst);
            expectedAll.insert(expectedAll.end(), expected.begin(), expected.end());
            auto* atom = new Atom3d(&cell, ElementCarbon);  // the cell owns it
            atom->SetXYZ(Point3d(p[0], p[1], p[2]) * cell.GetFracToCart());
            ++sitesChecked;
        }

        cell.SetDirty(true);
        ASSERT_TRUE(cell.Build(Cell3d::BuildInfo(SymBuildNoPacking, 0.05, false, LatticeOffset(1, 1, 1))));
        std::vector<Site> built;
        DescendentIterator it(&cell, Atom::classType, false);
        const Matrix3x3 cartToFrac = cell.GetCartToFrac();
        while (Object* o = it.GetNext()) {
            const auto* atom = static_cast<Atom*>(o);
            if (atom->IsPeriodic()) continue;
            const Point3d f = atom->GetXYZ() * cartToFrac;
            built.push_back({f[0], f[1], f[2]});
        }
        EXPECT_EQ(built.size(), expectedAll.size());
        const double worst = std::max(WorstDistance(built, expectedAll, fracToCart), WorstDistance(expectedAll, built, fracToCart));
        EXPECT_LT(worst, 2e-5);
        worstBuilt = std::max(worstBuilt, worst);
    }
    RecordProperty("sites_checked", sitesChecked);
    RecordProperty("worst_operator_site_error_A", std::to_string(worstOperators));
    RecordProperty("worst_built_site_error_A", std::to_string(worstBuilt));
    std::printf("sites %d, worst operator site error %.3g A, worst built site error %.3g A\n", sitesChecked,
                worstOperators, worstBuilt);
}

// The three "a-cb" settings keep the origin their generators give; the reference places it at
// this shift (in 24ths), under which the two operator sets agree.
TEST(SpaceGroupReference, TheACbSettingsKeepTheirOwnOrigin)
{
    const SpaceGroupReferenceData& ref = LoadSpaceGroupReference();
    const std::pair<const char*, std::array<int, 3>> cases[] = {
        {"P2212", {0, 6, 0}}, {"B2212", {0, 6, 0}}, {"FD2D", {6, 0, 6}}};
    for (const auto& [symbol, shift] : cases) {
        SCOPED_TRACE(symbol);
        const SpaceGroupSetting* setting = nullptr;
        for (int i = 1; i < kSpaceGroupSettingCount; ++i)
            if (std::string(SpaceGroupSettings[i].fullSymbol) == symbol) setting = &SpaceGroupSettings[i];
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(std::string(setting->axes), "a-cb");
        const ReferenceSpaceGroupSetting* r = MatchingReferenceSetting(ref, *setting);
        ASSERT_NE(r, nullptr);
        std::set<SeitzKey> built, shifted;
        for (const BuiltOperator& op : SpaceGroupBuilder::BuildOperators(*setting)) {
            SeitzKey key = SeitzKeyOf(op);
            built.insert(key);
            // Moving the origin by s turns t into t + s - R s.
            for (int row = 0; row < 3; ++row) {
                int t = key[9 + row] + shift[row];
                for (int c = 0; c < 3; ++c) t -= key[row * 3 + c] * shift[c];
                key[9 + row] = (t % 24 + 24) % 24;
            }
            shifted.insert(key);
        }
        EXPECT_NE(built, r->FullSet());
        EXPECT_EQ(shifted, r->FullSet());
    }
}
