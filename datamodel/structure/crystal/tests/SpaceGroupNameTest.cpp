// Space-group look-ups by the names that files and users write: every symbol of an independent
// table (gemmi's, stored in testdata/spacegroup_names.txt by make_spacegroup_names.py beside
// this file) that names one of our settings loads that setting, with origin and axes suffixes
// honoured; compact symbols whose glide b follows a digit are symbols, not bars.
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"

#include "core/Matrix4x4.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Halcyne;

namespace {

using SeitzKey = std::array<int, 12>;  // rotation rows, then translation in 24ths modulo 24

struct NamedSetting {
    int number = 0;
    std::string name;  // as written: "P 4 b m", "P n n n:2", "R 3:H"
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

const std::vector<NamedSetting>& LoadNamedSettings()
{
    static const std::vector<NamedSetting> settings = [] {
        std::vector<NamedSetting> list;
        std::ifstream in(std::string(HALCYNE_TESTDATA) + "/spacegroup_names.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string tag;
            fields >> tag;
            if (tag == "N") {
                NamedSetting s;
                fields >> s.number >> s.name;
                for (char& c : s.name)
                    if (c == '_') c = ' ';
                list.push_back(s);
            } else if (tag == "C" && !list.empty()) {
                std::array<int, 3> c{};
                fields >> c[0] >> c[1] >> c[2];
                list.back().centring.push_back(c);
            } else if (tag == "O" && !list.empty()) {
                SeitzKey op{};
                for (int& v : op) fields >> v;
                list.back().operators.push_back(op);
            }
        }
        return list;
    }();
    return settings;
}

std::string Compact(const std::string& name)
{
    std::string out;
    for (char c : name)
        if (c != ' ') out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// The record of group `number` whose short or full symbol the name (without its suffix) is.
bool NamesOurSetting(const NamedSetting& s)
{
    const std::string symbol = Compact(s.name.substr(0, s.name.find(':')));
    for (int i = 1; i < kSpaceGroupSettingCount; ++i)
        if (SpaceGroupSettings[i].number == s.number &&
            (symbol == SpaceGroupSettings[i].shortSymbol || symbol == SpaceGroupSettings[i].fullSymbol))
            return true;
    return false;
}

// The loaded operators, with translations in 24ths modulo 24; the operators keep the row-vector
// layout (translation in row 3, rotation transposed).
std::set<SeitzKey> LoadedSet(const Symmetry& symmetry, const std::array<int, 3>& shift24 = {0, 0, 0})
{
    std::set<SeitzKey> set;
    for (int k = 0; k < symmetry.GetNumSymmetryOps(); ++k) {
        Matrix4x4 m;
        symmetry.GetSymmetryOp(k)->GetMatrix(m);
        SeitzKey key{};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) key[r * 3 + c] = static_cast<int>(std::lround(m.Get(c, r)));
            // Moving the origin by s turns t into t + s - R s.
            long t = std::lround(m.Get(3, r) * 24.0) + shift24[r];
            for (int c = 0; c < 3; ++c) t -= key[r * 3 + c] * shift24[c];
            key[9 + r] = static_cast<int>((t % 24 + 24) % 24);
        }
        set.insert(key);
    }
    return set;
}

}  // namespace

TEST(SpaceGroupNames, EveryReferenceSymbolOfOurSettingsLoadsItsOperators)
{
    const std::vector<NamedSetting>& named = LoadNamedSettings();
    ASSERT_GT(named.size(), 500u) << "reference file missing or damaged";
    // The "a-cb" settings keep the origin of our generators; gemmi's lies at this shift (24ths).
    const std::vector<std::pair<std::string, std::array<int, 3>>> shifted = {
        {"P2212", {0, 6, 0}}, {"B2212", {0, 6, 0}}, {"FD2D", {6, 0, 6}}};

    int checked = 0;
    for (const NamedSetting& s : named) {
        if (!NamesOurSetting(s)) continue;
        SCOPED_TRACE(s.name);
        ++checked;
        Symmetry symmetry;
        ASSERT_TRUE(symmetry.LoadSpaceGroup(s.name, "", 0));
        EXPECT_EQ(symmetry.GetTableNumber(), s.number);
        std::array<int, 3> shift{0, 0, 0};
        for (const auto& [symbol, by] : shifted)
            if (symmetry.GetLongName() == symbol) shift = by;
        EXPECT_EQ(LoadedSet(symmetry, shift), s.FullSet());

        // The text form and the question agree on the compact name.
        std::string compact;
        for (char c : s.name)
            if (c != ' ') compact += c;
        EXPECT_TRUE(Symmetry::IsKnownSpaceGroup(compact, "")) << compact;
        Symmetry byText;
        ASSERT_TRUE(byText.LoadSpaceGroup(compact, std::string()));
        EXPECT_EQ(byText.GetTableNumber(), s.number);
        EXPECT_EQ(byText.GetLongName(), symmetry.GetLongName());
    }
    EXPECT_GT(checked, 400);
    RecordProperty("reference_symbols_checked", checked);
}

TEST(SpaceGroupNames, GlideBAfterADigitIsASymbolNotABar)
{
    const struct {
        const char* name;
        int number;
        const char* longName;
    } cases[] = {
        {"P4bm", 100, "P4BM"},   {"P 4 b m", 100, "P4BM"}, {"P4bm:1", 100, "P4BM"}, {"p4bm", 100, "P4BM"},
        {"P-4b2", 117, "P-4B2"}, {"Pm21b", 26, "PM21B"},   {"Pc21b", 29, "PC21B"},  {"Bm21b", 36, "BM21B"},
        {"P11b", 7, "P11B"},     {"I11b", 9, "I11B"},      {"P 42 b c", 106, "P42BC"},
        // The bar rule still reads the old spellings.
        {"R3b", 148, "R-3"},     {"Fm3bm", 225, "FM-3M"},  {"P1b", 2, "P-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Symmetry s;
        ASSERT_TRUE(s.LoadSpaceGroup(std::string(c.name), "", 0));
        EXPECT_EQ(s.GetTableNumber(), c.number);
        EXPECT_EQ(s.GetLongName(), c.longName);
    }
    Symmetry a, b, c;
    ASSERT_TRUE(a.LoadSpaceGroup(std::string("P 4 b m"), "", 0));
    ASSERT_TRUE(b.LoadSpaceGroup(std::string("P4bm"), "", 0));
    ASSERT_TRUE(c.LoadSpaceGroup(std::string("P4bm:1"), "", 0));
    EXPECT_EQ(LoadedSet(a), LoadedSet(b));
    EXPECT_EQ(LoadedSet(a), LoadedSet(c));
    EXPECT_TRUE(Symmetry::IsKnownSpaceGroup("P4bm", ""));
    EXPECT_TRUE(Symmetry::IsKnownSpaceGroup("P4bm:1", ""));
}

TEST(SpaceGroupNames, SuffixesChooseOriginAndAxes)
{
    // A name that is no known setting falls to P1, as every unknown name does.
    const struct {
        const char* name;
        bool known;
        int number;
        const char* qualifier;
        int operators;
    } cases[] = {
        {"P n n n:1", true, 48, "Origin-1", 8},   {"P n n n:2", true, 48, "Origin-2", 8},
        {"Pnnn", true, 48, "Origin-1", 8},        {"R 3:H", true, 146, "Hexagonal", 9},
        {"R 3:R", true, 146, "Rhombohedral", 3},  {"R -3 m:R", true, 166, "Rhombohedral", 12},
        {"F d -3 m:2", true, 227, "Origin-2", 192}, {"I 41/a m d:1", true, 141, "Origin-1", 32},
        {"P 1 21/c 1:1", true, 14, "B-Unique", 4}, // one origin: ":1" is that origin
        {"P 1 21/c 1:2", false, 1, "Origin-1", 1}, // no second origin
        {"P 4 b m:H", false, 1, "Origin-1", 1},    {"P 4 b m:x", false, 1, "Origin-1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Symmetry s;
        EXPECT_TRUE(s.LoadSpaceGroup(std::string(c.name), "", 0));
        std::string compact;
        for (char ch : std::string(c.name))
            if (ch != ' ') compact += ch;
        EXPECT_EQ(Symmetry::IsKnownSpaceGroup(compact, ""), c.known);
        EXPECT_EQ(s.GetTableNumber(), c.number);
        EXPECT_EQ(s.QualifierString(false), c.qualifier);
        EXPECT_EQ(s.GetNumSymmetryOps(), c.operators);
    }
}

// Every symbol of our own tables loads its own first setting when written as it is stored.
TEST(SpaceGroupNames, EveryStoredSymbolNamesItself)
{
    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        const SpaceGroupSetting& s = SpaceGroupSettings[i];
        for (const char* symbol : {s.shortSymbol, s.fullSymbol}) {
            const SpaceGroupSetting& found = SpaceGroupBuilder::FindSettingByName(symbol, "", 0);
            EXPECT_EQ(found.number, s.number) << symbol;
            EXPECT_TRUE(std::string(found.shortSymbol) == symbol || std::string(found.fullSymbol) == symbol) << symbol;
        }
    }
}
