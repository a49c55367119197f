// The XYZ format: structures into molecules, the exact messages and what stays on failure, the
// writer's layout, and round trips.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportXYZ.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;
using formats_test::TextArchive;

// The reader with the pipeline switched off where a test looks at what was read.
class PlainXYZ : public ImportXYZ {
public:
    // Counts the call instead of running the pipeline, so the tree keeps exactly what the parser
    // built. The counter lets tests see that Import calls this once after a good read and not at
    // all after a failed one.
    void PostProcess(Object*) override { ++postProcessed; }
    int postProcessed = 0;
};

// Molecules come back in the order the walk meets them, and the tests index the result by file
// order. The pointers refer into the tree under o, so that tree has to outlive the vector.
std::vector<Molecule*> MoleculesBelow(const Object& o)
{
    std::vector<Molecule*> molecules;
    ForEachBelowOfClass<Molecule>(o, [&](Molecule* m) { molecules.push_back(m); });
    return molecules;
}

std::vector<Atom3d*> AtomsBelow(const Object& o)
{
    std::vector<Atom3d*> atoms;
    ForEachBelowOfClass<Atom3d>(o, [&](Atom3d* a) { atoms.push_back(a); });
    return atoms;
}

// Exports the tree into memory and returns the bytes as text. The check inside is an EXPECT
// because a gtest ASSERT returns without a value and so cannot be used in a function that returns
// a string.
std::string Written(Object& root)
{
    CMemFile file;
    {
        // The archive buffers its output, so it is closed and destroyed before file.Data() is
        // read. Reading earlier could miss the tail of the text.
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(ImportXYZ().Export(ar, &root));
        ar.Close();
    }
    const auto& bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

TEST(ImportXYZ, AnswersAsAFormat)
{
    ImportXYZ xyz;
    EXPECT_TRUE(xyz.IsFileType("xyz"));
    EXPECT_FALSE(xyz.IsFileType("XYZ"));
    EXPECT_EQ(xyz.GetFileType(), "xyz");
    EXPECT_EQ(xyz.GetFilterString(), "XYZ Coordinate (*.xyz) |*.xyz|");
    EXPECT_TRUE(xyz.IsExporter());
    EXPECT_FALSE(xyz.IsBinary());
    EXPECT_FALSE(xyz.IsFileGraphicFormat());
    // Even a well-formed water file gets false from Test: the content is not used to recognise
    // this format, which leaves the extension check above.
    for (const char* text : {"3\nwater\nO 0 0 0\nH 1 0 0\nH 0 1 0\n", "", "garbage"}) {
        TextArchive in(text);
        EXPECT_FALSE(xyz.Test(in.ar)) << text;
    }
}

TEST(ImportXYZ, TwoStructuresBecomeTwoMolecules)
{
    // One text covers several forms at once: CRLF line ends, integer coordinates, a surplus fourth
    // column after the O atom, and a title with leading spaces. The label is the first word of the
    // title, so "  water molecule" becomes "water".
    const std::string text =
        "3\r\nmethanol fragment\r\nC 0.0 0.0 0.0\r\nH 1.09 0 0\r\nO -0.7 1.2 0.0 extra\r\n"
        "2\r\n  water molecule\r\nO 5 5 5\r\nH 5.96 5 5\r\n";
    TextArchive in(text);
    Object root(nullptr);
    PlainXYZ xyz;
    ASSERT_TRUE(xyz.Import(in.ar, &root)) << xyz.GetErrorMessage();
    EXPECT_EQ(xyz.postProcessed, 1);
    const auto molecules = MoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetLabel(), "methanol");
    EXPECT_EQ(molecules[1]->GetLabel(), "water");
    const auto first = AtomsBelow(*molecules[0]);
    const auto second = AtomsBelow(*molecules[1]);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 2u);
    // A label is the symbol followed by the atom's number within its molecule, counted from 1. The
    // count restarts with each molecule, so the first atom of the second one is O1, not O4.
    const char* labels[] = {"C1", "H2", "O3"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(first[k]->GetID(), k + 1);
        EXPECT_EQ(first[k]->GetLabel(), labels[k]);
    }
    EXPECT_EQ(second[0]->GetLabel(), "O1");
    EXPECT_EQ(second[1]->GetID(), 2);
    EXPECT_EQ(first[2]->GetElementSymbol(), "O");
    EXPECT_FLOAT_EQ(static_cast<float>(first[2]->GetXYZ().GetY()), 1.2f);
    // Bonds by distance within each molecule.
    EXPECT_TRUE(first[0]->IsBonded(first[1]));
    // The two atoms are 0.96 apart (5.96 - 5). PostProcess is replaced here, so these bonds must
    // come from Import itself and not from the pipeline.
    EXPECT_TRUE(second[0]->IsBonded(second[1]));
}

TEST(ImportXYZ, BlankLinesWhereACountIsExpectedAreSkipped)
{
    // Blank lines are skipped where a count is expected, before the first structure as well as
    // between and after structures. A count of 0 or -3 is accepted and still gives one molecule.
    // Reaching the end while looking for a further count is success once a structure has been
    // read.
    const struct {
        const char* name;
        std::string text;
        std::size_t molecules;
    } cases[] = {
        {"trailing blank line", "1\nx\nC 0 0 0\n\n", 1},
        {"trailing blank lines with spaces", "1\nx\nC 0 0 0\n  \r\n\t\n", 1},
        {"blank lines between", "1\na\nC 0 0 0\n\n\n1\nb\nN 0 0 0\n", 2},
        {"leading blank lines", "\n\n1\na\nC 0 0 0", 1},
        {"no final break", "1\na\nC 0 0 0", 1},
        {"empty structure", "0\nnothing\n", 1},
        {"negative count", "-3\nnothing\n", 1},
    };
    for (const auto& c : cases) {
        TextArchive in(c.text);
        Object root(nullptr);
        PlainXYZ xyz;
        EXPECT_TRUE(xyz.Import(in.ar, &root)) << c.name << ": " << xyz.GetErrorMessage();
        EXPECT_EQ(MoleculesBelow(root).size(), c.molecules) << c.name;
    }
}

TEST(ImportXYZ, FailuresGiveTheExactMessagesAndKeepWhatWasBuilt)
{
    // The counts show when objects come into being. Blank input leaves nothing, a bad first count
    // already leaves one empty molecule, and a bad second count leaves just the first molecule. An
    // atom appears only after its whole line has been read, so "C 0 zero 0" adds none. In "count
    // too large" the line "1" is taken as the second atom and fails. 1e39 fits a double but
    // exceeds the float range of about 3.4e38, so it is refused.
    const struct {
        const char* name;
        std::string text;
        const char* message;
        std::size_t molecules;
        std::size_t atoms;
    } cases[] = {
        {"empty", "", "End of file reached.", 0, 0},
        {"only blank lines", "\n \n", "End of file reached.", 0, 0},
        {"count is text", "abc\n", "Unrecognizable XYZ file format (nLines).", 1, 0},
        {"second count is text", "1\na\nC 0 0 0\nxyz\n", "Unrecognizable XYZ file format (nLines).", 1, 1},
        {"two numbers", "2\nt\nC 0 0 0\nO 1 2\n", "Unrecognizable XYZ file format (Atom).", 1, 1},
        {"too few lines", "3\nt\nC 0 0 0\n", "Unrecognizable XYZ file format (Atom).", 1, 1},
        {"count too large", "2\nt\nC 0 0 0\n1\nu\nN 0 0 0\n", "Unrecognizable XYZ file format (Atom).", 1, 1},
        {"not a number", "1\nt\nC 0 zero 0\n", "Unrecognizable XYZ file format (Atom).", 1, 0},
        {"nan", "1\nt\nC 0 nan 0\n", "Unrecognizable XYZ file format (Atom).", 1, 0},
        {"infinity", "1\nt\nC inf 0 0\n", "Unrecognizable XYZ file format (Atom).", 1, 0},
        {"overflowing float", "1\nt\nC 1e39 0 0\n", "Unrecognizable XYZ file format (Atom).", 1, 0},
        {"huge count", "2147483647\nt\nC 0 0 0\n", "Unrecognizable XYZ file format (Atom).", 1, 1},
        {"count beyond int", "99999999999\nt\n", "Unrecognizable XYZ file format (nLines).", 1, 0},
    };
    for (const auto& c : cases) {
        TextArchive in(c.text);
        Object root(nullptr);
        PlainXYZ xyz;
        EXPECT_FALSE(xyz.Import(in.ar, &root)) << c.name;
        EXPECT_EQ(xyz.GetErrorMessage(), c.message) << c.name;
        EXPECT_EQ(MoleculesBelow(root).size(), c.molecules) << c.name;
        EXPECT_EQ(AtomsBelow(root).size(), c.atoms) << c.name;
        // A failed import must not reach the pipeline, which would otherwise run on a half-built
        // tree.
        EXPECT_EQ(xyz.postProcessed, 0) << c.name;
    }
}

TEST(ImportXYZ, TokensAreReadAsScanfReadsThem)
{
    const std::string longTitle(200, 't');
    // The count may carry a plus sign, numbers may have an exponent or lack the leading zero, and
    // neither the 200-character title nor the long symbol may be cut.
    const std::string text = "+2\n" + longTitle + " rest\nXx +1.5 -2.5e1 .25\nCarbonTooLongForABuffer 1e-50 0 1\n";
    TextArchive in(text);
    Object root(nullptr);
    PlainXYZ xyz;
    ASSERT_TRUE(xyz.Import(in.ar, &root)) << xyz.GetErrorMessage();
    const auto molecules = MoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetLabel(), longTitle);
    const auto atoms = AtomsBelow(root);
    ASSERT_EQ(atoms.size(), 2u);
    // An unknown symbol gives the unknown element, and the token stays whole in the label.
    EXPECT_EQ(atoms[0]->GetAtomicNumber(), 0);
    EXPECT_EQ(atoms[0]->GetLabel(), "Xx1");
    EXPECT_EQ(atoms[1]->GetLabel(), "CarbonTooLongForABuffer2");
    EXPECT_DOUBLE_EQ(atoms[0]->GetXYZ().GetX(), 1.5);
    EXPECT_DOUBLE_EQ(atoms[0]->GetXYZ().GetY(), -25.0);
    EXPECT_DOUBLE_EQ(atoms[0]->GetXYZ().GetZ(), 0.25);
    // 1e-50 is below the smallest float, so it becomes 0 without an error, whereas an overflowing
    // value such as 1e39 fails the import.
    EXPECT_DOUBLE_EQ(atoms[1]->GetXYZ().GetX(), 0.0);
}

TEST(ImportXYZ, WriterLayout)
{
    Object root(nullptr);
    auto* unnamed = new Molecule(&root);
    auto* c = new Atom3d(unnamed, "C");
    c->SetXYZ(Point3d(1.5, -0.25, 10));
    auto* o = new Atom3d(unnamed, "O");
    o->SetXYZ(Point3d(-123.45678, 0, 1234.5));
    auto* named = new Molecule(&root);
    named->SetLabel("water");
    new Object(&root); // no molecule: nothing written for it
    new Atom3d(&root, "N"); // an atom outside any molecule is not written
    // Each coordinate is written as a space and then %7.4f. 1.5 fills its seven columns as "
    // 1.5000", which makes two spaces, while -123.45678 rounds to -123.4568 and simply widens the
    // field. A molecule without a label is written as NoName, and one without atoms still gets its
    // count of 0 and its title line.
    EXPECT_EQ(Written(root), "2\n"
                             "NoName  0.000000\n"
                             "C  1.5000 -0.2500 10.0000\n"
                             "O -123.4568  0.0000 1234.5000\n"
                             "0\n"
                             "water  0.000000\n");
    Object empty(nullptr);
    EXPECT_EQ(Written(empty), "");
}

TEST(ImportXYZ, WriterNumbersMatchPrintf)
{
    // These values sit where a hand-made formatter can differ from printf. 0.03125 lies exactly
    // halfway between 0.0312 and 0.0313, -0.00004 rounds to zero but keeps its minus sign, and
    // 3.4e38 needs 39 digits before the point.
    std::vector<float> values = {0.0f, -0.0f, 0.03125f, -0.03125f, 0.09375f, 1.00005f, -0.00004f, 0.00005f,
                                 99999.99995f, 123456.789f, 1e14f, -3e15f, 3.4e38f, -1.17e-38f, 0.5f, 2.5e-5f};
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run. Dividing
        // by 2^32 and subtracting 0.5 gives a value from -0.5 up to 0.5, which is then scaled by a
        // power of ten from 0.01 to 1000000.
        x = x * 1664525u + 1013904223u;
        values.push_back(static_cast<float>((static_cast<double>(x) / 4294967296.0 - 0.5) * std::pow(10.0, i % 9 - 2)));
    }
    Object root(nullptr);
    auto* molecule = new Molecule(&root);
    std::string expected = std::to_string(values.size()) + "\nNoName  0.000000\n";
    for (const float v : values) {
        (new Atom3d(molecule, "C"))->SetXYZ(Point3d(v, -v, v * 0.5f));
        // The same float expressions feed the atom and the expected text, so a mismatch points to
        // the writer's formatting and not to a different input.
        expected += FormatText("%s %7.4f %7.4f %7.4f\n", "C", static_cast<double>(v), static_cast<double>(-v),
                               static_cast<double>(v * 0.5f));
    }
    EXPECT_EQ(Written(root), expected);
}

TEST(ImportXYZ, WrittenFilesReadBack)
{
    Object source(nullptr);
    const char* symbols[] = {"C", "N", "O", "S", "Fe", "Cl", "H"};
    for (int m = 0; m < 3; ++m) {
        auto* molecule = new Molecule(&source);
        molecule->SetLabel("m" + std::to_string(m));
        for (int i = 0; i < 20 + m; ++i) {
            // The starting symbol shifts with the molecule and the sizes are 20, 21 and 22 atoms,
            // so atoms that end up in the wrong molecule or order show up in the comparison below.
            auto* atom = new Atom3d(molecule, symbols[(i + m) % 7]);
            atom->SetXYZ(Point3d(0.37 * i - 3.1, -1.7 * m + 0.01 * i, 100.0 / (i + 1)));
        }
    }
    const std::string text = Written(source);
    TextArchive in(text);
    Object copy(nullptr);
    PlainXYZ xyz;
    ASSERT_TRUE(xyz.Import(in.ar, &copy)) << xyz.GetErrorMessage();
    const auto before = AtomsBelow(source);
    const auto after = AtomsBelow(copy);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i]->GetElementSymbol(), after[i]->GetElementSymbol());
        // Four decimals put each axis off by at most 0.00005, so the distance is at most about
        // 0.000087, just under the limit.
        EXPECT_LT(before[i]->GetXYZ().Distance(after[i]->GetXYZ()), 1e-4);
    }
    const auto molecules = MoleculesBelow(copy);
    ASSERT_EQ(molecules.size(), 3u);
    EXPECT_EQ(molecules[2]->GetLabel(), "m2");
    // Coordinates already rounded to four decimals must print the same again, so a second write
    // changes nothing.
    EXPECT_EQ(Written(copy), text);
}

TEST(ImportXYZ, ChemDocImportRunsThePipeline)
{
    ChemDoc doc;
    TextArchive in("2\nCO\nC 0 0 0\nO 1.13 0 0\n");
    // The plain reader is used here, not PlainXYZ, so that PostProcess really runs.
    ImportXYZ xyz;
    ASSERT_TRUE(xyz.ImportChemDoc(in.ar, doc)) << xyz.GetErrorMessage();
    const auto atoms = AtomsBelow(*doc.GetTreeRoot());
    ASSERT_EQ(atoms.size(), 2u);
    // Gasteiger charges were computed.
    EXPECT_NE(atoms[1]->GetCharge(), 0.0);
}

} // namespace
