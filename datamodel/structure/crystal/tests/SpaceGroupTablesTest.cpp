// The constant tables: their shape, the rules that tie records to each other, and the records
// that other code depends on. Operator content is checked against an outside reference in
// SpaceGroupReferenceTest.
#include "datamodel/structure/crystal/SpaceGroupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Halcyne;

namespace {

// Counts the unbroken run of records that starts at the index entry and carries this group number.
// The bound is tested before the record is read, so the last group stops at the table's end. An
// index entry that points at another group's record gives 0, and records of the group placed after
// a gap are not counted.
int TablesSettingCount(int group)
{
    int count = 0;
    for (int i = SpaceGroupIndex[group].firstSetting;
         i < kSpaceGroupSettingCount && SpaceGroupSettings[i].number == group; ++i)
        ++count;
    return count;
}

// Compares by text within the group's own run, so the match is exact, including case and hyphen.
bool GroupHasSetting(int group, const std::string& qualifier)
{
    const int first = SpaceGroupIndex[group].firstSetting;
    for (int i = first; i < first + TablesSettingCount(group); ++i)
        if (qualifier == SpaceGroupSettings[i].qualifier) return true;
    return false;
}

}  // namespace

TEST(SpaceGroupTables, StubEntries)
{
    // Slot 0 of the tables is a placeholder, which lets group numbers, plane group numbers and
    // generator codes be used directly as indexes.
    EXPECT_STREQ(SpaceGroupIndex[0].schoenflies, "STUB");
    EXPECT_EQ(SpaceGroupIndex[0].firstSetting, 0);
    const SpaceGroupSetting& s = SpaceGroupSettings[0];
    EXPECT_EQ(s.number, 0);
    // Real records have a choice of 1 to 6 and at least one generator, so zeros here cannot be
    // mistaken for a usable setting.
    EXPECT_EQ(s.choice, 0);
    EXPECT_STREQ(s.shortSymbol, "STUB");
    EXPECT_STREQ(s.fullSymbol, "STUB");
    EXPECT_STREQ(s.qualifier, "stub");
    EXPECT_STREQ(s.axes, "");
    EXPECT_EQ(s.generatorCount, 0);
    EXPECT_STREQ(PlaneGroupSettings[0].shortSymbol, "STUB");
    EXPECT_STREQ(PlaneGroupSettings[0].qualifier, "NONE");
    for (double v : SymmetryGenerators[0].rotation) EXPECT_EQ(v, 0.0);
    for (double v : SymmetryGenerators[0].translation) EXPECT_EQ(v, 0.0);
}

// Records 1..482 hold groups 1..230 in ascending order, each group's records contiguous and
// starting where the index says.
TEST(SpaceGroupTables, IndexNamesEachGroupsFirstRecord)
{
    // The running sum starts at 1 because record 0 is the stub. Each group adds its record count,
    // which gives the start expected for the next one.
    int expectedFirst = 1;
    for (int g = 1; g <= kSpaceGroupCount; ++g) {
        // A wrong start ends the test at once, because each later expectation is built on this
        // sum.
        ASSERT_EQ(SpaceGroupIndex[g].firstSetting, expectedFirst) << "group " << g;
        const int count = TablesSettingCount(g);
        ASSERT_GE(count, 1) << "group " << g;
        expectedFirst += count;
    }
    // After group 230 the sum is one past the last record, 482 + 1 = 483. Equality shows that no
    // stray records follow the last group and that the count includes the stub.
    EXPECT_EQ(expectedFirst, kSpaceGroupSettingCount);
    EXPECT_EQ(SpaceGroupIndex[1].firstSetting, 1);
    // Fixed positions catch a shift that leaves the index and the records consistent with each
    // other.
    EXPECT_EQ(SpaceGroupIndex[14].firstSetting, 49);
    EXPECT_EQ(SpaceGroupIndex[230].firstSetting, 482);
    EXPECT_STREQ(SpaceGroupSettings[49].fullSymbol, "P121/C1");
    EXPECT_STREQ(SpaceGroupSettings[49].qualifier, "B-Unique");
    EXPECT_EQ(SpaceGroupSettings[49].choice, 1);
    EXPECT_STREQ(SpaceGroupSettings[482].shortSymbol, "IA-3D");
}

// The Schoenflies symbols run through the 32 point groups in order, with the serial number of
// the space group within its point group after a hyphen.
TEST(SpaceGroupTables, SchoenfliesSymbolsFollowThePointGroups)
{
    // Each count is the number of space groups in that point group, and together they make 230.
    // The order matters, since group numbers are handed out by walking the list: C1, CI, C2 and CS
    // take 1 to 9, C2H takes 10 to 15, so group 14 must be C2H-5.
    const std::vector<std::pair<const char*, int>> pointGroups = {
        {"C1", 1},   {"CI", 1},   {"C2", 3},  {"CS", 4},   {"C2H", 6},  {"D2", 9},   {"C2V", 22},
        {"D2H", 28}, {"C4", 6},   {"S4", 2},  {"C4H", 6},  {"D4", 10},  {"C4V", 12}, {"D2D", 12},
        {"D4H", 20}, {"C3", 4},   {"C3I", 2}, {"D3", 7},   {"C3V", 6},  {"D3D", 6},  {"C6", 6},
        {"C3H", 1},  {"C6H", 2},  {"D6", 6},  {"C6V", 4},  {"D3H", 4},  {"D6H", 4},  {"T", 5},
        {"TH", 7},   {"O", 8},    {"TD", 6},  {"OH", 10}};
    int group = 1;
    for (const auto& [symbol, count] : pointGroups)
        for (int serial = 1; serial <= count; ++serial, ++group)
            EXPECT_EQ(SpaceGroupIndex[group].schoenflies, std::string(symbol) + "-" + std::to_string(serial))
                << "group " << group;
    // The counter ends one past the last group, which proves that the list covers the table with
    // no group left over.
    EXPECT_EQ(group, kSpaceGroupCount + 1);
}

TEST(SpaceGroupTables, RecordFieldsObeyTheirRules)
{
    // These sets are the complete vocabulary for the two text fields; a new word in the tables
    // must be added here as well.
    const std::set<std::string> qualifiers = {"Origin-1", "Origin-2",  "B-Unique",
                                              "C-Unique", "Hexagonal", "Rhombohedral"};
    const std::set<std::string> axes = {"", "b-ac", "a-cb", "-c-ab", "-cba", "bca"};
    std::set<int> usedCodes;
    // Starts at 1 because the stub breaks the rules below, for instance with its choice of 0.
    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        const SpaceGroupSetting& s = SpaceGroupSettings[i];
        SCOPED_TRACE("record " + std::to_string(i) + " " + s.fullSymbol);
        EXPECT_EQ(qualifiers.count(s.qualifier), 1u);
        EXPECT_EQ(axes.count(s.axes), 1u);
        EXPECT_GE(s.choice, 1);
        EXPECT_LE(s.choice, 6);
        ASSERT_GE(s.generatorCount, 1);
        ASSERT_LE(s.generatorCount, 8);
        EXPECT_EQ(s.generators[0], 1) << "every list starts with the identity";
        // Walks the whole fixed array, not just the used part, so that the unused tail is known to
        // be zero. Code 0 is the stub generator, whose rotation is all zeros, and so it must not
        // appear inside the counted part.
        for (int k = 0; k < kMaxGeneratorCodes; ++k) {
            if (k < s.generatorCount) {
                EXPECT_GE(s.generators[k], 1);
                EXPECT_LT(s.generators[k], kSymmetryGeneratorCount);
                usedCodes.insert(s.generators[k]);
            } else {
                EXPECT_EQ(s.generators[k], 0);
            }
        }

        const bool first = SpaceGroupIndex[s.number].firstSetting == i;
        const bool special = GroupHasSetting(s.number, "Origin-2") || GroupHasSetting(s.number, "Rhombohedral");
        // A group's first record carries the group number, and the others carry 0. In a group that
        // offers Origin-2 or Rhombohedral, every record carries it: all six of group 50 hold 50,
        // while in group 51 only the first of six holds 51.
        EXPECT_EQ(s.standardNumber, first || special ? s.number : 0);

        // Monoclinic short symbols are the lattice letter and the one axis entry that is not 1.
        const std::string full = s.fullSymbol;
        // Outside groups 3 to 15 the short and full symbols must be identical.
        std::string expectedShort = full;
        if (s.number >= 3 && s.number <= 15) {
            const bool bUnique = std::string(s.qualifier) == "B-Unique";
            ASSERT_TRUE(bUnique || std::string(s.qualifier) == "C-Unique");
            // For B-Unique the cut drops the second character and the last: P121/C1 has 7
            // characters, so P is joined to the 4 characters from position 2, giving P21/C. For
            // C-Unique it drops the two characters after the lattice letter, so P112 would give
            // P2.
            expectedShort = bUnique ? full.substr(0, 1) + full.substr(2, full.size() - 3)
                                    : full.substr(0, 1) + full.substr(3);
            // Confirms that the characters cut away really were 1s; otherwise the shortened symbol
            // would silently lose an axis entry.
            EXPECT_EQ(full.substr(1, bUnique ? 1 : 2), bUnique ? "1" : "11");
            if (bUnique) {
                EXPECT_EQ(full.back(), '1');
            }
        }
        EXPECT_EQ(s.shortSymbol, expectedShort);
    }
    // Every generator of the table is used by some setting, except 56, a copy of 48.
    std::set<int> allButCopy;
    // Comparing whole sets works both ways: an unused generator fails, and so does any setting
    // that refers to 56.
    for (int code = 1; code < kSymmetryGeneratorCount; ++code)
        if (code != 56) allButCopy.insert(code);
    EXPECT_EQ(usedCodes, allButCopy);
    // The copy is checked value by value, so changing 48 alone, or 56 alone, fails here.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(SymmetryGenerators[56].rotation[k], SymmetryGenerators[48].rotation[k]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SymmetryGenerators[56].translation[k], SymmetryGenerators[48].translation[k]);
}

// Each generator is a signed permutation with a translation in [0, 1) whose components are
// multiples of 1/4 or thirds, stored as the nearest doubles of 1/3 and 2/3.
TEST(SpaceGroupTables, GeneratorsAreCrystallographicOperators)
{
    for (int code = 1; code < kSymmetryGeneratorCount; ++code) {
        const SymmetryGenerator& g = SymmetryGenerators[code];
        SCOPED_TRACE("generator " + std::to_string(code));
        for (int r = 0; r < 3; ++r) {
            int nonZero = 0;
            for (int c = 0; c < 3; ++c) {
                // The nine rotation values are stored row by row, so row r starts at index r * 3.
                const double v = g.rotation[r * 3 + c];
                EXPECT_TRUE(v == 0.0 || v == 1.0 || v == -1.0);
                nonZero += v != 0.0;
            }
            // Hexagonal rotations such as x-y have two entries in a row.
            EXPECT_GE(nonZero, 1);
            EXPECT_LE(nonZero, 2);
            const double t = g.translation[r];
            // Multiplying by 4 is exact in binary, so 0.75 becomes 3 with no remainder, while 1/3
            // leaves one and has to match the stored double instead. The range test is still
            // needed, because -0.25 would also pass as a quarter.
            const bool quarter = std::fmod(t * 4.0, 1.0) == 0.0;
            EXPECT_TRUE((quarter && t >= 0.0 && t < 1.0) || t == 1.0 / 3.0 || t == 2.0 / 3.0) << t;
        }
        const double* m = g.rotation;
        // Expansion along the first row. The entries are 0, 1 or -1, so the arithmetic is exact
        // and can be compared without a tolerance. A result of 1 is a proper rotation and -1
        // includes an inversion or reflection; 0 would mean the operator cannot be undone.
        const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                           m[2] * (m[3] * m[7] - m[4] * m[6]);
        EXPECT_TRUE(det == 1.0 || det == -1.0);
    }
    EXPECT_EQ(SymmetryGenerators[1].rotation[0], 1.0);
    EXPECT_EQ(SymmetryGenerators[97].translation[0], 2.0 / 3.0);
    EXPECT_EQ(SymmetryGenerators[97].translation[1], 1.0 / 3.0);
}

TEST(SpaceGroupTables, PlaneGroups)
{
    // The names are in plane group order from 1, hence the i - 1 below; the table itself has the
    // stub in slot 0.
    const char* names[] = {"P1",  "P2",   "PM",   "PG",   "CM", "P2MM", "P2MG", "P2GG", "C2MM",
                           "P4", "P4MM", "P4GM", "P3", "P3M1", "P31M", "P6", "P6MM"};
    for (int i = 1; i <= kPlaneGroupCount; ++i) {
        EXPECT_EQ(PlaneGroupSettings[i].number, i);
        EXPECT_STREQ(PlaneGroupSettings[i].shortSymbol, names[i - 1]);
        EXPECT_STREQ(PlaneGroupSettings[i].fullSymbol, names[i - 1]);
        EXPECT_STREQ(PlaneGroupSettings[i].qualifier, "NONE");
        EXPECT_EQ(PlaneGroupSettings[i].choice, 1);
    }
}

// Orthorhombic choices number the axis settings in order; both origins of one axis setting
// share its choice, except in group 70.
TEST(SpaceGroupTables, OrthorhombicChoicesNumberTheAxisSettings)
{
    // Groups 16 to 74 are the orthorhombic ones.
    for (int g = 16; g <= 74; ++g) {
        if (g == 70) continue;
        std::vector<std::string> axesSeen;
        const int first = SpaceGroupIndex[g].firstSetting;
        for (int i = first; i < first + TablesSettingCount(g); ++i) {
            const std::string axes = SpaceGroupSettings[i].axes;
            // An axis string is added only when first met, so the list size is the number of
            // distinct settings so far. Group 50 has two origins for each of three axis settings,
            // which gives the choices 1, 1, 2, 2, 3, 3.
            if (std::find(axesSeen.begin(), axesSeen.end(), axes) == axesSeen.end()) axesSeen.push_back(axes);
            EXPECT_EQ(SpaceGroupSettings[i].choice, static_cast<int>(axesSeen.size())) << "record " << i;
        }
        EXPECT_EQ(axesSeen[0], "") << "group " << g;
    }
}

struct SpaceGroupSettingsCase {
    int group;
    std::vector<std::pair<const char*, int>> settings;  // qualifier and choice, in record order
};

TEST(SpaceGroupTables, SettingsOfSelectedGroups)
{
    // The cases cover the different ways of numbering: choices that restart for each unique axis
    // (14), origins that share a choice (50, 85) and origins or cells that each take their own
    // (70, 125, 148).
    const std::vector<SpaceGroupSettingsCase> cases = {
        {1, {{"Origin-1", 1}}},
        {14, {{"B-Unique", 1}, {"B-Unique", 2}, {"B-Unique", 3}, {"C-Unique", 1}, {"C-Unique", 2}, {"C-Unique", 3}}},
        {50, {{"Origin-1", 1}, {"Origin-2", 1}, {"Origin-1", 2}, {"Origin-2", 2}, {"Origin-1", 3}, {"Origin-2", 3}}},
        {51, {{"Origin-1", 1}, {"Origin-1", 2}, {"Origin-1", 3}, {"Origin-1", 4}, {"Origin-1", 5}, {"Origin-1", 6}}},
        {70, {{"Origin-1", 1}, {"Origin-2", 2}}},
        {85, {{"Origin-1", 1}, {"Origin-2", 1}}},
        {125, {{"Origin-1", 1}, {"Origin-2", 2}}},
        {146, {{"Hexagonal", 1}, {"Rhombohedral", 1}}},
        {148, {{"Hexagonal", 1}, {"Rhombohedral", 2}}},
        {230, {{"Origin-1", 1}}},
    };
    for (const SpaceGroupSettingsCase& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.group));
        // Must stop on a mismatch, because the loop below would otherwise read into the next
        // group's records.
        ASSERT_EQ(TablesSettingCount(c.group), static_cast<int>(c.settings.size()));
        const int first = SpaceGroupIndex[c.group].firstSetting;
        for (std::size_t k = 0; k < c.settings.size(); ++k) {
            EXPECT_STREQ(SpaceGroupSettings[first + k].qualifier, c.settings[k].first);
            EXPECT_EQ(SpaceGroupSettings[first + k].choice, c.settings[k].second);
        }
    }
    const int g50 = SpaceGroupIndex[50].firstSetting;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(SpaceGroupSettings[g50 + k].standardNumber, 50);
    const int g51 = SpaceGroupIndex[51].firstSetting;
    EXPECT_EQ(SpaceGroupSettings[g51].standardNumber, 51);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(SpaceGroupSettings[g51 + k].standardNumber, 0);

    const SpaceGroupSetting& r3h = SpaceGroupSettings[SpaceGroupIndex[146].firstSetting];
    const SpaceGroupSetting& r3r = SpaceGroupSettings[SpaceGroupIndex[146].firstSetting + 1];
    // The hexagonal cell of group 146 is centred and has three times the volume of the
    // rhombohedral one, so its list needs more generators to describe the same group.
    EXPECT_EQ(r3h.generatorCount, 4);
    EXPECT_EQ(r3r.generatorCount, 2);

    int largest = 0;
    std::set<int> groupsWithEight;
    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        largest = std::max<int>(largest, SpaceGroupSettings[i].generatorCount);
        if (SpaceGroupSettings[i].generatorCount == 8) groupsWithEight.insert(SpaceGroupSettings[i].number);
    }
    EXPECT_EQ(largest, 8);
    // The extra parentheses keep the commas of the braced list from being taken as macro argument
    // separators.
    EXPECT_EQ(groupsWithEight, (std::set<int>{225, 226, 227, 228}));
}
