// Expansion by the space group (against gemmi's expansion of CIFs made from its own table, written
// by make_expansion_reference.py beside this file), the choice of setting, and the pile-up job.
#include "host/engine/CifReader.h"
#include "host/engine/GaussianText.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Lodrix;

namespace {

struct Atom {
    std::string name;
    Vec3 position;
};

std::vector<Atom> ResultAtoms(const std::string& result)
{
    std::vector<Atom> atoms;
    std::istringstream in(result.substr(result.find("\n0 1\n") + 5));
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        Atom atom;
        if (row >> atom.name >> atom.position.x >> atom.position.y >> atom.position.z)
            atoms.push_back(atom);
    }
    return atoms;
}

// Distance between two Cartesian points up to a lattice vector.
double PeriodicDistance(const CellFrame& frame, const Vec3& a, const Vec3& b)
{
    Vec3 f = frame.toFractional * (a - b);
    f = {f.x - std::round(f.x), f.y - std::round(f.y), f.z - std::round(f.z)};
    return Length(frame.toCartesian * f);
}

ExpansionInput FromCif(const std::string& cif, std::string& work)
{
    const CifReading reading = ReadCifText(cif, nullptr);
    EXPECT_TRUE(reading.output.ok());
    work = reading.output.text;
    ExpansionInput input{work, reading.spaceGroupName, reading.operations, {}, {}};
    ReadCellFromTitleText(work, input.cell);
    return input;
}

TEST(SpaceGroupExpansionTest, WholeCellsEqualGemmis)
{
    std::ifstream in(HALCYNE_TESTDATA "/host_expansion_reference.txt");
    ASSERT_TRUE(in.good());
    struct Case {
        std::string file;
        std::vector<Atom> atoms;
    };
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        std::string tag;
        row >> tag;
        if (tag == "C" && line.find(".cif") != std::string::npos) {
            cases.push_back({});
            row >> cases.back().file;
            continue;
        }
        Atom atom{tag, {}};
        row >> atom.position.x >> atom.position.y >> atom.position.z;
        cases.back().atoms.push_back(atom);
    }
    ASSERT_EQ(cases.size(), 8u);
    for (const Case& c : cases) {
        std::string cif;
        ASSERT_TRUE(ReadTextFile(std::string(HALCYNE_TESTDATA "/") + c.file, cif));
        std::string work;
        const ExpansionInput input = FromCif(cif, work);
        const TextResult result = ExpandBySpaceGroup(input);
        ASSERT_TRUE(result.ok()) << c.file << ": " << (result.error ? result.error->english : "");
        EXPECT_NE(result.text.find("#Cartesian coordinates"), std::string::npos);
        const std::vector<Atom> ours = ResultAtoms(result.text);
        EXPECT_EQ(ours.size(), c.atoms.size()) << c.file;
        const CellFrame frame = *MakeCellFrame(input.cell);
        for (const Atom& expected : c.atoms) {
            bool found = false;
            for (const Atom& atom : ours)
                found = found || (atom.name == expected.name &&
                                  PeriodicDistance(frame, atom.position, expected.position) < 1e-3);
            EXPECT_TRUE(found) << c.file << ": " << expected.name << " " << expected.position.x << " "
                               << expected.position.y << " " << expected.position.z;
        }
    }
}

ExpansionInput Input(const std::string& name, UnitCell cell = {}, std::vector<std::string> operations = {})
{
    return {"", name, std::move(operations), cell, {}};
}

TEST(SpaceGroupExpansionTest, SettingComesFromTheCif)
{
    struct Case {
        ExpansionInput input;
        int group;
        int setting;
    };
    const UnitCell hexagonal{5, 5, 12, 90, 90, 120};
    const Case cases[] = {
        {Input("Fm-3m"), 225, 1},
        {Input("p21/c"), 14, 1},
        {Input("P2(1)/c"), 14, 1},
        {Input("Fd-3m:2"), 227, 2},
        {Input("Fd-3m:1"), 227, 1},
        {Input("Fd-3m"), 227, 1},
        {Input("R-3m:H"), 166, 2},
        {Input("R-3m:r"), 166, 1},
        {Input("R-3m", hexagonal), 166, 2},
        {Input("R-3m", {5, 5, 5, 80, 80, 80}), 166, 1},
        {Input("P1121/a", {}, {"x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "x+1/2,y,-z+1/2"}), 14, 2},
        {Input("Fd-3m", {}, {"x,y,z"}), 1, 1},  // the operations name P1
    };
    for (const Case& c : cases) {
        HostMessage error;
        const auto choice = ChooseExpansionSetting(c.input, &error);
        ASSERT_TRUE(choice.has_value()) << c.input.spaceGroupName;
        EXPECT_EQ(choice->group, c.group) << c.input.spaceGroupName;
        EXPECT_EQ(choice->setting, c.setting) << c.input.spaceGroupName;
    }
}

TEST(SpaceGroupExpansionTest, UnknownNamesAreRefusedAndTheTargetIsKept)
{
    HostMessage error;
    EXPECT_FALSE(ChooseExpansionSetting(Input("P 21/c"), &error).has_value());
    EXPECT_EQ(error.english, "Error - No space group named P 21/c.");
    EXPECT_EQ(error.chinese, "错误 - 没有符号为P 21/c的空间群");
    EXPECT_FALSE(ChooseExpansionSetting(Input("Xyz", {}, {"not an operation"}), &error).has_value());

    const auto dir = std::filesystem::temp_directory_path() / "lodrix-expansion-test";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "user.gjf").string();
    ASSERT_TRUE(WriteTextFile(target, "the user's file"));
    const std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Q9\n\n5 5 5 90 90 90 #Cell Parameters\n\n0 1\n"
                             "C  0 0 0\n";
    EXPECT_TRUE(ExpandBySpaceGroup(ExpansionInput{work, "Q9", {}, {5, 5, 5, 90, 90, 90}, {}}, target).has_value());
    std::string text;
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(text, "the user's file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    EXPECT_FALSE(ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {5, 5, 5, 90, 90, 90}, {}}, target).has_value());
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(ResultAtoms(text).size(), 4u);
    std::filesystem::remove_all(dir);
}

TEST(SpaceGroupExpansionTest, OneAtomAtTheOriginOfFm3mGivesFour)
{
    const std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n4 4 4 90 90 90 #Cell Parameters\n\n0 1\n"
                             "Cu  0.0 0.0 0.0\n";
    const TextResult result = ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {4, 4, 4, 90, 90, 90}, {}});
    ASSERT_TRUE(result.ok());
    const std::vector<Atom> atoms = ResultAtoms(result.text);
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_EQ(result.text.substr(result.text.find("\n0 1\n") + 5),
              "Cu         0.0000000   0.0000000   0.0000000\n"
              "Cu         0.0000000   2.0000000   2.0000000\n"
              "Cu         2.0000000   0.0000000   2.0000000\n"
              "Cu         2.0000000   2.0000000   0.0000000\n");
}

TEST(SpaceGroupExpansionTest, TooManyImagesStopWithTheLimitMessage)
{
    std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n9 9 9 90 90 90 #Cell Parameters\n\n0 1\n";
    for (int i = 0; i < 53; ++i)  // 53 x 192 images
        work += "C  0.01 0.02 " + std::to_string(0.01 * i) + "\n";
    const TextResult result = ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {9, 9, 9, 90, 90, 90}, {}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->chinese, "错误：总原子数目10176个太多，超过处理上限10000！");
}

TEST(SpaceGroupExpansionTest, PileUpRepeatsCellsInTheInputKind)
{
    const std::string work = "#p\n\nt\n\n0 1\nC 0.25 0 0\n";
    const TextResult twice = PileUp(work, CoordinateKind::Fractional, {}, {2, 1, 1});
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(twice.text.substr(twice.text.find("\n0 1\n") + 5),
              "C          0.2500000   0.0000000   0.0000000\nC          1.2500000   0.0000000   0.0000000\n");
    EXPECT_NE(twice.text.find("#Fractional coordinates"), std::string::npos);
    const TextResult once = PileUp(work, CoordinateKind::Fractional, {}, {1, 1, 1});
    EXPECT_EQ(ResultAtoms(once.text).size(), 1u);
    for (CellCounts counts : {CellCounts{0, 1, 1}, CellCounts{1, -2, 1}}) {
        const TextResult refused = PileUp(work, CoordinateKind::Cartesian, {}, counts);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error->english, PileUpCountsMessage().english);
    }
}

}  // namespace
