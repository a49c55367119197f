// The main window's commands that open the host's other dialogs: what each dialog is given, what
// the window keeps from it, and what reaches the chosen file.
#include "HostTestSupport.h"

#include "host/dialogs/AboutDialog.h"
#include "host/dialogs/PileUpDialog.h"
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"
#include "host/engine/GaussianText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// The title line gives the cell 4 5 6 80 90 100, with six different values so that a swapped
// length or angle would show. The two hydrogens mirror each other in y, which makes the molecule
// C2v.
const char* const kWater =
    "#p hf\n\n 4.0 5.0 6.0 80 90 100 water\n\n0 1\nO 0.0 0.0 0.0\nH 0.0 0.76 0.59\nH 0.0 -0.76 0.59\n\n";
// One atom at 0.25 along a in a fractional structure, so its copy in the next cell along a is at
// 1.25.
const char* const kSodium = "%Fractional\n\n 3.0 3.0 3.0 90 90 90\n\n0 1\nNa 0.25 0.0 0.0\n\n";

// Runs `act` on the modal dialog of type D once it is up, then rejects it unless `act` closed it.
template <typename D>
void AnswerDialog(std::function<void(D&)> act, int triesLeft = 200)
{
    // Call this before triggering the command: trigger() does not return while the modal dialog is
    // up, and the timer fires inside the dialog's own event loop. The lambda is mutable so that
    // `act` can be moved into the next attempt.
    QTimer::singleShot(5, [act = std::move(act), triesLeft]() mutable {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // Null means that no modal dialog is up yet or that it is of another type. Both are tried
        // again 5 ms later.
        if (dialog == nullptr) {
            // 200 further tries last about a second. Running out is silent, so a test has to
            // notice through the values that `act` should have set.
            if (triesLeft > 0)
                AnswerDialog<D>(std::move(act), triesLeft - 1);
            return;
        }
        // A dialog that `act` accepted is hidden by now. One still visible is rejected, as
        // otherwise trigger() would never return and the test would hang.
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

class DialogCommandsTest : public ::testing::Test {
protected:
    // The language is cleared before the window is made, so each test starts with the Chinese
    // texts and calls SwitchLanguage() where it expects English ones.
    void SetUp() override
    {
        ClearLanguageSetting();
        m_data = PrivateTempRoot() / "data" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_data);
        fs::create_directories(m_data);
        m_w = MakeWindow();
    }

    MainDialog& Window() { return *m_w.window; }
    const std::vector<std::string>& Messages() { return m_w.record->messages; }
    std::string Status() { return Utf8(Window().StatusPane()->text()); }

    // Writes the fixture and answers the open prompt with its path. The ASSERT leaves only this
    // helper when it fails; the test body goes on.
    void Import(MainCommand command, const std::string& name, const std::string& text)
    {
        m_w.prompts->openAnswers.push_back(WriteFixture(m_data, name, text).string());
        Window().Action(command)->trigger();
        ASSERT_TRUE(Messages().empty()) << Messages().front();
    }

    // Emptied for each test, so a file found here was written by that test.
    fs::path m_data;
    ScriptedWindow m_w;
};

TEST_F(DialogCommandsTest, PileUpKeepsTheCountsEmptiesTheOperationsAndWritesTheCells)
{
    Import(MainCommand::ImportFractional, "na.gjf", kSodium);
    // Set directly, without the symmetry dialog, to have operations whose loss can be seen: a
    // cancelled pile-up must keep them and an accepted one must empty them.
    Window().SymmetryText() = "\r\n%\r\n1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n";

    // Cancel: nothing changes and nothing is asked.
    AnswerDialog<PileUpDialog>([](PileUpDialog& d) { d.CountBox(0)->setText("5"); });
    Window().Action(MainCommand::PileUp)->trigger();
    // The dialog was rejected with "5" in the box, so the count must still be 1. No save answer is
    // queued for this run either, because a cancelled dialog must not reach the prompt.
    EXPECT_EQ(Window().PileCounts().na, 1);
    EXPECT_TRUE(m_w.record->proposedNames.empty());
    EXPECT_FALSE(Window().SymmetryText().empty());

    CellCounts given;
    AnswerDialog<PileUpDialog>([&given](PileUpDialog& d) {
        // Read before the box is changed, so `given` holds what the window proposed and not what
        // the test types.
        given = d.Counts();
        d.CountBox(0)->setText("2");
        d.accept();
    });
    m_w.prompts->saveAnswers.push_back((m_data / "na-pil.gjf").string());
    Window().Action(MainCommand::PileUp)->trigger();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(given.na, 1);
    EXPECT_EQ(given.nc, 1);
    EXPECT_EQ(Window().PileCounts().na, 2);
    EXPECT_EQ(Window().PileCounts().nb, 1);
    EXPECT_TRUE(Window().SymmetryText().empty());
    // The proposal is the input's stem plus "-pil", while OutputPath() holds the name that was
    // really chosen.
    EXPECT_EQ(m_w.record->proposedNames.back(), (m_data / "na-pil").string());
    EXPECT_EQ(m_w.record->filters.back().size(), 1u);  // Gaussian input only for a fractional structure
    EXPECT_EQ(Window().OutputPath(), (m_data / "na-pil.gjf").string());
    const std::string out = ReadFile(m_data / "na-pil.gjf");
    // With two cells along a, the atom at 0.25 appears again at 0.25 + 1 = 1.25. The output stays
    // fractional.
    EXPECT_NE(out.find("0.250000"), std::string::npos) << out;
    EXPECT_NE(out.find("1.250000"), std::string::npos) << out;
    EXPECT_EQ(Status(), "处理完毕");

    // The counts entered last are proposed next time.
    AnswerDialog<PileUpDialog>([&given](PileUpDialog& d) { given = d.Counts(); });
    // This dialog is only read and then rejected by AnswerDialog, so the command ends before it
    // would ask for a file.
    Window().Action(MainCommand::PileUp)->trigger();
    EXPECT_EQ(given.na, 2);
}

// Gaussian input as Open Babel writes it: a '!' comment line before the route.
const char* const kBabelWater = "!Put Keywords Here, check Charge and Multiplicity.\n#\n\n 8 8 8 90 90 90 water\n\n"
                                "0  1\nO           0.00000        0.00000        0.11730\n"
                                "H           0.00000        0.75720       -0.46920\n"
                                "H           0.00000       -0.75720       -0.46920\n\n";

// Three commands run one after another on a single import. Each starts from the imported water and
// not from the previous output: the pile-up doubles 3 atoms to 6, and the symmetry run after it
// gives 3 again.
TEST_F(DialogCommandsTest, GaussianInputWithACommentLineGivesAtomsToEveryCommand)
{
    Import(MainCommand::ImportCartesian, "babel.gjf", kBabelWater);
    m_w.prompts->saveAnswers.push_back((m_data / "babel-fra.gjf").string());
    Window().Action(MainCommand::CartesianToFractional)->trigger();
    AnswerDialog<PileUpDialog>([](PileUpDialog& d) {
        d.CountBox(0)->setText("2");
        d.accept();
    });
    m_w.prompts->saveAnswers.push_back((m_data / "babel-pil.gjf").string());
    Window().Action(MainCommand::PileUp)->trigger();
    // OnAdd() puts the edited matrix into the operations list; accepting without it would leave
    // the list without this operation.
    AnswerDialog<SymmetryMatricesDialog>([](SymmetryMatricesDialog& d) {
        d.RotationBox(0)->setText("-1");
        d.OnAdd();
        d.accept();
    });
    m_w.prompts->saveAnswers.push_back((m_data / "babel-sym.gjf").string());
    Window().Action(MainCommand::SymmetryOperations)->trigger();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    // Each output is read back as Gaussian input, which shows that the files written are
    // themselves readable and hold the expected number of atoms.
    for (const auto& [name, atoms] : {std::pair{"babel-fra.gjf", 3}, {"babel-pil.gjf", 6}, {"babel-sym.gjf", 3}}) {
        const TextResult xyz = GjfTextToXyz(ReadFile(m_data / name));
        ASSERT_TRUE(xyz.ok()) << name;
        EXPECT_EQ(XyzStructureSizes(xyz.text), std::vector<int>{atoms}) << name << "\n" << ReadFile(m_data / name);
    }
    // The oxygen's z divided by the cell edge: 0.11730 / 8 = 0.0146625.
    EXPECT_NE(ReadFile(m_data / "babel-fra.gjf").find("   0.0146625\n"), std::string::npos)
        << ReadFile(m_data / "babel-fra.gjf");
    EXPECT_EQ(Status(), "处理完毕");
}

TEST_F(DialogCommandsTest, ARunWithoutAtomsNamesTheFileAndIsNotFinished)
{
    // A CIF whose atom loop is empty imports; its expansion and its conversion find no atom.
    const std::string cif = "data_empty\n_symmetry_space_group_name_H-M 'P 1'\n_cell_length_a 5\n_cell_length_b 5\n"
                            "_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    // The import itself must succeed without a message, which Import() checks. Only the commands
    // that need atoms may complain.
    Import(MainCommand::ImportFractional, "empty.cif", cif);
    // Switched after the import, so the messages and the status below are expected in English.
    Window().SwitchLanguage();
    const std::string path = (m_data / "empty.cif").string();
    m_w.prompts->saveAnswers.push_back((m_data / "empty-car.gjf").string());
    Window().Action(MainCommand::FractionalToCartesian)->trigger();
    ASSERT_EQ(Messages().size(), 1u);
    // The message names the imported file, not the chosen target or the window's working file.
    EXPECT_EQ(Messages().back(), "No atoms were found in " + path + ".");
    EXPECT_NE(Status(), "Finished");
    m_w.prompts->saveAnswers.push_back((m_data / "empty.pdb").string());
    // Saving to another format takes a different route from the conversion above and must end the
    // same way: one more message and no "Finished".
    Window().Action(MainCommand::SaveAs)->trigger();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages().back(), "No atoms were found in " + path + ".");
    EXPECT_NE(Status(), "Finished");
    // The save prompts were answered in both runs, so the missing files show that an empty result
    // is stopped before the target is created.
    EXPECT_FALSE(fs::exists(m_data / "empty-car.gjf"));
    EXPECT_FALSE(fs::exists(m_data / "empty.pdb"));
}

TEST_F(DialogCommandsTest, SymmetryOperationsKeepsTheListAndWritesTheImages)
{
    Import(MainCommand::ImportCartesian, "water.gjf", kWater);
    // Filled inside the dialog callback and checked after trigger() has returned, so the
    // expectations do not run while the dialog is open.
    SymmetryMatricesInput seen;
    AnswerDialog<SymmetryMatricesDialog>([&seen](SymmetryMatricesDialog& d) {
        seen.operationsText = d.OperationsBox()->toPlainText().toStdString();
        // The kind of structure is read from the keep-in-cell box, which is enabled only for
        // fractional coordinates.
        seen.kind = d.KeepInCellBox()->isEnabled() ? CoordinateKind::Fractional : CoordinateKind::Cartesian;
        d.UnitList()->setCurrentIndex(1);  // angstrom
        d.TranslationBox(0)->setText("10");
        d.OnAdd();
        d.accept();
    });
    m_w.prompts->saveAnswers.push_back((m_data / "water-sym.xyz").string());
    Window().Action(MainCommand::SymmetryOperations)->trigger();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(seen.operationsText.empty());
    EXPECT_EQ(seen.kind, CoordinateKind::Cartesian);
    EXPECT_NE(Window().SymmetryText().find("\n#\n"), std::string::npos);
    // Element 9 of the kept operation is the x translation, the number typed into
    // TranslationBox(0).
    EXPECT_EQ(Window().Operation()[9], 10.0);
    EXPECT_FALSE(Window().KeepInCell());
    EXPECT_EQ(m_w.record->proposedNames.back(), (m_data / "water-sym").string());
    // A Cartesian structure is offered the full export filter, unlike the fractional pile-up,
    // which is offered a single entry.
    EXPECT_EQ(m_w.record->filters.back().size(), ExportFilter().size());
    // The one operation moves the molecule by 10 along x; the control wrote the XYZ target.
    const std::string xyz = ReadFile(m_data / "water-sym.xyz");
    // One operation gives one image of three atoms. The untouched original is not added, or there
    // would be six.
    EXPECT_EQ(XyzStructureSizes(xyz), std::vector<int>{3});
    EXPECT_NE(xyz.find("10.0"), std::string::npos) << xyz;
    EXPECT_EQ(Status(), "处理完毕");

    // The next dialog starts from what was kept.
    Vec3 translation;
    AnswerDialog<SymmetryMatricesDialog>([&](SymmetryMatricesDialog& d) {
        seen.operationsText = d.OperationsBox()->toPlainText().toStdString();
        translation.x = d.TranslationBox(0)->text().toDouble();
    });
    Window().Action(MainCommand::SymmetryOperations)->trigger();
    // The operations text has to survive the way from the window through the dialog's text box and
    // back unchanged.
    EXPECT_EQ(seen.operationsText, Window().SymmetryText());
    EXPECT_EQ(translation.x, 10.0);
}

TEST_F(DialogCommandsTest, PointGroupReadsTheWorkingFileAndWritesThroughTheWindow)
{
    Import(MainCommand::ImportCartesian, "water.gjf", kWater);
    std::string group;
    AnswerDialog<PointGroupDialog>([&group](PointGroupDialog& d) {
        d.OnAnalyse();
        group = d.GroupName();
        d.OnAdjust();  // as Gaussian input: the dialog writes it with the window's cell
        d.OnAdjust();  // as XYZ: through the window's control
    });
    m_w.prompts->saveAnswers.push_back((m_data / "water-adj.gjf").string());
    m_w.prompts->saveAnswers.push_back((m_data / "water-adj.xyz").string());
    Window().Action(MainCommand::PointGroup)->trigger();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(group, "C2v");
    // Both adjustments propose the same name, so the first target chosen does not alter the second
    // proposal.
    EXPECT_EQ(m_w.record->proposedNames, (std::vector<std::string>(2, (m_data / "water-adj").string())));
    // The cell numbers come from the title line of kWater, by way of the window's cell boxes.
    EXPECT_NE(ReadFile(m_data / "water-adj.gjf").find("4.000000  5.000000  6.000000  80.000000 90.000000 100.000000"),
              std::string::npos)
        << ReadFile(m_data / "water-adj.gjf");
    EXPECT_EQ(XyzStructureSizes(ReadFile(m_data / "water-adj.xyz")), std::vector<int>{3});

    // A cell box without a number is refused before the dialog opens.
    Window().CellEdit(2)->setText("x");
    bool opened = false;
    // No dialog should appear, so the tries are cut to 20, which is about 100 ms.
    AnswerDialog<PointGroupDialog>([&opened](PointGroupDialog&) { opened = true; }, 20);
    Window().Action(MainCommand::PointGroup)->trigger();
    // Lets the remaining tries run out before the test ends. The callback refers to the local
    // `opened`, so it must not be pending once that variable is gone.
    QTest::qWait(200);
    EXPECT_FALSE(opened);
    // The one message is the refusal, as the earlier part of the test was checked to be silent.
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DialogCommandsTest, SpaceGroupInformationAndAboutOpenInTheWindowsLanguage)
{
    Window().SwitchLanguage();
    bool informationOnly = false;
    AnswerDialog<SpaceGroupInfoDialog>([&informationOnly](SpaceGroupInfoDialog& d) {
        // Opened from the menu the dialog has nothing to choose, which shows as a disabled Cancel
        // button.
        informationOnly = !d.CancelButton()->isEnabled();
        d.accept();
    });
    Window().Action(MainCommand::SpaceGroupInformation)->trigger();
    EXPECT_TRUE(informationOnly);

    std::string caption;
    AnswerDialog<AboutDialog>([&caption](AboutDialog& d) { caption = Utf8(d.windowTitle()); });
    Window().Action(MainCommand::About)->trigger();
    EXPECT_EQ(caption, "About Lodrix");
    // Nothing was imported: both commands work without a structure and leave the stage and the
    // status as they were.
    EXPECT_EQ(Window().CurrentStage(), Stage::NoStructure);
    EXPECT_EQ(Status(), "Please select an input file");
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
