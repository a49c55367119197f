// The point-group window reads the working file, hands the tolerance and maximum order to the
// analysis, lists the elements it found and writes the turned molecule.
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SymmetryElementsDialog.h"
#include "host/dialogs/tests/DialogTestSupport.h"
#include "host/engine/CentreToOrigin.h"
#include "host/engine/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PointGroupDialogTest {

using namespace Lodrix;

class PointGroupWindow : public testing::Test {
protected:
    // A window over a working file with the given atom rows; saving goes to `savePath`.
    std::unique_ptr<PointGroupDialog> Open(Language language, const std::string& rows)
    {
        DialogTest::WriteFile(WorkPath(), DialogTest::WorkingFile(rows));
        PointGroupDialogInput input;
        input.inputPath = Path("water.mol2");
        input.workFilePath = WorkPath();
        input.cell = {5, 6, 7, 90, 90, 90};
        // Stands in for the viewer control. It reads the source during the call, because the
        // caller may remove that copy afterwards, and leaves the target unwritten. The empty
        // optional reports success.
        input.convert = [this](const std::string& source, const std::string& target, const std::string& type) {
            conversions.push_back(source + "|" + target + "|" + type);
            ReadTextFile(source, convertedText);
            return std::optional<HostMessage>();
        };
        // savePath is read when the dialog asks, not when the window opens, so a test can set it
        // after Open and change it between two adjustments.
        input.chooseSavePath = [this](QWidget*, const std::string& proposed, const QString&) {
            proposedNames.push_back(proposed);
            return savePath;
        };
        auto dialog = std::make_unique<PointGroupDialog>(nullptr, language, std::move(input));
        dialog->show();
        return dialog;
    }

    std::string Path(const std::string& name) const { return (m_dir.path() + "/").toStdString() + name; }
    std::string WorkPath() const { return Path("~lodrix.tmp"); }

    // Its expectations do not stop the test: if the file cannot be read, the list comes back
    // empty, so check its size before indexing.
    std::vector<JobAtom> SavedAtoms() const
    {
        std::string text;
        EXPECT_TRUE(ReadTextFile(savePath, text));
        std::vector<JobAtom> atoms;
        EXPECT_TRUE(ReadAtomRows(text, atoms, nullptr));
        return atoms;
    }

    QTemporaryDir m_dir;
    // Gathers the messages for the whole test, so no message box waits for an answer.
    DialogTest::MessageCapture capture;
    std::string savePath;
    std::vector<std::string> proposedNames;
    std::vector<std::string> conversions;
    std::string convertedText;  // the source of the last conversion
};

// One setting of the two boxes and the values the analysis must receive. An item index is always
// applied; a text, when given, is typed over it.
struct BoxCase {
    const char* name;
    const char* toleranceText;  // nullptr: the item stays as selected
    int toleranceItem;
    const char* orderText;
    int orderItem;
    double tolerance;
    int order;
};

class PointGroupBoxes : public PointGroupWindow, public testing::WithParamInterface<BoxCase> {};

// Water must come out as C2v in every row, so a change in tolerance or order shows in the recorded
// values and not in the group.
TEST_P(PointGroupBoxes, TheAnalysisRunsWithTheBoxesValues)
{
    const BoxCase& c = GetParam();
    auto dialog = Open(Language::English, DialogTest::kWaterRows);
    // The item is selected before the text is typed, because selecting an item in an editable
    // combo box replaces its text; the other order would wipe out the typed value.
    dialog->ToleranceBox()->setCurrentIndex(c.toleranceItem);
    if (c.toleranceText != nullptr)
        dialog->ToleranceBox()->setEditText(c.toleranceText);
    dialog->MaxOrderBox()->setCurrentIndex(c.orderItem);
    if (c.orderText != nullptr)
        dialog->MaxOrderBox()->setEditText(c.orderText);
    dialog->OnAnalyse();
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_DOUBLE_EQ(dialog->LastTolerance(), c.tolerance);
    EXPECT_EQ(dialog->LastMaxOrder(), c.order);
    EXPECT_EQ(dialog->GroupName(), "C2v");
    EXPECT_EQ(dialog->ResultText()->text(), "The molecule is planar.\n\nThe point group is   C2v");
}

// An empty text or a typed 0 falls back to the selected item: "0" over item 0 gives 0.0001, and
// empty boxes over items 4 and 3 give 0.3 and 6. Blanks around a number are ignored, so " 7 "
// gives order 7.
INSTANTIATE_TEST_SUITE_P(ToleranceAndOrder, PointGroupBoxes,
                         testing::Values(BoxCase{"Defaults", nullptr, 2, nullptr, 1, 0.01, 12},
                                         BoxCase{"TypedTolerance", "0.05", 2, nullptr, 1, 0.05, 12},
                                         BoxCase{"ChosenLoose", nullptr, 3, nullptr, 1, 0.1, 12},
                                         BoxCase{"TypedZeroTakesTheItem", "0", 0, nullptr, 1, 0.0001, 12},
                                         BoxCase{"EmptyTakesTheItem", "", 4, "", 3, 0.3, 6},
                                         BoxCase{"TypedOrder", nullptr, 2, " 7 ", 0, 0.01, 7},
                                         BoxCase{"ChosenOrder", nullptr, 2, nullptr, 0, 0.01, 20}),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(PointGroupWindow, TheResultReadsInChinese)
{
    auto dialog = Open(Language::Chinese, DialogTest::kWaterRows);
    dialog->OnAnalyse();
    EXPECT_EQ(dialog->ResultText()->text().toStdString(), "平面型分子\n\n所属点群是  C2v");
}

TEST_F(PointGroupWindow, ListsShowsTheElementsAndCopiesARow)
{
    auto dialog = Open(Language::English, DialogTest::kWaterRows);
    QStringList names;
    QString caption, blankCopy, rowCopy;
    // Runs while the elements window is modal, since its list exists only then. The failed
    // assertion would leave just this lambda, so the checks on the collected strings stand after
    // OnLists.
    DialogTest::OnNextModal([&](QWidget* modal) {
        auto* elements = qobject_cast<SymmetryElementsDialog*>(modal);
        ASSERT_NE(elements, nullptr);
        caption = elements->windowTitle();
        for (int r = 0; r < elements->List()->topLevelItemCount(); ++r)
            names << elements->List()->topLevelItem(r)->text(1);
        // Copying with no row selected still fills the clipboard, with 60 blanks: the same width
        // as a real row, whose type and name take 12 characters each.
        elements->OnCopy();
        blankCopy = QApplication::clipboard()->text();
        elements->List()->setCurrentItem(elements->List()->topLevelItem(0));
        elements->OnCopy();
        rowCopy = QApplication::clipboard()->text();
    });
    dialog->OnLists();  // analyses first: no analysis has run
    EXPECT_EQ(dialog->GroupName(), "C2v");
    EXPECT_EQ(caption, "Symmetry Elements - C2v");
    EXPECT_EQ(names, (QStringList{"C2  ", "Plane1", "Plane2"}));
    EXPECT_EQ(blankCopy, QString(60, ' '));
    EXPECT_TRUE(rowCopy.startsWith("Rotations   C2          ")) << rowCopy.toStdString();
    EXPECT_EQ(rowCopy.size(), 60);
}

TEST_F(PointGroupWindow, ANearlyFlatBenzeneIsNamedByTheElementsItsListShows)
{
    // Benzene as an optimiser leaves it: one carbon 0.003 out of the ring's plane.
    std::string rows;
    // The first six atoms are the carbons at radius 1.397, the next six the hydrogens at 2.481,
    // one every 60 degrees. For k = 7 the angle is 60 degrees and the hydrogen lies at about
    // (1.2405, 2.1486, 0).
    for (int k = 0; k < 12; ++k) {
        const double r = k < 6 ? 1.397 : 2.481;
        const double a = 3.14159265358979323846 / 3 * (k % 6);
        char row[96];
        std::snprintf(row, sizeof row, "%s %.7f %.7f %.7f\n", k < 6 ? "C" : "H", r * std::cos(a), r * std::sin(a),
                      k == 0 ? 0.003 : 0.0);
        rows += row;
    }
    auto dialog = Open(Language::English, rows);
    QStringList names;
    // Names are trimmed here because the list pads them, as in "C2  ".
    DialogTest::OnNextModal([&](QWidget* modal) {
        auto* elements = qobject_cast<SymmetryElementsDialog*>(modal);
        ASSERT_NE(elements, nullptr);
        for (int r = 0; r < elements->List()->topLevelItemCount(); ++r)
            names << elements->List()->topLevelItem(r)->text(1).trimmed();
        elements->accept();
    });
    dialog->OnLists();
    EXPECT_EQ(dialog->GroupName(), "D6h");
    EXPECT_EQ(dialog->ResultText()->text(), "The molecule is planar.\n\nThe point group is   D6h");
    // These are the counts for D6h: seven C2, of which six lie in the ring's plane and one along
    // the C6 axis, and seven planes, the ring's own and six through the axis. With i, C6 and C3
    // that makes 17, so the last check leaves no room for an extra or doubled element.
    EXPECT_EQ(names.count("i"), 1);
    EXPECT_EQ(names.count("C6"), 1);
    EXPECT_EQ(names.count("C3"), 1);
    EXPECT_EQ(names.count("C2"), 7);
    EXPECT_EQ(names.filter(QRegularExpression("^Plane[0-9]+$")).size(), 7);
    EXPECT_EQ(names.size(), 17);
}

TEST_F(PointGroupWindow, AdjustTurnsThePrincipalAxisOntoZAndWritesGaussianInput)
{
    // The molecule lies in the plane y = 0.2 with its two-fold axis through x = 0.1, away from the
    // origin, so the zeros expected for the oxygen show that the centre was moved as well.
    auto dialog = Open(Language::English, "O 0.1 0.2 0.3\nH 0.8 0.2 0.9\nH -0.6 0.2 0.9\n");
    dialog->AxisList()->setCurrentIndex(2);
    savePath = Path("turned.gjf");
    dialog->OnAdjust();
    EXPECT_TRUE(capture.messages.empty());
    // The proposal keeps the folder and the name up to the dot and puts "-adj" in place of the
    // extension.
    EXPECT_EQ(proposedNames, std::vector<std::string>{Path("water.-adj")});
    EXPECT_TRUE(conversions.empty());
    const std::vector<JobAtom> atoms = SavedAtoms();
    ASSERT_EQ(atoms.size(), 3u);
    // The two-fold axis through O along z, the molecule centred at the origin.
    EXPECT_NEAR(atoms[0].position.x, 0.0, 1e-6);
    EXPECT_NEAR(atoms[0].position.y, 0.0, 1e-6);
    // The hydrogens mirror each other across the axis, so they share one z. The zero sum below
    // holds for the plain mean of the positions as centre; neither check fixes which way along z
    // the molecule points.
    EXPECT_NEAR(atoms[1].position.z, atoms[2].position.z, 1e-6);
    EXPECT_NEAR(atoms[0].position.z + atoms[1].position.z + atoms[2].position.z, 0.0, 1e-6);
    std::string text;
    ReadTextFile(savePath, text);
    EXPECT_EQ(text.rfind("#Generated by Lodrix v1.3.0\n#Description\n#Adjust axis\n", 0), 0u);

    // Another format goes through the viewer control from a private copy; the target is only
    // the control's to write.
    savePath = Path("turned.pdb");
    dialog->OnAdjust();
    ASSERT_EQ(conversions.size(), 1u);
    // The source is the private copy, whose name the test does not know, so the comparison starts
    // at the first separator.
    EXPECT_EQ(conversions[0].substr(conversions[0].find('|')), "|" + savePath + "|pdb");
    EXPECT_EQ(convertedText.rfind("#Generated by Lodrix v1.3.0\n", 0), 0u);
    EXPECT_FALSE(ReadTextFile(savePath, text));
}

TEST_F(PointGroupWindow, CustomAxesBeforeAnAnalysisTurnTheInputAsGiven)
{
    auto dialog = Open(Language::English, "C 1 2 3\nO 1 2 4.2\n");
    dialog->CustomChoice()->click();
    dialog->AxisBox(0, 0)->setText("1");
    dialog->AxisBox(1, 0)->setText("2.5");  // the same direction: nothing turns
    savePath = Path("same.gjf");
    dialog->OnAdjust();
    std::vector<JobAtom> atoms = SavedAtoms();
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_NEAR(atoms[1].position.z, 4.2, 1e-6);

    // The first component goes back to 0, or the target would be (2.5, 1, 0) and not y. A quarter
    // turn about z takes (x, y) to (-y, x), so the carbon at (1, 2) lands on (-2, 1); centring it
    // first would give other numbers.
    dialog->AxisBox(1, 0)->setText("0");
    dialog->AxisBox(1, 1)->setText("1");  // x onto y, about the origin of the input
    dialog->OnAdjust();
    atoms = SavedAtoms();
    EXPECT_NEAR(atoms[0].position.x, -2.0, 1e-6);
    EXPECT_NEAR(atoms[0].position.y, 1.0, 1e-6);
    // Custom axes need no principal axis, so this route must not start an analysis.
    EXPECT_FALSE(dialog->Analysed());
}

// Atom rows that make an action fail, the handler to call and the single message expected.
struct FailureCase {
    const char* name;
    std::string rows;
    std::function<void(PointGroupDialog&)> press;
    std::string message;
};

class PointGroupFailures : public PointGroupWindow, public testing::WithParamInterface<FailureCase> {};

// A save path is set although nothing should reach it: a write that slipped through would land on
// a known name and be found.
TEST_P(PointGroupFailures, ShowTheMessageAndWriteNothing)
{
    const FailureCase& c = GetParam();
    auto dialog = Open(Language::English, c.rows);
    savePath = Path("never.gjf");
    c.press(*dialog);
    EXPECT_EQ(capture.messages, std::vector<std::string>{c.message});
    std::string text;
    EXPECT_FALSE(ReadTextFile(savePath, text));
}

// Both a row with too few numbers and one with an unreadable number, "H 0 x 1", give the same
// message. Adjust and Lists run the analysis themselves when none has been made, so its failures
// must surface through them too.
INSTANTIATE_TEST_SUITE_P(
    Messages, PointGroupFailures,
    testing::Values(FailureCase{"IncompleteRow", "O 0 0 0\nH 0 1\n", [](PointGroupDialog& d) { d.OnAnalyse(); },
                                "Error: The cartesian coordintes are not complete."},
                    // Distinct labels give no candidate for any element.
                    FailureCase{"NoRotationAxis", "C 0 0 0\nH 0.6 0.6 0.6\nF -0.6 -0.6 0.6\nCl -0.6 0.6 -0.6\n",
                                [](PointGroupDialog& d) { d.OnAdjust(); }, "The molecule has no rotation axis."},
                    FailureCase{"ListsOfAnUnreadableStructure", "O 0 0 0\nH 0 x 1\n",
                                [](PointGroupDialog& d) { d.OnLists(); },
                                "Error: The cartesian coordintes are not complete."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(PointGroupWindow, AnUnwritableTargetIsReportedWithItsPath)
{
    auto dialog = Open(Language::Chinese, DialogTest::kWaterRows);
    // The folder does not exist, so opening the file fails; the message must carry the full path.
    // Being a .gjf target, it does not go to the converter either.
    savePath = Path("no-such-folder/x.gjf");
    dialog->OnAdjust();
    EXPECT_EQ(capture.messages, std::vector<std::string>{"输出文件" + savePath + "失败！"});
    EXPECT_TRUE(conversions.empty());
}

TEST_F(PointGroupWindow, AMissingWorkingFileIsReported)
{
    auto dialog = Open(Language::English, DialogTest::kWaterRows);
    // Removed after the window has opened, which shows that the file is read when the analysis
    // runs and not at construction.
    std::remove(WorkPath().c_str());
    dialog->OnAnalyse();
    EXPECT_EQ(capture.messages, std::vector<std::string>{"Failed to open " + WorkPath() + "!"});
    EXPECT_FALSE(dialog->Analysed());
}

}  // namespace PointGroupDialogTest
