// The host's space-group table: checks over every group and setting that need no outside source
// (closure, counts, Wyckoff orbits, site-symmetry orders, letters), the operation sets and
// Wyckoff letters against spglib (testdata/host_spacegroup_spglib.txt, written by
// make_spacegroup_spglib_reference.py beside this file), and the telling rows.
#include "host/engine/CoordinateTriplet.h"
#include "host/engine/SpaceGroupRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Lodrix;

namespace {

using SeitzKey = std::array<int, 12>;  // rotation, then translation in 24ths modulo 24

// Exact integer keys let operations be looked up in a set, where doubles such as 1/3 would not
// compare reliably. Values 0 to 8 are the rotation row by row, 9 to 11 the translation; 1/3
// becomes 8, and the largest part kept is 23.
SeitzKey KeyOf(const SpaceGroupRecord& g, int setting, int k)
{
    SeitzKey key{};
    for (int j = 0; j < 9; ++j)
        key[j] = static_cast<int>(std::lround(g.GetOperationValue(setting, k, j)));
    // The remainder of a negative number is negative in C++, hence the second step: -1/4 gives -6,
    // then 18, the same key as 3/4.
    for (int j = 0; j < 3; ++j)
        key[9 + j] = static_cast<int>(((std::lround(g.GetOperationValue(setting, k, 9 + j) * 24) % 24) + 24) % 24);
    return key;
}

// The result applies b first, then a: the rotation is Ra*Rb and the translation Ra*tb + ta. A
// screw -x,-y,z+1/2 taken twice gives 12 + 12 = 24, which folds to 0, so the product is the
// identity.
SeitzKey Compose(const SeitzKey& a, const SeitzKey& b)
{
    // The braces zero the array, which the += below depends on.
    SeitzKey c{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
        int t = a[9 + i];
        for (int k = 0; k < 3; ++k)
            t += a[3 * i + k] * b[9 + k];
        c[9 + i] = ((t % 24) + 24) % 24;
    }
    return c;
}

using Point = std::array<long long, 3>;  // cell fractions in millionths, modulo 1

// Two routes to one point can differ in the last bits, so points are compared as rounded integers.
// With integer coefficients and constants in 24ths, the scaled value is whole or a third off
// whole, never near a half, so rounding cannot split equal points. A value of 0.9999999 rounds to
// 1000000 and folds to 0.
Point Fold(const Vec3& p)
{
    Point q;
    for (int i = 0; i < 3; ++i) {
        const long long v = std::llround(p[i] * 1e6);
        q[i] = ((v % 1000000) + 1000000) % 1000000;
    }
    return q;
}

// No simple relation such as x = y or y = 2x holds among these numbers. With one, distinct images
// like (x,y,z) and (y,x,z) would fall together and an orbit would come out too small.
const Vec3 kGeneric{0.1234, 0.2713, 0.3571};

// The result is not reduced to the cell: (-x,y+1/2,-z+1/2) gives (-0.1234, 0.7713, 0.1429), and
// callers pass it through Fold before comparing.
Vec3 Evaluate(const CoordinateTriplet& t, const Vec3& values) { return t.coefficients * values + t.constants; }

// The order of a site-symmetry group from its oriented symbol (dots dropped).
int SiteSymmetryOrder(std::string symbol)
{
    std::string plain;
    for (char c : symbol)
        if (c != '.')
            plain += c;
    // One point group appears under several orientations, since dropping the dots keeps the order
    // of the axes: mm2, m2m and 2mm all have order 4.
    static const std::map<std::string, int> orders = {
        {"1", 1},     {"-1", 2},    {"2", 2},     {"m", 2},     {"2/m", 4},   {"222", 4},   {"mm2", 4},
        {"m2m", 4},   {"2mm", 4},   {"mmm", 8},   {"4", 4},     {"-4", 4},    {"4/m", 8},   {"422", 8},
        {"4mm", 8},   {"-42m", 8},  {"-4m2", 8},  {"4/mmm", 16}, {"3", 3},    {"-3", 6},    {"32", 6},
        {"321", 6},   {"312", 6},   {"3m", 6},    {"3m1", 6},   {"31m", 6},   {"-3m", 12},  {"-3m1", 12},
        {"-31m", 12}, {"6", 6},     {"-6", 6},    {"6/m", 12},  {"622", 12},  {"6mm", 12},  {"-6m2", 12},
        {"-62m", 12}, {"6/mmm", 24}, {"23", 12},  {"m-3", 24},  {"432", 24},  {"-43m", 24}, {"m-3m", 48},
        {"-4m2", 8},  {"-42m", 8},
    };
    const auto it = orders.find(plain);
    // A symbol absent from the table gives -1, which no quotient of positive counts can equal, so
    // the comparison in the orbit test fails instead of passing unnoticed.
    return it == orders.end() ? -1 : it->second;
}

// Settings are numbered from 1, as the record's methods take them; the array in the position
// tables is indexed with setting - 1.
struct SettingRef {
    int number;
    int setting;
};

// The order is by group number, with setting 2 directly after setting 1 where there is one.
std::vector<SettingRef> AllSettings()
{
    std::vector<SettingRef> all;
    for (int n = 1; n <= 230; ++n) {
        all.push_back({n, 1});
        if (SpaceGroupRecord(n).HasSecondSetting())
            all.push_back({n, 2});
    }
    return all;
}

// The table-wide tests loop over this same list, so a lost second setting would shrink their
// coverage without failing them; this count catches that.
TEST(SpaceGroupTableTest, HoldsTwoHundredSeventyFourSettings)
{
    EXPECT_EQ(AllSettings().size(), 274u);  // 230 groups, 44 with a second setting
}

// A finite set of invertible operations closed under composition is a group, so identity and
// inverses need no checks of their own. Closure is meant modulo whole cell translations, which the
// keys already remove.
TEST(SpaceGroupTableTest, OperationsCloseUnderCompositionAndCountTheGeneralPosition)
{
    for (const auto& [number, setting] : AllSettings()) {
        const SpaceGroupRecord g(number);
        const int count = g.GetOperationCount(setting);
        const WyckoffSetting w = g.GetPositionTables().settings[setting - 1];
        // This must stop the test, because the next line reads the first row.
        ASSERT_GT(w.positionCount, 0) << number;
        // The first row is the general position, where only the identity fixes a point, so every
        // operation yields its own image.
        EXPECT_EQ(count, w.multiplicities[0]) << number << ":" << setting;
        // The bound is 48 rotations, the largest crystallographic point group, times the 4 lattice
        // points of a face-centred cell.
        EXPECT_LE(count, 192);
        std::set<SeitzKey> ops;
        for (int k = 0; k < count; ++k)
            ops.insert(KeyOf(g, setting, k));
        // The set drops repeats, including translations that differ by a whole cell, so a smaller
        // size reveals them.
        ASSERT_EQ(ops.size(), static_cast<std::size_t>(count)) << number << ":" << setting << " repeats an operation";
        for (const SeitzKey& a : ops)
            for (const SeitzKey& b : ops)
                ASSERT_TRUE(ops.count(Compose(a, b))) << number << ":" << setting << " is not closed";
        // A multiplicity is the group order divided by the site-symmetry order, so it has to
        // divide evenly.
        for (int m : w.multiplicities)
            EXPECT_EQ(count % m, 0) << number << ":" << setting;
    }
}

// Each position's points are built twice, once from the listed triplets plus centring vectors and
// once by applying the operations to the first triplet. The two sets must agree, which ties the
// two tables together.
TEST(SpaceGroupTableTest, WyckoffOrbitsHaveTheirMultiplicityAndEqualTheirTriplets)
{
    for (const auto& [number, setting] : AllSettings()) {
        const SpaceGroupRecord g(number);
        const WyckoffSetting w = g.GetPositionTables().settings[setting - 1];
        const int count = g.GetOperationCount(setting);
        // Centring vectors: the translations of the operations whose rotation is the identity.
        std::vector<Vec3> centring;
        for (int k = 0; k < count; ++k) {
            bool identity = true;
            // Entries 0, 4 and 8 are the diagonal of the row-major matrix. The identity itself
            // qualifies, so a primitive cell gets one zero vector and a face-centred one gets four
            // vectors.
            for (int j = 0; j < 9; ++j)
                identity = identity && g.GetOperationValue(setting, k, j) == (j % 4 == 0 ? 1.0 : 0.0);
            if (identity)
                centring.push_back({g.GetOperationValue(setting, k, 9), g.GetOperationValue(setting, k, 10),
                                    g.GetOperationValue(setting, k, 11)});
        }
        for (int p = 0; p < w.positionCount; ++p) {
            const std::string where = std::to_string(number) + ":" + std::to_string(setting) + " " + w.letters[p];
            std::set<Point> listed;
            for (const std::string& text : w.triplets[p]) {
                const auto t = ParseCoordinateTriplet(text);
                // Stopping here on unreadable text also protects the unchecked dereference of the
                // first triplet below.
                ASSERT_TRUE(t.has_value()) << where << " " << text;
                for (const Vec3& c : centring)
                    listed.insert(Fold(Evaluate(*t, kGeneric) + c));
            }
            // Any member of the orbit could serve as the start; the first one is used.
            const Vec3 p0 = Evaluate(*ParseCoordinateTriplet(w.triplets[p][0]), kGeneric);
            std::set<Point> orbit;
            for (int k = 0; k < count; ++k) {
                Mat3 r;
                for (int i = 0; i < 9; ++i)
                    r.m[i / 3][i % 3] = g.GetOperationValue(setting, k, i);
                const Vec3 t{g.GetOperationValue(setting, k, 9), g.GetOperationValue(setting, k, 10),
                             g.GetOperationValue(setting, k, 11)};
                // Operations that leave the point in place give repeats, which the set merges, so
                // its size is the multiplicity.
                orbit.insert(Fold(r * p0 + t));
            }
            EXPECT_EQ(orbit.size(), static_cast<std::size_t>(w.multiplicities[p])) << where;
            EXPECT_EQ(orbit, listed) << where;
            // Sets would hide a triplet listed twice, so the raw count is checked too: for the
            // general position of group 225, 48 triplets times 4 vectors make 192.
            EXPECT_EQ(w.triplets[p].size() * centring.size(), static_cast<std::size_t>(w.multiplicities[p])) << where;
            EXPECT_LE(w.triplets[p].size(), 48u);
            // Group order over multiplicity is the number of operations fixing a point: in group
            // 225, 192 / 4 = 48, the order of m-3m.
            EXPECT_EQ(SiteSymmetryOrder(w.siteSymmetries[p]), count / w.multiplicities[p])
                << where << " " << w.siteSymmetries[p];
        }
    }
}

// Rows run from the general position down to the most special, while letters are given from the
// bottom up.
TEST(SpaceGroupTableTest, LettersRunFromAAtTheBottom)
{
    for (const auto& [number, setting] : AllSettings()) {
        const WyckoffSetting w = SpaceGroupRecord(number).GetPositionTables().settings[setting - 1];
        ASSERT_LE(w.positionCount, 27);
        for (int p = 0; p < w.positionCount; ++p) {
            const int fromBottom = w.positionCount - 1 - p;
            // Distances 0 to 25 give a to z; the 27th position has no small letter left and takes
            // A.
            const char expected = fromBottom == 26 ? 'A' : static_cast<char>('a' + fromBottom);
            EXPECT_EQ(w.letters[p], expected) << number << ":" << setting;
            if (p > 0) {
                // Equal neighbours are allowed, as with the eight rows of multiplicity 1 in group
                // 2.
                EXPECT_LE(w.multiplicities[p], w.multiplicities[p - 1]) << number << ":" << setting;
            }
        }
    }
}

TEST(SpaceGroupTableTest, OperationsAndLettersEqualSpglibs)
{
    // The macro must expand to a string literal, since it is joined to the path at compile time.
    std::ifstream in(HALCYNE_TESTDATA "/host_spacegroup_spglib.txt");
    ASSERT_TRUE(in.good());
    std::map<std::pair<int, int>, std::set<SeitzKey>> operations;
    std::map<std::pair<int, int>, std::vector<std::pair<char, char>>> letters;
    std::pair<int, int> current;
    // Rows have no setting of their own: a G row sets the current group and setting, and the O and
    // W rows after it belong to that pair, so the order of the file matters.
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        std::string tag;
        row >> tag;
        if (tag == "G") {
            row >> current.first >> current.second;
        } else if (tag == "O") {
            // The twelve integers must be laid out and reduced to 0 to 23 as in KeyOf, because the
            // sets are compared exactly.
            SeitzKey key{};
            for (int& v : key)
                row >> v;
            operations[current].insert(key);
        } else if (tag == "W") {
            char ours = 0, theirs = 0;
            row >> ours >> theirs;
            letters[current].emplace_back(ours, theirs);
        }
    }
    ASSERT_EQ(operations.size(), 274u);
    for (const auto& [number, setting] : AllSettings()) {
        const SpaceGroupRecord g(number);
        std::set<SeitzKey> ours;
        for (int k = 0; k < g.GetOperationCount(setting); ++k)
            ours.insert(KeyOf(g, setting, k));
        // Indexing the map with an absent pair creates an empty set, so a missing setting shows up
        // as a mismatch.
        EXPECT_EQ(ours, operations[std::make_pair(number, setting)]) << number << ":" << setting;
        const WyckoffSetting w = g.GetPositionTables().settings[setting - 1];
        const auto& reference = letters[std::make_pair(number, setting)];
        // The sizes must match before reference is indexed by position below.
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(w.positionCount)) << number << ":" << setting;
        for (int p = 0; p < w.positionCount; ++p) {
            // The first letter confirms that the file's rows line up with the table's; the second
            // is the outside result being compared.
            EXPECT_EQ(reference[p].first, w.letters[p]);
            EXPECT_EQ(reference[p].second, w.letters[p]) << number << ":" << setting << " position " << p;
        }
    }
}

TEST(SpaceGroupTableTest, TellingRows)
{
    const SpaceGroupRecord p1(1);
    EXPECT_EQ(p1.GetSymbol(), "P1");
    EXPECT_EQ(p1.GetOperationCount(1), 1);
    EXPECT_EQ(p1.FormatOperation(1, 0), "x,y,z");
    const WyckoffTables p1Tables = p1.GetPositionTables();
    EXPECT_EQ(p1Tables.settings[0].positionCount, 1);
    EXPECT_EQ(p1Tables.settings[0].letters[0], 'a');
    EXPECT_EQ(p1Tables.settings[0].siteSymmetries[0], "1");
    EXPECT_EQ(p1Tables.settings[0].triplets[0], std::vector<std::string>{"(x,y,z)"});
    // A group with one setting still has a second slot: its name is empty and its position count
    // is 0.
    EXPECT_EQ(p1.GetSettingName(2), "");
    EXPECT_EQ(p1Tables.settings[1].positionCount, 0);

    // The inversion doubles a general point, while the eight inversion centres map onto
    // themselves, hence one 2 and eight 1s.
    const WyckoffSetting pBar1 = SpaceGroupRecord(2).GetPositionTables().settings[0];
    EXPECT_EQ(pBar1.multiplicities, (std::vector<int>{2, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::string(pBar1.letters.begin(), pBar1.letters.end()), "ihgfedcba");
    EXPECT_EQ(pBar1.siteSymmetries[0], "1");
    EXPECT_EQ(pBar1.siteSymmetries[8], "-1");

    const SpaceGroupRecord p21c(14);
    EXPECT_EQ(p21c.GetSymbol(), "P21/c");
    EXPECT_EQ(p21c.GetSettingName(1), "unique axis b");
    EXPECT_EQ(p21c.GetSettingName(2), "unique axis c");
    const WyckoffTables t14 = p21c.GetPositionTables();
    // With axis b unique, the screw and glide shifts are (0,1/2,1/2); with axis c unique, they
    // become (1/2,0,1/2).
    EXPECT_EQ(t14.settings[0].triplets[0],
              (std::vector<std::string>{"(x,y,z)", "(-x,y+1/2,-z+1/2)", "(-x,-y,-z)", "(x,-y+1/2,z+1/2)"}));
    EXPECT_EQ(t14.settings[1].triplets[0],
              (std::vector<std::string>{"(x,y,z)", "(-x+1/2,-y,z+1/2)", "(-x,-y,-z)", "(x+1/2,y,-z+1/2)"}));
    // Renaming the axes leaves letters and multiplicities unchanged, so both settings share one
    // expectation.
    for (const WyckoffSetting& s : t14.settings) {
        EXPECT_EQ(std::string(s.letters.begin(), s.letters.end()), "edcba");
        EXPECT_EQ(s.multiplicities, (std::vector<int>{4, 2, 2, 2, 2}));
    }
    // Operation indices start at 0, so this is the second one, written without the parentheses
    // that the triplets have.
    EXPECT_EQ(p21c.FormatOperation(2, 1), "-x+1/2,-y,z+1/2");

    const WyckoffTables c2 = SpaceGroupRecord(5).GetPositionTables();
    EXPECT_EQ(c2.settings[0].centring, "(0,0,0)+ (1/2,1/2,0)+");
    EXPECT_EQ(c2.settings[1].centring, "(0,0,0)+ (0,1/2,1/2)+");
    // The text is compared exactly, including the space at its end.
    EXPECT_EQ(SpaceGroupRecord(229).GetPositionTables().settings[0].centring, "(0,0,0)+ (1/2,1/2,1/2)+ ");
    EXPECT_EQ(SpaceGroupRecord(225).GetPositionTables().settings[0].centring,
              "(0,0,0)+ (0,1/2,1/2)+ (1/2,0,1/2)+ (1/2,1/2,0)+");
    EXPECT_EQ(SpaceGroupRecord(166).GetPositionTables().settings[1].centring,
              "(0,0,0)+ (2/3,1/3,1/3)+ (1/3,2/3,2/3)+");
    EXPECT_EQ(SpaceGroupRecord(1).GetPositionTables().settings[0].centring, "");

    // The rhombohedral cell is primitive and the hexagonal one holds three lattice points, so the
    // operation count and every multiplicity triple, from 12 to 36 and from 1 to 3.
    const SpaceGroupRecord r3m(166);
    EXPECT_EQ(r3m.GetSymbol(), "R-3m");
    EXPECT_EQ(r3m.GetSettingName(1), "rhombohedral axes");
    EXPECT_EQ(r3m.GetSettingName(2), "hexagonal axes");
    EXPECT_EQ(r3m.GetOperationCount(1), 12);
    EXPECT_EQ(r3m.GetOperationCount(2), 36);
    const WyckoffTables t166 = r3m.GetPositionTables();
    EXPECT_EQ(t166.settings[0].multiplicities, (std::vector<int>{12, 6, 6, 6, 3, 3, 2, 1, 1}));
    EXPECT_EQ(t166.settings[1].multiplicities, (std::vector<int>{36, 18, 18, 18, 9, 9, 6, 3, 3}));
    EXPECT_EQ(std::string(t166.settings[1].letters.begin(), t166.settings[1].letters.end()), "ihgfedcba");

    const SpaceGroupRecord fm3m(225);
    EXPECT_EQ(fm3m.GetOperationCount(1), 192);
    const WyckoffSetting w225 = fm3m.GetPositionTables().settings[0];
    EXPECT_EQ(w225.multiplicities, (std::vector<int>{192, 96, 96, 48, 48, 48, 32, 24, 24, 8, 4, 4}));
    EXPECT_EQ(std::string(w225.letters.begin(), w225.letters.end()), "lkjihgfedcba");
    EXPECT_EQ(w225.siteSymmetries.back(), "m-3m");

    // This group fills all 27 rows, so its general position carries the letter A.
    const WyckoffSetting pmmm = SpaceGroupRecord(47).GetPositionTables().settings[0];
    EXPECT_EQ(pmmm.positionCount, 27);
    EXPECT_EQ(pmmm.letters[0], 'A');
    EXPECT_EQ(pmmm.multiplicities[0], 8);

    const SpaceGroupRecord fd3m(227);
    EXPECT_EQ(fd3m.GetOperationCount(2), 192);
    EXPECT_EQ(fd3m.FormatOperation(2, 1), "-x+3/4,-y+1/4,z+1/2");
    EXPECT_EQ(fd3m.GetSettingName(2), "origin choice 2");

    // Comparing whole vectors fixes the order as well as the text. Each shift along z matches its
    // turn: x-y,x is 60 degrees with 1/6, and -y,x-y is 120 degrees with 1/3.
    const SpaceGroupRecord p61(169);
    std::vector<std::string> p61Texts;
    for (int k = 0; k < p61.GetOperationCount(1); ++k)
        p61Texts.push_back(p61.FormatOperation(1, k));
    EXPECT_EQ(p61Texts, (std::vector<std::string>{"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-x,-y,z+1/2",
                                                  "y,-x+y,z+5/6", "x-y,x,z+1/6"}));
    EXPECT_EQ(SpaceGroupRecord(221).GetSettingName(2), "");
    EXPECT_EQ(SpaceGroupRecord(221).GetPositionTables().settings[1].positionCount, 0);
}

TEST(SpaceGroupTableTest, SymbolsSchoenfliesAndCrystalSystems)
{
    struct Case {
        int number;
        const char* symbol;
        const char* schoenflies;
        const char* system;
        const char* chinese;
    };
    // The rows reach all seven crystal systems. Groups 39, 41, 64, 67 and 68 are expected with a,
    // b or c glide letters, such as Abm2 and not Aem2.
    const Case cases[] = {
        {1, "P1", "C1-1", "Triclinic", "三斜"},          {14, "P21/c", "C2h-5", "Monoclinic", "单斜"},
        {39, "Abm2", "C2v-15", "Orthorhombic", "正交"}, {41, "Aba2", "C2v-17", "Orthorhombic", "正交"},
        {64, "Cmca", "D2h-18", "Orthorhombic", "正交"},  {67, "Cmma", "D2h-21", "Orthorhombic", "正交"},
        {68, "Ccca", "D2h-22", "Orthorhombic", "正交"},  {136, "P42/mnm", "D4h-14", "Tetragonal", "四方"},
        {141, "I41/amd", "D4h-19", "Tetragonal", "四方"}, {166, "R-3m", "D3d-5", "Trigonal", "三方"},
        {174, "P-6", "C3h-1", "Hexagonal", "六方"},       {194, "P63/mmc", "D6h-4", "Hexagonal", "六方"},
        {225, "Fm-3m", "Oh-5", "Cubic", "立方"},          {227, "Fd-3m", "Oh-7", "Cubic", "立方"},
        {230, "Ia-3d", "Oh-10", "Cubic", "立方"},         {20, "C2221", "D2-5", "Orthorhombic", "正交"},
        {33, "Pna21", "C2v-9", "Orthorhombic", "正交"},
    };
    for (const Case& c : cases) {
        const SpaceGroupRecord g(c.number);
        EXPECT_EQ(g.GetSymbol(), c.symbol);
        EXPECT_EQ(g.GetSchoenflies(), c.schoenflies);
        EXPECT_EQ(g.GetCrystalSystem(), c.system);
        EXPECT_EQ(g.GetCrystalSystemChinese(), c.chinese);
    }
    // Numbers 0 and 231 lie just outside the valid range at either end.
    EXPECT_THROW(SpaceGroupRecord(0), std::out_of_range);
    EXPECT_THROW(SpaceGroupRecord(231), std::out_of_range);
    // Lookup ignores case but not spaces, and 0 means not found, which no group number can be.
    EXPECT_EQ(FindSpaceGroup("p21/c"), 14);
    EXPECT_EQ(FindSpaceGroup("P 21/c"), 0);
    EXPECT_EQ(FindSpaceGroup("FM-3M"), 225);
}

TEST(SpaceGroupTableTest, OperationTextFollowsTheTermAndSuffixRules)
{
    // y then z terms take a plus only after an earlier term; translations other than the listed
    // fractions give no suffix.
    const SpaceGroupRecord r3c(161);
    bool found = false;
    // The search runs over all operations so that the test does not depend on this one's index.
    // Its z shift is 1/2 + 2/3 = 7/6, written as 1/6 after the whole cell is removed.
    for (int k = 0; k < r3c.GetOperationCount(2); ++k)
        found = found || r3c.FormatOperation(2, k) == "-y+1/3,-x+2/3,z+1/6";
    EXPECT_TRUE(found);  // "(-y,-x,z+1/2)" plus (1/3,2/3,2/3)
    const SpaceGroupRecord i41(88);
    for (int k = 0; k < i41.GetOperationCount(1); ++k)
        EXPECT_EQ(i41.FormatOperation(1, k).find("++"), std::string::npos);
    // Valid value indices end at 11, and 999 exceeds any group's operation count; both reads must
    // give 0 and not throw, unlike the constructor.
    EXPECT_DOUBLE_EQ(r3c.GetOperationValue(2, 0, 14), 0.0);
    EXPECT_DOUBLE_EQ(r3c.GetOperationValue(2, 999, 0), 0.0);
}

}  // namespace
