// Cartesian -> Fractional, Fractional -> Cartesian and the centre moved to the origin, driven
// through the menu: the result files, the proposed names, and failures that leave targets alone.
#include "HostTestSupport.h"

#include "host/engine/CoordinateEngine.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// The title line carries the cell, three lengths and three angles before the word "cube". With
// edges of 10 and right angles, a fractional coordinate is the Cartesian one divided by 10.
const char* const kCubeGjf = "#p\n\n10 10 10 90 90 90 cube\n\n0 1\nC 5.0 5.0 5.0\nO 0.0 0.0 1.0\n\n";
// The cell is a = b = 4 with 120 degrees between them, so the atoms at one unit along a and along
// b show whether the angle enters the conversion.
const char* const kHexFractional = "%hex\n\n 4.0 4.0 6.0 90 90 120\n\n0 1\nA 1.0 0.0 0.0\nB 0.0 1.0 0.0\n\n";
// The mean of the three atoms is ((0+2+1)/3, (0+0+3)/3, 0) = (1, 1, 0), which keeps the centred
// coordinates whole numbers.
const char* const kTriangle = "#p\n\ntriangle\n\n0 1\nC 0 0 0\nN 2 0 0\nO 1 3 0\n";

class ConversionCommandsTest : public ::testing::Test {
protected:
    // The stored language is cleared before the window is made, because the tests expect the
    // Chinese texts. The control's log is removed as well, so that a search in it does not find
    // calls left by an earlier test.
    void SetUp() override
    {
        ClearLanguageSetting();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_data = PrivateTempRoot() / "conversions" / info->name();
        fs::remove_all(m_data);
        fs::create_directories(m_data);
        fs::remove(PrivateTempRoot() / "control.log");
        m_w = MakeWindow();
    }

    // The answer is queued before the trigger, since the command asks for its file while trigger()
    // runs. A failed ASSERT returns from this helper only, not from the test that called it.
    void Import(MainCommand command, const fs::path& path)
    {
        m_w.prompts->openAnswers.push_back(path.string());
        m_w.window->Action(command)->trigger();
        ASSERT_TRUE(m_w.record->messages.empty());
    }
    // An empty target stands for a cancelled save prompt. Messages are not checked here, because
    // some tests expect one.
    void Run(MainCommand command, const std::optional<fs::path>& target)
    {
        m_w.prompts->saveAnswers.push_back(target ? std::optional<std::string>(target->string()) : std::nullopt);
        m_w.window->Action(command)->trigger();
    }

    // Named after the running test and emptied in SetUp, so a test may compare the whole list of
    // files in it.
    fs::path m_data;
    ScriptedWindow m_w;
};

TEST_F(ConversionCommandsTest, CartesianToFractionalWritesTheEnginesResult)
{
    Import(MainCommand::ImportCartesian, WriteFixture(m_data, "cube.gjf", kCubeGjf));
    // Read before the conversion, to show at the end that a conversion writes its target without
    // replacing the structure worked on.
    const std::string workBefore = ReadFile(m_w.window->WorkFileName());
    Run(MainCommand::CartesianToFractional, m_data / "cube-fra");  // the default extension is added
    ASSERT_TRUE(m_w.record->messages.empty()) << m_w.record->messages.front();
    // The proposal is the input's folder and stem plus "-fra", without an extension.
    EXPECT_EQ(m_w.record->proposedNames.back(), (m_data / "cube-fra").string());
    const std::string written = ReadFile(m_data / "cube-fra.gjf");
    // The same job is given straight to the engine, with the cell repeated from the title line of
    // kCubeGjf. Equal texts show that the window passes on the right job and writes the result
    // unchanged.
    EngineJob job;
    const std::string jobText = MakeJobText(kCubeGjf);
    job.jobText = jobText;
    job.cell = {10, 10, 10, 90, 90, 90};
    EXPECT_EQ(written, RunCoordinateEngine(job).text);
    // A fixed value beside the engine comparison, which alone would also pass if the engine were
    // wrong: 5.0 / 10 = 0.5 on each axis.
    EXPECT_NE(written.find("C          0.5000000   0.5000000   0.5000000"), std::string::npos);
    EXPECT_EQ(m_w.window->StatusPane()->text().toStdString(), "处理完毕");
    // The structure worked on stays the imported one.
    EXPECT_EQ(ReadFile(m_w.window->WorkFileName()), workBefore);
    EXPECT_EQ(m_w.window->CoordKind(), CoordinateKind::Cartesian);
}

TEST_F(ConversionCommandsTest, FractionalToCartesianGoesThroughTheControlForOtherFormats)
{
    Import(MainCommand::ImportFractional, WriteFixture(m_data, "hex.gjf", kHexFractional));
    Run(MainCommand::FractionalToCartesian, m_data / "hex-car.gjf");
    const std::string gjf = ReadFile(m_data / "hex-car.gjf");
    EXPECT_NE(gjf.find("A          4.0000000   0.0000000   0.0000000"), std::string::npos) << gjf;
    // One unit along b is (4 cos 120°, 4 sin 120°, 0) = (-2, 3.4641016, 0).
    EXPECT_NE(gjf.find("B         -2.0000000   3.4641016   0.0000000"), std::string::npos) << gjf;
    // Gaussian input needs no control and no temporary "~ex" file.
    EXPECT_EQ(ReadFile(PrivateTempRoot() / "control.log").find("LoadNewFile"), std::string::npos);
    EXPECT_EQ(FolderNames(m_w.window->WorkFolder()), std::vector<std::string>{"~lodrix.tmp"});

    Run(MainCommand::FractionalToCartesian, m_data / "hex-car.xyz");
    // One structure of two atoms. Only the count is compared, because the control writes this file
    // and its number layout may differ from the engine's.
    EXPECT_EQ(XyzStructureSizes(ReadFile(m_data / "hex-car.xyz")), std::vector<int>{2});

    // A format the control does not write: a message, and the old file stays.
    const fs::path kept = WriteFixture(m_data, "hex-car.wrl", "previous");
    // The target already exists, so this also shows that a failed export does not empty or replace
    // it. The single message expected below proves that the two runs before it were silent.
    Run(MainCommand::FractionalToCartesian, kept);
    EXPECT_EQ(ReadFile(kept), "previous");
    ASSERT_EQ(m_w.record->messages.size(), 1u);
    EXPECT_EQ(m_w.record->messages[0], "输出文件" + kept.string() + "失败！");
}

TEST_F(ConversionCommandsTest, BadCellTextStopsBeforeAnyFileIsWritten)
{
    Import(MainCommand::ImportCartesian, WriteFixture(m_data, "cube.gjf", kCubeGjf));
    // Box 2 is the third of the cell boxes. The imported cell was valid, so the refusal can come
    // only from the text typed here.
    m_w.window->CellEdit(2)->setText("ten");
    Run(MainCommand::CartesianToFractional, m_data / "out.gjf");
    EXPECT_FALSE(fs::exists(m_data / "out.gjf"));
    ASSERT_EQ(m_w.record->messages.size(), 1u);
    EXPECT_EQ(m_w.record->messages[0], "请输入一个数字。");
}

TEST_F(ConversionCommandsTest, CentreMovesTheMeanToTheOrigin)
{
    Import(MainCommand::ImportCartesian, WriteFixture(m_data, "tri.gjf", kTriangle));
    Run(MainCommand::CentreToOrigin, m_data / "tri-center.gjf");
    EXPECT_EQ(m_w.record->proposedNames.back(), (m_data / "tri-center").string());
    const std::string gjf = ReadFile(m_data / "tri-center.gjf");
    // The output records the mean that was subtracted. C goes from (0, 0, 0) to (-1, -1, 0) and O
    // from (1, 3, 0) to (0, 2, 0).
    EXPECT_NE(gjf.find("#(1.000000, 1.000000, 0.000000)"), std::string::npos) << gjf;
    EXPECT_NE(gjf.find("     C  -1.0000000  -1.0000000   0.0000000"), std::string::npos) << gjf;
    EXPECT_NE(gjf.find("     O   0.0000000   2.0000000   0.0000000"), std::string::npos) << gjf;

    Run(MainCommand::CentreToOrigin, m_data / "tri-center.pdb");
    EXPECT_NE(ReadFile(m_data / "tri-center.pdb").find("HETATM"), std::string::npos);

    // Cancelling writes nothing.
    Run(MainCommand::CentreToOrigin, std::nullopt);
    // The complete folder list shows that the cancelled run left no file under any name.
    // FolderNames sorts, and '-' comes before '.', so the input stands last.
    EXPECT_EQ(FolderNames(m_data), (std::vector<std::string>{"tri-center.gjf", "tri-center.pdb", "tri.gjf"}));
    EXPECT_TRUE(m_w.record->messages.empty());
}

}  // namespace
