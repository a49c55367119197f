// Every setting of the tables against an independent reference: the operators from gemmi and
// the Schoenflies symbols from spglib, stored in testdata/spacegroup_reference.txt by
// make_spacegroup_reference.py beside this file. Operator sets are compared modulo lattice
// translations, with translations counted in 24ths.
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
