// Look-ups by number and by name, symbol normalisation, operator order and texts, name lists.
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Halcyne;

namespace {

// Follows a space group from the number or name a caller gives to a record of SpaceGroupSettings,
// and from there to its operators and their texts. The two FindSetting look-ups return a reference
// into that table and also write the static m_currentSetting, so the tests check it straight after
// each call. SymTableEntry joins look-up and operator building in one object. A look-up that fails
// still yields a usable record, P1 at index 1, and only the found flag tells the difference. The
// list functions write into a vector that the caller owns.
std::vector<std::string> EntryOperatorTexts(const SymTableEntry& entry)
{
    std::vector<std::string> texts;
    for (const BuiltOperator& op : entry.m_operators) texts.push_back(op.text);
    return texts;
}

// The index is a pointer difference, so the argument must be a reference into the table itself;
// for a copy of a record the result would be meaningless.
int SettingRecordIndex(const SpaceGroupSetting& s)
{
    return static_cast<int>(&s - SpaceGroupSettings);
}

}  // namespace

// With an empty qualifier, choice counts the group's records from 1; 0 or a number past the last
// record gives the first.
struct SpaceGroupNumberCase {
    int number;
    const char* qualifier;
    int choice;
    int group;
    const char* fullSymbol;
    bool found;
};

TEST(SpaceGroupBuilder, LookupByNumber)
{
    // A qualifier the group does not have, or one in the wrong case, is no failure here: the first
    // record is taken and found stays true. In these cases only a number outside 1 to 230 gives
    // false.
    const SpaceGroupNumberCase cases[] = {
        {14, "", 0, 14, "P121/C1", true},
        {14, "", 1, 14, "P121/C1", true},
        {14, "", 4, 14, "P1121/A", true},
        {14, "", 7, 14, "P121/C1", true},         // no seventh setting: the first
        {14, "C-Unique", 0, 14, "P1121/A", true},
        {14, "C-Unique", 2, 14, "P1121/N", true},
        {14, "c-unique", 0, 14, "P121/C1", true},  // qualifiers compare case-sensitively
        {14, "Origin-2", 0, 14, "P121/C1", true},
        {50, "Origin-2", 2, 50, "PCNA", true},
        {50, "", 4, 50, "PCNA", true},            // the fourth record, counted from 1
        {85, "Origin-2", 1, 85, "P4/N", true},
        {148, "Rhombohedral", 0, 148, "R-3", true},
        {230, "", 2, 230, "IA-3D", true},
        {0, "", 0, 1, "P1", false},
        {231, "", 0, 1, "P1", false},
        {-5, "Origin-1", 1, 1, "P1", false},
    };
    for (const SpaceGroupNumberCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " '" + c.qualifier + "' " + std::to_string(c.choice));
        // Starting from the opposite of the expected answer makes the test fail if the call never
        // writes the flag.
        bool found = !c.found;
        const SpaceGroupSetting& s = SpaceGroupBuilder::FindSettingByNumber(c.number, c.qualifier, c.choice, &found);
        EXPECT_EQ(s.number, c.group);
        EXPECT_STREQ(s.fullSymbol, c.fullSymbol);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(SpaceGroupBuilder::m_currentSetting, SettingRecordIndex(s));
    }
    EXPECT_EQ(SettingRecordIndex(SpaceGroupBuilder::FindSettingByNumber(14, "", 0)), 49);
    // The symbol does not tell which origin was taken, so the record's own qualifier and choice
    // are checked as well.
    const SpaceGroupSetting& o2 = SpaceGroupBuilder::FindSettingByNumber(50, "Origin-2", 2);
    EXPECT_STREQ(o2.qualifier, "Origin-2");
    EXPECT_EQ(o2.choice, 2);
}

// The expected result is a record index, since several records can share a symbol or a group; a
// failed look-up expects 1.
struct SpaceGroupNameCase {
    const char* name;
    const char* qualifier;
    int choice;
    int record;
    bool found;
};

TEST(SpaceGroupBuilder, LookupByName)
{
    const int g14 = SpaceGroupIndex[14].firstSetting;
    // Names are stricter than numbers: a qualifier in the wrong case or a choice beyond the
    // matching candidates fails instead of falling back to the first. The length limit applies
    // before blanks and underscores are dropped, so a 28-character spelling of a known symbol is
    // refused.
    const SpaceGroupNameCase cases[] = {
        {"p 21/c", "", 0, 49, true},
        {"C2h-5", "", 0, g14, true},
        {"C2h-5", "", 4, g14 + 3, true},   // the fourth candidate
        {"P21/b", "", 0, g14 + 5, true},
        {"P21/c", "", 4, 1, false},        // one candidate only
        {"P11b", "", 0, SpaceGroupIndex[7].firstSetting + 5, true},  // the symbol P11B, not "P1-1"
        {"P1b", "", 0, SpaceGroupIndex[2].firstSetting, true},        // no symbol: the bar of "P-1"
        {"PB", "", 0, SpaceGroupIndex[7].firstSetting + 5, true},
        {"Ia-3d", "", 0, 482, true},
        {"R3b", "Rhombohedral", 0, SpaceGroupIndex[148].firstSetting + 1, true},
        {"R-3", "Hexagonal", 0, SpaceGroupIndex[148].firstSetting, true},
        {"R-3", "hexagonal", 0, 1, false},
        {"Pnnn", "Origin-2", 0, SpaceGroupIndex[48].firstSetting + 1, true},
        {"P1", "", 0, 1, true},
        {"", "", 0, 1, false},
        {"   ", "", 0, 1, false},
        {"XYZ", "", 0, 1, false},
        {"P 1 21/c 1", "", 0, 49, true},
        {"P       1       21/c       1", "", 0, 1, false},  // longer than 27 characters
        {"P 1 21/c 1 ________________", "", 0, 49, true},   // exactly 27
    };
    for (const SpaceGroupNameCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "' '" + c.qualifier + "' " + std::to_string(c.choice));
        bool found = !c.found;
        const SpaceGroupSetting& s = SpaceGroupBuilder::FindSettingByName(c.name, c.qualifier, c.choice, &found);
        EXPECT_EQ(SettingRecordIndex(s), c.record);
        EXPECT_EQ(found, c.found);
        // A failed look-up moves the current setting too, to record 1, so the previous one is not
        // kept.
        EXPECT_EQ(SpaceGroupBuilder::m_currentSetting, c.record);
    }
}

TEST(SpaceGroupBuilder, NormalizeSymbol)
{
    const std::pair<const char*, const char*> cases[] = {
        {"p 21/c", "P21/C"}, {"R3b", "R-3"},       {"Fm3bm", "FM-3M"}, {"P11b", "P1-1"},
        {"P6_3/m", "P63/M"}, {"P4(2)bc", "P42BC"}, {"I4B", "I-4"},     {"", ""},
        {"c2h-5", "C2H-5"},  {"Pb", "PB"},
    };
    // This step works on the text alone and knows no table: "P11b" becomes "P1-1", although a
    // look-up of that name finds P11B. The normalised form therefore cannot decide by itself
    // whether a "b" is a glide or a bar.
    for (const auto& [in, out] : cases) EXPECT_EQ(SpaceGroupBuilder::NormalizeSymbol(in), out) << in;
}

TEST(SpaceGroupBuilder, EntryOfGroup14)
{
    const SymTableEntry entry(14, "", 0);
    EXPECT_TRUE(entry.GroupFound());
    EXPECT_EQ(entry.m_number, 14);
    // The entry reports the choice of the record it found, not the 0 that was passed in.
    EXPECT_EQ(entry.m_choice, 1);
    EXPECT_EQ(entry.m_shortSymbol, "P21/C");
    EXPECT_EQ(entry.m_fullSymbol, "P121/C1");
    EXPECT_EQ(entry.m_schoenflies, "C2H-5");
    EXPECT_EQ(entry.m_qualifier, "B-Unique");
    EXPECT_EQ(entry.m_axes, "");
    // The order is checked along with the texts because images refer to an operator by its index;
    // in this group index 2 is the inversion -x,-y,-z.
    EXPECT_EQ(EntryOperatorTexts(entry), (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}));

    // Column-vector layout: rows hold rotation rows and the translation; row 3 is 0 0 0 1.
    const float expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0.5f}, {0, 0, -1, 0.5f}, {0, 0, 0, 1}};
    // Exact comparison works because 0, 1, -1 and 0.5 have exact float forms. Row 1 with 0.5 in
    // its last column reads y+1/2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(entry.m_operators[1].matrix[r][c], expected[r][c]) << r << c;

    // An unknown name still gives a complete entry for P1, so callers must ask GroupFound before
    // they trust the number.
    EXPECT_FALSE(SymTableEntry("nonsense", "", 0).GroupFound());
    EXPECT_EQ(SymTableEntry("nonsense", "", 0).m_number, 1);
}

struct BuiltOperatorTextCase {
    const char* symbol;
    const char* qualifier;
    std::vector<std::string> texts;
};

// In the rhombohedral R-3 case the second half repeats the first in the same order with all signs
// turned: z,x,y at index 1 returns as -z,-x,-y at index 4.
TEST(SpaceGroupBuilder, OperatorOrderAndTexts)
{
    const BuiltOperatorTextCase cases[] = {
        {"P1", "", {"x,y,z"}},
        {"P2212", "", {"x,y,z", "-x,y+1/2,-z", "-x,-y+1/2,z", "x,-y,-z"}},
        {"R-3", "Rhombohedral", {"x,y,z", "z,x,y", "y,z,x", "-x,-y,-z", "-z,-x,-y", "-y,-z,-x"}},
    };
    for (const BuiltOperatorTextCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(EntryOperatorTexts(SymTableEntry(c.symbol, c.qualifier, 0)), c.texts);
    }
}

TEST(SpaceGroupBuilder, UnreducedTranslationsAreWrittenAsTheyStand)
{
    // Translations of 1 or more are not brought back into the cell, so -x+1 stays as it is. The
    // count is four operators times two lattice points.
    const std::vector<std::string> i212121 = EntryOperatorTexts(SymTableEntry("I212121", "", 0));
    EXPECT_EQ(i212121.size(), 8u);
    EXPECT_NE(std::find(i212121.begin(), i212121.end(), "-x+1,-y+1/2,z+1"), i212121.end());

    const std::vector<std::string> fd2d = EntryOperatorTexts(SymTableEntry("FD2D", "", 0));
    EXPECT_EQ(fd2d.size(), 16u);
    // 5/4 has no fraction form in the text and is written as 1.250000, while 3/4 in the same
    // operator is written as a fraction.
    EXPECT_NE(std::find(fd2d.begin(), fd2d.end(), "x+1/4,y+1.250000,-z+3/4"), fd2d.end());

    const std::vector<std::string> r3h = EntryOperatorTexts(SymTableEntry("R-3", "Hexagonal", 0));
    EXPECT_EQ(r3h.size(), 18u);
    EXPECT_NE(std::find(r3h.begin(), r3h.end(), "x+2/3,y+1/3,z+1/3"), r3h.end());
}

struct BuiltOperatorFormatCase {
    float matrix[4][4];
    const char* text;
};

TEST(SpaceGroupBuilder, FormatOperator)
{
    // Translations near a known fraction are written as that fraction, so 0.166667 gives 1/6 and
    // -0.8333 gives -5/6; 0.1 matches none and gets six decimals. A coefficient of 1 or -1 shows
    // only its sign, but 0.5 is written out.
    const BuiltOperatorFormatCase cases[] = {
        {{{0, -1, 0, 0}, {1, -1, 0, 0}, {0, 0, 1, 1.0f / 3}, {0, 0, 0, 1}}, "-y,x-y,z+1/3"},
        {{{-1, 1, 0, -0.125f}, {0, 1, 0, 0.166667f}, {0, 0, -1, 0.875f}, {0, 0, 0, 1}}, "-x+y-1/8,y+1/6,-z+7/8"},
        {{{1, 0, 0, 0.1f}, {0, 1, 0, 1.0f}, {0, 0, 1, -0.8333f}, {0, 0, 0, 1}}, "x+0.100000,y+1,z-5/6"},
        {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "0.500000x,-0.500000y,z"},
        {{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "x,"},     // out of range ends the text
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}, "x,y "},   // empty last row
    };
    for (const BuiltOperatorFormatCase& c : cases) EXPECT_EQ(SpaceGroupBuilder::FormatOperator(c.matrix), c.text);
}

TEST(SpaceGroupBuilder, NameLists)
{
    std::vector<std::string> lines;
    ASSERT_EQ(SpaceGroupBuilder::ListSpaceGroups(lines), 230);
    ASSERT_EQ(lines.size(), 230u);
    // The number is padded to five columns here and to three in the plane-group list, so the names
    // line up.
    EXPECT_EQ(lines[0], "1    P1");
    EXPECT_EQ(lines[13], "14   P21/C");
    EXPECT_EQ(lines[229], "230  IA-3D");

    // The vector still holds 230 lines at this point, so a size of 17 shows that this list
    // replaces the old content, unlike ListSettings.
    ASSERT_EQ(SpaceGroupBuilder::ListPlaneGroups(lines), 17);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "1  P1");
    EXPECT_EQ(lines[16], "17 P6MM");
}

TEST(SpaceGroupBuilder, ListSettings)
{
    std::vector<std::string> lines;
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("14", lines), 6);
    EXPECT_EQ(lines, (std::vector<std::string>{"B-Unique Choice: 1", "B-Unique Choice: 2", "B-Unique Choice: 3",
                                               "C-Unique Choice: 1", "C-Unique Choice: 2", "C-Unique Choice: 3"}));

    // Lines are written from position 0 on without emptying the array.
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("  P112/M extra", lines), 1);
    // Leading blanks are skipped and the text ends at the next blank, so "P112/M" is looked up.
    // One line is written over the first of the six old ones; callers must go by the returned
    // count, not by the size.
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "C-Unique Choice: 1");
    EXPECT_EQ(lines[1], "B-Unique Choice: 2");

    // Without this, the four lines left behind the two new ones would break the comparison of the
    // whole vector.
    lines.clear();
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("148", lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"Hexagonal Choice: 1", "Rhombohedral Choice: 2"}));

    lines = {"kept"};
    // A blank or empty text counts as no match and must leave the caller's lines untouched.
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("   ", lines), 0);
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("", lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});

    lines.clear();
    EXPECT_EQ(SpaceGroupBuilder::ListSettings("230", lines), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"Origin-1 Choice: 1"});
}
