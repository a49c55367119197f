// Gaussian input and XYZ text: conversions both ways with the structure choice, the cell read
// from a title line, and the word splitter.
#include "host/engine/CentreToOrigin.h"
#include "host/engine/GaussianText.h"
#include "host/engine/StructureChoice.h"
#include "host/engine/TextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Lodrix;

namespace {

// Checks the conversion of Gaussian input text to XYZ text and back, first on strings and then on
// real files. The text converters return a result whose ok() and text are checked together, while
// the file versions wrap the same conversion and return a message only on failure. When an XYZ
// text holds several structures, a callback gets their number and answers with a zero-based index.
// The cell and atom readers take the same Gaussian text, so they must agree with the converter
// about sections and comment lines.
TEST(GaussianTextTest, GjfToXyzCountsSectionsByBlankLinesOnly)
{
    // The first blank line ends the route lines and the second ends the title, so "0 1" opens the
    // third section and is dropped. Atoms run to the next blank line, which keeps the row "1 2
    // 1.0" out of the count of 3.
    const std::string gjf = "%chk=water.chk\n%mem=1GB\n#p opt\n\nwater molecule\n\n0 1\n"
                            "O 0.0 0.0 0.1\nH 0.0 0.8 -0.5\nH 0.0 -0.8 -0.5\n\n1 2 1.0\n";
    const TextResult xyz = GjfTextToXyz(gjf);
    ASSERT_TRUE(xyz.ok());
    EXPECT_EQ(xyz.text, "3\nwater molecule\nO 0.0 0.0 0.1\nH 0.0 0.8 -0.5\nH 0.0 -0.8 -0.5\n");
}

TEST(GaussianTextTest, GjfToXyzCompletesALastLineWithoutLineEndAndReadsWindowsLineEnds)
{
    EXPECT_EQ(GjfTextToXyz("#p\n\nt\n\n0 1\nC 0 0 0\nH 1 0 0").text, "2\nt\nC 0 0 0\nH 1 0 0\n");
    // A line holding only a carriage return must count as blank, or no section would end. The
    // carriage returns must not reach the output either.
    EXPECT_EQ(GjfTextToXyz("#p\r\n\r\nt\r\n\r\n0 1\r\nC 0 0 0\r\n").text, "1\nt\nC 0 0 0\n");
}

TEST(GaussianTextTest, CommentLinesAreSkippedByEveryReader)
{
    // Open Babel starts its Gaussian input with a '!' line; a comment may stand in any section.
    const std::string gjf = "!Put Keywords Here, check Charge and Multiplicity.\n#\n\n"
                            "! the title follows\n4.2 5.3 6.4 90 100 90 title\n\n0  1\n"
                            "C 0 0 0\n!H 9 9 9\nO 1.2 0 0\n";
    const TextResult xyz = GjfTextToXyz(gjf);
    ASSERT_TRUE(xyz.ok());
    EXPECT_EQ(xyz.text, "2\n4.2 5.3 6.4 90 100 90 title\nC 0 0 0\nO 1.2 0 0\n");
    // The starting cell differs from the title in each member, so 4.2 and 100 can only have come
    // from the title line after the '!' line.
    UnitCell cell{1, 1, 1, 90, 90, 90};
    ReadCellFromTitleText(gjf, cell);
    EXPECT_EQ(cell.a, 4.2);
    EXPECT_EQ(cell.beta, 100.0);
    std::vector<JobAtom> atoms;
    ASSERT_TRUE(ReadAtomRows(gjf, atoms, nullptr));
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[1].name, "O");
    // Emptied so that the two atoms counted next come from the second reader alone.
    atoms.clear();
    ASSERT_TRUE(ReadJobAtoms(MakeJobText(gjf), atoms, nullptr));
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[1].position.x, 1.2);
}

TEST(GaussianTextTest, GjfWithoutChargeLineGivesNoXyz)
{
    // Each text stops a step later than the one before: nothing, a route line, a title, and a
    // closed title section with no charge line after it.
    for (const char* gjf : {"", "#p opt\n", "#p opt\n\ntitle only\n", "#p\n\nt\n\n"}) {
        const TextResult xyz = GjfTextToXyz(gjf);
        EXPECT_FALSE(xyz.ok()) << gjf;
        EXPECT_TRUE(xyz.text.empty());
    }
}

// The structures hold 2, 1 and 3 atoms and so take 4, 3 and 5 lines. A reader must step over each
// by its count, because "12 second" and "6 0 0 0" also start with whole numbers.
const std::string kThreeStructures = "2\n-76.4123 energy\nO 0 0 0\nH 0 0 1\n"
                                     "1\n12 second\nC 1 1 1\n"
                                     "3\nthird\n6 0 0 0\n1 0 0 1\n1 0 1 0\n";

TEST(GaussianTextTest, XyzStructuresFollowTheirCountLines)
{
    int offered = 0;
    // The index 1 picks the second structure, so the atom row is "C 1 1 1" although the title
    // belongs to the first.
    const TextResult gjf = XyzTextToGjf(kThreeStructures, [&offered](int count) {
        offered = count;
        return 1;
    });
    ASSERT_TRUE(gjf.ok());
    EXPECT_EQ(offered, 3);  // numeric comments and atomic-number atom lines start no structure
    // The title is always the first structure's comment line.
    EXPECT_EQ(gjf.text, "#Written by Lodrix v1.3.0\n\n -76.4123 energy\n\n0 1\nC 1 1 1\n");
}

TEST(GaussianTextTest, XyzChoiceOfTheLastStructureAndOfNone)
{
    // Index 2 is the last of three. Its rows are copied as written, so atomic number 6 stays "6"
    // and does not become "C".
    EXPECT_EQ(XyzTextToGjf(kThreeStructures, [](int) { return 2; }).text,
              "#Written by Lodrix v1.3.0\n\n -76.4123 energy\n\n0 1\n6 0 0 0\n1 0 0 1\n1 0 1 0\n");
    // The close box gives no index: the first structure.
    EXPECT_EQ(XyzTextToGjf(kThreeStructures, [](int) { return -1; }).text,
              "#Written by Lodrix v1.3.0\n\n -76.4123 energy\n\n0 1\nO 0 0 0\nH 0 0 1\n");
}

TEST(GaussianTextTest, XyzWithNumericCommentsGivesTwoStructuresNotFour)
{
    // Read as leading integers, the comments 1.5 and 2.5 would give 1 and 2 and pass for count
    // lines. Only stepping over the comment after each count gives two structures.
    const std::string xyz = "1\n1.5\nC 0 0 0\n1\n2.5\nN 0 0 0\n";
    int offered = 0;
    XyzTextToGjf(xyz, [&offered](int count) {
        offered = count;
        return 0;
    });
    EXPECT_EQ(offered, 2);
}

TEST(GaussianTextTest, OneStructureAsksNothing)
{
    // The flag is needed because the callback would return 0, and the text alone could not show
    // whether it had been called.
    bool asked = false;
    const TextResult gjf = XyzTextToGjf("1\r\nmethane carbon\r\nC 0 0 0", [&asked](int) {
        asked = true;
        return 0;
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(gjf.text, "#Written by Lodrix v1.3.0\n\n methane carbon\n\n0 1\nC 0 0 0\n");
}

TEST(GaussianTextTest, TruncatedOrEmptyXyzIsRefused)
{
    // The third text promises 3 atoms and has 2. The last one starts with a complete structure,
    // yet the count after it has no atoms, and that refuses the whole text instead of giving the
    // first structure.
    for (const char* xyz : {"", "water\n", "3\ntitle\nO 0 0 0\nH 0 0 1\n", "2\n", "1\nt\nC 0 0 0\n99999999999999999\n"}) {
        const TextResult gjf = XyzTextToGjf(xyz, nullptr);
        EXPECT_FALSE(gjf.ok()) << xyz;
        EXPECT_TRUE(gjf.text.empty());
    }
}

TEST(GaussianTextTest, GjfAndXyzRoundTrip)
{
    const std::string xyz = "3\nwater\nO 0.0 0.0 0.1\nH 0.0 0.8 -0.5\nH 0.0 -0.8 -0.5\n";
    const TextResult gjf = XyzTextToGjf(xyz, nullptr);
    ASSERT_TRUE(gjf.ok());
    // The title keeps the blank that the writer puts before it.
    EXPECT_EQ(GjfTextToXyz(gjf.text).text, "3\n water\nO 0.0 0.0 0.1\nH 0.0 0.8 -0.5\nH 0.0 -0.8 -0.5\n");
}

// One title line and the cell expected after reading it. A member that the title does not supply
// keeps the value it had before.
struct TitleCase {
    const char* gjf;
    UnitCell expected;
};

TEST(GaussianTextTest, ReadCellFromTitleTakesPositiveNumbers)
{
    // Six different values, so a member that was kept by mistake or filled from the wrong word
    // shows up.
    const UnitCell start{1, 2, 3, 80, 85, 95};
    // Words map to members by position, and a refused word still uses up its place. In "7 -1 inf
    // nan 1e999 91 100 100" the 7 sets a, the next four leave b, c, alpha and beta alone, 91 sets
    // gamma, and the two words after the sixth are ignored. Zero is refused as well, so "10 0 10"
    // keeps b at 2.
    const TitleCase cases[] = {
        {"#Generated by Lodrix v1.3.0\n#Description\n#a b c alpha beta gamma\n#Cartesian coordinates\n\n"
         "5.430000  5.430000  5.430000  90.000000 90.000000 90.000000  #Cell Parameters\n\n0 1\n",
         {5.43, 5.43, 5.43, 90, 90, 90}},
        {"#p\n\nwater\n\n0 1\n", start},
        {"#p\n\n10 0 10 90 90 90\n\n0 1\n", {10, 2, 10, 90, 90, 90}},
        {"#p\n\n7 -1 inf nan 1e999 91 100 100\n\n0 1\n", {7, 2, 3, 80, 85, 91}},
        {"#p\n  \n 4.5   6.5\n", {4.5, 6.5, 3, 80, 85, 95}},  // a line of blanks is blank
        {"#p\n#q\n", start},
    };
    for (const TitleCase& c : cases) {
        // A fresh copy for each case, since the reader changes only some members and values would
        // otherwise carry over from the case before.
        UnitCell cell = start;
        ReadCellFromTitleText(c.gjf, cell);
        EXPECT_EQ(cell.a, c.expected.a) << c.gjf;
        EXPECT_EQ(cell.b, c.expected.b) << c.gjf;
        EXPECT_EQ(cell.c, c.expected.c) << c.gjf;
        EXPECT_EQ(cell.alpha, c.expected.alpha) << c.gjf;
        EXPECT_EQ(cell.beta, c.expected.beta) << c.gjf;
        EXPECT_EQ(cell.gamma, c.expected.gamma) << c.gjf;
    }
}

TEST(GaussianTextTest, SplitTextSkipsEmptyPiecesButKeepsAnEmptyLastWord)
{
    std::vector<std::string> words;
    EXPECT_EQ(SplitText("a  b c", ' ', words), 3);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
    words.clear();
    // A separator at the end leaves an empty last word that is counted, whereas the doubled blank
    // in "a  b c" adds nothing.
    EXPECT_EQ(SplitText("a b ", ' ', words), 3);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", ""}));
    words.clear();
    EXPECT_EQ(SplitText("", ' ', words), 1);
    EXPECT_EQ(words, std::vector<std::string>{""});
    // Words are appended to what the array holds.
    words = {"x"};
    // "y" is joined to the "x" already at index 0 and "z" extends the array. The result counts the
    // pieces of this text.
    EXPECT_EQ(SplitText("y,z", ',', words), 2);
    EXPECT_EQ(words, (std::vector<std::string>{"xy", "z"}));
    // Clearing empties the first entries and keeps the array's size; a count beyond the end, such
    // as 10 for two words, stops at the end.
    ClearTexts(words, 1);
    EXPECT_EQ(words, (std::vector<std::string>{"", "z"}));
    ClearTexts(words, 10);
    EXPECT_EQ(words, (std::vector<std::string>{"", ""}));
}

TEST(GaussianTextTest, StructureChoiceTextsInBothLanguages)
{
    // The items are numbered from 1 while the choice is an index from 0, so "No. 1" stands for
    // index 0.
    const StructureChoiceTexts english = MakeStructureChoiceTexts(3, Language::English);
    EXPECT_EQ(english.items, (std::vector<std::string>{"No. 1", "No. 2", "No. 3"}));
    EXPECT_EQ(english.prompt, "This file contains 3 structures.\nPlease select one: ");
    EXPECT_EQ(english.title, "Please select a structure");
    EXPECT_EQ(english.okButton, "OK");
    const StructureChoiceTexts chinese = MakeStructureChoiceTexts(2, Language::Chinese);
    EXPECT_EQ(chinese.items, (std::vector<std::string>{"第1个", "第2个"}));
    EXPECT_EQ(chinese.prompt, "该文件包含有2个结构。\n请选择其中一个：");
    EXPECT_EQ(chinese.title, "请选择一种结构");
    EXPECT_EQ(chinese.okButton, "确定");
    // Without a chooser, or with an index outside 0 to 2 such as 7, the choice falls back to the
    // first structure.
    EXPECT_EQ(ChooseStructure(nullptr, 3), 0);
    EXPECT_EQ(ChooseStructure([](int) { return 7; }, 3), 0);
    EXPECT_EQ(ChooseStructure([](int) { return 2; }, 3), 2);
}

class GaussianFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder name, so the tests of this fixture do not remove
        // each other's files when they run side by side.
        dir = std::filesystem::temp_directory_path() /
              ("lodrix-gjf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(GaussianFileTest, FailedConversionsLeaveTheTargetAsItWas)
{
    ASSERT_TRUE(WriteTextFile(Path("old.xyz"), "1\nold\nC 0 0 0\n"));
    ASSERT_TRUE(WriteTextFile(Path("broken.gjf"), "#p opt\n"));
    // A returned value is the failure message. This source exists but has no charge line; the next
    // one does not exist at all.
    EXPECT_TRUE(GjfToXyz(Path("broken.gjf"), Path("old.xyz")).has_value());
    EXPECT_TRUE(GjfToXyz(Path("missing.gjf"), Path("old.xyz")).has_value());
    std::string text;
    ASSERT_TRUE(ReadTextFile(Path("old.xyz"), text));
    EXPECT_EQ(text, "1\nold\nC 0 0 0\n");
    // Only old.xyz and broken.gjf may be there, so a failed conversion leaves no temporary file
    // behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);

    ASSERT_TRUE(WriteTextFile(Path("good.gjf"), "#p\n\nt\n\n0 1\nC 0 0 0\n"));
    // The source is valid here, so the failure has to come from writing the target.
    const auto unwritable = GjfToXyz(Path("good.gjf"), Path("no-such-dir/x.xyz"));
    ASSERT_TRUE(unwritable.has_value());
    EXPECT_EQ(unwritable->english, "Cannot write " + Path("no-such-dir/x.xyz") + ": its folder does not exist.");
}

TEST_F(GaussianFileTest, FilesConvertBothWays)
{
    ASSERT_TRUE(WriteTextFile(Path("in.xyz"), "1\nt\nC 0 0 0\n"));
    EXPECT_FALSE(XyzToGjf(Path("in.xyz"), Path("out.gjf"), nullptr).has_value());
    // Reads the file just written, so the title comes back as " t" with the blank the Gaussian
    // writer adds.
    EXPECT_FALSE(GjfToXyz(Path("out.gjf"), Path("back.xyz")).has_value());
    std::string text;
    ASSERT_TRUE(ReadTextFile(Path("back.xyz"), text));
    EXPECT_EQ(text, "1\n t\nC 0 0 0\n");
    UnitCell cell;
    const auto missing = ReadCellFromTitle(Path("none.gjf"), cell);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->chinese, "打开文件" + Path("none.gjf") + "失败！");
}

}  // namespace
