// Symmetry and SymmetryOp: the three load forms, names, qualifier and choice, the operator list
// and its texts, copying.
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halcyne;

namespace {

// Gathers the names in list order, so that one comparison checks the count, the order and the text
// together. The result of GetSymmetryOp is used without a null check, which holds only because the
// index stays below GetNumSymmetryOps.
std::vector<std::string> SymmetryOpNames(const Symmetry& s)
{
    std::vector<std::string> names;
    for (int i = 0; i < s.GetNumSymmetryOps(); ++i) names.push_back(s.GetSymmetryOp(i)->GetName());
    return names;
}

}  // namespace

// Fixes the state before any load. Table number 0 marks an object without a group: even an
// out-of-range number loads as group 1, so 0 stays distinct from a fallback.
TEST(Symmetry, NewObject)
{
    const Symmetry s;
    EXPECT_EQ(s.GetTableNumber(), 0);
    EXPECT_EQ(s.GetNumSymmetryOps(), 0);
    EXPECT_EQ(s.GetChoice(), 1);
    EXPECT_EQ(s.GetQualifier(), Symmetry::Origin1);
    EXPECT_EQ(s.QualifierString(true), "Origin-1 Choice: 1");
    EXPECT_EQ(s.QualifierString(false), "Origin-1");
    EXPECT_EQ(s.GetName(), "");
    EXPECT_FALSE(s.IsChanged());
    EXPECT_EQ(s.GetCell(), nullptr);
}

TEST(Symmetry, NumberFormLoadsGroup14)
{
    Symmetry s;
    // An empty qualifier with choice 0 asks for no particular setting and gives the group's first
    // one, here B-Unique choice 1.
    ASSERT_TRUE(s.LoadSpaceGroup(14, "", 0));
    EXPECT_EQ(s.GetTableNumber(), 14);
    EXPECT_EQ(s.GetName(), "P21/C");
    EXPECT_EQ(s.GetLongName(), "P121/C1");
    EXPECT_EQ(s.GetAltName(), "C2H-5");
    std::string names[3];
    s.GetAllSymmetryNames(names);
    EXPECT_EQ(names[1], "P121/C1");
    EXPECT_EQ(s.GetQualifier(), Symmetry::BUnique);
    EXPECT_EQ(s.GetChoice(), 1);
    // The order matters as well as the content: other tests address these operators by index, and
    // index 1 is expected to be "-x,y+1/2,-z+1/2".
    EXPECT_EQ(SymmetryOpNames(s), (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}));
    // Each line of the texts ends in a space before the line break. OperatorText counts from 1,
    // while GetSymmetryOp counts from 0, so the line starting with 2 is the operator at index 1.
    EXPECT_EQ(s.InfoText(false), "Table Name: P21/C \r\nShoenflies: C2H-5 \r\nNumber of Positions 4 \r\n");
    EXPECT_EQ(s.OperatorText(),
              "1   x,y,z \r\n2   -x,y+1/2,-z+1/2 \r\n3   -x,-y,-z \r\n4   x,-y+1/2,z+1/2 \r\n");
    EXPECT_EQ(s.QualifierString(true), "B-Unique Choice: 1");

    // Out of range numbers are group 1.
    ASSERT_TRUE(s.LoadSpaceGroup(231, "", 0));
    EXPECT_EQ(s.GetTableNumber(), 1);
    EXPECT_EQ(s.GetNumSymmetryOps(), 1);
}

TEST(Symmetry, OperatorMatrixIsRowVectorLayout)
{
    Symmetry s;
    ASSERT_TRUE(s.LoadSpaceGroup(14, "", 0));
    const SymmetryOp* op = s.GetSymmetryOp(1);
    ASSERT_NE(op, nullptr);
    Matrix4x4 m;
    op->GetMatrix(m);
    // The translation stands in the last row because a point multiplies from the left as (x, y, z,
    // 1): y becomes y + 0.5 and z becomes -z + 0.5. Exact comparison works because 0, 1, -1 and
    // 0.5 have exact binary values.
    const double expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0.5, 0.5, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m(i, j), expected[i][j]) << i << j;

    Point3d out;
    // By hand: -0.1, then 0.2 + 0.5 = 0.7, then -0.3 + 0.5 = 0.2. The tolerance is needed because
    // the float inputs only approximate these decimals.
    op->Transform(Point3d(0.1f, 0.2f, 0.3f), out);
    EXPECT_NEAR(out.GetX(), -0.1, 1e-6);
    EXPECT_NEAR(out.GetY(), 0.7, 1e-6);
    EXPECT_NEAR(out.GetZ(), 0.2, 1e-6);

    Matrix3x3 rotation;
    Point3d translation;
    op->GetMatrix(rotation, translation);
    EXPECT_EQ(rotation(2, 2), -1.0);
    EXPECT_EQ(translation.GetY(), 0.5);
    EXPECT_EQ(translation.GetZ(), 0.5);
    EXPECT_EQ(op->GetDescription(true), "-x,y+1/2,-z+1/2");
    EXPECT_EQ(op->GetDescription(false), "");
    // Four operators fill indexes 0 to 3, so 4 is the first one past the end. Both sides of the
    // range must give null.
    EXPECT_EQ(s.GetSymmetryOp(4), nullptr);
    EXPECT_EQ(s.GetSymmetryOp(-1), nullptr);
}

// One row holds the three arguments of the load, then the expected group. There is no success
// column because every row must load, if only as P1.
struct SymmetryNameFormCase {
    const char* name;
    const char* qualifier;
    int choice;
    int tableNumber;
    const char* longName;
};

// Case and spaces in a symbol do not matter here: "p 21/c" finds group 14. The P1 result for
// "P21/c" comes from its choice 4, not from its spelling.
TEST(Symmetry, NameForm)
{
    const SymmetryNameFormCase cases[] = {
        {"14", "", 3, 14, "P121/C1"},       // a number: choice is not passed on
        {"C2h-5", "", 4, 14, "P1121/A"},
        {"P21/c", "", 4, 1, "P1"},          // one setting only: P1
        {"p 21/c", "", 0, 14, "P121/C1"},
        {"", "", 0, 1, "P1"},
        {"   ", "", 0, 1, "P1"},
        {"R-3", "Rhombohedral", 0, 148, "R-3"},
        {"Nonsense", "", 0, 1, "P1"},       // an unknown symbol still loads P1
        {"14 with a tail that makes this name far too long", "", 0, 1, "P1"},
    };
    for (const SymmetryNameFormCase& c : cases) {
        SCOPED_TRACE(c.name);
        Symmetry s;
        EXPECT_TRUE(s.LoadSpaceGroup(std::string(c.name), c.qualifier, c.choice));
        EXPECT_EQ(s.GetTableNumber(), c.tableNumber);
        EXPECT_EQ(s.GetLongName(), c.longName);
    }
    // Without a qualifier group 148 has 18 operators; the rhombohedral setting has 6. Choice 0 is
    // stored as the choice of the setting found, here 2.
    Symmetry r;
    ASSERT_TRUE(r.LoadSpaceGroup(std::string("R-3"), "Rhombohedral", 0));
    EXPECT_EQ(r.GetNumSymmetryOps(), 6);
    EXPECT_EQ(r.GetQualifier(), Symmetry::Rhombohedral);
    EXPECT_EQ(r.GetChoice(), 2);
}

// The flags loads and known are separate because an unknown group such as "231" still loads, as
// P1. Only a blank group fails to load, and it leaves the new object at number 0 with empty names.
struct SymmetryTextFormCase {
    const char* group;
    const char* setting;
    bool loads;
    bool known;
    int tableNumber;
    const char* longName;
};

TEST(Symmetry, TextForm)
{
    const SymmetryTextFormCase cases[] = {
        {"14", "C-Unique Choice: 2", true, true, 14, "P1121/N"},
        {"14", "C-Unique", true, true, 14, "P1121/A"},
        {"14", "", true, true, 14, "P121/C1"},
        {"14", "Nothing", true, true, 14, "P121/C1"},      // unknown setting: the first
        {"P21/c", "B-Unique Choice: 1", true, true, 14, "P121/C1"},
        {"P 21/c", "", true, false, 1, "P1"},              // the word "P" names nothing
        {"Fm-3m", "", true, true, 225, "FM-3M"},
        {"Pnnn", "Origin-2 Choice: 1", true, true, 48, "PNNN"},
        {"R-3", "Rhombohedral Choice: 2", true, true, 148, "R-3"},
        {"231", "", true, false, 1, "P1"},
        {"", "", false, false, 0, ""},
        {"   ", "Origin-1", false, false, 0, ""},
    };
    for (const SymmetryTextFormCase& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.setting);
        Symmetry s;
        EXPECT_EQ(s.LoadSpaceGroup(std::string(c.group), std::string(c.setting)), c.loads);
        EXPECT_EQ(Symmetry::IsKnownSpaceGroup(c.group, c.setting), c.known);
        EXPECT_EQ(s.GetTableNumber(), c.tableNumber);
        EXPECT_EQ(s.GetLongName(), c.longName);
    }

    // The setting text of QualifierString reads back as the same setting.
    Symmetry s, t;
    // Choice 3 makes the round trip meaningful: had the choice been lost on the way, "C-Unique"
    // alone would give P1121/A instead of P1121/B.
    ASSERT_TRUE(s.LoadSpaceGroup(std::string("14"), std::string("C-Unique Choice: 3")));
    ASSERT_TRUE(t.LoadSpaceGroup(std::to_string(s.GetTableNumber()), s.QualifierString(true)));
    EXPECT_EQ(t.GetLongName(), "P1121/B");

    // Texts beyond their limits name nothing; they are not cut short.
    EXPECT_FALSE(Symmetry::IsKnownSpaceGroup(std::string(130, 'P'), ""));
    // The setting is 18 characters plus 120 spaces. Cutting it short would still select P1121/N,
    // so getting the first setting, P121/C1, proves that the whole text was rejected.
    ASSERT_TRUE(s.LoadSpaceGroup(std::string("14"), "C-Unique Choice: 2" + std::string(120, ' ')));
    EXPECT_EQ(s.GetLongName(), "P121/C1");
}

// Group 14 is loaded first so that a partial reset would show. Only a blank group can test this,
// since an unknown one replaces the contents with P1.
TEST(Symmetry, FailedTextLoadChangesNothing)
{
    Symmetry s;
    ASSERT_TRUE(s.LoadSpaceGroup(14, "", 0));
    EXPECT_FALSE(s.LoadSpaceGroup(std::string(""), std::string("")));
    EXPECT_EQ(s.GetTableNumber(), 14);
    EXPECT_EQ(s.GetNumSymmetryOps(), 4);
}

TEST(Symmetry, EditingOperatorsSetsChanged)
{
    Symmetry s;
    ASSERT_TRUE(s.LoadSpaceGroup(14, "", 0));
    // Later operators move down one place, so the former index 2 is found at index 1 afterwards.
    s.RemoveSymmetryOp(1);
    EXPECT_EQ(s.GetNumSymmetryOps(), 3);
    EXPECT_TRUE(s.IsChanged());
    EXPECT_EQ(s.GetSymmetryOp(1)->GetName(), "-x,-y,-z");
    ASSERT_TRUE(s.LoadSpaceGroup(2, "", 0));
    EXPECT_EQ(s.GetNumSymmetryOps(), 2);
    // Loading another group replaces the operators but does not clear the changed flag set by the
    // earlier edit.
    EXPECT_TRUE(s.IsChanged());

    Symmetry t;
    ASSERT_TRUE(t.LoadSpaceGroup(14, "", 0));
    SymmetryOp replacement;
    replacement.SetName("y,x,z");
    t.ReplaceSymmetryOp(0, replacement);
    EXPECT_EQ(t.GetSymmetryOp(0)->GetName(), "y,x,z");
    EXPECT_TRUE(t.IsChanged());
    t.RemoveSymmetryOp(9);  // out of range: nothing
    EXPECT_EQ(t.GetNumSymmetryOps(), 4);
    t.ClearSymmetryOps();
    EXPECT_EQ(t.GetNumSymmetryOps(), 0);
    EXPECT_TRUE(t.IsChanged());
}

TEST(Symmetry, CopyConstructorCopiesStaticDataAssignmentAlsoOperators)
{
    Symmetry s;
    ASSERT_TRUE(s.LoadSpaceGroup(14, "C-Unique", 2));
    // The two numbers differ from each other so that a copy which swapped the lattice and center
    // types would fail.
    s.SetLatticeType(static_cast<Symmetry::LatticeType>(3));
    s.SetCenterType(static_cast<Symmetry::SymCenterType>(5));

    const Symmetry copy(s);
    // A copy-constructed object names its group but holds no operators, so code that needs them
    // must use assignment instead.
    EXPECT_EQ(copy.GetNumSymmetryOps(), 0);
    EXPECT_EQ(copy.GetTableNumber(), 14);
    EXPECT_EQ(copy.GetLongName(), "P1121/N");
    EXPECT_EQ(copy.GetQualifier(), Symmetry::CUnique);
    EXPECT_EQ(copy.GetChoice(), 2);
    EXPECT_EQ(copy.GetLatticeType(), 3);
    EXPECT_EQ(copy.GetCenterType(), 5);

    Symmetry assigned;
    assigned = s;
    EXPECT_EQ(SymmetryOpNames(assigned), SymmetryOpNames(s));
    // Assignment makes operators of its own; equal names with different addresses show that the
    // two lists are not shared.
    EXPECT_NE(assigned.GetSymmetryOp(0), s.GetSymmetryOp(0));
    // Self-assignment must keep the list: clearing the target before reading the source would
    // leave no operators.
    assigned = assigned;
    EXPECT_EQ(assigned.GetNumSymmetryOps(), 4);
}

TEST(Symmetry, QualifiersAndLists)
{
    Symmetry s;
    s.EncodeQualifiers("B-Unique Choice: 2");
    EXPECT_EQ(s.GetQualifier(), Symmetry::BUnique);
    EXPECT_EQ(s.GetChoice(), 2);
    s.EncodeQualifiers("A-Unique");
    EXPECT_EQ(s.GetQualifier(), Symmetry::AUnique);
    // A text without a choice leaves the earlier choice, 2, in place.
    EXPECT_EQ(s.GetChoice(), 2);
    s.EncodeQualifiers("b-unique Choice: 1");
    // Matching is case-sensitive here: the lower-case qualifier falls back to Origin1, and its
    // "Choice: 1" is not taken over either.
    EXPECT_EQ(s.GetQualifier(), Symmetry::Origin1);
    EXPECT_EQ(s.GetChoice(), 2);
    s.SetQualifier(static_cast<Symmetry::SymQualifier>(9));
    EXPECT_EQ(s.QualifierString(false), "");

    std::vector<std::string> lines;
    EXPECT_EQ(Symmetry::GetSymmetryIndex(lines, Symmetry::SpaceGroups), 230);
    EXPECT_EQ(lines[13], "14   P21/C");
    // The vector still holds the 230 space groups at this point. Finding "17 P6MM" at index 16
    // shows that the call starts the list afresh instead of appending.
    EXPECT_EQ(Symmetry::GetSymmetryIndex(lines, static_cast<Symmetry::SymType>(2)), 17);
    EXPECT_EQ(lines[16], "17 P6MM");
    lines.clear();
    EXPECT_EQ(Symmetry::GetSymmetryQualifiers("14", lines), 6);
    EXPECT_EQ(lines[5], "C-Unique Choice: 3");
}

TEST(Symmetry, OperatorCounts)
{
    // The counts include the centring translations: 225 has 48 operations times 4 for face
    // centring, 192 in all, and 148 has 6 times 3, or 18, in its default hexagonal setting.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {14, 4}, {148, 18}, {225, 192}, {230, 96}};
    for (const auto& [group, count] : cases) {
        Symmetry s;
        ASSERT_TRUE(s.LoadSpaceGroup(group, "", 0));
        EXPECT_EQ(s.GetNumSymmetryOps(), count) << group;
    }
}
