// The host's CIF reader: the pinned output form, blocks and the choice between them, loop
// columns by their headers (against gemmi), quoted values and refused input.
#include "host/engine/CifReader.h"
#include "host/engine/CoordinateEngine.h"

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

// Tests that feed CIF text to the reader and compare the working text it produces, character by
// character where the form is pinned. Most cases take this one-atom sample and edit it in place,
// so a change to its wording also affects the searches and character counts in those cases.
// Further cases use several blocks, a reference table of atoms, and files on disk, where a failed
// read must leave earlier results alone.
const std::string kSilicon = "data_si\n"
                             "_symmetry_space_group_name_H-M Fd-3m\n"
                             "_cell_length_a 5.4307(2)\n"
                             "_cell_length_b 5.4307(2)\n"
                             "_cell_length_c 5.4307(2)\n"
                             "_cell_angle_alpha 90\n"
                             "_cell_angle_beta 90\n"
                             "_cell_angle_gamma 90\n"
                             "loop_\n"
                             "_atom_site_label\n"
                             "_atom_site_type_symbol\n"
                             "_atom_site_fract_x\n"
                             "_atom_site_fract_y\n"
                             "_atom_site_fract_z\n"
                             "_atom_site_occupancy\n"
                             "Si1 Si 0.125 0.125 0.125(3) 1.0\n";

// The sample's 5.4307(2) and 0.125(3) appear here without their bracketed uncertainties, and the
// atom line carries the type symbol Si, not the label Si1. The occupancy is not written out.
const std::string kSiliconOutput = "#Written by Lodrix v1.3.0\n#Space Group: Fd-3m\n\n"
                                   "5.4307000000000000 5.4307000000000000 5.4307000000000000 "
                                   "90.0000000000000000 90.0000000000000000 90.0000000000000000 #Cell Parameters\n\n"
                                   "0 1\n"
                                   "Si  0.1250000000000000 0.1250000000000000 0.1250000000000000\n";

TEST(CifReaderTest, OneBlockGivesTheSevenPartOutput)
{
    const CifReading reading = ReadCifText(kSilicon, nullptr);
    ASSERT_TRUE(reading.output.ok());
    EXPECT_EQ(reading.output.text, kSiliconOutput);
    EXPECT_EQ(reading.spaceGroupName, "Fd-3m");
}

// Line ends become CR LF and blanks become tabs, yet the output must match the pinned text
// exactly, so neither a stray CR nor a tab may get into a value. The 30 characters replaced are
// the whole space group key; its value stays.
TEST(CifReaderTest, WindowsLineEndsTabsAndTheAltKeyReadTheSame)
{
    std::string text;
    for (char c : kSilicon) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c == ' ' ? '\t' : c;
    }
    std::string alt = text;
    alt.replace(alt.find("_symmetry_space_group_name_H-M"), 30, "_space_group_name_H-M_alt");
    EXPECT_EQ(ReadCifText(text, nullptr).output.text, kSiliconOutput);
    EXPECT_EQ(ReadCifText(alt, nullptr).output.text, kSiliconOutput);
}

// Quotes are needed in the input because the symbol contains blanks; 'F d -3 m' must come out as
// Fd-3m both in the returned name and in the header line of the output.
TEST(CifReaderTest, QuotedNamesLoseTheirBlanks)
{
    std::string text = kSilicon;
    text.replace(text.find("Fd-3m"), 5, "'F d -3 m'");
    const CifReading reading = ReadCifText(text, nullptr);
    EXPECT_EQ(reading.spaceGroupName, "Fd-3m");
    EXPECT_EQ(reading.output.text, kSiliconOutput);
}

TEST(CifReaderTest, QuotedLabelsWithBlanksStayOneWord)
{
    // Without a type symbol the label names the atom; a blank in it must not shift the columns
    // for the readers of the working file.
    const std::string text = "data_q\n_symmetry_space_group_name_H-M 'P 1'\n_cell_length_a 10\n_cell_length_b 10\n"
                             "_cell_length_c 10\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "'C 1' 0.2 0.3 0.42\n\"O\t2\" 0.1 0.1 0.1\n'' 0.5 0.5 0.5\n";
    const CifReading reading = ReadCifText(text, nullptr);
    ASSERT_TRUE(reading.output.ok());
    std::vector<JobAtom> atoms;
    // The output goes through the reader of job files as well, because a shifted column would only
    // show there: an unescaped blank in 'C 1' would make 1 the x coordinate.
    ASSERT_TRUE(ReadJobAtoms(MakeJobText(reading.output.text), atoms, nullptr));
    ASSERT_EQ(atoms.size(), 3u);
    // A blank and a tab inside a quoted label each become an underscore, and the empty label
    // becomes a lone underscore, so that every atom line keeps a first word.
    EXPECT_EQ(atoms[0].name, "C_1");
    EXPECT_EQ(atoms[0].position.x, 0.2);
    EXPECT_EQ(atoms[0].position.y, 0.3);
    EXPECT_EQ(atoms[0].position.z, 0.42);
    EXPECT_EQ(atoms[1].name, "O_2");
    EXPECT_EQ(atoms[2].name, "_");
}

TEST(CifReaderTest, BlocksAreNamedByTheirDataNames)
{
    EXPECT_EQ(CifBlockNames("data_quartz\n_symmetry_space_group_name_H-M 'P 32 2 1'\n"
                            "data_calcite\n_symmetry_space_group_name_H-M 'R -3 c'\n"),
              (std::vector<std::string>{"quartz", "calcite"}));
    // Without data lines the blocks have no names.
    EXPECT_EQ(CifBlockNames("_symmetry_space_group_name_H-M P1\n_symmetry_space_group_name_H-M P-1\n"),
              (std::vector<std::string>{"", ""}));
    // The shown numbers count from 1. A block with an empty name gets the number alone, without
    // the two blanks that otherwise separate it from the name.
    const StructureChoiceTexts texts = MakeStructureChoiceTexts(2, Language::English, {"quartz", "calcite"});
    EXPECT_EQ(texts.items, (std::vector<std::string>{"No. 1  quartz", "No. 2  calcite"}));
    const StructureChoiceTexts chinese = MakeStructureChoiceTexts(2, Language::Chinese, {"quartz", ""});
    EXPECT_EQ(chinese.items, (std::vector<std::string>{"第1个  quartz", "第2个"}));
}

TEST(CifReaderTest, CellAboveTheSpaceGroupLineIsRead)
{
    // gemmi writes the cell before the space group; both keys in one block begin one block.
    const std::string text = "data_x\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_alpha 90\n"
                             "_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                             "_space_group_name_H-M_alt 'P 1'\n_symmetry_space_group_name_H-M 'P 1'\n"
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "C1 0.5 0.5 0.5\n";
    int asked = 0;
    // The callback counts its calls and would pick block 0. The count must stay 0, which shows
    // that two space group keys in one block were not taken for two structures.
    const CifReading reading = ReadCifText(text, [&asked](int) { return ++asked, 0; });
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(reading.output.ok());
    EXPECT_EQ(reading.spaceGroupName, "P1");
    // Without a type symbol column the label names the atom.
    EXPECT_TRUE(reading.output.text.ends_with(
        "4.0000000000000000 5.0000000000000000 6.0000000000000000 90.0000000000000000 90.0000000000000000 "
        "90.0000000000000000 #Cell Parameters\n\n0 1\nC1  0.5000000000000000 0.5000000000000000 0.5000000000000000\n"));
}

// The name serves as both data name and unquoted space group symbol, so it must not contain
// blanks. Only the a length varies, which lets a test tell from the cell line which block was
// read; std::to_string writes 4 as 4.000000.
std::string Block(const std::string& name, double a, const std::string& atom)
{
    return "data_" + name + "\n_symmetry_space_group_name_H-M " + name + "\n_cell_length_a " + std::to_string(a) +
           "\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n" + atom + "\n";
}

TEST(CifReaderTest, ThreeBlocksAskForAChoiceAndReadOnlyTheChosenOne)
{
    const std::string text = Block("P1", 3, "A1 Na 0.1 0.1 0.1") + Block("P-1", 4, "B1 Cl 0.2 0.2 0.2") +
                             Block("P21/c", 6, "C1 K 0.3 0.3 0.3");
    int offered = 0;
    // The callback receives the number of blocks and returns a zero-based index: 1 selects the
    // second block, P-1, whose a length is 4 and whose atom is Cl.
    const CifReading reading = ReadCifText(text, [&offered](int count) {
        offered = count;
        return 1;
    });
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(reading.spaceGroupName, "P-1");
    // Cell and atom are both checked, since a reader could pick the right cell and still collect
    // atoms from a neighbouring block.
    EXPECT_NE(reading.output.text.find("4.0000000000000000 5.0000000000000000"), std::string::npos);
    EXPECT_TRUE(reading.output.text.ends_with("\n0 1\nCl  0.2000000000000000 0.2000000000000000 0.2000000000000000\n"));
}

TEST(CifReaderTest, AFileWithoutSpaceGroupIsOneBlock)
{
    std::string text = kSilicon;
    // The 37 characters are the 30 of the key, a blank, the 5 of Fd-3m and the line end, so the
    // entire line goes and no empty one is left behind.
    text.erase(text.find("_symmetry_space_group_name_H-M"), 37);
    const CifReading reading = ReadCifText(text, nullptr);
    ASSERT_TRUE(reading.output.ok());
    EXPECT_EQ(reading.spaceGroupName, "");
    EXPECT_TRUE(reading.output.text.ends_with("\nSi  0.1250000000000000 0.1250000000000000 0.1250000000000000\n"));
}

TEST(CifReaderTest, LoopColumnsInAnotherOrderGiveGemmisAtoms)
{
    std::string cif;
    ASSERT_TRUE(ReadTextFile(HALCYNE_TESTDATA "/host_cif_columns.cif", cif));
    std::ifstream in(HALCYNE_TESTDATA "/host_cif_columns_reference.txt");
    struct Site {
        std::string type;
        double x, y, z;
    };
    std::vector<Site> expected;
    // Each reference row holds a type and three fractions; blank lines and # lines are skipped.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        Site site;
        row >> site.type >> site.x >> site.y >> site.z;
        expected.push_back(site);
    }
    // A reference file that failed to open would yield no rows; this check stops the test before
    // it could compare two empty lists and pass.
    ASSERT_EQ(expected.size(), 4u);

    const CifReading reading = ReadCifText(cif, nullptr);
    ASSERT_TRUE(reading.output.ok());
    EXPECT_EQ(reading.spaceGroupName, "P21/c");
    // The marker line with its leading line end is 5 characters long, so the stream starts at the
    // first atom line.
    std::istringstream out(reading.output.text.substr(reading.output.text.find("\n0 1\n") + 5));
    std::vector<Site> read;
    for (std::string line; std::getline(out, line);) {
        std::istringstream row(line);
        Site site;
        row >> site.type >> site.x >> site.y >> site.z;
        read.push_back(site);
    }
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].type, expected[i].type);
        // The tolerance leaves room for the last digits lost when the values are printed with 16
        // decimals and read back.
        EXPECT_NEAR(read[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(read[i].y, expected[i].y, 1e-12);
        EXPECT_NEAR(read[i].z, expected[i].z, 1e-12);
    }
}

TEST(CifReaderTest, AtomLoopsWithoutNamesOrCoordinatesGiveNoAtoms)
{
    // The three loops lack, in turn, a label or type column, fractional coordinates, and the third
    // value of the only row. None of these is an error: the cell is still written, followed by an
    // empty atom list.
    for (const char* loop : {"loop_\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n0.1 0.2 0.3\n",
                             "loop_\n_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n_atom_site_Cartn_z\n"
                             "C1 1 2 3\n",
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "C1 0.1 0.2\n"}) {
        // Everything before the sample's own loop is kept, so the header and the cell stay valid
        // and only the atoms differ.
        std::string text = kSilicon.substr(0, kSilicon.find("loop_")) + loop;
        const CifReading reading = ReadCifText(text, nullptr);
        ASSERT_TRUE(reading.output.ok()) << loop;
        EXPECT_TRUE(reading.output.text.ends_with("#Cell Parameters\n\n0 1\n")) << loop;
    }
}

TEST(CifReaderTest, OtherLoopsAndKeysAreIgnored)
{
    std::string text = kSilicon;
    // Each addition resembles something the reader looks for: aniso keys share the _atom_site_
    // beginning, and the text between the semicolon lines contains a cell length of 99 that must
    // not replace 5.4307. The semicolon within that text does not end it, as it does not start a
    // line.
    text += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nSi1 0.01\n"
            "_refine_ls_R_factor_all 0.05\n"
            ";\nsome text; with _cell_length_a 99 inside\n;\n"
            "_journal_name_full 'A ''quoted'' journal'\n";
    EXPECT_EQ(ReadCifText(text, nullptr).output.text, kSiliconOutput);
}

TEST(CifReaderTest, ValuesThatAreNoNumbersReadAsZero)
{
    std::string text = kSilicon;
    // The 18 characters cover the label, the type and the first two coordinates. Both the unknown
    // mark ? and the word nan must turn into 0, while the untouched third coordinate keeps its
    // 0.125.
    text.replace(text.find("Si1 Si 0.125 0.125"), 18, "Si1 Si ? nan");
    EXPECT_TRUE(ReadCifText(text, nullptr).output.text.ends_with(
        "Si  0.0000000000000000 0.0000000000000000 0.1250000000000000\n"));
}

TEST(CifReaderTest, AMissingCellParameterIsRefused)
{
    // The first and the last of the six parameters stand for the rest.
    for (const char* key : {"_cell_length_a", "_cell_angle_gamma"}) {
        std::string text = kSilicon;
        const std::size_t at = text.find(key);
        // Erases from the key through its line end, value included, so the following key still
        // begins a line.
        text.erase(at, text.find('\n', at) - at + 1);
        const CifReading reading = ReadCifText(text, nullptr);
        ASSERT_FALSE(reading.output.ok()) << key;
        EXPECT_EQ(reading.output.error->english, std::string("Error: The CIF file has no cell parameter ") + key + ".");
        EXPECT_TRUE(reading.output.text.empty());
    }
    // Empty input has no cell either and is refused in the same way.
    EXPECT_FALSE(ReadCifText("", nullptr).output.ok());
}

TEST(CifReaderTest, FileFormKeepsTheTargetOnFailure)
{
    const auto dir = std::filesystem::temp_directory_path() / "lodrix-cif-test";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "work.tmp").string();
    ASSERT_TRUE(WriteTextFile(target, "previous"));
    std::string name = "unchanged";
    // ReadCif returns a message on failure and nothing on success, so has_value() here means that
    // the read failed.
    EXPECT_TRUE(ReadCif((dir / "missing.cif").string(), target, nullptr, name).has_value());
    // This file can be opened but has just one cell parameter, so it fails later than the missing
    // one, once its text has been examined.
    ASSERT_TRUE(WriteTextFile((dir / "bad.cif").string(), "data_x\n_cell_length_a 5\n"));
    EXPECT_TRUE(ReadCif((dir / "bad.cif").string(), target, nullptr, name).has_value());
    std::string text;
    ASSERT_TRUE(ReadTextFile(target, text));
    // After both failures the target must hold its old content and the name its old value; a
    // caller can go on with the previous structure.
    EXPECT_EQ(text, "previous");
    EXPECT_EQ(name, "unchanged");
    ASSERT_TRUE(WriteTextFile((dir / "si.cif").string(), kSilicon));
    // The same target and name are used again, which shows that a successful read replaces both.
    EXPECT_FALSE(ReadCif((dir / "si.cif").string(), target, nullptr, name).has_value());
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(text, kSiliconOutput);
    EXPECT_EQ(name, "Fd-3m");
    std::filesystem::remove_all(dir);
}

}  // namespace
