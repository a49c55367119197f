// The pile-up, matrices, wizard and space-group dialogs hand what the user chose to the
// engine's logic: counts to the pile-up, operations to the coordinate engine, the wizard's
// matrix to the rotation boxes, a group's operations to the operations text.
#include "host/dialogs/PileUpDialog.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"
#include "host/dialogs/SymmetryWizardDialog.h"
#include "host/dialogs/tests/DialogTestSupport.h"
#include "host/engine/CentreToOrigin.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SymmetryOperationList.h"
#include "host/engine/SymmetryWizard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace DialogEngineTest {

using namespace Lodrix;

// The checks here are not fatal: after a failure the caller still gets the rows read so far, so
// each test checks the number of atoms itself. The error text is printed only when there is an
// error.
std::vector<JobAtom> ResultAtoms(const TextResult& result)
{
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->english : "");
    std::vector<JobAtom> atoms;
    EXPECT_TRUE(ReadAtomRows(result.text, atoms, nullptr));
    return atoms;
}

// The tolerance is needed because the cosine of 90 degrees comes out in floating point as about
// 6e-17, not as 0.
void ExpectMatrixNear(const Mat3& actual, const Mat3& expected)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-12) << i << "," << j;
}

TEST(PileUpDialog, TheTypedCountsPileUpThatManyCells)
{
    PileUpDialog dialog(nullptr, Language::English, {1, 1, 1});
    dialog.show();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(dialog.CountBox(axis)->text(), "1");
    // The spaces around the digits are deliberate: " 2" and "3 " must read as 2 and 3. The middle
    // box is left alone and keeps its 1.
    dialog.CountBox(0)->setText(" 2");
    dialog.CountBox(2)->setText("3 ");
    dialog.accept();
    ASSERT_FALSE(dialog.Cancelled());
    const CellCounts counts = dialog.Counts();
    EXPECT_EQ(counts.na, 2);
    EXPECT_EQ(counts.nb, 1);
    EXPECT_EQ(counts.nc, 3);

    const std::string work = DialogTest::WorkingFile("Na 0 0 0\nCl 0.5 0.5 0.5\n");
    const std::vector<JobAtom> atoms =
        ResultAtoms(PileUp(work, CoordinateKind::Fractional, {5.6, 5.6, 5.6, 90, 90, 90}, counts));
    // Two atoms in each of 2 * 1 * 3 = 6 cells make 12.
    EXPECT_EQ(atoms.size(), 12u);
}

// The 9 typed into the second box must not reach Counts() after Cancel; the 5 passed in stands.
TEST(PileUpDialog, CancelKeepsTheCountsAsGiven)
{
    PileUpDialog dialog(nullptr, Language::Chinese, {4, 5, 6});
    dialog.show();
    dialog.CountBox(1)->setText("9");
    dialog.reject();
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_EQ(dialog.Counts().nb, 5);
}

TEST(SymmetryMatricesDialog, AddWritesTheBlockOfTheBoxesAndOkHandsItToTheEngine)
{
    SymmetryMatricesDialog dialog(nullptr, Language::English, {});
    dialog.show();
    dialog.OnAdd();
    // A fresh dialog starts with the identity in the rotation boxes and zeros in the translation
    // boxes. Each row of the block holds three rotation values and then that axis's translation.
    const std::string identity = "\n%\n1      0      0      0\n0      1      0      0\n0      0      1      0\n";
    EXPECT_EQ(dialog.OperationsBox()->toPlainText().toStdString(), identity);

    // The inversion through the cell's corner, folded back into the cell.
    for (int i : {0, 4, 8})
        dialog.RotationBox(i)->setText("-1");
    // The boxes are numbered row by row, so 0, 4 and 8 are the diagonal. This second Add appends
    // its block after the identity, which makes two operations.
    dialog.OnAdd();
    dialog.accept();
    ASSERT_FALSE(dialog.Cancelled());
    EXPECT_TRUE(dialog.KeepInCell());
    const std::optional<std::vector<SymmetryOperation>> operations = ParseOperations(dialog.OperationsText(), nullptr);
    ASSERT_TRUE(operations);
    ASSERT_EQ(operations->size(), 2u);
    // Operation 1 is the second block, and m[1][1] is the value typed into box 4.
    EXPECT_EQ((*operations)[1].rotation.m[1][1], -1.0);

    const std::string job = MakeJobText(DialogTest::WorkingFile("Si 0.1 0.2 0.3\n"));
    const std::string operationsFile = OperationsFileText(dialog.OperationsText());
    const std::vector<JobAtom> atoms = ResultAtoms(RunCoordinateEngine(
        {job, operationsFile, CoordinateKind::Fractional, {5, 5, 5, 90, 90, 90}, {1, 1, 1}, dialog.KeepInCell(), {}}));
    ASSERT_EQ(atoms.size(), 2u);
    // Atom 0 is the image under the identity and atom 1 the one under the inversion. Its x goes
    // from 0.1 to -0.1 and is folded to 0.9; its z goes from 0.3 to -0.3 and then to 0.7.
    EXPECT_NEAR(atoms[1].position.x, 0.9, 1e-6);
    EXPECT_NEAR(atoms[1].position.z, 0.7, 1e-6);
}

TEST(SymmetryMatricesDialog, UndoRedoAndClearFollowTheHistory)
{
    SymmetryMatricesDialog dialog(nullptr, Language::English, {});
    dialog.show();
    EXPECT_FALSE(dialog.UndoButton()->isEnabled());
    EXPECT_FALSE(dialog.RedoButton()->isEnabled());
    // Three Adds give the states empty, one, two and three blocks. Two Undos go back to one block,
    // and Clear then puts an empty state after it, dropping the states with two and three. Undo
    // returns to one block and Redo to the cleared text, which is the end of the history.
    for (int i = 0; i < 3; ++i)
        dialog.OnAdd();
    dialog.OnUndo();
    dialog.OnUndo();
    dialog.OnClear();
    dialog.OnUndo();
    dialog.OnRedo();
    EXPECT_EQ(dialog.OperationsBox()->toPlainText(), "");
    EXPECT_FALSE(dialog.RedoButton()->isEnabled());
    // With an empty text there is nothing to clear.
    EXPECT_FALSE(dialog.ClearButton()->isEnabled());

    // From the cleared text the first Undo shows one block and the second the empty start, where
    // Undo has to be off. The Redo after them moves forward by one state, so Undo is available
    // again.
    dialog.OnUndo();
    dialog.OnUndo();
    EXPECT_FALSE(dialog.UndoButton()->isEnabled());
    dialog.OnRedo();
    EXPECT_TRUE(dialog.UndoButton()->isEnabled());
}

TEST(SymmetryMatricesDialog, ASecondRunShowsTheKeptTextAndTranslation)
{
    const std::string kept = "\n#\n0 1 0 0.5\n1 0 0 0\n0 0 1 0\n";
    SymmetryMatricesDialog dialog(nullptr, Language::English, {kept, {0.5, 0.25, -1}, CoordinateKind::Cartesian});
    dialog.show();
    // The kept text is the starting point of the new history and not a step in it, which is why
    // Undo is off although the box is filled.
    EXPECT_EQ(dialog.OperationsBox()->toPlainText().toStdString(), kept);
    EXPECT_FALSE(dialog.UndoButton()->isEnabled());
    EXPECT_EQ(dialog.TranslationBox(0)->text(), "0.5");
    EXPECT_EQ(dialog.TranslationBox(1)->text(), "0.25");
    EXPECT_EQ(dialog.TranslationBox(2)->text(), "-1");
    // The structure is Cartesian, so folding into the cell is neither offered nor ticked.
    EXPECT_FALSE(dialog.KeepInCellBox()->isEnabled());
    EXPECT_FALSE(dialog.KeepInCellBox()->isChecked());
    // A translation typed without Add is still returned by OK, while the operations text stays as
    // it was.
    dialog.TranslationBox(2)->setText("0.75");
    dialog.accept();
    EXPECT_FALSE(dialog.KeepInCell());
    EXPECT_EQ(dialog.Translation().z, 0.75);
    EXPECT_EQ(dialog.OperationsText(), kept);
}

TEST(SymmetryMatricesDialog, TheWizardFillsTheRotationBoxes)
{
    SymmetryMatricesDialog dialog(nullptr, Language::English, {});
    dialog.show();
    // The handler must be set before OnWizard(), because the wizard is opened and closed within
    // that call.
    DialogTest::OnNextModal([](QWidget* modal) {
        auto* wizard = qobject_cast<SymmetryWizardDialog*>(modal);
        ASSERT_NE(wizard, nullptr);
        wizard->TypicalList()->setCurrentIndex(4);  // about z
        wizard->AngleBox()->setText("90");
        wizard->accept();
    });
    dialog.OnWizard();
    // The axis is not zero, so the optional holds a matrix and may be dereferenced. The expected
    // texts come from the same formatting function that the wizard uses.
    const std::array<std::string, 9> expected = WizardBoxTexts(*RotationMatrix({0, 0, 1}, 90));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(dialog.RotationBox(i)->text().toStdString(), expected[static_cast<std::size_t>(i)]);
        // The narrow box shows the number from its start: its sign and leading digit.
        EXPECT_EQ(dialog.RotationBox(i)->cursorPosition(), 0) << i;
    }
    // Box 1 is row 0, column 1, which is minus the sine of 90 degrees, written with 16 decimals.
    EXPECT_EQ(dialog.RotationBox(1)->text(), "-1.0000000000000000");

    // The wizard opens again where it was left.
    bool restored = false;
    // restored starts as false, so the test also fails when no wizard opens.
    DialogTest::OnNextModal([&](QWidget* modal) {
        auto* wizard = qobject_cast<SymmetryWizardDialog*>(modal);
        restored = wizard->TypicalList()->currentIndex() == 4 && wizard->AngleBox()->text() == "90";
    });
    dialog.OnWizard();
    EXPECT_TRUE(restored);

    // Item 1 of the unit list must give the block the Cartesian frame, which the parsed operation
    // shows below.
    dialog.UnitList()->setCurrentIndex(1);
    dialog.OnAdd();
    dialog.accept();
    const auto parsed = ParseOperations(dialog.OperationsText(), nullptr);
    ASSERT_TRUE(parsed && parsed->size() == 1);
    EXPECT_EQ(parsed->front().frame, OperationFrame::Cartesian);
    // The matrix has gone through the text of the boxes and of the operations block; the 16
    // decimals keep it within the tolerance.
    ExpectMatrixNear(parsed->front().rotation, *RotationMatrix({0, 0, 1}, 90));
}

TEST(SymmetryMatricesDialog, AddBySpaceGroupAppendsTheGroupsOperations)
{
    SymmetryMatricesDialog dialog(nullptr, Language::English, {});
    dialog.show();
    DialogTest::OnNextModal([](QWidget* modal) {
        auto* chooser = qobject_cast<SpaceGroupInfoDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        // The list counts from 0, so item 224 is group 225.
        chooser->GroupList()->setCurrentIndex(224);  // Fm-3m
        chooser->accept();
    });
    dialog.OnAddBySpaceGroup();
    // Adding a whole group enters the history just as Add does.
    EXPECT_TRUE(dialog.UndoButton()->isEnabled());
    dialog.accept();
    const auto operations = ParseOperations(dialog.OperationsText(), nullptr);
    ASSERT_TRUE(operations);
    // Fm-3m has 48 point operations and 4 centring translations, and 48 * 4 = 192: the text lists
    // the centred operations in full.
    EXPECT_EQ(operations->size(), 192u);
}

// The braces of state follow the order of WizardState: typical index, custom index, choice, angle,
// x, y, z.
struct WizardCase {
    const char* name;
    WizardState state;  // what the user leaves in the dialog
    Mat3 expected;
};

const Mat3 kRotationZ90{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};

// For the normal n = (1,1,0) the reflection is I - 2nn^T/(n.n) with n.n = 2: the first diagonal
// element is 1 - 2/2 = 0 and the one beside it 0 - 2/2 = -1. The axis (0,0,2) must give the same
// matrix as a unit vector along z. The inversion is given an angle and a vector that must have no
// effect.
std::vector<WizardCase> WizardCases()
{
    return {
        {"TypicalRotationZ90", {4, 0, 0, "90", "0", "0", "0"}, kRotationZ90},
        {"TypicalReflectionXY", {5, 0, 0, "0", "0", "0", "0"}, {{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}}},
        {"CustomReflection110", {0, 2, 1, "0", "1", "1", "0"}, {{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}}}},
        {"CustomRotationLongAxis", {0, 3, 1, "90", "0", "0", "2"}, kRotationZ90},
        {"InversionIgnoresTheBoxes", {1, 0, 0, "45", "3", "2", "1"}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}}},
    };
}

// The parameter cases run as Operations/Wizard, and the plain TEST cases further down as Wizard.
class Wizard : public testing::TestWithParam<WizardCase> {};

TEST_P(Wizard, OkBuildsTheMatrixAndKeepsTheState)
{
    const WizardCase& c = GetParam();
    SymmetryWizardDialog dialog(nullptr, Language::English, {});
    dialog.show();
    // click() emits the signal that switches the dialog to the custom list; setChecked() would
    // change only the button.
    if (c.state.choice == 1)
        dialog.CustomChoice()->click();
    dialog.TypicalList()->setCurrentIndex(c.state.typicalIndex);
    dialog.CustomList()->setCurrentIndex(c.state.customIndex);
    dialog.AngleBox()->setText(QString::fromStdString(c.state.angle));
    dialog.VectorBox(0)->setText(QString::fromStdString(c.state.x));
    dialog.VectorBox(1)->setText(QString::fromStdString(c.state.y));
    dialog.VectorBox(2)->setText(QString::fromStdString(c.state.z));
    dialog.accept();
    ASSERT_FALSE(dialog.Cancelled());
    ExpectMatrixNear(dialog.Matrix(), c.expected);
    // The state has to come back as entered, with the angle still as the typed text and not as a
    // reformatted number.
    EXPECT_EQ(dialog.State().choice, c.state.choice);
    EXPECT_EQ(dialog.State().customIndex, c.state.customIndex);
    EXPECT_EQ(dialog.State().angle, c.state.angle);

    // Opening again restores the choice, the lists and the boxes.
    SymmetryWizardDialog again(nullptr, Language::English, dialog.State());
    EXPECT_EQ(again.CustomChoice()->isChecked(), c.state.choice == 1);
    EXPECT_EQ(again.TypicalList()->currentIndex(), c.state.typicalIndex);
    // The z box is restored even where the operation does not use it, as with the "1" of the
    // inversion case.
    EXPECT_EQ(again.VectorBox(2)->text().toStdString(), c.state.z);
}

INSTANTIATE_TEST_SUITE_P(Operations, Wizard, testing::ValuesIn(WizardCases()),
                         [](const testing::TestParamInfo<WizardCase>& info) { return std::string(info.param.name); });

// The dialog is not shown here, as the enabled flags can be read without a visible window. It
// starts at the identity, so the angle is off; typical item 2, the rotation about x, turns it on.
TEST(Wizard, TheChoiceEnablesOnlyTheBoxesItUses)
{
    SymmetryWizardDialog dialog(nullptr, Language::English, {});
    EXPECT_TRUE(dialog.TypicalChoice()->isChecked());
    EXPECT_FALSE(dialog.CustomList()->isEnabled());
    EXPECT_FALSE(dialog.AngleBox()->isEnabled());
    dialog.TypicalList()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.AngleBox()->isEnabled());
    dialog.CustomChoice()->click();
    EXPECT_FALSE(dialog.TypicalList()->isEnabled());
    dialog.CustomList()->setCurrentIndex(2);  // reflection: a normal, no angle
    EXPECT_FALSE(dialog.AngleBox()->isEnabled());
    EXPECT_TRUE(dialog.VectorBox(0)->isEnabled());
    // Item 1 is the inversion, so the vector boxes that the reflection had enabled must be greyed
    // again.
    dialog.CustomList()->setCurrentIndex(1);
    EXPECT_FALSE(dialog.VectorBox(0)->isEnabled());
}

// The state passed in is a custom reflection with the angle "30". The "60" typed before Cancel
// must not show in State().
TEST(Wizard, CancelKeepsTheStateAsGiven)
{
    const WizardState given{3, 2, 1, "30", "1", "0", "0"};
    SymmetryWizardDialog dialog(nullptr, Language::Chinese, given);
    dialog.show();
    dialog.AngleBox()->setText("60");
    dialog.reject();
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_EQ(dialog.State().angle, "30");
}

// Group 1 has a single general position and no choice of setting, so the setting list stays empty
// and disabled. In Information mode Cancel is off, and OK hands over no operations.
TEST(SpaceGroupInfoDialog, StartsAtGroupOneWithItsPositions)
{
    SpaceGroupInfoDialog dialog(nullptr, Language::English, SpaceGroupDialogMode::Information);
    EXPECT_EQ(dialog.SelectedGroup(), 1);
    EXPECT_FALSE(dialog.SettingList()->isEnabled());
    EXPECT_EQ(dialog.SettingList()->count(), 0);
    EXPECT_EQ(dialog.GeneralPositionsBox()->toPlainText(), "1     ( x,y,z )\n");
    EXPECT_TRUE(dialog.WyckoffBox()->toPlainText().startsWith("Multiplicity Letter Symmetry \n      1"));
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.OperationsText().empty());
}

TEST(SpaceGroupInfoDialog, TheSecondSettingShowsItsOperations)
{
    SpaceGroupInfoDialog dialog(nullptr, Language::English, SpaceGroupDialogMode::Chooser);
    dialog.GroupList()->setCurrentIndex(13);  // P21/c
    // Settings are counted from 1 and list items from 0, so item 1 is setting 2.
    ASSERT_TRUE(dialog.SettingList()->isEnabled());
    EXPECT_EQ(dialog.SettingList()->itemText(1), "unique axis c");
    dialog.SettingList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.SelectedSetting(), 2);
    // Each position has its own line, so element 1 after the split is operation 2.
    EXPECT_EQ(dialog.GeneralPositionsBox()->toPlainText().split('\n')[1], "2     ( -x+1/2,-y,z+1/2 )");
    EXPECT_EQ(dialog.SchoenfliesLabel()->text(), "Schonflies notation: C2h-5");
    EXPECT_EQ(dialog.CrystalSystemLabel()->text(), "Crystal system: Monoclinic");

    dialog.GroupList()->setCurrentIndex(228);  // Im-3m: back to setting 1, centring shown
    EXPECT_EQ(dialog.SelectedSetting(), 1);
    EXPECT_TRUE(dialog.WyckoffBox()->toPlainText().contains("(0,0,0)+ (1/2,1/2,1/2)+ \n"));
    // One line for each position: 48 point operations times the 2 centring translations of a
    // body-centred cell.
    EXPECT_EQ(dialog.GeneralPositionsBox()->toPlainText().count('\n'), 96);
    dialog.accept();
    // In Chooser mode OK hands over the operations text. Item 228 must give the same text as group
    // 229 in setting 1, which shows that the setting chosen for the previous group was dropped.
    EXPECT_EQ(dialog.OperationsText(), SpaceGroupOperationsText(SpaceGroupRecord(229), 1));
}

}  // namespace DialogEngineTest
