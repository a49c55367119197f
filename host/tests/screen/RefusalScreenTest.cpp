// Refusals as a user meets them in the window on the tests' own X display, through the program's
// real Qt dialogs (file dialogs, message boxes, the pile-up and structure-choice dialogs): each
// says why, in the window's language, before anything more is asked.
#include "../HostTestSupport.h"

#include "host/app/StructureChoiceDialog.h"
#include "host/dialogs/PileUpDialog.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// A dialog the user saw: its kind ("open", "save", "message", "pile-up", "choice") and, for a
// message, its text.
struct Seen {
    // It can also be "other", for a dialog of none of the expected types.
    std::string kind;
    // For "choice" it holds the number of structures listed, for "other" the dialog's class name;
    // for the remaining kinds it is empty.
    std::string text;
};

// Answers every modal dialog as a user does: a file dialog gets the next path typed into its name
// field (none left: Cancel), a message box OK, the pile-up dialog the next counts, the structure
// choice its first entry.
class User {
public:
    // Taken from the front, one per file dialog. A path still here after a command shows that no
    // file dialog asked for it.
    std::deque<std::string> paths;
    // When this is empty the pile-up dialog gets 1, 1, 1.
    std::deque<CellCounts> counts;
    // In the order the dialogs appeared. It grows until a test clears it, so a test clears it
    // before the command whose dialogs it wants to compare.
    std::vector<Seen> seen;

    // A modal dialog blocks the command that opened it but runs an event loop of its own. The
    // timer fires inside that loop, which is how a dialog gets its answer while the test is still
    // waiting in Run.
    User()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const Seen& s : seen)
            kinds.push_back(s.kind);
        return kinds;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Seen& s : seen)
            if (s.kind == "message")
                texts.push_back(s.text);
        return texts;
    }

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The property marks a dialog that has had its answer, so a later tick that finds it still
        // closing does not record or answer it twice.
        if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen.push_back({files->acceptMode() == QFileDialog::AcceptOpen ? "open" : "save", {}});
            if (paths.empty()) {
                // Nothing was queued, so the dialog is cancelled; left open, it would block the
                // test.
                files->reject();
                return;
            }
            // The folder, then the name; Return takes it as the dialog's default button does.
            const fs::path path = paths.front();
            paths.pop_front();
            files->setDirectory(QString::fromStdString(path.parent_path().string()));
            files->selectFile(QString::fromStdString(path.filename().string()));
            // This is the object name of the name field in Qt's own widget dialog. A native dialog
            // has no such child, hence the attribute set in SetUp.
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            QTest::keyClick(name, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.push_back({"message", box->text().toStdString()});
            box->accept();
        } else if (auto* pileUp = qobject_cast<PileUpDialog*>(modal)) {
            seen.push_back({"pile-up", {}});
            // The front entry is copied before it is popped, and axes 0, 1 and 2 then take na, nb
            // and nc.
            const CellCounts next = counts.empty() ? CellCounts{1, 1, 1} : counts.front();
            if (!counts.empty())
                counts.pop_front();
            const int values[3] = {next.na, next.nb, next.nc};
            for (int axis = 0; axis < 3; ++axis)
                pileUp->CountBox(axis)->setText(QString::number(values[axis]));
            pileUp->accept();
        } else if (auto* choice = dynamic_cast<StructureChoiceDialog*>(modal)) {
            // The count is recorded before the dialog closes, so a test can check how many
            // structures were offered.
            seen.push_back({"choice", std::to_string(choice->Structures()->count())});
            choice->accept();
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            seen.push_back({"other", other->metaObject()->className()});
            other->reject();
        }
    }

    QTimer m_timer;
};

class RefusalScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be set before the first file dialog is made, because User can only work Qt's
        // widget dialogs.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        // Done before the window is built, since the window takes its language from the setting.
        // It then starts in Chinese, and one SwitchLanguage in a test gives English.
        ClearLanguageSetting();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test has a folder under its own name, emptied first, so a file left by an earlier
        // run cannot upset a check that nothing was written.
        m_data = PrivateTempRoot() / "refusals" / info->name();
        fs::remove_all(m_data);
        fs::create_directories(m_data);
        // The program's own prompts: Qt's dialogs.
        m_window = std::make_unique<MainDialog>(FakeControlLibrary());
        m_window->move(20, 20);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The checks after a Run rely on the command having finished, with its dialogs answered, by
    // the time trigger() returns.
    void Run(MainCommand command) { m_window->Action(command)->trigger(); }
    void ImportCartesian(const fs::path& path)
    {
        // Queued before the command starts, because the file dialog takes it while Run is still
        // going on. A path left over from before would be used first.
        user.paths.push_back(path.string());
        Run(MainCommand::ImportCartesian);
    }
    void ImportFractional(const fs::path& path)
    {
        user.paths.push_back(path.string());
        Run(MainCommand::ImportFractional);
    }
    std::string Status() const { return m_window->StatusPane()->text().toStdString(); }

    fs::path m_data;
    User user;
    // Declared after user, so it is destroyed first, while the timer that answers dialogs still
    // exists.
    std::unique_ptr<MainDialog> m_window;
};

// Three atoms after the charge and multiplicity line. The pile-up test's total of 10800 depends on
// that number.
const char* const kWaterGjf = "#p hf\n\nwater\n\n0 1\nO 0.0 0.0 0.0\nH 0.0 0.76 0.59\nH 0.0 -0.76 0.59\n\n";

TEST_F(RefusalScreenTest, GaussianInputWithoutAtomsSaysNoStructureWasFound)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // Three ways to have no atoms: no text at all, an end right after the charge line, and a
    // leading comment line with an empty atom block.
    const Case cases[] = {
        {"empty.gjf", ""},
        {"route.gjf", "#p hf\n\ntitle\n\n0 1\n"},
        {"comment.gjf", "! written by a program\n#p hf\n\ntitle\n\n0 1\n\n"},
    };
    for (const Language language : {Language::Chinese, Language::English}) {
        // The command toggles, so it is run only when the language differs: not in the Chinese
        // pass, once before the English one.
        if (m_window->CurrentLanguage() != language)
            Run(MainCommand::SwitchLanguage);
        for (const Case& c : cases) {
            const fs::path path = WriteFixture(m_data, c.name, c.text);
            for (const MainCommand command : {MainCommand::ImportCartesian, MainCommand::ImportFractional}) {
                user.seen.clear();
                user.paths.push_back(path.string());
                Run(command);
                const std::string why = language == Language::English
                                            ? "No structure was found in " + path.string() + "."
                                            : "在" + path.string() + "中没有找到结构！";
                // Exactly one file dialog and one message: neither a structure choice nor a second
                // message may come with the refusal.
                EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"open", "message"})) << c.name;
                EXPECT_EQ(user.Messages(), std::vector<std::string>{why}) << c.name;
                EXPECT_EQ(m_window->CurrentStage(), Stage::NoStructure) << c.name;
            }
        }
    }
}

TEST_F(RefusalScreenTest, CifOnTheCommandLinePointsToImportFractional)
{
    // The data block is empty, yet the messages expected below speak of the file type and not of a
    // missing structure.
    const fs::path cif = WriteFixture(m_data, "nacl.cif", "data_nacl\n");
    m_window->RunCommandLine("lodrix " + cif.string());
    Run(MainCommand::SwitchLanguage);
    // The same start again in English. The list is not cleared in between, so the check below sees
    // both messages in order.
    m_window->RunCommandLine("lodrix " + cif.string());
    EXPECT_EQ(user.Messages(), (std::vector<std::string>{
                                   cif.string() + "是CIF文件，启动时不能打开：请用“文件 > 导入分数坐标”打开。",
                                   cif.string() + " is a CIF file, which is not opened at start: open it with "
                                                  "File > Import Fractional Coordinates.",
                               }));
    EXPECT_EQ(m_window->CurrentStage(), Stage::NoStructure);
    // The road it names reads the file.
    const fs::path nacl = fs::path(HALCYNE_TESTDATA) / "host_expansion_nacl.cif";
    user.seen.clear();
    ImportFractional(nacl);
    EXPECT_EQ(user.Kinds(), std::vector<std::string>{"open"});
    EXPECT_EQ(m_window->CurrentStage(), Stage::Fractional);
}

TEST_F(RefusalScreenTest, SaveAsWithoutASpaceGroupSaysWhyBeforeAskingForAName)
{
    // Cell and atoms are complete, but there is neither a space group nor a symmetry operation.
    // The import therefore succeeds, and the refusal comes when Save As has to fill the cell.
    const std::string cif = "data_nogroup\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "Na1 0.0 0.0 0.0\nCl1 0.5 0.5 0.5\n";
    const fs::path path = WriteFixture(m_data, "nogroup.cif", cif);
    Run(MainCommand::SwitchLanguage);
    ImportFractional(path);
    ASSERT_EQ(m_window->CurrentStage(), Stage::Fractional);
    // Checked first because triggering a disabled action does nothing, which would leave no
    // message to compare.
    ASSERT_TRUE(m_window->Action(MainCommand::SaveAs)->isEnabled());
    user.seen.clear();
    // A bait: had a file dialog opened, User would have taken this path. One path left afterwards
    // shows that the refusal came first.
    user.paths.push_back((m_data / "never.pdb").string());
    Run(MainCommand::SaveAs);
    EXPECT_EQ(user.Kinds(), std::vector<std::string>{"message"});
    EXPECT_EQ(user.paths.size(), 1u) << "no name was asked for";
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Error: " + path.string() +
                                                        " names no space group and lists no symmetry operations, "
                                                        "so the cell cannot be filled."});
    EXPECT_FALSE(fs::exists(m_data / "never.pdb"));
    // The refused save leaves the status as it was after the import.
    EXPECT_EQ(Status(), "Ready");
}

TEST_F(RefusalScreenTest, PileUpPastTheLimitIsRefusedBeforeTheNameIsAsked)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    ASSERT_EQ(m_window->CurrentStage(), Stage::Cartesian);
    user.seen.clear();
    // 3 atoms in 60 x 60 x 1 cells: 10800 images.
    user.counts.push_back({60, 60, 1});
    user.paths.push_back((m_data / "never.gjf").string());
    Run(MainCommand::PileUp);
    EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"pile-up", "message"}));
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"错误：总原子数目10800个太多，超过处理上限10000！"});
    EXPECT_EQ(user.paths.size(), 1u) << "no name was asked for";
    // The unused name has to go, or the save dialog in the second half would take never.gjf
    // instead of piled.gjf.
    user.paths.clear();
    EXPECT_FALSE(fs::exists(m_data / "never.gjf"));
    EXPECT_EQ(Status(), "准备处理");

    // Within the limit the name is asked for and the file written.
    user.seen.clear();
    // 3 atoms in 2 x 2 x 2 cells make 24, far below the limit of 10000.
    user.counts.push_back({2, 2, 2});
    user.paths.push_back((m_data / "piled.gjf").string());
    Run(MainCommand::PileUp);
    EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"pile-up", "save"}));
    EXPECT_TRUE(fs::exists(m_data / "piled.gjf"));
    EXPECT_EQ(Status(), "处理完毕");
}

// Goes through three states, no file, file loaded and command finished, and switches the language
// in each, so the text must be translated without falling back to another state.
TEST_F(RefusalScreenTest, LanguageSwitchKeepsWhatTheStatusSays)
{
    EXPECT_EQ(Status(), "请选择输入文件");
    Run(MainCommand::SwitchLanguage);
    EXPECT_EQ(Status(), "Please select an input file");
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    EXPECT_EQ(Status(), "Ready");
    Run(MainCommand::SwitchLanguage);
    EXPECT_EQ(Status(), "准备处理");
    // The conversion asks where to save, and this name answers it.
    user.paths.push_back((m_data / "water-fra.gjf").string());
    Run(MainCommand::CartesianToFractional);
    EXPECT_EQ(Status(), "处理完毕");
    Run(MainCommand::SwitchLanguage);
    EXPECT_EQ(Status(), "Finished");
    EXPECT_TRUE(user.Messages().empty());
}

// A journal's CIF: a block of publication data first, then the structures. Import Cartesian goes
// through the viewer control, so this needs the real one.
const char* const kJournalHead =
    "data_global\n_journal_name_full 'Acta Crystallographica, Section B'\n_journal_year 2003\n"
    "_publ_contact_author_address\n;\n Department of Chemistry\n Some University\n;\n"
    "loop_\n_publ_author_name\n'Author, One'\n'Author, Two'\n\n";

// Atoms are labelled C1, C2 and so on and lie along x at 0.2, 0.3, 0.4. Space group P 1 adds no
// symmetry images, so a block holds as many atoms as asked for. The closing blank line separates
// it from the next block.
std::string StructureBlock(const std::string& name, double a, int atoms)
{
    std::string block = "data_" + name + "\n_symmetry_space_group_name_H-M 'P 1'\n";
    block += "_cell_length_a " + std::to_string(a) + "\n_cell_length_b 6.0\n_cell_length_c 7.0\n";
    block += "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    block += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n";
    for (int i = 0; i < atoms; ++i)
        block += "C" + std::to_string(i + 1) + " C " + std::to_string(0.2 + 0.1 * i) + " 0.3 0.4\n";
    return block + "\n";
}

TEST_F(RefusalScreenTest, JournalCifWithAPublicationBlockFirstIsImportedAsCartesian)
{
    if (UsesStandInControl())
        GTEST_SKIP() << "reading a CIF is the real control's";
    const fs::path journal = WriteFixture(m_data, "journal.cif",
                                          kJournalHead + StructureBlock("cold", 5.0, 2) + StructureBlock("warm", 5.1, 3));
    ImportCartesian(journal);
    EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"open", "choice"}));
    // Fatal, because the next line indexes the second entry.
    ASSERT_EQ(user.seen.size(), 2u);
    // The file has three data blocks but two are offered: the publication block, without atoms, is
    // not in the choice.
    EXPECT_EQ(user.seen[1].text, "2");
    EXPECT_EQ(m_window->CurrentStage(), Stage::Cartesian);
    // The twin file holds both structures, with 2 and 3 atoms, although the dialog was accepted on
    // one.
    EXPECT_EQ(XyzStructureSizes(ReadFile(m_window->TwinFileName())), (std::vector<int>{2, 3}));
    // The same file through Import Fractional.
    user.seen.clear();
    ImportFractional(journal);
    EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"open", "choice"}));
    EXPECT_EQ(m_window->CurrentStage(), Stage::Fractional);

    // Publication data and nothing after it: the file is named and the reason given, once.
    const fs::path global = WriteFixture(m_data, "global.cif", kJournalHead);
    user.seen.clear();
    ImportCartesian(global);
    EXPECT_EQ(user.Kinds(), (std::vector<std::string>{"open", "message"}));
    EXPECT_EQ(user.Messages(), std::vector<std::string>{"Could not read file: " + global.string() +
                                                        "\nNo structure was found in " + global.string() + "."});
    // The failed Cartesian import leaves the stage of the fractional import before it.
    EXPECT_EQ(m_window->CurrentStage(), Stage::Fractional);
}

}  // namespace
