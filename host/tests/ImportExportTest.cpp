// Imports, Save As and conversions through the stand-in control: what reaches the working files
// and the targets, what is refused, and what stays as it was.
#include "HostTestSupport.h"

#include "host/engine/CifReader.h"
#include "host/engine/GaussianText.h"
#include "host/engine/SpaceGroupExpansion.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

const char* const kThreeStructures =
    "2\nfirst\nO 0.0 0.0 0.0\nH 0.0 0.0 0.96\n"
    "3\nsecond\nO 1.0 0.0 0.0\nH 1.0 0.0 0.96\nH 1.9 0.0 -0.2\n"
    "1\nthird\nHe 5.0 5.0 5.0\n";

const char* const kWaterGjf =
    "#p hf\n\n 4.0 5.0 6.0 80 90 100 water\n\n0 1\nO 0.0 0.0 0.0\nH 0.0 0.76 0.59\nH 0.0 -0.76 0.59\n\n";

const char* const kFractionalGjf = "%Fractional\n\n 3.0 3.0 3.0 90 90 90\n\n0 1\nNa 0.0 0.0 0.0\n\n";

std::string ReadControlLog()
{
    return ReadFile(PrivateTempRoot() / "control.log");
}

class ImportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearLanguageSetting();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_data = PrivateTempRoot() / "data" / info->name();
        fs::remove_all(m_data);
        fs::create_directories(m_data);
        fs::remove(PrivateTempRoot() / "control.log");
        m_w = MakeWindow();
    }

    MainDialog& Window() { return *m_w.window; }
    const std::vector<std::string>& Messages() { return m_w.record->messages; }

    void ImportCartesian(const fs::path& path)
    {
        m_w.prompts->openAnswers.push_back(path.string());
        Window().Action(MainCommand::ImportCartesian)->trigger();
    }
    void ImportFractional(const fs::path& path)
    {
        m_w.prompts->openAnswers.push_back(path.string());
        Window().Action(MainCommand::ImportFractional)->trigger();
    }
    void SaveAs(const fs::path& path)
    {
        m_w.prompts->saveAnswers.push_back(path.string());
        Window().Action(MainCommand::SaveAs)->trigger();
    }

    fs::path m_data;
    ScriptedWindow m_w;
};

struct Position {
    double x, y, z;
};

std::vector<Position> PdbPositions(const std::string& pdb)
{
    std::vector<Position> out;
    std::istringstream in(pdb);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("HETATM", 0) == 0 || line.rfind("ATOM", 0) == 0)
            out.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8))});
    return out;
}

// The letters of the atom names (columns 13-16) of the atom records: the element, as the control
// labels atoms by element and number.
std::vector<std::string> PdbElements(const std::string& pdb)
{
    std::vector<std::string> out;
    std::istringstream in(pdb);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("HETATM", 0) == 0 || line.rfind("ATOM", 0) == 0) {
            std::string symbol;
            for (const char c : line.substr(12, 4))
                if (std::isalpha(static_cast<unsigned char>(c)))
                    symbol += c;
            out.push_back(symbol);
        }
    return out;
}

std::vector<std::string> XyzElements(const std::string& xyz)
{
    std::vector<std::string> out;
    std::istringstream in(xyz);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name;
        if (row >> name)
            out.push_back(name);
    }
    return out;
}

std::vector<Position> XyzPositions(const std::string& xyz)
{
    std::vector<Position> out;
    std::istringstream in(xyz);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name;
        Position p{};
        if (row >> name >> p.x >> p.y >> p.z)
            out.push_back(p);
    }
    return out;
}

TEST_F(ImportExportTest, CifFractionalEnablesSaveAsAndPdbHoldsTheEnginesExpansion)
{
    const std::string cif = ReadFile(fs::path(HALCYNE_TESTDATA) / "host_expansion_nacl.cif");
    const fs::path cifPath = WriteFixture(m_data, "nacl.cif", cif);
    ImportFractional(cifPath);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Window().CurrentStage(), Stage::Fractional);
    EXPECT_EQ(Window().CoordKind(), CoordinateKind::Fractional);
    EXPECT_TRUE(Window().Action(MainCommand::SaveAs)->isEnabled());
    EXPECT_TRUE(Window().Action(MainCommand::FractionalToCartesian)->isEnabled());
    EXPECT_FALSE(Window().Action(MainCommand::CartesianToFractional)->isEnabled());
    EXPECT_EQ(Utf8(Window().windowTitle()), "nacl.cif - Lodrix v1.3.0");
    EXPECT_EQ(Utf8(Window().StatusPane()->text()), "准备处理");
    EXPECT_EQ(Utf8(Window().CellEdit(0)->text()), "5.640200");
    EXPECT_EQ(Utf8(Window().CellEdit(5)->text()), "90.000000");
    EXPECT_FALSE(fs::exists(Window().TwinFileName()));

    const fs::path target = m_data / "nacl.pdb";
    SaveAs(target);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(m_w.record->proposedNames.back(), (m_data / "nacl").string());
    EXPECT_EQ(Utf8(Window().StatusPane()->text()), "处理完毕");

    // The engine's own expansion of the same file.
    const CifReading reading = ReadCifText(cif, nullptr);
    ASSERT_TRUE(reading.output.ok());
    UnitCell cell;
    ReadCellFromTitleText(reading.output.text, cell);
    const TextResult expanded =
        ExpandBySpaceGroup({reading.output.text, reading.spaceGroupName, reading.operations, cell, {}});
    ASSERT_TRUE(expanded.ok());
    const TextResult xyz = GjfTextToXyz(expanded.text);
    ASSERT_TRUE(xyz.ok());
    const std::vector<Position> expected = XyzPositions(xyz.text);
    const std::vector<Position> written = PdbPositions(ReadFile(target));
    EXPECT_EQ(expected.size(), 8u);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(PdbElements(ReadFile(target)), XyzElements(xyz.text));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(written[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(written[i].y, expected[i].y, 1e-3);
        EXPECT_NEAR(written[i].z, expected[i].z, 1e-3);
    }
    // As Gaussian input the target is the engine's text itself.
    SaveAs(m_data / "nacl-cell.gjf");
    EXPECT_EQ(ReadFile(m_data / "nacl-cell.gjf"), expanded.text);
}

TEST_F(ImportExportTest, FractionalGaussianInputLeavesSaveAsGrayed)
{
    ImportFractional(WriteFixture(m_data, "na.gjf", kFractionalGjf));
    ASSERT_TRUE(Messages().empty());
    EXPECT_EQ(Window().CurrentStage(), Stage::Fractional);
    EXPECT_FALSE(Window().Action(MainCommand::SaveAs)->isEnabled());
    EXPECT_TRUE(Window().Action(MainCommand::PileUp)->isEnabled());
    EXPECT_EQ(ReadFile(Window().WorkFileName()), kFractionalGjf);
    // The working file's title gives the cell.
    EXPECT_EQ(Utf8(Window().CellEdit(0)->text()), "3.000000");
    EXPECT_TRUE(ReadControlLog().find("LoadNewFile") == std::string::npos);
}

TEST_F(ImportExportTest, XyzWithThreeStructuresOffersTheChoice)
{
    m_w.prompts->structureAnswer = 1;
    ImportCartesian(WriteFixture(m_data, "three.xyz", kThreeStructures));
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(m_w.record->structureCounts, std::vector<int>{3});
    const std::string work = ReadFile(Window().WorkFileName());
    EXPECT_EQ(XyzStructureSizes(GjfTextToXyz(work).text), std::vector<int>{3});
    // The second structure, whatever number form the control writes.
    const std::vector<Position> chosen = XyzPositions(GjfTextToXyz(work).text);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_NEAR(chosen[2].x, 1.9, 1e-6);
    EXPECT_NEAR(chosen[2].z, -0.2, 1e-6);
    EXPECT_EQ(XyzStructureSizes(ReadFile(Window().TwinFileName())), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(Window().CurrentStage(), Stage::Cartesian);
    for (MainCommand c : {MainCommand::SaveAs, MainCommand::CartesianToFractional, MainCommand::PileUp,
                          MainCommand::SymmetryOperations, MainCommand::CentreToOrigin, MainCommand::PointGroup})
        EXPECT_TRUE(Window().Action(c)->isEnabled());
    EXPECT_FALSE(Window().Action(MainCommand::FractionalToCartesian)->isEnabled());
    EXPECT_EQ(Utf8(Window().windowTitle()), "three.xyz - Lodrix v1.3.0");

    // Save As XYZ writes every structure; as Gaussian input the choice is offered again.
    SaveAs(m_data / "all.xyz");
    EXPECT_EQ(XyzStructureSizes(ReadFile(m_data / "all.xyz")), (std::vector<int>{2, 3, 1}));
    m_w.prompts->structureAnswer = 2;
    SaveAs(m_data / "one.gjf");
    EXPECT_EQ(m_w.record->structureCounts, (std::vector<int>{3, 3}));
    EXPECT_EQ(XyzStructureSizes(GjfTextToXyz(ReadFile(m_data / "one.gjf")).text), std::vector<int>{1});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ImportExportTest, GaussianInputIsReadByTheHostWhateverTheCase)
{
    const fs::path path = WriteFixture(m_data, "WATER.GJF", kWaterGjf);
    ImportCartesian(path);
    ASSERT_TRUE(Messages().empty());
    EXPECT_EQ(ReadFile(Window().WorkFileName()), kWaterGjf);
    EXPECT_EQ(XyzStructureSizes(ReadFile(Window().TwinFileName())), std::vector<int>{3});
    EXPECT_EQ(ReadControlLog().find("LoadNewFile"), std::string::npos);
    // The title's positive numbers replace the cell boxes.
    EXPECT_EQ(Utf8(Window().CellEdit(0)->text()), "4.000000");
    EXPECT_EQ(Utf8(Window().CellEdit(5)->text()), "100.000000");

    // On export the comparison with "gjf" is exact: "GJF" goes to the control, which knows no
    // such type here, and the target is not made.
    SaveAs(m_data / "out.GJF");
    EXPECT_NE(ReadControlLog().find(" GJF\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_data / "out.GJF"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "输出文件" + (m_data / "out.GJF").string() + "失败！");
}

TEST_F(ImportExportTest, RefusedExtensionsNameTheExtension)
{
    const fs::path abc = WriteFixture(m_data, "x.abc", "whatever\n");
    Window().SwitchLanguage();
    ImportCartesian(abc);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "abcInvalid file format!");
    ImportFractional(abc);
    EXPECT_EQ(Messages()[1], "abcInvalid file format!");
    Window().SwitchLanguage();
    ImportCartesian(abc);
    EXPECT_EQ(Messages()[2], "abc不是支持的文件格式！");
    ImportFractional(WriteFixture(m_data, "x.xyz", kThreeStructures));
    EXPECT_EQ(Messages()[3], "xyz不是支持的分数坐标文件格式！");
    EXPECT_EQ(Window().CurrentStage(), Stage::NoStructure);
    EXPECT_EQ(Utf8(Window().windowTitle()), "Lodrix v1.3.0");
    // The refused file still names the default of later results.
    EXPECT_EQ(Window().InputPath(), (m_data / "x.xyz").string());
}

TEST_F(ImportExportTest, UnreadableFilesKeepThePreviousStructure)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    ASSERT_TRUE(Messages().empty());
    const std::string work = ReadFile(Window().WorkFileName());
    const std::string twin = ReadFile(Window().TwinFileName());
    // Why each is refused; empty where the control reads the file and says why itself (the
    // stand-in says nothing, and the host tells what it found: no file or no atom).
    struct Case {
        fs::path path;
        std::string why;
    };
    auto noStructure = [](const fs::path& path) { return "在" + path.string() + "中没有找到结构！"; };
    const fs::path gjfNoAtoms = WriteFixture(m_data, "noatoms.gjf", "#p hf\n\ntitle\n\n0 1\n\n");
    const fs::path gjfOneLine = WriteFixture(m_data, "noatoms2.gjf", "just one line\n");
    const fs::path gjfEmpty = WriteFixture(m_data, "empty.gjf", "");
    const fs::path gjfComment = WriteFixture(m_data, "comment.gjf", "! written by a program\n#p hf\n\ntitle\n\n0 1\n");
    const std::vector<Case> bad = {
        {m_data / "missing.xyz", "打开文件" + (m_data / "missing.xyz").string() + "失败！"},
        {WriteFixture(m_data, "garbage.xyz", "not a structure at all\n"), ""},
        {WriteFixture(m_data, "empty.xyz", "0\nno atoms\n"), ""},
        {WriteFixture(m_data, "nothing.pdb", "HEADER    NOTHING\nEND\n"), ""},
        {gjfNoAtoms, noStructure(gjfNoAtoms)},
        {gjfOneLine, noStructure(gjfOneLine)},
        {gjfEmpty, noStructure(gjfEmpty)},
        {gjfComment, noStructure(gjfComment)},
    };
    for (const auto& [path, why] : bad) {
        const std::size_t before = Messages().size();
        ImportCartesian(path);
        // One message: the real control's own when it says why it could not read the file,
        // else the host's.
        ASSERT_EQ(Messages().size() - before, 1u) << path;
        if (!why.empty())
            EXPECT_EQ(Messages().back(), why);
        else if (UsesStandInControl())
            EXPECT_THAT(Messages().back(), ::testing::AnyOf("打开文件" + path.string() + "失败！", noStructure(path)));
        else
            EXPECT_EQ(Messages().back().rfind("Could not read file: " + path.string() + "\n", 0), 0u) << Messages().back();
        EXPECT_EQ(ReadFile(Window().WorkFileName()), work) << path;
        EXPECT_EQ(ReadFile(Window().TwinFileName()), twin) << path;
        EXPECT_EQ(Window().CurrentStage(), Stage::Cartesian);
        EXPECT_EQ(Utf8(Window().windowTitle()), "water.gjf - Lodrix v1.3.0");
        EXPECT_EQ(Utf8(Window().CellEdit(0)->text()), "4.000000");
    }
    Window().SwitchLanguage();
    ImportFractional(m_data / "missing.cif");
    EXPECT_EQ(Messages().back(), "Failed to open " + (m_data / "missing.cif").string() + "!");
    // Import Fractional of a Gaussian input without atoms says the same as the viewer.
    for (const fs::path& path : {gjfNoAtoms, gjfEmpty, gjfComment}) {
        ImportFractional(path);
        EXPECT_EQ(Messages().back(), "No structure was found in " + path.string() + ".");
        EXPECT_EQ(ReadFile(Window().WorkFileName()), work) << path;
    }
}

// What is no regular file, or is past the input limit, is refused before it is read (a FIFO
// would block, a device or a sparse file of many GB would fill the memory), with a message that
// says why; the structure stays.
TEST_F(ImportExportTest, FifosDevicesAndHugeFilesAreRefusedWithAMessage)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    ASSERT_TRUE(Messages().empty());
    const std::string work = ReadFile(Window().WorkFileName());
    const fs::path fifo = m_data / "pipe.gjf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = m_data / "huge.xyz";
    std::ofstream{huge};
    fs::resize_file(huge, std::uintmax_t{12} << 30); // sparse: never written
    const fs::path zero = m_data / "zero.pdb";
    fs::create_symlink("/dev/zero", zero);
    struct Case {
        fs::path path;
        std::string chinese;
    };
    const Case cases[] = {
        {fifo, "：它不是普通文件，而是命名管道（FIFO）。"},
        {huge, "：文件大小为12.0 GiB（12884901888字节），超过输入文件的上限1.0 GiB（1073741824字节）。"},
        {zero, "：它不是普通文件，而是设备。"},
    };
    for (const Case& c : cases) {
        const std::size_t before = Messages().size();
        ImportCartesian(c.path);
        ASSERT_EQ(Messages().size(), before + 1) << c.path;
        EXPECT_EQ(Messages().back(), "无法打开" + c.path.string() + c.chinese);
        EXPECT_EQ(ReadFile(Window().WorkFileName()), work);
        EXPECT_EQ(Window().CurrentStage(), Stage::Cartesian);
    }
    Window().SwitchLanguage();
    ImportFractional(fifo);
    EXPECT_EQ(Messages().back(), "Cannot open " + fifo.string() + ": not a regular file but a FIFO (named pipe).");
}

// Save As through a symbolic link writes the file it names and keeps the link; a FIFO, a device
// node and a read-only file are refused with a message before anything is written.
TEST_F(ImportExportTest, SaveAsWritesThroughLinksAndRefusesFifosDevicesAndReadOnlyTargets)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    ASSERT_TRUE(Messages().empty());
    for (const char* extension : {"gjf", "pdb"}) {
        const fs::path real = WriteFixture(m_data, std::string("real.") + extension, "old");
        const fs::path link = m_data / (std::string("link.") + extension);
        fs::create_symlink(real.filename(), link);
        SaveAs(link);
        EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages().back());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(ReadFile(real), "old") << extension;
        EXPECT_FALSE(ReadFile(real).empty()) << extension;
    }
    const fs::path fifo = m_data / "pipe.gjf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path readOnly = WriteFixture(m_data, "kept.pdb", "kept");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path node = m_data / "node.pdb";
    const bool haveNode = ::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Case {
        fs::path path;
        std::string chinese;
    };
    std::vector<Case> cases = {{fifo, "：它不是普通文件，而是命名管道（FIFO）。"}, {readOnly, "：文件是只读的。"}};
    if (haveNode)
        cases.push_back({node, "：它不是普通文件，而是设备。"});
    const std::vector<std::string> before = FolderNames(m_data);
    for (const Case& c : cases) {
        const std::size_t log = ReadControlLog().size();
        SaveAs(c.path);
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "无法写入" + c.path.string() + c.chinese);
        EXPECT_EQ(ReadControlLog().find("SaveToFile", log), std::string::npos); // nothing was written
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(ReadFile(readOnly), "kept");
    if (haveNode) {
        EXPECT_TRUE(fs::is_character_file(node));
    }
    EXPECT_EQ(FolderNames(m_data), before);
    if (!haveNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

// Save As onto what it may not replace, where it cannot make the file, or onto a full disk: the
// message says why in the window's language, and the target stays as it was.
TEST_F(ImportExportTest, RefusedAndFailedSavesSayWhyInBothLanguages)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    ASSERT_TRUE(Messages().empty());
    const fs::path folder = m_data / "folder.pdb";
    fs::create_directory(folder);
    const fs::path loop = m_data / "loop1.gjf";
    fs::create_symlink("loop2.gjf", loop);
    fs::create_symlink("loop1.gjf", m_data / "loop2.gjf");
    FullDisk disk(m_data / "full", "old.pdb", "keep me");
    struct Case {
        fs::path path;
        std::string english;
        std::string chinese;
    };
    std::vector<Case> cases = {
        {"/dev/null", ": not a regular file but a device.", "：它不是普通文件，而是设备。"},
        {folder, ": not a regular file but a folder.", "：它不是普通文件，而是文件夹。"},
        {loop, ": its symbolic links lead round in a circle.", "：其符号链接形成循环。"},
        {m_data / "no" / "such.pdb", ": its folder does not exist.", "：其所在的文件夹不存在。"},
    };
    // The host writes Gaussian input itself and the control's other formats through a file of
    // its own: either way the target's disk is the full one.
    if (disk.Mounted()) {
        cases.push_back({disk.File(), ": the disk is full.", "：磁盘已满。"});
        cases.push_back({m_data / "full" / "new.gjf", ": the disk is full.", "：磁盘已满。"});
    }
    const std::vector<std::string> before = FolderNames(m_data);
    for (const Language language : {Language::Chinese, Language::English}) {
        if (Window().CurrentLanguage() != language)
            Window().Action(MainCommand::SwitchLanguage)->trigger();
        for (const Case& c : cases) {
            const std::size_t shown = Messages().size();
            SaveAs(c.path);
            ASSERT_EQ(Messages().size(), shown + 1) << c.path;
            EXPECT_EQ(Messages().back(), language == Language::English ? "Cannot write " + c.path.string() + c.english
                                                                       : "无法写入" + c.path.string() + c.chinese);
        }
    }
    EXPECT_EQ(FolderNames(m_data), before);
    EXPECT_TRUE(fs::is_directory(folder));
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root); the full disk was not tried";
    EXPECT_EQ(ReadFile(disk.File()), "keep me");
    EXPECT_EQ(FolderNames(m_data / "full"), (std::vector<std::string>{"filler", "old.pdb"}));
}

TEST_F(ImportExportTest, CancelChangesNothing)
{
    Window().Action(MainCommand::ImportCartesian)->trigger();
    EXPECT_EQ(Window().CurrentStage(), Stage::NoStructure);
    EXPECT_TRUE(Window().InputPath().empty());
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    Window().Action(MainCommand::SaveAs)->trigger();  // no answer: cancelled
    EXPECT_EQ(FolderNames(m_data), std::vector<std::string>{"water.gjf"});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ImportExportTest, FailedSaveLeavesThePreviousTarget)
{
    ImportCartesian(WriteFixture(m_data, "water.gjf", kWaterGjf));
    const fs::path target = WriteFixture(m_data, "keep.wrl", "precious");
    SaveAs(target);  // the stand-in writes no VRML
    EXPECT_EQ(ReadFile(target), "precious");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "输出文件" + target.string() + "失败！");
    EXPECT_NE(Utf8(Window().StatusPane()->text()), "处理完毕");
    // A target in a folder that does not exist is refused before anything is done.
    SaveAs(m_data / "no" / "such.pdb");
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(ReadControlLog().find("such.pdb"), std::string::npos);
}

TEST_F(ImportExportTest, ConvertWithViewer)
{
    const fs::path result = WriteFixture(m_data, "water-pil.gjf", kWaterGjf);
    const std::vector<std::string> folderBefore = FolderNames(Window().WorkFolder());

    // Gaussian input is already the result: no temporary "~ex" file, no control call.
    EXPECT_TRUE(Window().ConvertWithViewer(result.string(), result.string(), "gjf"));
    EXPECT_EQ(ReadControlLog().find("LoadNewFile"), std::string::npos);
    EXPECT_EQ(ReadFile(result), kWaterGjf);

    // Another type replaces the file with the control's output.
    const fs::path pdb = WriteFixture(m_data, "water-pil.pdb", kWaterGjf);
    EXPECT_TRUE(Window().ConvertWithViewer(pdb.string(), pdb.string(), "pdb"));
    EXPECT_EQ(PdbPositions(ReadFile(pdb)).size(), 3u);
    EXPECT_NE(ReadControlLog().find("/~ex"), std::string::npos);

    // No output from the control: a message, and the target as it was.
    const fs::path odd = WriteFixture(m_data, "water-pil.zzz", kWaterGjf);
    EXPECT_FALSE(Window().ConvertWithViewer(odd.string(), odd.string(), "zzz"));
    EXPECT_EQ(ReadFile(odd), kWaterGjf);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "输出文件" + odd.string() + "失败！");

    // Every temporary name is gone again.
    EXPECT_EQ(FolderNames(Window().WorkFolder()), folderBefore);
}

TEST_F(ImportExportTest, NothingIsWrittenOutsideThePrivateFolderAndTheTargets)
{
    const fs::path tmp = PrivateTempRoot() / "tmp";
    const std::string folder = Window().WorkFolder();
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{fs::path(folder).filename().string()});

    ImportCartesian(WriteFixture(m_data, "three.xyz", kThreeStructures));
    ImportCartesian(WriteFixture(m_data, "bad.xyz", "junk\n"));
    SaveAs(m_data / "three.pdb");
    SaveAs(m_data / "three-copy.xyz");
    ImportFractional(WriteFixture(m_data, "nacl.cif", ReadFile(fs::path(HALCYNE_TESTDATA) / "host_expansion_nacl.cif")));
    SaveAs(m_data / "cell.pdb");
    SaveAs(m_data / "cell.gjf");
    EXPECT_EQ(FolderNames(m_data), (std::vector<std::string>{"bad.xyz", "cell.gjf", "cell.pdb", "nacl.cif",
                                                              "three-copy.xyz", "three.pdb", "three.xyz"}));
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{fs::path(folder).filename().string()});
    // Only the working file of the fractional structure is left in the private folder.
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"~lodrix.tmp"});

    m_w.window.reset();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(FolderNames(tmp).empty());
}

// A CAR archive as modelling programs write it, with the given maker word after '!'.
std::string CarArchive(const std::string& maker, bool periodic)
{
    struct Atom {
        const char* name;
        double x, y, z;
        const char* element;
    };
    const Atom atoms[] = {{"Si1", 1.0, 2.0, 3.0, "Si"}, {"O1", 2.5, 2.0, 3.0, "O"}, {"O2", 1.0, 3.5, 3.0, "O"}};
    std::string text = "!" + maker + " archive 3\n" + (periodic ? "PBC=ON\n" : "PBC=OFF\n") +
                       "quartz fragment\n!DATE Sun Dec 27 08:00:00 2026\n";
    if (periodic)
        text += "PBC    4.9134    4.9134    5.4052   90.0000   90.0000  120.0000 (P1)\n";
    for (const Atom& a : atoms) {
        char line[128];
        std::snprintf(line, sizeof line, "%-5s%15.9f%15.9f%15.9f %-4s %-6s %-7s %-2s %6.3f\n", a.name, a.x, a.y, a.z,
                      "XXXX", "1", "xx", a.element, 0.0);
        text += line;
    }
    return text + "end\nend\n";
}

TEST_F(ImportExportTest, CarArchivesOfOtherProgramsGiveTheirAtomsAndCell)
{
    const fs::path bad = WriteFixture(m_data, "bad.car", "!MAKER archive 9\nPBC=OFF\ntitle\nend\nend\n");
    ImportCartesian(bad);
    // One message: the control's when it says why, else the host's.
    ASSERT_EQ(Messages().size(), 1u);
    if (UsesStandInControl())
        EXPECT_EQ(Messages().back(), "打开文件" + bad.string() + "失败！");
    else
        EXPECT_NE(Messages().back().find("Car file is not in Archive format 2 or 3."), std::string::npos)
            << Messages().back();
    if (UsesStandInControl())
        return;  // the stand-in reads no CAR file

    Window().SetCellEdits({7, 7, 7, 90, 90, 90}, 6);
    const fs::path car = WriteFixture(m_data, "quartz.car", CarArchive("MAKER", true));
    ImportCartesian(car);
    ASSERT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_EQ(Window().CurrentStage(), Stage::Cartesian);
    const std::vector<std::string> cell = {"4.913400", "4.913400", "5.405200", "90.000000", "90.000000", "120.000000"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Utf8(Window().CellEdit(i)->text()), cell[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(XyzStructureSizes(ReadFile(Window().TwinFileName())), std::vector<int>{3});

    // Without periodicity the cell boxes keep their values.
    ImportCartesian(WriteFixture(m_data, "plain.car", CarArchive("OTHERPROGRAM", false)));
    ASSERT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_EQ(Utf8(Window().CellEdit(5)->text()), "120.000000");

    // From the command line the same file is an import through the control.
    Window().SetCellEdits({7, 7, 7, 90, 90, 90}, 6);
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + car.string()));
    ASSERT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_EQ(Utf8(Window().CellEdit(2)->text()), "5.405200");
    EXPECT_EQ(Window().CoordKind(), CoordinateKind::Cartesian);
    EXPECT_EQ(Utf8(Window().windowTitle()), "quartz.car - Lodrix v1.3.0");
}

TEST_F(ImportExportTest, BlocksOfACifAreOfferedByName)
{
    auto block = [](const std::string& name, const std::string& atom) {
        return "data_" + name + "\n_symmetry_space_group_name_H-M 'P 1'\n_cell_length_a 5\n_cell_length_b 5\n"
               "_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n"
               "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n" + atom + "\n";
    };
    m_w.prompts->structureAnswer = 1;
    m_w.prompts->openAnswers.push_back(
        WriteFixture(m_data, "two.cif", block("quartz", "Si1 0.1 0.1 0.1") + block("calcite", "Ca1 0.2 0.2 0.2")).string());
    Window().Action(MainCommand::ImportFractional)->trigger();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(m_w.record->structureNames, (std::vector<std::vector<std::string>>{{"quartz", "calcite"}}));
    EXPECT_NE(ReadFile(Window().WorkFileName()).find("Ca1  0.2000"), std::string::npos);
}

// A small-molecule CIF in P21/n with its operator loop as refinement programs write it: the name
// in the full symbol, blanks in the operators, standard uncertainties in the numbers. OPERATORS
// stands for the loop's rows.
const char* const kP21nCif = "data_shelx\n_symmetry_cell_setting monoclinic\n"
                             "_symmetry_space_group_name_H-M 'P 1 21/n 1'\n"
                             "loop_\n _symmetry_equiv_pos_as_xyz\nOPERATORS"
                             "_cell_length_a 7.1234(5)\n_cell_length_b 9.876(1)\n_cell_length_c 11.02(2)\n"
                             "_cell_angle_alpha 90\n_cell_angle_beta 104.53(3)\n_cell_angle_gamma 90\n"
                             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                             "C1 C 0.1234(3) 0.2345(3) 0.3456(2) 0.021(1)\nO1 O 0.4012(2) 0.0917(2) 0.1833(2) 0.025(1)\n";
const char* const kP21nOperators = " 'x, y, z'\n '-x+1/2, y+1/2, -z+1/2'\n '-x, -y, -z'\n 'x-1/2, -y-1/2, z-1/2'\n";

std::string P21nCif(const std::string& operators)
{
    std::string cif = kP21nCif;
    cif.replace(cif.find("OPERATORS"), 9, operators);
    return cif;
}

// The atoms of an expanded Gaussian input as cell fractions in [0, 1).
std::vector<std::pair<std::string, Vec3>> ExpandedFractions(const std::string& gjf, const UnitCell& cell)
{
    const CellFrame frame = *MakeCellFrame(cell);
    std::vector<std::pair<std::string, Vec3>> atoms;
    std::istringstream in(gjf.substr(gjf.find("\n0 1\n") + 5));
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        std::string name;
        Vec3 p;
        if (!(row >> name >> p.x >> p.y >> p.z))
            continue;
        Vec3 f = frame.toFractional * p;
        for (int i = 0; i < 3; ++i)
            f[i] -= std::floor(f[i] + 1e-7);
        atoms.emplace_back(name, f);
    }
    return atoms;
}

// Each expected image (name and fractions) is written once.
void ExpectImages(const std::vector<std::pair<std::string, Vec3>>& got,
                  const std::vector<std::pair<std::string, Vec3>>& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (const auto& [name, e] : expected) {
        int found = 0;
        for (const auto& [gotName, g] : got) {
            double d = 0.0;
            for (int i = 0; i < 3; ++i) {
                const double t = std::fabs(g[i] - (e[i] - std::floor(e[i])));
                d = std::max(d, std::min(t, 1.0 - t));
            }
            found += gotName == name && d < 1e-6;
        }
        EXPECT_EQ(found, 1) << what << ": " << name << " " << e.x << " " << e.y << " " << e.z;
    }
}

TEST_F(ImportExportTest, SaveAsExpandsByTheCifsOwnOperatorsOrByAFullSymbol)
{
    const UnitCell cell{7.1234, 9.876, 11.02, 90, 104.53, 90};
    ImportFractional(WriteFixture(m_data, "p21n.cif", P21nCif(kP21nOperators)));
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    const fs::path target = m_data / "p21n.gjf";
    SaveAs(target);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Utf8(Window().StatusPane()->text()), "处理完毕");
    // x, y, z; 1/2-x, 1/2+y, 1/2-z; -x, -y, -z; 1/2+x, 1/2-y, 1/2+z
    std::vector<std::pair<std::string, Vec3>> expected;
    for (const auto& [name, x] : {std::pair<std::string, Vec3>{"C", {0.1234, 0.2345, 0.3456}},
                                  std::pair<std::string, Vec3>{"O", {0.4012, 0.0917, 0.1833}}}) {
        expected.push_back({name, x});
        expected.push_back({name, {0.5 - x.x, 0.5 + x.y, 0.5 - x.z}});
        expected.push_back({name, {-x.x, -x.y, -x.z}});
        expected.push_back({name, {0.5 + x.x, 0.5 - x.y, 0.5 + x.z}});
    }
    ExpectImages(ExpandedFractions(ReadFile(target), cell), expected, "P 1 21/n 1 with its loop");
    SaveAs(m_data / "p21n.pdb");
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(PdbPositions(ReadFile(m_data / "p21n.pdb")).size(), 8u);

    // The newer loop, with its id column first, gives the same cell.
    std::string symop = P21nCif("");
    symop.replace(symop.find("loop_\n _symmetry_equiv_pos_as_xyz\n"), 34,
                  "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 x,y,z\n2 -x+1/2,y+1/2,-z+1/2\n"
                  "3 -x,-y,-z\n4 x-1/2,-y-1/2,z-1/2\n");
    ImportFractional(WriteFixture(m_data, "symop.cif", symop));
    SaveAs(m_data / "symop.gjf");
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    ExpectImages(ExpandedFractions(ReadFile(m_data / "symop.gjf"), cell), expected, "symop loop");

    // No loop: the full monoclinic symbol names P21/c in its first setting.
    std::string full = P21nCif("");
    full.replace(full.find("loop_\n _symmetry_equiv_pos_as_xyz\n"), 34, "");
    full.replace(full.find("P 1 21/n 1"), 10, "P 1 21/c 1");
    full.replace(full.find("O1 O"), std::string::npos, "");
    ImportFractional(WriteFixture(m_data, "p21c.cif", full));
    SaveAs(m_data / "p21c.gjf");
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    const Vec3 x{0.1234, 0.2345, 0.3456};
    ExpectImages(ExpandedFractions(ReadFile(m_data / "p21c.gjf"), cell),
                 {{"C", x}, {"C", {-x.x, 0.5 + x.y, 0.5 - x.z}}, {"C", {-x.x, -x.y, -x.z}}, {"C", {x.x, 0.5 - x.y, 0.5 + x.z}}},
                 "P 1 21/c 1 without a loop");
}

// A loop that is no group, a singular or an unreadable operator, or a setting the table lacks
// without its loop: one message, and the previous target and the folder stay as they were.
TEST_F(ImportExportTest, BadOperatorLoopsAndUnknownSettingsWriteNothing)
{
    ImportFractional(WriteFixture(m_data, "good.cif", P21nCif(kP21nOperators)));
    const fs::path target = m_data / "kept.gjf";
    SaveAs(target);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    const std::string kept = ReadFile(target);
    struct Case {
        std::string operators;
        std::string chinese;
    };
    const Case cases[] = {
        {" 'x, y, z'\n '-x+1/2, y+1/2, -z+1/2'\n '-x, -y, z+1/3'\n 'x-1/2, -y-1/2, z-1/2'\n",
         "错误：CIF文件中的对称操作不构成群！"},
        {" 'x, y, z'\n '-x+1/2, y+1/2, -z+1/2'\n '-x, -y, -z'\n", "错误：CIF文件中的对称操作不构成群！"},  // a row lost
        {" 'x, y, z'\n 'x, x, -z'\n", "错误：CIF文件中的对称操作'x, x, -z'是奇异的！"},
        {" 'x, y, z'\n '-x+1/2, y+1/2'\n", "错误：无法读取CIF文件中的对称操作'-x+1/2, y+1/2'！"},
        {" 'x, y, z'\n 'm'\n", "错误：无法读取CIF文件中的对称操作'm'！"},
        {"", "错误 - 没有符号为P121/n1的空间群"},
    };
    for (const Case& c : cases) {
        std::string cif = P21nCif(c.operators);
        if (c.operators.empty())
            cif.replace(cif.find("loop_\n _symmetry_equiv_pos_as_xyz\n"), 34, "");
        fs::remove(m_data / "bad.cif");
        ImportFractional(WriteFixture(m_data, "bad.cif", cif));
        ASSERT_TRUE(Messages().empty()) << Messages().front();
        const std::vector<std::string> before = FolderNames(m_data);
        SaveAs(target);
        ASSERT_EQ(Messages().size(), 1u) << c.chinese;
        EXPECT_EQ(Messages().back(), c.chinese);
        EXPECT_NE(Utf8(Window().StatusPane()->text()), "处理完毕");
        EXPECT_EQ(ReadFile(target), kept);
        EXPECT_EQ(FolderNames(m_data), before);
        m_w.record->messages.clear();
    }
    Window().SwitchLanguage();
    SaveAs(target);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "Error - No space group named P121/n1.");
    EXPECT_EQ(ReadFile(target), kept);
}

TEST_F(ImportExportTest, CommandLineFiles)
{
    // An unquoted path with a space: the Gaussian input is taken as an import.
    const fs::path spaced = WriteFixture(m_data, "my water.gjf", kWaterGjf);
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + spaced.string()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadFile(Window().WorkFileName()), kWaterGjf);
    EXPECT_EQ(Window().CoordKind(), CoordinateKind::Cartesian);
    EXPECT_EQ(Utf8(Window().windowTitle()), "my water.gjf - Lodrix v1.3.0");

    // A ".car" file of the host's own: its kind and cell.
    const fs::path car = WriteFixture(m_data, "cell.CAR", "% 5.4307 5.4307 5.4307 90 90 120\n\n\n0 1\nSi 0 0 0\n");
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + car.string()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Window().CoordKind(), CoordinateKind::Fractional);
    EXPECT_EQ(Utf8(Window().CellEdit(0)->text()), "5.430700");
    EXPECT_EQ(Utf8(Window().CellEdit(5)->text()), "120.000000");

    const fs::path wrongCar = WriteFixture(m_data, "wrong.car", "5.0 5.0 5.0 90 90 90\n");
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + wrongCar.string()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], ".car文件格式错误，无法识别坐标类型！");
    EXPECT_EQ(Window().CoordKind(), CoordinateKind::Fractional);

    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + (m_data / "x.xyz").string()));
    EXPECT_EQ(Messages()[1], "打开文件" + (m_data / "x.xyz").string() + "失败！");
    const fs::path xyz = WriteFixture(m_data, "x.xyz", kThreeStructures);
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + xyz.string()));
    EXPECT_EQ(Messages()[2], ".xyz不是支持的文件格式！");
    Window().SwitchLanguage();
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + xyz.string()));
    EXPECT_EQ(Messages()[3], ".xyzInvalid file format!");
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix " + wrongCar.string()));
    EXPECT_EQ(Messages()[4], "Error: The .car file's format is wrong; the kind of its coordinates cannot be recognised!");

    // "/?" opens the help and ends the program; after a quoted program path it is ignored.
    EXPECT_TRUE(Window().RunCommandLine("\"/usr/bin/lodrix\" /?"));
    EXPECT_TRUE(m_w.record->addresses.empty());
    EXPECT_FALSE(Window().RunCommandLine("/usr/bin/lodrix /?"));
    EXPECT_EQ(m_w.record->addresses, std::vector<std::string>{std::string(kHelpAddress)});
    EXPECT_TRUE(Window().RunCommandLine("/usr/bin/lodrix"));
    EXPECT_EQ(Messages().size(), 5u);
}

TEST_F(ImportExportTest, HelpCommandOpensTheHelpDocument)
{
    Window().Action(MainCommand::Help)->trigger();
    EXPECT_EQ(m_w.record->addresses, std::vector<std::string>{std::string(kHelpAddress)});
}

}  // namespace
