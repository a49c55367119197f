// Every box that takes a number refuses text that is not one with a message, and the dialog
// stays open with nothing handed on.
#include "host/dialogs/PileUpDialog.h"
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"
#include "host/dialogs/SymmetryWizardDialog.h"
#include "host/dialogs/tests/DialogTestSupport.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/SymmetryOperationText.h"
#include "host/engine/SymmetryWizard.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace DialogNumbersTest {

using namespace Lodrix;

// Pairs a way to build a dialog with an action that types bad text and presses a button, then runs
// the pairs through one parameterised body that checks the message, the visibility and the result.
// Rows hold factories and not dialogs, so a widget exists only while its own test runs. Two plain
// tests follow: one checks that stored values survive a refusal, the other lets the real message
// box open where the rest capture its text.
struct RefusalCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    std::function<void(QDialog&)> typeAndPress;  // puts the bad text in and presses the button
    std::string message;
};

// These casts are unchecked, so a row must pair a factory with an action written for the same
// dialog class; a mismatch would be undefined behaviour, not a failed test.
PileUpDialog& AsPileUp(QDialog& d) { return static_cast<PileUpDialog&>(d); }
SymmetryMatricesDialog& AsMatrices(QDialog& d) { return static_cast<SymmetryMatricesDialog&>(d); }
SymmetryWizardDialog& AsWizard(QDialog& d) { return static_cast<SymmetryWizardDialog&>(d); }
PointGroupDialog& AsPointGroup(QDialog& d) { return static_cast<PointGroupDialog&>(d); }

// The language is captured by value because the lambda runs long after this call has returned. The
// starting counts 2, 2, 2 are valid, so a refusal can come only from the box a row overwrites.
std::function<std::unique_ptr<QDialog>()> PileUp(Language l)
{
    return [l] { return std::unique_ptr<QDialog>(new PileUpDialog(nullptr, l, {2, 2, 2})); };
}
std::function<std::unique_ptr<QDialog>()> Matrices()
{
    return [] { return std::unique_ptr<QDialog>(new SymmetryMatricesDialog(nullptr, Language::English, {})); };
}
std::function<std::unique_ptr<QDialog>()> Wizard(Language l)
{
    return [l] { return std::unique_ptr<QDialog>(new SymmetryWizardDialog(nullptr, l, {})); };
}
std::function<std::unique_ptr<QDialog>()> PointGroupWindow()
{
    return [] { return std::unique_ptr<QDialog>(new PointGroupDialog(nullptr, Language::English, {})); };
}

// The lambda keeps the bare pointer, so the text must outlive the table; the string literals in
// the rows do.
std::function<void(QDialog&)> PileUpCount(int axis, const char* text)
{
    return [axis, text](QDialog& d) {
        AsPileUp(d).CountBox(axis)->setText(QString::fromUtf8(text));
        d.accept();
    };
}
// Goes through Add and not OK: Add answers with a message that quotes the refused text.
std::function<void(QDialog&)> AddWithRotation(int box, const char* text)
{
    return [box, text](QDialog& d) {
        AsMatrices(d).RotationBox(box)->setText(text);
        AsMatrices(d).OnAdd();
    };
}
std::function<void(QDialog&)> AddWithTranslation(int box, const char* text)
{
    return [box, text](QDialog& d) {
        AsMatrices(d).TranslationBox(box)->setText(text);
        AsMatrices(d).OnAdd();
    };
}
// Puts the same vector text in all three boxes, so "0" gives the zero vector (0, 0, 0) and "up"
// makes every component unreadable. In the rows, operation 2 is the mirror and 3 the rotation.
std::function<void(QDialog&)> CustomWizard(int operation, const char* angle, const char* vector)
{
    return [=](QDialog& d) {
        SymmetryWizardDialog& w = AsWizard(d);
        w.CustomChoice()->click();
        w.CustomList()->setCurrentIndex(operation);
        w.AngleBox()->setText(angle);
        for (int axis = 0; axis < 3; ++axis)
            w.VectorBox(axis)->setText(vector);
        d.accept();
    };
}
// setEditText replaces the typed text and leaves the selected item alone, so the refusal concerns
// the text even though a valid item is still selected underneath.
std::function<void(QDialog&)> AnalyseWith(const char* tolerance, const char* order)
{
    return [=](QDialog& d) {
        AsPointGroup(d).ToleranceBox()->setEditText(tolerance);
        AsPointGroup(d).MaxOrderBox()->setEditText(order);
        AsPointGroup(d).OnAnalyse();
    };
}
// The custom choice is clicked first, since these boxes belong to it. The flag picks the button:
// Adjust when true, Return when false; both must refuse a bad component.
std::function<void(QDialog&)> AxisBox(int axis, int component, const char* text, bool adjust)
{
    return [=](QDialog& d) {
        AsPointGroup(d).CustomChoice()->click();
        AsPointGroup(d).AxisBox(axis, component)->setText(text);
        if (adjust)
            AsPointGroup(d).OnAdjust();
        else
            d.accept();
    };
}

std::vector<RefusalCase> Cases()
{
    // The two general messages are spelled out, which pins their wording. Those fetched from
    // functions check which message appears, whatever its wording.
    const std::string integer = "Please enter an integer.", number = "Please enter a number.";
    const std::string tolerance = ToleranceBoxMessage().english, order = MaxOrderBoxMessage().english;
    // The pile-up rows separate two refusals: 99999999999 is above the int limit of 2147483647 and
    // counts as no integer, while 0 and -2 are read as integers and then fail the rule for counts.
    return {
        {"PileUpWord", PileUp(Language::English), PileUpCount(0, "abc"), integer},
        {"PileUpFraction", PileUp(Language::English), PileUpCount(1, "1.5"), integer},
        {"PileUpEmpty", PileUp(Language::English), PileUpCount(2, ""), integer},
        {"PileUpBeyondInt", PileUp(Language::English), PileUpCount(0, "99999999999"), integer},
        {"PileUpZero", PileUp(Language::English), PileUpCount(1, "0"), PileUpCountsMessage().english},
        {"PileUpNegative", PileUp(Language::English), PileUpCount(2, "-2"), PileUpCountsMessage().english},
        {"PileUpWordChinese", PileUp(Language::Chinese), PileUpCount(0, "三"), "请输入一个整数。"},
        {"AddRotationWord", Matrices(), AddWithRotation(0, "abc"), NotANumberMessage("abc").english},
        {"AddRotationTwoWords", Matrices(), AddWithRotation(4, "1 0"), NotANumberMessage("1 0").english},
        {"AddRotationNan", Matrices(), AddWithRotation(8, "nan"), NotANumberMessage("nan").english},
        {"AddTranslationFraction", Matrices(), AddWithTranslation(2, "1/2"), NotANumberMessage("1/2").english},
        {"MatricesOkTranslation", Matrices(),
         [](QDialog& d) {
             // OK meets the bad translation here, and the expected message is the general one,
             // without the quoted text that Add gives.
             AsMatrices(d).TranslationBox(1)->setText("x");
             d.accept();
         },
         number},
        {"WizardAngleWord", Wizard(Language::English), CustomWizard(3, "ninety", "1"), number},
        {"WizardVectorWord", Wizard(Language::English), CustomWizard(2, "0", "up"), number},
        {"WizardZeroMirror", Wizard(Language::English), CustomWizard(2, "0", "0"), ZeroVectorMessage().english},
        {"WizardZeroAxisChinese", Wizard(Language::Chinese), CustomWizard(3, "90", "0.0"), ZeroVectorMessage().chinese},
        {"ToleranceWord", PointGroupWindow(), AnalyseWith("abc", "12"), tolerance},
        {"ToleranceNegative", PointGroupWindow(), AnalyseWith("-0.1", "12"), tolerance},
        {"ToleranceTrailingText", PointGroupWindow(), AnalyseWith("0.05xyz", "12"), tolerance},
        {"OrderFraction", PointGroupWindow(), AnalyseWith("0.01", "7.5"), order},
        {"OrderAbove100", PointGroupWindow(), AnalyseWith("0.01", "101"), order},
        {"OrderNegative", PointGroupWindow(), AnalyseWith("0.01", "-3"), order},
        {"AdjustAxisWord", PointGroupWindow(), AxisBox(0, 1, "x", true), number},
        {"ReturnAxisEmpty", PointGroupWindow(), AxisBox(1, 2, "", false), number},
    };
}

class Refusals : public testing::TestWithParam<RefusalCase> {};

// The dialog is shown before the action, because the later visibility check means something only
// for a window that was open. The capture must also be in place before the press, or a real
// message box would wait for an answer.
TEST_P(Refusals, BadTextIsRefusedWithAMessageAndTheDialogStaysOpen)
{
    const RefusalCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    DialogTest::MessageCapture capture;
    c.typeAndPress(*dialog);
    // Comparing the whole list demands exactly one message, so a second complaint about the same
    // text fails too.
    EXPECT_EQ(capture.messages, std::vector<std::string>{c.message});
    // QDialog::accept hides the window and sets the result to Accepted, so these two checks
    // together show that the refusal came before it.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// GoogleTest builds the test's full name from this, so a row's name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(NumberBoxes, Refusals, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(Refusals, NothingIsHandedOnAfterARefusal)
{
    DialogTest::MessageCapture capture;
    PileUpDialog pileUp(nullptr, Language::English, {2, 3, 4});
    pileUp.show();
    // The good 5 comes before the bad text on purpose: na must still be 2 afterwards, which shows
    // that the counts are not stored one by one as they are read.
    pileUp.CountBox(0)->setText("5");
    pileUp.CountBox(1)->setText("x");
    pileUp.accept();
    EXPECT_TRUE(pileUp.Cancelled());
    EXPECT_EQ(pileUp.Counts().na, 2);

    SymmetryMatricesDialog matrices(nullptr, Language::English, {"", {0.5, 0, 0}, CoordinateKind::Fractional});
    matrices.show();
    // A refused Add must leave no trace: no operation in the list and no step to undo.
    matrices.RotationBox(3)->setText("one");
    matrices.OnAdd();
    EXPECT_EQ(matrices.OperationsBox()->toPlainText(), "");
    EXPECT_FALSE(matrices.UndoButton()->isEnabled());
    // The emptied box must not be read as 0; the translation keeps the 0.5 it was constructed
    // with.
    matrices.TranslationBox(0)->setText("");
    matrices.accept();
    EXPECT_TRUE(matrices.Cancelled());
    EXPECT_EQ(matrices.Translation().x, 0.5);
}

TEST(Refusals, TheMessageBoxShowsTheRefusalAndCloses)
{
    PileUpDialog dialog(nullptr, Language::English, {1, 1, 1});
    dialog.show();
    dialog.CountBox(2)->setText("2.5");
    QString shown;
    // Armed before accept(), which does not return until the message box has closed; the text has
    // to be read while the box is still open.
    DialogTest::OnNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
    });
    dialog.accept();
    EXPECT_EQ(shown, "Please enter an integer.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Cancelled());
}

}  // namespace DialogNumbersTest
