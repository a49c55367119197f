// The operations text (Add blocks, space-group blocks, the engine's reading of them, the history
// behind Undo, Redo and Clear), the wizard's matrices and the space-group information texts.
#include "host/engine/CoordinateEngine.h"
#include "host/engine/SpaceGroupInfoText.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SymmetryOperationText.h"
#include "host/engine/SymmetryWizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lodrix;

namespace {

// Gives the braced lists in the tests a type. The nine rotation texts run row by row, and
// translation[i] becomes the last value of row i in the block.
OperationBoxes Boxes(std::array<std::string, 9> rotation, std::array<std::string, 3> translation)
{
    return {rotation, translation};
}

// Shared by several tests; one that needs a different value changes a copy.
const OperationBoxes kIdentityBoxes = Boxes({"1", "0", "0", "0", "1", "0", "0", "0", "1"}, {"0", "0", "0"});

TEST(SymmetryOperationsTest, AddBlockPadsEachValueToSixCharacters)
{
    HostMessage error;
    // "%" heads a block in fractional coordinates and "#" one in Cartesian coordinates. A value is
    // padded to six characters and followed by one blank, so "1" takes seven places; the last
    // value of a row gets neither. The leading line end lets blocks be joined without anything
    // between them.
    EXPECT_EQ(MakeOperationBlock(OperationFrame::Fractional, kIdentityBoxes, &error),
              "\n%\n1      0      0      0\n0      1      0      0\n0      0      1      0\n");
    // "0.7071067811865476" is longer than six characters and is written in full, with just the one
    // blank after it. Nothing is cut, so no digits are lost.
    EXPECT_EQ(MakeOperationBlock(OperationFrame::Cartesian,
                                 Boxes({"-1", "0", "0", "0", "0.7071067811865476", "0", "0", "0", "1"}, {"0.5", "0", "2"}),
                                 &error),
              "\n#\n-1     0      0      0.5\n0      0.7071067811865476 0      0\n0      0      1      2\n");
}

TEST(SymmetryOperationsTest, ValuesThatAreNoNumbersAreRefusedOnAdd)
{
    // The whole text has to be one finite number: a fraction, a second number, a trailing letter,
    // an empty box and "nan" are all refused.
    for (const char* bad : {"", "x", "1/2", "1 2", "nan", "0.5a"}) {
        OperationBoxes boxes = kIdentityBoxes;
        // The other eleven boxes stay valid, so the refusal and the text quoted in its message can
        // only come from this one.
        boxes.translation[1] = bad;
        HostMessage error;
        EXPECT_FALSE(MakeOperationBlock(OperationFrame::Fractional, boxes, &error).has_value()) << bad;
        EXPECT_EQ(error.english, NotANumberMessage(bad).english);
    }
}

TEST(SymmetryOperationsTest, SpaceGroupBlocksReadBackAsTheGroupsOperations)
{
    const SpaceGroupRecord fm3m(225);
    const std::string text = SpaceGroupOperationsText(fm3m, 1);
    // The 117 characters are 3 for the frame mark and its line ends, 76 for the first row (four
    // values of 18, three blanks, a line end) and 38 for two values of the second row. These
    // blocks use sixteen decimals instead of the padding of the Add blocks.
    EXPECT_EQ(text.substr(0, 117), "\n%\n1.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000\n"
                                   "0.0000000000000000 1.0000000000000000 ");
    HostMessage error;
    const auto operations = ParseOperations(OperationsFileText(text), &error);
    ASSERT_TRUE(operations.has_value());
    // 48 operations times the 4 centring translations of a face-centred lattice.
    ASSERT_EQ(operations->size(), 192u);
    for (int k = 0; k < 192; ++k)
        for (int i = 0; i < 3; ++i) {
            // In the record, values 0 to 8 are the rotation row by row and 9 to 11 the
            // translation, so 3 * i + j below is row i, column j. The first argument is the
            // setting, counted from 1.
            EXPECT_EQ((*operations)[k].translation[i], fm3m.GetOperationValue(1, k, 9 + i));
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ((*operations)[k].rotation.m[i][j], fm3m.GetOperationValue(1, k, 3 * i + j));
        }
    // Thirds are written to sixteen decimals and read back within the engine's needs.
    const std::string r3 = SpaceGroupOperationsText(SpaceGroupRecord(146), 2);
    // The double nearest to 2/3 lies slightly below it, so sixteen decimals end in 6 and not in 7.
    // The line end in the pattern ties the match to the last column, the translation.
    EXPECT_NE(r3.find("0.6666666666666666\n"), std::string::npos);
    EXPECT_NE(r3.find("0.3333333333333333\n"), std::string::npos);
    // Windows line ends and two groups added in a row (more than 192 operations) read the same.
    std::string crlf;
    // Doubling the text imitates adding the group twice, and each line end becomes a carriage
    // return with a line feed. The count below must then be 2 * 192 = 384.
    for (char c : text + text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ParseOperations(OperationsFileText(crlf), &error)->size(), 384u);
}

TEST(SymmetryOperationsTest, AnEmptyListLeavesTheStructureUnchanged)
{
    // Even without operations the engine gets the END line that closes the list.
    EXPECT_EQ(OperationsFileText(""), "\nEND");
    const std::string job = MakeJobText("#p\n\nt\n\n0 1\nC 0.1 0.2 0.3\n");
    const TextResult result =
        RunCoordinateEngine({job, OperationsFileText(""), CoordinateKind::Fractional, {}, {1, 1, 1}, true, {}});
    ASSERT_TRUE(result.ok());
    // With no operations the atom has to come out once, not vanish. Just the end of the text is
    // compared, so the check does not depend on the header lines before it.
    EXPECT_TRUE(result.text.ends_with("\n0 1\nC          0.1000000   0.2000000   0.3000000\n"));
}

TEST(SymmetryOperationsTest, HistoryStepsThroughAddClearUndoAndRedo)
{
    OperationsHistory history("");
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    history.Add("A");
    history.Add("B");
    history.Add("C");
    EXPECT_EQ(history.Text(), "ABC");
    // Each Undo takes back one Add, so two of them lead from "ABC" to "A" and leave "AB" and "ABC"
    // to be redone.
    history.Undo();
    history.Undo();
    EXPECT_EQ(history.Text(), "A");
    EXPECT_TRUE(history.CanRedo());
    history.Clear();  // a new step: the third Add can no longer be redone
    EXPECT_EQ(history.Text(), "");
    EXPECT_FALSE(history.CanRedo());
    // The text is already empty, so a second Clear would have nothing to do.
    EXPECT_FALSE(history.CanClear());
    // Clear is a step like any other: Undo brings back "A", and the Redo after it clears again.
    history.Undo();
    EXPECT_EQ(history.Text(), "A");
    history.Redo();
    EXPECT_EQ(history.Text(), "");
    EXPECT_FALSE(history.CanRedo());
    // The steps are now "", "A" and "", with the last one current. The first Undo gives "A" and
    // the second the starting text, where CanUndo turns false.
    history.Undo();
    history.Undo();
    EXPECT_EQ(history.Text(), "");
    EXPECT_FALSE(history.CanUndo());
    history.Redo();
    EXPECT_TRUE(history.CanUndo());

    OperationsHistory kept("\n%\nkept");  // a second run starts from the kept text
    EXPECT_EQ(kept.Text(), "\n%\nkept");
    // The text a history starts with is no step, so Undo can never remove it.
    EXPECT_FALSE(kept.CanUndo());
    for (int i = 0; i < 150; ++i)  // beyond the old 100 steps
        kept.Add("x");
    // As many undos as adds have to land exactly on the starting text; a history that dropped its
    // oldest steps would stop short, with some "x" left.
    for (int i = 0; i < 150; ++i)
        kept.Undo();
    EXPECT_EQ(kept.Text(), "\n%\nkept");
}

// Compares with the expected matrix and then tests the result on its own as an orthogonal matrix.
// A missing matrix ends this helper only; the calling test goes on with its next case.
void ExpectMatrix(const std::optional<Mat3>& m, const Mat3& expected, const char* what)
{
    ASSERT_TRUE(m.has_value()) << what;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m->m[i][j], expected.m[i][j], 1e-15) << what << " " << i << j;
    // Orthogonal with determinant +1 or -1.
    const Mat3 product = *m * Mat3{{{{m->m[0][0], m->m[1][0], m->m[2][0]},
                                     {m->m[0][1], m->m[1][1], m->m[2][1]},
                                     {m->m[0][2], m->m[1][2], m->m[2][2]}}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-15) << what;
    // Expanded along the first row. The absolute value is taken because rotations give +1, while
    // reflections and the inversion give -1.
    const double det = m->m[0][0] * (m->m[1][1] * m->m[2][2] - m->m[1][2] * m->m[2][1]) -
                       m->m[0][1] * (m->m[1][0] * m->m[2][2] - m->m[1][2] * m->m[2][0]) +
                       m->m[0][2] * (m->m[1][0] * m->m[2][1] - m->m[1][1] * m->m[2][0]);
    EXPECT_NEAR(std::fabs(det), 1.0, 1e-15) << what;
}

TEST(SymmetryOperationsTest, WizardMatrices)
{
    const Mat3 rotZ90{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
    ExpectMatrix(TypicalOperationMatrix(TypicalOperation::RotationZ, "90"), rotZ90, "rotation z 90");
    // The axis (0, 0, 2) is not of unit length and still has to give the same matrix as the
    // typical rotation, so the length of the axis must not matter.
    ExpectMatrix(CustomOperationMatrix(CustomOperation::Rotation, "90", "0", "0", "2"), rotZ90, "custom rotation");
    // A reflection has no angle, so the "45" must have no effect. The same goes for "abc" and "7"
    // in the inversions below.
    ExpectMatrix(TypicalOperationMatrix(TypicalOperation::ReflectionXY, "45"), Mat3{{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
                 "reflection xy");
    // The three texts after the angle are the normal of the mirror plane. For n = (1, 1, 0), I -
    // 2nn^T/(n.n) gives 1 - 2 * 1/2 = 0 on the first two diagonal places and -1 beside them, so x
    // and y swap and change sign.
    ExpectMatrix(CustomOperationMatrix(CustomOperation::Reflection, "0", "1", "1", "0"),
                 Mat3{{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}}}, "reflection 110");
    ExpectMatrix(TypicalOperationMatrix(TypicalOperation::Inversion, "abc"), Mat3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
                 "inversion");
    ExpectMatrix(CustomOperationMatrix(CustomOperation::Inversion, "7", "0", "0", "0"),
                 Mat3{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}}, "custom inversion");
    // An angle that is no number counts as 0, which makes the rotation the identity and not a
    // failure.
    ExpectMatrix(TypicalOperationMatrix(TypicalOperation::RotationX, "not a number"), Mat3::Identity(), "angle 0");
    // (1, 0, 0) turns to (0, 1, 0): counter-clockwise seen from the axis tip.
    const Mat3 r = *TypicalOperationMatrix(TypicalOperation::RotationZ, "90");
    EXPECT_NEAR((r * Vec3{1, 0, 0}).y, 1.0, 1e-15);
    // cos 90 degrees keeps its rounding error of about 6.1e-17 instead of being set to 0. The
    // narrow tolerance of 1e-30 pins that, where the 1e-15 used above would not notice.
    EXPECT_NEAR(r.m[0][0], 6.123233995736766e-17, 1e-30);
    // A zero vector names no plane and cannot be scaled to unit length, so there is no matrix to
    // return.
    EXPECT_FALSE(CustomOperationMatrix(CustomOperation::Reflection, "0", "0", "0", "0").has_value());
    // The other two components are 0, so with the unreadable one nothing is left to give the axis
    // a direction.
    EXPECT_FALSE(CustomOperationMatrix(CustomOperation::Rotation, "30", "0", "x", "0").has_value());
}

TEST(SymmetryOperationsTest, WizardValuesFillTheBoxesAndAddAsAnOperation)
{
    const Mat3 r = *TypicalOperationMatrix(TypicalOperation::RotationZ, "90");
    const std::array<std::string, 9> texts = WizardBoxTexts(r);
    // 6.1e-17 is more than half of the sixteenth decimal, 1e-16, so it rounds up and shows as a
    // final 1.
    EXPECT_EQ(texts[0], "0.0000000000000001");  // cos 90 degrees, about 6.1e-17
    // The texts run row by row: index 1 is row 0, column 1, the -sin of the angle, and index 3 is
    // the +sin of row 1.
    EXPECT_EQ(texts[1], "-1.0000000000000000");
    EXPECT_EQ(texts[3], "1.0000000000000000");
    EXPECT_EQ(texts[8], "1.0000000000000000");
    HostMessage error;
    // The nine texts go into the boxes unchanged, so the wizard's format must pass the number
    // check of MakeOperationBlock.
    const auto block = MakeOperationBlock(OperationFrame::Cartesian, {texts, {"0", "0", "0"}}, &error);
    ASSERT_TRUE(block.has_value());
    const auto operations = ParseOperations(OperationsFileText(*block), &error);
    ASSERT_EQ(operations->size(), 1u);
    EXPECT_EQ((*operations)[0].frame, OperationFrame::Cartesian);
    // Exact comparison, as "-1.0000000000000000" reads back as -1 without rounding.
    EXPECT_EQ((*operations)[0].rotation.m[0][1], -1.0);
}

TEST(SymmetryOperationsTest, WizardTexts)
{
    // The names are pinned letter by letter, spelling included, so any change to a label shows up
    // here.
    EXPECT_EQ(TypicalOperationNames(Language::English)[1], "Invertion");
    EXPECT_EQ(TypicalOperationNames(Language::English).size(), 8u);
    EXPECT_EQ(TypicalOperationNames(Language::Chinese)[7], "以xz面反映");
    EXPECT_EQ(CustomOperationNames(Language::English),
              (std::vector<std::string>{"Identity Operation", "Invertion", "Reflection", "Rotation"}));
    EXPECT_EQ(EnglishWizardTexts().angle, "Angle (Clockwise):");
}

TEST(SymmetryOperationsTest, InformationTexts)
{
    const std::vector<std::string> items = SpaceGroupListItems();
    ASSERT_EQ(items.size(), 230u);
    // The number is padded to 8 characters and the symbol to 12. The item at index i belongs to
    // group i + 1, so index 224 is group 225.
    EXPECT_EQ(items[0], "1       P1          ");
    EXPECT_EQ(items[224], "225     Fm-3m       ");

    const SpaceGroupRecord p1(1);
    // A group with one setting offers no choice, so the list is empty. Position 0 must still give
    // setting 1, because the texts below need a valid setting.
    EXPECT_TRUE(SettingListItems(p1).empty());
    EXPECT_EQ(SelectedSetting(SettingListItems(p1), 0), 1);
    EXPECT_EQ(WyckoffText(p1, 1), "Multiplicity Letter Symmetry \n      1              a          1\n"
                                  "Coordinates (General Positions):\n (x,y,z)\n\n");
    EXPECT_EQ(GeneralPositionsText(p1, 1), "1     ( x,y,z )\n");
    EXPECT_EQ(SchoenfliesLabel(p1, Language::English), "Schonflies notation: C1-1");
    EXPECT_EQ(SchoenfliesLabel(p1, Language::Chinese), "Schonflies标记：C1-1");
    EXPECT_EQ(CrystalSystemLabel(p1, Language::English), "Crystal system: Triclinic");
    EXPECT_EQ(CrystalSystemLabel(p1, Language::Chinese), "晶系：三斜");

    const SpaceGroupRecord p21c(14);
    const std::vector<std::string> settings = SettingListItems(p21c);
    EXPECT_EQ(settings, (std::vector<std::string>{"unique axis b", "unique axis c"}));
    // List positions count from 0 and settings from 1, so position 1 is setting 2.
    EXPECT_EQ(SelectedSetting(settings, 1), 2);
    const std::string general = GeneralPositionsText(p21c, 2);
    // The inner find gives the first line end and the outer one the second, so the substring is
    // the first two lines without the final line end.
    EXPECT_EQ(general.substr(0, general.find('\n', general.find('\n') + 1)), "1     ( x,y,z )\n2     ( -x+1/2,-y,z+1/2 )");

    const SpaceGroupRecord im3m(229);
    const std::string wyckoff = WyckoffText(im3m, 1);
    // The centring translations of the body-centred lattice stand once at the head of each block,
    // and the positions after them are listed without them.
    EXPECT_NE(wyckoff.find("Coordinates (General Positions):\n(0,0,0)+ (1/2,1/2,1/2)+ \n (x,y,z)"), std::string::npos);
    EXPECT_NE(wyckoff.find("Coordinates (Special Positions):\n(0,0,0)+ (1/2,1/2,1/2)+ \n"), std::string::npos);
    int lines = 0;
    const std::string positions = GeneralPositionsText(im3m, 1);
    for (char c : positions)
        lines += c == '\n';
    // Here the centring is written out instead: 48 operations times 2 translations give 96 lines,
    // one for each position.
    EXPECT_EQ(lines, 96);
    EXPECT_EQ(MakeSpaceGroupInfoTexts(Language::English).groupLabel,
              "Please select space group by table name (Herman-Maugin): ");
    EXPECT_EQ(MakeSpaceGroupInfoTexts(Language::Chinese).title, "空间群信息");
}

}  // namespace
