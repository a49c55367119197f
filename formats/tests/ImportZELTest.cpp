// The Vantor2 model-file reader: recognition, the object grammar (models, sequences, subunits,
// atoms, bonds), the setting table of the space groups, crystals of both major versions with
// their images, and damaged files. Files are built here from the format's line forms.
#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/BlankLastOccurrence.h"
#include "formats/ImportZEL.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zel_test {

using namespace Halcyne;
using formats_test::Below;
using formats_test::OwnAtoms;
using formats_test::TextArchive;
using Read = formats_test::ReadResult;

// The major number decides how symmetry images are treated: the tests below expect version 1 to
// drop them and version 3 to link them to their parents. The line has to come first in the text,
// since recognition looks at the very start.
std::string Header(int major)
{
    return "# ZEL VANTOR2 DataModel File Version " + std::to_string(major) + " 1\n";
}

// An atom object with its attribute lines.
std::string AtomObject(int number, const std::string& symbol, double x, double y, double z,
                       const std::string& extra = "", int id = -1)
{
    // %g prints six significant digits and at most 13 characters for a double of this kind, so
    // three numbers and the fixed text stay well within the buffer.
    char xyz[128];
    std::snprintf(xyz, sizeof xyz, "  (A D XYZ (%g %g %g))\n", x, y, z);
    // The number in the ACL value stays 6 whatever the symbol is. Tests that pass "N" still expect
    // nitrogen, so the element follows the symbol and not this number.
    std::string text = "(" + std::to_string(number) + " Atom\n  (A C ACL \"" + std::to_string(6) + " " + symbol +
                       "\")\n" + xyz;
    // With the default of -1 no Id line is written, and the atom that is read then has the ID 0.
    if (id >= 0)
        text += "  (A I Id " + std::to_string(id) + ")\n";
    return text + extra + ")\n";
}

// Builds a bond from the object numbers of its two atoms, not from their Ids. Type 0 writes no
// Type line, which the reader takes as a single bond, or as the parent bond's type when extra
// names a parent through PerParent.
std::string BondObject(int number, int a, int b, int type = 0, const std::string& extra = "")
{
    std::string text = "(" + std::to_string(number) + " Bond\n  (A O Atom1 " + std::to_string(a) + ")\n  (A O Atom2 " +
                       std::to_string(b) + ")\n";
    if (type != 0)
        text += "  (A I Type " + std::to_string(type) + ")\n";
    return text + extra + ")\n";
}

// Success and message are stored separately because a read can succeed and still leave a message,
// as misaligned cell vectors do. The document lives in r, so the objects stay valid after the
// reader and the archive are gone.
void ReadZel(Read& r, const std::string& text)
{
    TextArchive archive(text);
    ImportZEL reader;
    r.ok = reader.Import(archive.ar, r.doc.GetTreeRoot());
    r.message = reader.GetErrorMessage();
}

TEST(ImportZELFormat, RecognisesTheHeaderLineOnly)
{
    ImportZEL reader;
    // The match is on a prefix: "# ZEL VANTOR2" is enough without a version, but a single space in
    // front or a missing final 2 is refused.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"# ZEL VANTOR2 DataModel File Version 3 1\n(1 Model\n)\n", true},
        {"# ZEL VANTOR2", true},
        {" # ZEL VANTOR2 DataModel File Version 3 1\n", false},
        {"# ZEL VANTOR\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TextArchive archive(c.text);
        EXPECT_EQ(reader.Test(archive.ar), c.accepted) << c.text;
    }
    EXPECT_TRUE(reader.IsFileType("zel"));
    EXPECT_FALSE(reader.IsFileType("ZEL"));
    EXPECT_EQ(reader.GetFilterString(), "Vantor2 Files (*.zel) |*.zel|");
    EXPECT_FALSE(reader.IsExporter());
}

TEST(ImportZELFormat, BlankLastOccurrenceReplacesOnlyTheLastOne)
{
    // The text ends in two closing brackets, at indices 17 and 18. The one at 18 is overwritten
    // with a space in place, so the length stays the same and the returned pointer shows where it
    // was. A character that does not occur gives null and leaves the text alone.
    char text[] = "(A C Label \"CA 1\"))";
    char* at = BlankLastOccurrence(text, ')');
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at - text, 18);
    EXPECT_STREQ(text, "(A C Label \"CA 1\") ");
    EXPECT_EQ(BlankLastOccurrence(text, '#'), nullptr);
    EXPECT_STREQ(text, "(A C Label \"CA 1\") ");
    std::string s = "((x))";
    EXPECT_TRUE(BlankLastOccurrence(s, '('));
    EXPECT_EQ(s, "( x))");
}

TEST(ImportZELSettings, SourceOptionsMapToViewerChoices)
{
    ImportZEL reader;
    // The rows cover options that swap (group 17 turns 2 into 3 and 3 into 2), options that fall
    // back to 0, and options that come out unchanged, such as 19 in group 15 or any tested option
    // of group 231, which lies beyond the last space group.
    struct Case {
        unsigned group, option, choice;
    } cases[] = {{17, 2, 3}, {17, 3, 2}, {26, 6, 3}, {68, 11, 5}, {19, 5, 5}, {3, 3, 0}, {73, 2, 0}, {15, 18, 0},
                 {15, 19, 19}, {50, 5, 3}, {231, 3, 3}};
    for (const Case& c : cases) {
        // The start value 99 is no expected answer, so a call that leaves choice unset fails the
        // check.
        unsigned choice = 99;
        reader.V2SGOptionToViewer(c.group, c.option, choice);
        EXPECT_EQ(choice, c.choice) << c.group << " " << c.option;
    }
}

// Every row of the table names a setting the space-group tables offer for its group: a choice
// counts the group's settings from 1 (0 is the group's default).
TEST(ImportZELSettings, EveryViewerChoiceIsASettingOfItsGroup)
{
    ImportZEL reader;
    int rows = 0;
    for (unsigned group = 1; group <= 230; ++group) {
        for (unsigned option = 0; option <= 30; ++option) {
            unsigned choice = 0;
            reader.V2SGOptionToViewer(group, option, choice);
            // A choice equal to the option is taken as having no row of its own, so the count
            // below covers just the options that the mapping changes.
            if (choice == option)
                continue;
            ++rows;
            if (choice == 0)
                continue;
            unsigned settings = 0;
            // Adds one for each setting that belongs to the group. Index 0 is left out of the
            // count. Choices start at 1, so a group with three settings allows 1, 2 and 3, and the
            // comparison below includes the upper end.
            for (int i = 1; i < kSpaceGroupSettingCount; ++i)
                settings += SpaceGroupSettings[i].number == static_cast<int>(group);
            EXPECT_LE(choice, settings) << "group " << group;
        }
    }
    // Pins the number of changed pairs over groups 1 to 230 and options 0 to 30. An added or lost
    // row fails here even if its choice would be within range.
    EXPECT_EQ(rows, 198);
}

TEST(ImportZELStructure, SequenceOfSubunitsGivesChainResiduesAndAtoms)
{
    formats_test::OptionsGuard options;
    // The call is static, so it also reaches the reader that ReadZel creates for itself. The
    // Charge line of atom 11 is what this test then looks for. The guard above is in place before
    // the option changes.
    Importer::SetUseAtomChargesFromFile(true);
    // The sequence list runs over two lines and names subunits 5 and 6, which never appear, so two
    // residues are expected and not four. Atom 12 has neither coordinates nor an Id, which brings
    // out the defaults. Bond 23 points at atom 99, which does not exist.
    const std::string text = Header(3) + "(1 Model\n  (A C Label \"Peptide\")\n(2 Sequence\n"
                             "  (A O SequenceList ((3 4)\n   (5 6)))\n"
                             "(3 Subunit\n  (A C SubId \"1\")\n  (A C Label \"ALA\")\n" +
                             AtomObject(10, "N", 1, 2, 3, "  (A C Label \"N\")\n", 7) +
                             AtomObject(11, "C", 2, 2, 3, "  (A D Charge -0.25)\n") + ")\n"
                             "(4 Subunit\n  (A C SubId \"2\")\n  (A C Label \"GLY\")\n" +
                             "(12 Atom\n  (A C ACL \"8 O\")\n)\n" + ")\n)\n" + BondObject(20, 10, 11, 0) +
                             BondObject(21, 11, 12, 8) + BondObject(22, 10, 12, 2) + BondObject(23, 11, 99, 1) + ")\n";
    Read r;
    ReadZel(r, text);
    ASSERT_TRUE(r.ok) << r.message;
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetLabel(), "Peptide");
    const auto chains = Below<Chain>(*molecules[0]);
    ASSERT_EQ(chains.size(), 1u);
    const auto residues = Below<Residue>(*chains[0]);
    ASSERT_EQ(residues.size(), 2u);
    // The residue label joins the subunit's Label and SubId, "ALA" and "1" giving "ALA1", and the
    // SubId alone becomes the ID.
    EXPECT_EQ(residues[0]->GetLabel(), "ALA1");
    EXPECT_EQ(residues[0]->GetID(), 1);
    EXPECT_EQ(residues[1]->GetLabel(), "GLY2");
    EXPECT_EQ(residues[1]->GetID(), 2);
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0]->GetParent(), residues[0]);
    EXPECT_EQ(atoms[0]->GetLabel(), "N");
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
    EXPECT_EQ(atoms[0]->GetID(), 7);
    EXPECT_EQ(atoms[1]->GetID(), 0); // no Id line
    EXPECT_NEAR(atoms[1]->GetCharge(), -0.25, 1e-6);
    EXPECT_EQ(atoms[2]->GetParent(), residues[1]);
    // An atom without an XYZ line stands at (0, 0, 0.0001), not at the origin. The tolerance of
    // 1e-7 is tight enough to tell the two apart.
    EXPECT_TRUE(atoms[2]->GetXYZ().Compare(Point3d(0, 0, 0.0001), 1e-7));
    EXPECT_EQ(atoms[0]->GetColor(), atoms[0]->GetElement()->GetColor());
    // The indices refer to the atoms vector, so 0, 1 and 2 stand for objects 10, 11 and 12. In the
    // file, type 0 means single, 2 double and 8 aromatic.
    struct BondCase {
        int a, b;
        Bond::BondType type;
    } bonds[] = {{0, 1, Bond::Single}, {1, 2, Bond::Aromatic}, {0, 2, Bond::Double}};
    for (const BondCase& b : bonds) {
        const Bond* bond = atoms[static_cast<std::size_t>(b.a)]->FindBond(atoms[static_cast<std::size_t>(b.b)]);
        ASSERT_NE(bond, nullptr) << b.a << "-" << b.b;
        EXPECT_EQ(bond->GetType(), b.type);
    }
    EXPECT_EQ(Below<Bond>(r.root()).size(), 3u); // the bond to atom 99 is not made
    int32_t flag = 0;
    EXPECT_TRUE(molecules[0]->GetProperty("3DMol", flag));
    EXPECT_EQ(flag, 1);
}

// Bonds find their atoms by object number wherever the numbers lie: far apart, reused (the
// later atom counts), dropped, or first far out and later among dense ones.
TEST(ImportZELStructure, BondsFindAtomsByAnyObjectNumber)
{
    // The expected pairs are compared as an ordered list, so the order of the bonds in the file
    // and the order of the two atoms within a bond both matter.
    struct Case {
        std::string atoms;
        std::string bonds;
        std::vector<std::pair<std::string, std::string>> bonded; // labels of the bonded pairs
    };
    const auto labelled = [](int number, const std::string& label, const std::string& extra = "") {
        // Spreads the atoms along x at whole numbers from 0 to 96. The expected lists hold nothing
        // but bonds written in the file, so atoms that lie close together must not be bonded by
        // distance.
        return AtomObject(number, "C", number % 97, 0, 0, "  (A C Label \"" + label + "\")\n" + extra);
    };
    std::string dense;
    for (int i = 1; i <= 460; ++i)
        dense += labelled(i, "d" + std::to_string(i));
    // In the first case number 3 is used twice and bond 11 must reach the second holder. Atom 9000
    // is a symmetry image in a model that is no crystal, so it is dropped and bond 12 with it, and
    // bond 14 names the negative number -5 and is not made either. In the second case 5000 comes
    // before and after the 460 dense atoms, and bond 6000 must find the later one.
    const Case cases[] = {
        {labelled(0, "zero") + labelled(2000000000, "far") + labelled(3, "first3") + labelled(3, "second3") +
             labelled(9000, "dropped", "  (A C SymType \"Symmetric\")\n") + labelled(8, "eight"),
         BondObject(10, 0, 2000000000) + BondObject(11, 3, 0) + BondObject(12, 9000, 8) +
             BondObject(13, 2000000000, 8) + BondObject(14, -5, 8),
         {{"zero", "far"}, {"second3", "zero"}, {"far", "eight"}}},
        {labelled(5000, "sparse5000") + dense + labelled(5000, "dense5000"),
         BondObject(6000, 5000, 1) + BondObject(6001, 460, 2),
         {{"dense5000", "d1"}, {"d460", "d2"}}},
    };
    for (const Case& c : cases) {
        Read r;
        ReadZel(r, Header(3) + "(1 Model\n" + c.atoms + c.bonds + ")\n");
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<std::pair<std::string, std::string>> bonded;
        for (Bond* bond : Below<Bond>(r.root()))
            bonded.emplace_back(static_cast<Atom*>(bond->GetAtom1())->GetLabel(),
                                static_cast<Atom*>(bond->GetAtom2())->GetLabel());
        EXPECT_EQ(bonded, c.bonded);
    }
}

TEST(ImportZELStructure, LabelsReadTheirFirstWordAndPlainMoleculesLoseTheSequence)
{
    // The Label line inside the unknown object must not rename the model around it, so the
    // molecule keeps "two", the first word of its own label.
    const std::string text = Header(3) + "(1 Model\n  (A C Label \"two words\")\n" + AtomObject(2, "O", 0, 0, 0) +
                             "(3 Unknown\n  (A C Label \"ignored\")\n)\n)\n";
    Read r;
    ReadZel(r, text);
    ASSERT_TRUE(r.ok);
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetLabel(), "two");
    EXPECT_TRUE(Below<ProteinSequence>(r.root()).empty());
}

// Integers read as from_chars reads them after a leading '+': short ones are read in place,
// long ones by from_chars itself.
TEST(ImportZELStructure, IdentifiersReadAsFromCharsReadsThem)
{
    // The words lie on both sides of the limits: nine and ten digits, the largest and smallest int
    // and one beyond each, and a long run of zeros before 42. Others stop early, such as "12abc",
    // which reads as 12, or hold no number at all, such as "--3".
    const std::vector<std::string> words = {"5",          "+7",          "-12",         "0",          "-0",
                                            "000000000042", "999999999",   "1000000000",  "2147483647", "2147483648",
                                            "-2147483648", "-2147483649", "12abc",       "-",          "+",
                                            "--3",         "+-3",         "x1",          "123456789",  "1234567890",
                                            "99999999999999999999"};
    for (const std::string& word : words) {
        // from_chars does not accept a plus sign, so exactly one is removed. That makes "+-3" read
        // as -3.
        const std::string digits = word.substr(!word.empty() && word[0] == '+' ? 1 : 0);
        // from_chars leaves its target untouched when nothing is read or the value overflows, so
        // 2147483648 expects 0, the same ID as an atom without an Id line.
        int expected = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), expected);
        Read r;
        ReadZel(r, Header(3) + "(1 Model\n(2 Atom\n  (A I Id " + word + ")\n)\n)\n");
        ASSERT_TRUE(r.ok) << word;
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 1u) << word;
        EXPECT_EQ(atoms[0]->GetID(), expected) << word; // none read leaves 0
    }
}

TEST(ImportZELDamage, AtomCutOffByTheEndFails)
{
    Read r;
    // The text stops after the ACL line, so neither atom 2 nor model 1 gets its closing bracket.
    ReadZel(r, Header(3) + "(1 Model\n(2 Atom\n  (A C ACL \"6 C\")\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unexpected end of file.");
    EXPECT_EQ(OwnAtoms(r.root()).size(), 1u); // what was made stays
}

// Stray closing lines, labels with nothing to name, label-less subunits and labels after a
// dropped atom read on without harm.
TEST(ImportZELDamage, StrayLinesNeverReachBeyondTheTarget)
{
    // The first text closes more than it opened, before and after a model. The second has a label
    // before any object. The third has a subunit without a label and another label after an atom
    // has been closed. In the fourth, version 1 drops the symmetric atom, and the label "x" that
    // follows must not fall to the molecule instead.
    const std::string cases[] = {
        Header(3) + ")\n)\n(1 Model\n" + AtomObject(2, "C", 0, 0, 0) + ")\n)\n(3 Model\n)\n",
        Header(3) + "  (A C Label \"early\")\n(1 Model\n)\n",
        Header(3) + "(1 Model\n(2 Subunit\n  (A C SubId \"4\")\n)\n" + AtomObject(3, "C", 0, 0, 0) +
            "  (A C Label \"after\")\n)\n)\n(4 Model\n)\n",
        Header(1) + "(1 Model\n  (A I PeriodicType 100)\n" +
            AtomObject(2, "C", 1, 1, 1, "  (A C SymType \"Symmetric\")\n") + "  (A C Label \"x\")\n(5 Subunit\n)\n)\n",
    };
    for (const std::string& text : cases) {
        Read r;
        ReadZel(r, text);
        EXPECT_TRUE(r.ok) << text;
        for (Molecule* m : Below<Molecule>(r.root()))
            EXPECT_NE(m->GetLabel(), "x");
        EXPECT_LE(Below<Molecule>(r.root()).size(), 2u);
    }
}

TEST(ImportZELDamage, NumbersThatAreNoNumbersLeaveTheDefaults)
{
    // One bad number rejects the whole point: with nan or 1e300 for x, the valid 1 and 2 are not
    // used either and the atom keeps its default place. 1e300 is a finite double but far outside
    // the float range. Atom 4 shows that reading goes on normally afterwards.
    const std::string text = Header(3) + "(1 Model\n(2 Atom\n  (A D XYZ (nan 1 2))\n)\n(3 Atom\n"
                             "  (A D XYZ (1e300 1 2))\n  (A D Charge inf)\n)\n(4 Atom\n  (A D XYZ (1 2 3))\n)\n)\n";
    Read r;
    ReadZel(r, text);
    ASSERT_TRUE(r.ok);
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_TRUE(atoms[0]->GetXYZ().Compare(Point3d(0, 0, 0.0001), 1e-7));
    EXPECT_TRUE(atoms[1]->GetXYZ().Compare(Point3d(0, 0, 0.0001), 1e-7));
    EXPECT_EQ(atoms[1]->GetCharge(), 0);
    EXPECT_TRUE(atoms[2]->GetXYZ().Compare(Point3d(1, 2, 3), 1e-6));
}


// Puts the cell lines before the PeriodicType line and the atoms after it, all inside one open
// model. PeriodicType 100 alone is enough to ask for a cell, so an empty cellLines gives the
// default cell and not a model without one.
std::string CrystalModel(int major, const std::string& cellLines, const std::string& body)
{
    return Header(major) + "(1 Model\n  (A C Label \"Xtal\")\n" + cellLines + "  (A I PeriodicType 100)\n" + body +
           ")\n";
}

// With edges of 10 along the axes, a fractional coordinate is the Cartesian one divided by 10, and
// one lattice step moves an atom by 10.
const std::string kCubicCell = "  (A D A3 (10 0 0))\n  (A D B3 (0 10 0))\n  (A D C3 (0 0 10))\n";

// Reals read as from_chars reads them after a leading '+': plain decimals of up to 15 digits are
// read in place, every other form by from_chars itself. The tolerance keeps the double read.
TEST(ImportZELCrystal, RealsReadAsFromCharsReadsThem)
{
    // The words surround the limit of 15 digits: 123456789012345 is within it and 1234567890123456
    // beyond. 9007199254740993 is 2^53 + 1, which no double can hold, so its rounding must match
    // too. "1.5e", "7x" and "3.25.5" end early and read as 1.5, 7 and 3.25.
    const std::vector<std::string> words = {
        "0.05",      "+0.125",           "-0",          "0",
        "0.1",       "0.3",              "1.0000000000001", "123456789012345",
        "12345678901234.5", "1234567890123456", "0.30000000000000004", "5.",
        ".5",        "1e-3",             "2.5E2",       "1.5e",
        "7x",        "3.25.5",           "000000000000000000.5", "-1.75",
        "9007199254740993", "0.000000000000001", "0.0000000000000001", "+-2.5",
        "4.35",      "2.675",            "0.1234567890123", "99999.999999999"};
    for (const std::string& word : words) {
        const std::string number = word.substr(word[0] == '+' ? 1 : 0);
        double expected = 0.05; // the default, where no number is read
        std::from_chars(number.data(), number.data() + number.size(), expected);
        Read r;
        ReadZel(r, CrystalModel(3, kCubicCell + "  (A D CRY/TOLERANCE " + word + ")\n", AtomObject(2, "C", 1, 1, 1)));
        ASSERT_TRUE(r.ok) << word;
        const auto cells = Below<Cell3d>(r.root());
        ASSERT_EQ(cells.size(), 1u) << word;
        const double read = cells[0]->GetBuildInfo().GetSameTol();
        // Compares the bytes because == would accept 0 for -0, and a tolerance would hide an error
        // in the last bit.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << word << " " << read << " " << expected;
    }
}

TEST(ImportZELCrystal, PeriodicTypeAloneMakesASpaceGroupOneCell)
{
    Read r;
    // No vectors are given, so the cell takes its default edge of 10. The single symmetry
    // operation is the identity. The model moves below the new cell, and the cell takes its place
    // under the tree root.
    ReadZel(r, CrystalModel(3, "", AtomObject(2, "C", 1, 1, 1)));
    ASSERT_TRUE(r.ok) << r.message;
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->GetParent(), r.doc.GetTreeRoot());
    EXPECT_EQ(cells[0]->GetSymmetry()->GetNumSymmetryOps(), 1);
    EXPECT_NEAR(cells[0]->GetA(), 10, 1e-6);
    ASSERT_EQ(Below<Molecule>(*cells[0]).size(), 1u);
    EXPECT_EQ(cells[0]->GetOrientation(false), 15);
}

TEST(ImportZELCrystal, MisalignedVectorsAreKeptWithAMessage)
{
    Read r;
    // B leans 0.5 towards x instead of lying along y. The read still succeeds, and the length of B
    // is the square root of 0.25 + 100, about 10.0125, which shows that the vector was used as
    // given.
    ReadZel(r, CrystalModel(3, "  (A D A3 (10 0 0))\n  (A D B3 (0.5 10 0))\n  (A D C3 (0 0 10))\n",
                            AtomObject(2, "C", 1, 1, 1)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "Cell vectors are aligned incorrectly.");
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0]->GetB(), std::sqrt(100.25), 1e-4);
}

// Refused geometry deletes the cell and leaves the model where it was.
TEST(ImportZELCrystal, ARefusedCellKeepsTheModel)
{
    Read r;
    // A vector A of zero length spans no cell. Unlike the misaligned vectors above, this fails the
    // read.
    ReadZel(r, CrystalModel(3, "  (A D A3 (0 0 0))\n", AtomObject(2, "C", 1, 1, 1)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Could not create Cell.");
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(molecules[0]->GetParent(), r.doc.GetTreeRoot());
}

TEST(ImportZELCrystal, PeriodicTypeOutsideAModelMakesNoCell)
{
    Read r;
    // The PeriodicType line comes after object 1 is closed and before model 2 opens, so it belongs
    // to neither and must not be kept for the later model.
    ReadZel(r, Header(3) + "(1 Unknown\n)\n  (A I PeriodicType 100)\n(2 Model\n)\n");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(Below<Cell3d>(r.root()).empty());
}

// Version 1: images are dropped and the viewer builds the crystal from the asymmetric unit.
TEST(ImportZELCrystal, FirstVersionDropsImagesAndBuilds)
{
    // Atom 3 and bond 4 are both marked symmetric, so atom 2 is the single atom that remains from
    // the file. Replicate atoms found afterwards therefore come from the build and not from atom
    // 3.
    const std::string body = AtomObject(2, "C", 1, 2, 3) +
                             AtomObject(3, "C", -1, -2, -3, "  (A C SymType \"Symmetric\")\n") +
                             BondObject(4, 2, 3, 0, "  (A C SymType \"Symmetric\")\n");
    Read r;
    ReadZel(r, CrystalModel(1, kCubicCell + "  (A O SymmetryInfo (1 2 1))\n", body));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(OwnAtoms(r.root()).size(), 1u);
    EXPECT_FALSE(Below<ReplicateAtom>(r.root()).empty()); // made by the build
}

// Version 3: images are linked to their parents; each stands where its operator and lattice
// offset put the parent.
TEST(ImportZELCrystal, LaterVersionsLinkImagesWhereTheirOperatorsPutThem)
{
    // The Ids 21 to 24 mark the atoms so that the loop can recognise them. The images are written
    // at (0, 0, 0), so a correct position can come only from the parent, the operator and the
    // offset. Atom 3 gets its operator from its place in the SymChildren list of atom 2, which
    // runs over a backslash line end, while atoms 4 and 8 name their parent and lattice step
    // themselves.
    const std::string body =
        AtomObject(2, "C", 1, 2, 3, "  (A O SymChildren (3 \\\n   ))\n", 21) +
        AtomObject(3, "C", 0, 0, 0, "  (A C SymType \"Symmetric\")\n", 22) +
        AtomObject(4, "C", 0, 0, 0, "  (A C SymType \"Periodic\")\n  (A I PerParent 2)\n  (A O PerTrans (1 0 -1))\n", 23) +
        AtomObject(5, "O", 2, 2, 3) + BondObject(6, 2, 5, 2) + BondObject(7, 3, 5, 0, "  (A I PerParent 6)\n") +
        // The periodic image is bonded like its parent: a hidden image that no bond reaches is
        // not kept.
        AtomObject(8, "O", 0, 0, 0, "  (A C SymType \"Periodic\")\n  (A I PerParent 5)\n  (A O PerTrans (1 0 -1))\n", 24) +
        BondObject(9, 4, 8, 0, "  (A I PerParent 6)\n");
    Read r;
    // P-1 (group 2): the list position 1 is the inversion.
    ReadZel(r, CrystalModel(3, kCubicCell + "  (A C SpaceGroup \"2 1\")\n", body));
    ASSERT_TRUE(r.ok) << r.message;
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    const Cell3d& cell = *cells[0];
    const Matrix3x3 toFrac = cell.GetCartToFrac();
    const Matrix3x3 toCart = cell.GetFracToCart();
    int linked = 0;
    for (ReplicateAtom* image : Below<ReplicateAtom>(r.root())) {
        const Atom3d* parent = image->GetChemicalParent();
        ASSERT_NE(parent, nullptr);
        Point3d frac;
        // Rebuilds each position independently: the parent goes to fractional coordinates, through
        // the operator, is shifted by the lattice offset and returns to Cartesian. For Id 22, (1,
        // 2, 3) becomes (0.1, 0.2, 0.3), is inverted and ends at (-1, -2, -3). The offset must be
        // added while the point is still fractional, because it counts whole cells.
        cell.GetSymmetry()->GetSymmetryOp(image->GetSymmetryOperator())->Transform(toFrac.Transform(parent->GetXYZ()), frac);
        const LatticeOffset o = image->GetLatticeOffset();
        frac += Point3d(o.GetAt(0), o.GetAt(1), o.GetAt(2));
        EXPECT_TRUE(image->GetXYZ().Compare(frac * toCart, 1e-3)) << image->GetID();
        if (image->GetID() == 22) {
            ++linked;
            EXPECT_EQ(image->GetSymmetryOperator(), 1);
            EXPECT_TRUE(image->GetXYZ().Compare(Point3d(-1, -2, -3), 1e-3));
        }
        if (image->GetID() == 23) {
            ++linked;
            // The parent at (1, 2, 3) moves by one cell along a and back one along c, which is +10
            // in x and -10 in z.
            EXPECT_TRUE(image->GetXYZ().Compare(Point3d(11, 2, -7), 1e-3));
        }
        if (image->GetID() == 24) {
            ++linked;
            EXPECT_TRUE(image->GetXYZ().Compare(Point3d(12, 2, -7), 1e-3));
        }
    }
    // The checks inside the loop pass silently if an image is absent, so this count proves that
    // all three were met.
    EXPECT_EQ(linked, 3);
    // The image bond takes its parent bond's type.
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 2u);
    int doubles = 0;
    for (Bond* bond : Below<Bond>(r.root()))
        doubles += bond->GetType() == Bond::Double;
    // Bond 6 is double in the file. Bonds 7 and 9 have no Type line and name bond 6 as their
    // parent, which makes three.
    EXPECT_EQ(doubles, 3);
}

TEST(ImportZELCrystal, RangesSetTheTileAndGeneralPositionsMakeNoCell)
{
    Read r;
    // Each range gives the number of cells along its axis: 1 to 2 gives 2 and 1 to 3 gives 3. The
    // reversed range from 1 to -4 gives 1, not a negative or empty tile.
    ReadZel(r, CrystalModel(1, kCubicCell + "  (A O ARange3 (1 2))\n  (A O BRange3 (1 3))\n  (A O CRange3 (1 -4))\n",
                            AtomObject(2, "C", 1, 2, 3)));
    ASSERT_TRUE(r.ok);
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->GetTileSettings().IsSame(LatticeOffset(2, 3, 1)));

    Read g;
    // CrystalModel still adds its PeriodicType 100 line, so this shows that the GeneralPositions
    // mode wins over it.
    ReadZel(g, CrystalModel(3, "  (A C SymmetryMode \"GeneralPositions\")\n",
                            AtomObject(2, "C", 1, 2, 3, "  (A C SymType \"Symmetric\")\n")));
    ASSERT_TRUE(g.ok);
    EXPECT_TRUE(Below<Cell3d>(g.root()).empty());
    EXPECT_TRUE(OwnAtoms(g.root()).empty()); // not a crystal: the image is dropped
}

// A damaged first-version file that a fuzzer found, kept in the replayed corpus: two atoms in
// group 228 build 342 per cell, and its damaged "ARange3" line reads as a tile of 100 cells.
// The whole tile is built, every image with its proximity bonds; the 9 hidden images that no
// bond reaches are not kept.
TEST(ImportZELCrystal, ADamagedRangeBuildsItsWholeTile)
{
    // Opened in binary so that the damaged bytes reach the reader unchanged, without any
    // translation of line ends.
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/../fuzz/corpus/zel_import/slow_tile_build_group228.zel",
                     std::ios::binary);
    // Stops here if the file cannot be opened. Otherwise an empty text would be read and the
    // failure would look like one of the reader.
    ASSERT_TRUE(in.good());
    std::stringstream bytes;
    bytes << in.rdbuf();
    Read r;
    ReadZel(r, bytes.str());
    const auto cells = Below<Cell3d>(r.root());
    ASSERT_EQ(cells.size(), 1u);
    // The damaged line affects a alone, so the tile is 100 cells long and one cell wide along b
    // and c.
    EXPECT_TRUE(cells[0]->GetTileSettings().IsSame(LatticeOffset(100, 1, 1)));
    EXPECT_EQ(OwnAtoms(r.root()).size(), 2u);
    // The exact totals pin the whole build. A change in how images are placed, bonded or removed
    // when hidden shifts them, even if the two atoms from the file are still right.
    EXPECT_EQ(Below<Atom>(r.root()).size(), 34242u);
    EXPECT_EQ(Below<Bond>(r.root()).size(), 204327u);
}

} // namespace zel_test
