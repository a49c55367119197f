// The PDB reader: recognition, columns (names, elements, serials, coordinates), chains, waters,
// models, cells, alternate locations, secondary structure, chain kinds and the optional records.
#include "datamodel/object/NamedCollection.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PDBColumns.h"
#include "formats/tests/PDBTestUtil.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <fstream>

namespace {

using namespace Halcyne;
using namespace pdb_test;
using formats_test::OptionsGuard;
using formats_test::TextArchive;

// The pointers lead into the tree of doc, so doc has to outlive the result. Atoms come in tree
// order, which the tests below index directly.
std::vector<Atom3d*> ReadAtoms(const std::string& text, ChemDoc& doc)
{
    PlainPDB reader;
    EXPECT_TRUE(Read(reader, text, doc));
    return Below<Atom3d>(*doc.GetTreeRoot());
}

TEST(ImportPDBTest, TestAcceptsARecognisedStartAmongTheFirst25Lines)
{
    // Reader and archive are new for each text, so each test begins at the first byte.
    const auto test = [](const std::string& text) {
        TextArchive archive(text);
        return ImportPDB().Test(archive.ar);
    };
    // Twenty-five lines that start with no known record push the ATOM line to place 26, just out
    // of reach. An unknown first line alone does no harm, as the FOO case shows, while END by
    // itself is not enough to recognise a file.
    std::string filler;
    for (int i = 0; i < 25; ++i)
        filler += "XXXXXX line\n";
    EXPECT_FALSE(test(filler + AtomLine({})));
    EXPECT_TRUE(test("FOO\nSOURCE   MOL_ID: 1\n"));
    EXPECT_TRUE(test("ATOM      1  N   ALA A   1\n"));
    EXPECT_FALSE(test(""));
    EXPECT_FALSE(test("END\n"));
}

// A known symbol in columns 77-78 decides; a blank or unknown one leaves the choice to the name
// and the residue. "HG21" shows all three outcomes: H by its column in THR, Hg by the name rule in
// LIG, and in "1HB2" a digit in front is moved behind before the name is used.
TEST(ImportPDBTest, NamesAndElementsFollowTheColumns)
{
    struct Case {
        // The four name columns 13-16 with their blanks. Whether column 13 is blank matters for
        // the result: " CA " is carbon in ALA, "CA  " is calcium in the ion.
        const char* field;
        const char* element;  // columns 77-78
        const char* residue;
        const char* label;
        const char* symbol;
    };
    // Residues outside the residue table keep the name rule of columns 13-14.
    const Case cases[] = {
        {"1HB2", "", "ALA", "HB21", "H"},   // leading digit moves behind
        {"1HB ", "", "ALA", "HB1", "H"},    // with no blank left inside
        {" CA ", "", "ALA", "CA", "C"},     // column 13 blank: carbon
        {"CA  ", "", " CA", "CA", "Ca"},    // column 13 in an ion: calcium
        {"HG21", " H", "THR", "HG21", "H"}, // element columns over the name rule (not mercury)
        {"HE21", " H", "GLN", "HE21", "H"},
        {"HO5'", " H", "  A", "HO5'", "H"},
        {"HG21", "", "LIG", "HG21", "Hg"},  // without them the name rule stands
        {"AC1 ", "", "LIG", "AC1", "C"},    // actinium and beyond fall back to the second letter
        {"PA  ", "", "LIG", "PA", "?"},     // protactinium: A is no symbol
        {"FE  ", "FE", "HEM", "FE", "Fe"},
        {"FE  ", "", "HEM", "FE", "Fe"},
        {" N  ", "XX", "ALA", "N", "N"},    // an unknown element column: the name rule
    };
    // One atom to a file, so no neighbour can influence a result.
    for (const Case& c : cases) {
        ChemDoc doc;
        AtomSpec spec;
        spec.name = c.field;
        spec.element = c.element;
        spec.residue = c.residue;
        const auto atoms = ReadAtoms(AtomLine(spec), doc);
        ASSERT_EQ(atoms.size(), 1u) << c.field;
        EXPECT_EQ(atoms[0]->GetLabel(), c.label) << c.field;
        EXPECT_EQ(atoms[0]->GetElementSymbol(), c.symbol) << c.field << "|" << c.element << "|" << c.residue;
    }
}

// Without element columns, the atoms of amino acids, nucleotides and water take the first letter
// of their name after any digit, wherever the name starts: AMBER-style programs write every name
// from column 13. A one-letter element left-justified in column 13 is that element anywhere.
TEST(ImportPDBTest, ElementsOfNamesWithoutElementColumns)
{
    struct Case {
        const char* field;
        const char* residue;
        const char* symbol;
    };
    // The residue settles what the name leaves open: "CA  " is carbon in LEU and calcium in " CA".
    // Outside the known residues, "CL1 " in LIG gives Cl by its two letters, whereas "H12 " and
    // "N1  " have a digit second and give the first letter.
    const Case cases[] = {
        {"HG11", "LEU", "H"}, {"HD21", "LEU", "H"}, {"CA  ", "LEU", "C"}, {"CB  ", "LEU", "C"},
        {"CD1 ", "LEU", "C"}, {"HD11", "LEU", "H"}, {"1HB ", "LEU", "H"}, {" CA ", "LEU", "C"},
        {"C   ", "LEU", "C"}, {"N   ", "LEU", "N"}, {"O   ", "LEU", "O"}, {"OXT ", "LEU", "O"},
        {"H   ", "LEU", "H"}, {"HG  ", "SER", "H"}, {"SD  ", "MET", "S"}, {"CE  ", "MET", "C"},
        {"NE2 ", "HIS", "N"}, {"HE2 ", "HIE", "H"}, {"SG  ", "CYX", "S"}, {"HB3 ", "ACE", "H"},
        {"P   ", "  A", "P"}, {"O5' ", "  G", "O"}, {"H5''", "  C", "H"}, {"C5M ", "THY", "C"},
        {"P   ", " DA", "P"}, {"H2''", " DT", "H"},
        {"O   ", "HOH", "O"}, {"H1  ", "WAT", "H"}, {"OW  ", "WAT", "O"},
        // Other residues: today's reading, and a left-justified one-letter element.
        {"CA  ", " CA", "Ca"}, {"ZN  ", " ZN", "Zn"}, {"CL  ", " CL", "Cl"}, {"FE  ", "HEM", "Fe"},
        {" C1A", "HEM", "C"}, {"C   ", "LIG", "C"}, {"N1  ", "LIG", "N"}, {"CL1 ", "LIG", "Cl"},
        {"H12 ", "LIG", "H"}, {"U   ", "LIG", "U"},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        AtomSpec spec;
        spec.name = c.field;
        spec.residue = c.residue;
        const auto atoms = ReadAtoms(AtomLine(spec), doc);
        ASSERT_EQ(atoms.size(), 1u) << c.field;
        EXPECT_EQ(atoms[0]->GetElementSymbol(), c.symbol) << c.field << "|" << c.residue;
    }
}

// The residues of the force fields' libraries beyond the residue table: caps, protonation
// states, terminal and nucleotide forms, water models and ions read their names' elements
// without element columns, wherever the name starts.
TEST(ImportPDBTest, ForceFieldResiduesWithoutElementColumns)
{
    struct Case {
        const char* field;
        const char* residue; // columns 18-21: a fourth letter fills column 21
        const char* symbol;
    };
    // Some names appear under several residues to show that the residue decides. "CH3 " is carbon
    // in the cap NME but H in LIG, where CH is no symbol and the second letter is used. "C1  " in
    // SOD does not repeat the residue's name, so it is not read as sodium.
    const Case cases[] = {
        // caps
        {"CH3 ", "NME", "C"}, {"HH31", "NME", "H"}, {"C   ", "NME", "C"}, {"H   ", "NME", "H"},
        {"CH3 ", "ACE", "C"}, {"HH33", "ACE", "H"}, {"HN1 ", "NHE", "H"}, {"HN2 ", "NH2", "H"},
        {"CH3 ", "NMA", "C"}, {"HH32", "NMA", "H"}, {"CA  ", "NME", "C"},
        // protonation states and bridges
        {"HD1 ", "HID", "H"}, {"HE2 ", "HIP", "H"}, {"HE2 ", "HSE", "H"}, {"HD2 ", "ASH", "H"},
        {"HE2 ", "GLH", "H"}, {"HZ2 ", "LYN", "H"}, {"HG  ", "CYM", "H"}, {"HH  ", "TYM", "H"},
        {"HD22", "HYP", "H"}, {"HE1 ", "HISE", "H"}, {"HD2 ", "ASPP", "H"},
        // terminal forms and nucleotides
        {"HG11", "NVAL", "H"}, {"HD21", "CLEU", "H"}, {"H5''", "DA5", "H"}, {"HO3'", "RU3", "H"},
        {"H5T ", "DT5", "H"}, {"HO2'", "G5", "H"}, {"H3T ", "C3", "H"}, {"HO5'", "DGN", "H"},
        // water models
        {"OW  ", "SOL", "O"}, {"HW1 ", "SOL", "H"}, {"OH2 ", "TIP3", "O"}, {"H1  ", "TIP3", "H"},
        {"H2  ", "T3P", "H"}, {"HW2 ", "SPC", "H"},
        // ions named as their residue
        {"SOD ", "SOD", "Na"}, {"POT ", "POT", "K"}, {"CLA ", "CLA", "Cl"}, {"CES ", "CES", "Cs"},
        {"CAL ", "CAL", "Ca"}, {"LIT ", "LIT", "Li"}, {"K+  ", "K+", "K"}, {"Na+ ", "Na+", "Na"},
        {"Cl- ", "Cl-", "Cl"}, {"F-  ", "F-", "F"}, {" NA ", "NA", "Na"}, {" CL ", "CL", "Cl"},
        {"MG  ", "MG", "Mg"}, {"ZN  ", "ZN2", "Zn"}, {"IOD ", "IOD", "I"}, {"Br- ", "Br-", "Br"},
        // other names keep the name rule
        {"C1  ", "SOD", "C"}, {"HG21", "LIG", "Hg"}, {"CH3 ", "LIG", "H"},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        // The line is laid out here because a residue name may take four columns. The 12
        // characters in front put the name at columns 13-16, then follow a blank, the residue at
        // 18-21 and the chain in column 22.
        const std::string line = FormatText("ATOM      1 %-4s %-4sA   1       0.000   0.000   0.000  1.00  0.00\n",
                                            c.field, c.residue);
        const auto atoms = ReadAtoms(line, doc);
        ASSERT_EQ(atoms.size(), 1u) << c.field;
        EXPECT_EQ(atoms[0]->GetElementSymbol(), c.symbol) << c.field << "|" << c.residue;
    }
}

// An ACE-ALA-NME peptide with every hydrogen as AMBER-style programs write it (names from
// column 13, no element columns): each atom the element of its name, one chain of 21 bonds.
TEST(ImportPDBTest, CappedPeptideWithoutElementColumns)
{
    ChemDoc doc;
    PlainPDB reader;
    CFile file(std::string(HALCYNE_TESTDATA) + "/pdb/capped_peptide.pdb", CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ASSERT_TRUE(reader.Import(ar, doc.GetTreeRoot()));
    const auto atoms = Below<Atom3d>(*doc.GetTreeRoot());
    ASSERT_EQ(atoms.size(), 22u);
    // Comparing with one letter is enough, because the peptide has no element with a two-letter
    // symbol.
    for (const Atom3d* atom : atoms)
        EXPECT_EQ(atom->GetElementSymbol(), atom->GetLabel().substr(0, 1)) << atom->GetLabel();
    // A molecule without rings has one bond fewer than atoms, so 22 atoms give 21. One more would
    // be a false contact, one fewer a break in the chain.
    EXPECT_EQ(Below<Bond>(*doc.GetTreeRoot()).size(), 21u);
    // Both caps have a CH3, and C, N and O occur twice, each time with the same number of bonds.
    // Names not listed are hydrogens with one bond. The sum agrees: 30 ends at the heavy atoms and
    // 12 at the hydrogens make 42, twice the 21 bonds.
    const std::map<std::string, int> bondsOf = {{"CH3", 4}, {"CA", 4}, {"CB", 4}, {"C", 3}, {"N", 3}, {"O", 1}};
    for (const Atom3d* atom : atoms) {
        const auto found = bondsOf.find(atom->GetLabel());
        EXPECT_EQ(atom->GetNumBonds(), found != bondsOf.end() ? found->second : 1) << atom->GetLabel();
    }
}

// The residue templates hold only names whose first letter is their element, so the first
// letter of a name is what the template gives for it.
TEST(ImportPDBTest, TemplateNamesBeginWithTheirElement)
{
    // The reader's first-letter rule rests on this property of the tables. Each name of each
    // template, for both values of the flag, is written as a one-atom file and read back, so a new
    // template atom that breaks the rule shows up here.
    for (const ResidueTableEntry& row : BuiltInResidueTable()) {
        for (const bool star : {false, true}) {
            for (const TemplateBond& bond : TemplateBondsOf(row.bondTemplate, star)) {
                for (const char* name : {bond.first, bond.second}) {
                    ChemDoc doc;
                    AtomSpec spec;
                    // Four blanks and a cut to four characters put the name at column 13 without a
                    // leading blank. The string is a named variable because c_str is valid only
                    // while it lives, and AtomLine still has to read it.
                    const std::string field = (std::string(name) + "    ").substr(0, 4);
                    spec.name = field.c_str();
                    spec.residue = row.pdbName;
                    const auto atoms = ReadAtoms(AtomLine(spec), doc);
                    ASSERT_EQ(atoms.size(), 1u) << name;
                    EXPECT_EQ(atoms[0]->GetElementSymbol(), std::string(1, name[0])) << row.pdbName << " " << name;
                }
            }
        }
    }
}

// One file, element columns on some lines and blank on others: every atom by its own columns.
TEST(ImportPDBTest, MixedElementColumnsGoByEachAtomsOwn)
{
    // What one ATOM line holds, with the element it must give.
    struct Line {
        const char* field;
        const char* element;
        const char* residue;
        int number;
        const char* symbol;
    };
    // The same name and residue come with and without an element: "HG  " in SER 1 is H when the
    // columns are blank and Hg when they say so. A decision taken once for a file or a residue
    // would get one of the two wrong.
    const Line lines[] = {
        {"HG  ", "", "SER", 1, "H"},   {"HG  ", "HG", "SER", 1, "Hg"}, {"HG  ", "", "LIG", 2, "Hg"},
        {"HG  ", " H", "LIG", 2, "H"}, {"CA  ", "", "LEU", 3, "C"},    {"CA  ", "CA", "LEU", 3, "Ca"},
        {"CA  ", "", " CA", 4, "Ca"},  {"CA  ", " C", " CA", 4, "C"},  {"HG  ", "", "SER", 5, "H"},
        {"C   ", "", "LIG", 6, "C"},   {"C   ", "CL", "LIG", 6, "Cl"},
    };
    std::string text;
    int serial = 0;
    for (const Line& l : lines) {
        AtomSpec spec;
        spec.serial = ++serial;
        spec.name = l.field;
        spec.element = l.element;
        spec.residue = l.residue;
        spec.number = l.number;
        // Three units between neighbours keep the atoms from lying on one spot, even those that
        // share name and residue.
        spec.x = 3.0 * serial;
        text += AtomLine(spec);
    }
    ChemDoc doc;
    const auto atoms = ReadAtoms(text, doc);
    // Equal sizes are required before the loop, which compares by index and relies on atoms
    // keeping the order of their lines.
    ASSERT_EQ(atoms.size(), std::size(lines));
    for (std::size_t i = 0; i < atoms.size(); ++i)
        EXPECT_EQ(atoms[i]->GetElementSymbol(), lines[i].symbol) << i;
}

// An all-atom helix as AMBER-style programs write it (names from column 13, water as WAT, no
// element columns) reads with the elements and bonds of the same atoms in the PDB's own form.
TEST(ImportPDBTest, AmberStyleHelixReadsAsItsStandardForm)
{
    // The document comes from the caller because the returned pointers lead into it; a local one
    // would be gone when the lambda returns.
    const auto read = [](const std::string& name, ChemDoc& doc) {
        ImportPDB reader;
        CFile file(std::string(HALCYNE_TESTDATA) + "/pdb/" + name, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(reader.Import(ar, doc.GetTreeRoot()));
        return Below<Atom3d>(*doc.GetTreeRoot());
    };
    ChemDoc amberDoc, standardDoc;
    const auto amber = read("helix_amber.pdb", amberDoc);
    const auto standard = read("helix_standard.pdb", standardDoc);
    ASSERT_EQ(amber.size(), 172u);
    // The loop walks both lists with one index, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(amber.size(), standard.size());
    std::map<std::string, int> formula;
    for (std::size_t i = 0; i < amber.size(); ++i) {
        EXPECT_EQ(amber[i]->GetLabel(), standard[i]->GetLabel()) << i;
        EXPECT_EQ(amber[i]->GetElementSymbol(), standard[i]->GetElementSymbol()) << amber[i]->GetLabel();
        ++formula[amber[i]->GetElementSymbol()];
    }
    // The counts add up to the 172 atoms. They also catch an error that both files share, which
    // the comparison atom by atom would miss.
    const std::map<std::string, int> expected = {{"C", 48}, {"H", 92}, {"N", 12}, {"O", 19}, {"Ca", 1}};
    EXPECT_EQ(formula, expected);
    const auto bonds = [](const ChemDoc& doc) { return Below<Bond>(*doc.GetTreeRoot()).size(); };
    EXPECT_EQ(bonds(amberDoc), bonds(standardDoc));
    // Three waters bring the 161 to 167, which leaves no bond for the calcium.
    EXPECT_EQ(bonds(amberDoc), 167u); // 161 in the helix, 2 per water
}

// Hybrid-36 goes on where five decimal digits end: after 99999 comes A0000 for 100000, then A0001
// for 100001. With five digits the serial touches both the record name and the next CONECT field,
// so only fixed columns can separate them. Negative serials are kept as they are.
TEST(ImportPDBTest, SerialsComeFromTheirColumnsWithHybrid36)
{
    ChemDoc doc;
    const std::string text =
        "HETATM10001  O   HOH W   1       0.000   0.000   0.000  1.00  0.00           O\n"
        "HETATMA0000  H1  HOH W   1       0.957   0.000   0.000  1.00  0.00           H\n"
        "HETATMA0001  H2  HOH W   1      -0.240   0.927   0.000  1.00  0.00           H\n"
        "ATOM     -3  C   LIG B   2       5.000   5.000   5.000\n"
        "CONECT10001A0000A0001\n";
    const auto atoms = ReadAtoms(text, doc);
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_EQ(atoms[0]->GetID(), 10001);
    EXPECT_EQ(atoms[1]->GetID(), 100000);
    EXPECT_EQ(atoms[2]->GetID(), 100001);
    EXPECT_EQ(atoms[3]->GetID(), -3);
    // Both hydrogens are named by CONECT in the hybrid form, so the same decoding has to apply
    // there as in the atom records.
    EXPECT_EQ(atoms[0]->GetNumBonds(), 2);
}

// The first line has no blank between its coordinates, which only the eight-column fields can
// split. In the free-format line the columns from 31 hold "1.5 2.5 ", which is not one number, so
// its values have to be found by the blanks between them.
TEST(ImportPDBTest, CoordinatesOccupancyAndBComeFromTheirColumns)
{
    ChemDoc doc;
    const std::string text =
        "ATOM      1  CA  ALA A   1    1234.5671234.567-999.999  0.50 12.25           C\n"
        "ATOM      2  CB  ALA A   1       1.000   2.000   3.000\n"            // no occupancy or B
        "ATOM      3  C   ALA A   1       1.0     2.0     3.0  \n"            // blanks inside the fields
        "ATOM      4  O   ALA A   1    1.5 2.5 3.5 0.25 7.0\n"                // free format
        "ATOM      5  N   ALA A   1         nan   2.000   3.000  1.00  0.00\n" // not finite: no atom
        "ATOM      6  N   ALA A   1         1.0\n";                            // too few: no atom
    const auto atoms = ReadAtoms(text, doc);
    // Six lines give four atoms. The two left out stand last, so the indices below match the
    // lines.
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetX(), 1234.567, 1e-3);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetY(), 1234.567, 1e-3);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetZ(), -999.999, 1e-3);
    EXPECT_FLOAT_EQ(atoms[0]->GetOccupancy(), 0.5f);
    EXPECT_FLOAT_EQ(atoms[0]->GetIsotropicDisplacement(), 12.25f);
    // Occupancy 1 and B 0 are the defaults when the line ends after its coordinates.
    EXPECT_FLOAT_EQ(atoms[1]->GetOccupancy(), 1.0f);
    EXPECT_FLOAT_EQ(atoms[1]->GetIsotropicDisplacement(), 0.0f);
    EXPECT_NEAR(atoms[2]->GetXYZ().GetZ(), 3.0, 1e-6);
    EXPECT_NEAR(atoms[3]->GetXYZ().GetX(), 1.5, 1e-6);
    EXPECT_FLOAT_EQ(atoms[3]->GetOccupancy(), 0.25f);
    EXPECT_FLOAT_EQ(atoms[3]->GetIsotropicDisplacement(), 7.0f);
}

// Fields read bit for bit as from_chars reads them, the plain decimals of the fast path and the
// forms it leaves to from_chars alike.
TEST(ImportPDBTest, RealFieldsReadAsFromCharsReadsThem)
{
    // The yardstick: from_chars on the trimmed field, counted as a success only when it uses up
    // the whole text and reports no error.
    const auto reference = [](std::string_view field, double& value) {
        field = pdb::Trim(field);
        // from_chars accepts no plus sign, so one is dropped in front. It stays before a minus,
        // since "+-1" would otherwise pass as -1.
        if (!field.empty() && field.front() == '+' && (field.size() < 2 || field[1] != '-'))
            field.remove_prefix(1);
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        return end != field.data() && end == field.data() + field.size() && ec == std::errc();
    };
    // Picked for the edges: signed zero, a missing digit on either side of the point, 15 and 16
    // digits, exponents, nan and inf, doubled signs or points, blanks and tabs inside or around,
    // and empty fields. Failures have to agree as well as values.
    std::vector<std::string> fields = {"   1.000", "  -0.000", "   0.0  ", "-999.999", "+12.5", "  .5", "  7.",
                                       "12", "-3", "123456789012345", "1234567890123456", "0.1234567890123456",
                                       "1e3", " 1.5e-2", "nan", "-inf", ".", "-", "+-1", "--1", "1.2.3", "1 2", "0x10",
                                       "9999.999", "0.30000000000000004", "  1.5  ", "- 1.5", "1.5 -", "\t1.5", "1.5\t", "",
                                       "        "};
    // The seed is fixed, so a failing field comes up again on the next run.
    std::mt19937 random(86);
    // Thousandths from -9999.999 to 99999.999. Both ends need nine characters, so some fields are
    // wider than the eight columns of a coordinate.
    std::uniform_int_distribution<int> thousandths(-9999999, 99999999);
    for (int k = 0; k < 20000; ++k) {
        char text[32];
        const int v = thousandths(random);
        std::snprintf(text, sizeof text, "%8.3f", v / 1000.0);
        fields.push_back(text);
        // The remainder keeps the sign of v, which gives values from -999.99 to 999.99 with two
        // decimals, the form of occupancies and B values.
        std::snprintf(text, sizeof text, "%6.2f", (v % 100000) / 100.0);
        fields.push_back(text);
    }
    for (const std::string& field : fields) {
        double expected = 0, read = 0;
        const bool expectedOk = reference(field, expected);
        ASSERT_EQ(pdb::ReadWholeReal(field, read), expectedOk) << field;
        // "nan" counts as read, but no bit pattern is fixed for it, so it is left out of the
        // comparison. Refusing such a value is left to the atom reading, as the coordinate test
        // shows.
        if (expectedOk && !std::isnan(expected)) {
            // Comparing bits is stricter than comparing values: -0.0 equals 0.0 as a number, but
            // its sign bit differs.
            ASSERT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(expected)) << field;
        }
    }
}

// The insertion code is appended to the label, GLY27A, while the ID stays the plain number 27. Two
// residues that differ only in that code therefore share an ID.
TEST(ImportPDBTest, ResiduesCarryNameNumberAndInsertionCode)
{
    ChemDoc doc;
    AtomSpec spec;
    spec.residue = "GLY";
    spec.number = 27;
    spec.insertion = 'A';
    ReadAtoms(AtomLine(spec), doc);
    const auto residues = Below<Residue>(*doc.GetTreeRoot());
    ASSERT_EQ(residues.size(), 1u);
    EXPECT_EQ(residues[0]->GetLabel(), "GLY27A");
    EXPECT_EQ(residues[0]->GetID(), 27);
    EXPECT_EQ(residues[0]->GetInsertionCode(), "A");
}

// Four atoms, each its own residue. The first two share chain A, TER separates the third although
// its ID is still A, and B starts the last. Labels therefore do not identify a chain uniquely.
TEST(ImportPDBTest, ChainsStartAtNewIDsAndTerLines)
{
    ChemDoc doc;
    std::string text;
    AtomSpec a;
    a.name = " N  ";
    text += AtomLine(a);
    a.serial = 2;
    a.number = 2;
    text += AtomLine(a);
    text += "TER\n";
    a.serial = 3;
    a.number = 3;
    text += AtomLine(a);  // same ID after TER: a chain of its own
    a.serial = 4;
    a.chain = 'B';
    text += AtomLine(a);
    PlainPDB reader;
    Read(reader, text, doc);
    const auto chains = Below<Chain>(*doc.GetTreeRoot());
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0]->GetLabel(), "A");
    EXPECT_EQ(chains[1]->GetLabel(), "A");
    EXPECT_EQ(chains[2]->GetLabel(), "B");
    EXPECT_EQ(chains[0]->GetNumChildren(), 2);
}

// Neither a change of chain ID nor a TER line may split a run of waters; a residue of another kind
// does. Three waters, one protein atom and one more water therefore make two chains labelled
// "Water".
TEST(ImportPDBTest, WatersFormOneChainPerRunAndKeepTheirHydrogens)
{
    ChemDoc doc;
    std::string text;
    AtomSpec protein;
    text += AtomLine(protein);
    AtomSpec water;
    water.record = "HETATM";
    water.residue = "HOH";
    int serial = 2;
    for (int w = 0; w < 3; ++w) {
        water.chain = w == 2 ? 'B' : 'A';  // chain IDs inside the run do not split it
        water.number = 100 + w;
        // Oxygen comes first in each water and the serials run on from 2, so the nine atoms have
        // serials 2 to 10.
        for (const char* name : {" O  ", " H1 ", " H2 "}) {
            water.serial = serial++;
            water.name = name;
            // Waters stand 3.0 apart in x. The third character of the name is '1' only for " H1 ",
            // which is moved by 0.96.
            water.x = w * 3.0 + (name[2] == '1' ? 0.96 : 0.0);
            text += AtomLine(water);
        }
        if (w == 0)
            text += "TER\n";
    }
    // A protein residue after the waters ends their run.
    text += AtomLine(protein);
    // The other members still hold the values of the last loop pass, so this water is a residue
    // with a single atom.
    water.number = 200;
    text += AtomLine(water);
    PlainPDB reader;
    Read(reader, text, doc);
    std::vector<Chain*> waters;
    for (Chain* chain : Below<Chain>(*doc.GetTreeRoot())) {
        if (chain->GetLabel() == "Water")
            waters.push_back(chain);
    }
    ASSERT_EQ(waters.size(), 2u);
    EXPECT_EQ(waters[0]->GetNumChildren(), 3);
    EXPECT_EQ(Below<Residue>(*waters[0]).size(), 3u);
    // The first water keeps both hydrogens beside its oxygen.
    EXPECT_EQ(Below<Atom3d>(*waters[0]->GetChild(0)).size(), 3u);
    EXPECT_EQ(Below<Residue>(*waters[1]).size(), 1u);
}

// Each MODEL becomes a molecule whose ID is the number in its record. The entry code 1ABC of the
// HEADER line names the first one in lower case.
TEST(ImportPDBTest, ModelsBecomeMoleculesWithTheirNumbers)
{
    ChemDoc doc;
    std::string text = "HEADER    HYDROLASE                               01-JAN-00   1ABC              \n";
    for (int model = 1; model <= 2; ++model) {
        text += FormatText("MODEL        %d\n", model);
        AtomSpec a;
        a.x = model;
        text += AtomLine(a);
        text += "ENDMDL\n";
    }
    PlainPDB reader;
    Read(reader, text, doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetLabel(), "1abc");
    EXPECT_EQ(molecules[0]->GetID(), 1);
    EXPECT_EQ(molecules[1]->GetID(), 2);
}

TEST(ImportPDBTest, TheFileNameNamesTheMolecule)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "pdb1abc.ent";
    // The stream is a temporary that ends with this statement, so the text is on disk before the
    // file is opened for reading.
    std::ofstream(path) << AtomLine({});
    ChemDoc doc;
    {
        // The block ends archive and file before the path is removed, since an open file cannot be
        // deleted on Windows. The document lives outside it and is examined afterwards.
        CFile file(path.string(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        PlainPDB reader;
        reader.Import(ar, doc.GetTreeRoot());
    }
    std::filesystem::remove(path);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 1u);
    // With no HEADER the label comes from the file name: "pdb1abc.ent" loses its "pdb" in front
    // and its extension.
    EXPECT_EQ(molecules[0]->GetLabel(), "1abc");
}

TEST(ImportPDBTest, CrystRecordsMakeCellsAboveTheMolecules)
{
    // What a CRYST1 line must lead to: whether a cell is made, the name of its space group, and
    // whether an error message is left.
    struct Case {
        const char* cryst;
        bool cell;
        const char* group;
        bool message;
    };
    // Blanks in the group are dropped, the number behind it is not part of it, and no group at all
    // means P1. The cube of side 1, a zero angle and a line cut short give no cell and no message.
    // Angles of 10, 10 and 170 do give one: 170 is more than the other two together, so no cell
    // can have them.
    const Case cases[] = {
        {"CRYST1   52.000   58.600   63.400  90.00  90.00  90.00 P 21 21 21    4", true, "P212121", false},
        {"CRYST1   52.000   58.600   63.400  90.00  90.00  90.00 P 21 21 21            ", true, "P212121", false},
        {"CRYST1   10.000   10.000   10.000  90.00  90.00  90.00", true, "P1", false},
        {"CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1", false, "", false},
        {"CRYST1   10.000   10.000   10.000   0.00  90.00  90.00 P 1", false, "", false},
        {"CRYST1   10.000   10.000", false, "", false},
        {"CRYST1   10.000   10.000   10.000  10.00  10.00 170.00 P 1", false, "", true},
        // A group the tables lack would become P 1: no cell and the message instead.
        {"CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 Q 99 99", false, "", true},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        PlainPDB reader;
        // The atom is needed to see the result, since a text without atoms leaves nothing in the
        // tree, not even its cell.
        Read(reader, std::string(c.cryst) + "\n" + AtomLine({}), doc);
        const auto cells = Below<Cell3d>(*doc.GetTreeRoot());
        const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
        ASSERT_EQ(molecules.size(), 1u) << c.cryst;
        EXPECT_EQ(cells.size(), c.cell ? 1u : 0u) << c.cryst;
        if (c.cell) {
            // A cell is inserted above the molecule, so the molecule's parent shows whether there
            // is one.
            EXPECT_EQ(molecules[0]->GetParent(), cells[0]);
            ASSERT_NE(cells[0]->GetSymmetry(), nullptr);
            EXPECT_EQ(cells[0]->GetSymmetry()->GetName(), c.group);
        } else {
            EXPECT_EQ(molecules[0]->GetParent(), doc.GetTreeRoot()) << c.cryst;
        }
        EXPECT_EQ(reader.GetErrorMessage(), c.message ? "Unrecognizable CRYST1 record." : "") << c.cryst;
    }
}

// The CRYST1 line would make a cell if there were an atom. Without one nothing may stay under the
// root, yet the import counts as a success.
TEST(ImportPDBTest, ATextWithoutAtomsLeavesNothing)
{
    ChemDoc doc;
    PlainPDB reader;
    EXPECT_TRUE(Read(reader, "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\nEND\n", doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 0);
}

TEST(ImportPDBTest, AlternateLocationsBecomeAConformation)
{
    // Builds residue 1 with an N and two locations of its CA, at x 1 and at x 2 with occupancy
    // 0.4, followed by residue 2. The arguments are the two location marks, so the same text
    // serves for A/B and B/C.
    const auto text = [](char first, char second) {
        std::string out;
        AtomSpec a;
        a.name = " N  ";
        out += AtomLine(a);
        a.serial = 2;
        a.name = " CA ";
        a.alt = first;
        a.x = 1;
        out += AtomLine(a);
        a.serial = 3;
        a.alt = second;
        a.x = 2;
        a.occupancy = 0.4;
        out += AtomLine(a);
        AtomSpec next;
        next.serial = 4;
        next.number = 2;
        out += AtomLine(next);
        return out;
    };
    {
        ChemDoc doc;
        PlainPDB reader;
        // Alternate locations are read only on request; the blocks further down leave this off.
        reader.SetReadAltLocations(true);
        Read(reader, text('A', 'B'), doc);
        const auto residues = Below<Residue>(*doc.GetTreeRoot());
        ASSERT_EQ(residues.size(), 2u);
        const auto atoms = Below<Atom3d>(*residues[0]);
        // Two atoms, not three: the second location is stored in the conformation and does not
        // become an atom.
        ASSERT_EQ(atoms.size(), 2u);
        EXPECT_NEAR(atoms[1]->GetXYZ().GetX(), 1.0, 1e-6);
        const auto conformations = Below<Conformation>(*residues[0]);
        ASSERT_EQ(conformations.size(), 1u);
        EXPECT_EQ(conformations[0]->GetLabel(), "Conformation B");
        // A conformation is asked by the atom of the first location, so that atom stands for both
        // places: 1.0 in the atom itself, 2.0 here.
        EXPECT_NEAR(conformations[0]->GetPosition(atoms[1]).GetX(), 2.0, 1e-6);
        EXPECT_NEAR(conformations[0]->GetOccupancy(atoms[1]), 0.4, 1e-6);
        // The N has one location only, yet the conformation still answers for it, with occupancy
        // 1.
        EXPECT_NEAR(conformations[0]->GetOccupancy(atoms[0]), 1.0, 1e-6);
    }
    {
        // Off: the atoms keep the first location and the tree has no conformation.
        ChemDoc doc;
        PlainPDB reader;
        Read(reader, text('A', 'B'), doc);
        EXPECT_EQ(Below<Conformation>(*doc.GetTreeRoot()).size(), 0u);
        EXPECT_EQ(Below<Atom3d>(*doc.GetTreeRoot()).size(), 3u);
    }
    {
        // A file whose first location is B loses no atom.
        ChemDoc doc;
        // The location to keep is the first one met, not the one marked A. Looking for A would
        // drop the CA altogether.
        PlainPDB reader;
        Read(reader, text('B', 'C'), doc);
        const auto atoms = Below<Atom3d>(*doc.GetTreeRoot());
        ASSERT_EQ(atoms.size(), 3u);
        EXPECT_EQ(atoms[1]->GetLabel(), "CA");
        EXPECT_NEAR(atoms[1]->GetXYZ().GetX(), 1.0, 1e-6);
    }
}

// Residues ALA10..LEU21 of chains A and B, one CA each, 3.8 apart.
std::string TwoChains()
{
    std::string text;
    const char* names[] = {"ALA", "GLY", "LEU"};
    int serial = 1;
    for (const char chain : {'A', 'B'}) {
        for (int number = 10; number <= 21; ++number) {
            AtomSpec a;
            a.serial = serial++;
            a.chain = chain;
            a.number = number;
            // Ranges in the tests name ALA 12 and LEU 20, so those two are set by hand. The others
            // follow the remainder by three: 10 is GLY, 11 LEU, 21 ALA.
            a.residue = number == 12 ? "ALA" : number == 20 ? "LEU" : names[number % 3];
            a.x = number * 3.8;
            // The chains lie 20 apart in y, far beyond any bond, and TER closes each of them.
            a.y = chain == 'A' ? 0 : 20;
            a.element = " C";
            text += AtomLine(a);
        }
        text += "TER\n";
    }
    return text;
}

// One value per amino acid in chain order. The tests below expect 0 outside all ranges, 1 for
// helix, 2 for sheet and 3 for turn.
std::vector<int> Environments(const Object& chain)
{
    std::vector<int> values;
    for (AminoAcid* residue : Below<AminoAcid>(chain))
        values.push_back(residue->GetEnvironment());
    return values;
}

TEST(ImportPDBTest, HelixSheetAndTurnRecordsMarkTheirRanges)
{
    // The preference set in the loop is static on Importer, so the guard is taken before the first
    // change.
    OptionsGuard guard;
    // One record with the preference to read it under, the environments expected in both chains,
    // and whether chain A counts as having secondary structure.
    struct Case {
        const char* record;
        bool readPreference;
        std::vector<int> chainA;
        std::vector<int> chainB;
        bool flagA;
    };
    const std::vector<int> none(12, 0);
    // Index i is residue 10 + i. The range 12 to 20 includes both ends, so it covers indices 2 to
    // 10, nine residues.
    const std::vector<int> helixA = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    // The first two cases differ only in the preference: the residues are marked in both, but the
    // chain's flag needs it on. In the last case no residue is numbered 99, and a range without a
    // start marks nothing, though its end exists.
    const Case cases[] = {
        {"HELIX    1   1 ALA A   12  LEU A   20  1                                   9", true, helixA, none, true},
        {"HELIX    1   1 ALA A   12  LEU A   20  1                                   9", false, helixA, none, false},
        // No start chain: the first match in the whole target (chain A).
        {"HELIX    1   1 ALA     12  LEU     20  1", true, helixA, none, true},
        {"HELIX    1   1 ALA B   12  LEU B   20  1", true, none, helixA, false},
        {"SHEET    1   A 2 ALA A  12  LEU A  20  0          ", true, {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0}, none, true},
        // Blank start chain with a non-blank column 50: nothing.
        {"SHEET    1   A 2 ALA    12  LEU    20  0         X                      ", true, none, none, false},
        {"TURN     1  T1 ALA A  12     LEU A  20", true, {0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}, none, true},
        {"HELIX    1   1 ALA A   99  LEU A   20  1", true, none, none, false},
    };
    for (const Case& c : cases) {
        Importer::SetReadSecondaryStructure(c.readPreference);
        ChemDoc doc;
        PlainPDB reader;
        // The record comes before the atoms, so the reader has to hold the range until the
        // residues exist.
        Read(reader, std::string(c.record) + "\n" + TwoChains(), doc);
        // This holds for ranges that match nothing as well: it tells that records were present,
        // not that they took effect.
        EXPECT_TRUE(reader.PDBHasSecondaryStructureRecords());
        const auto chains = Below<AminoAcidChain>(*doc.GetTreeRoot());
        ASSERT_EQ(chains.size(), 2u) << c.record;
        EXPECT_EQ(Environments(*chains[0]), c.chainA) << c.record;
        EXPECT_EQ(Environments(*chains[1]), c.chainB) << c.record;
        EXPECT_EQ(chains[0]->HasSecondaryStructure(), c.flagA) << c.record;
    }
}

TEST(ImportPDBTest, RangesAreMatchedWithoutInsertionCodes)
{
    // Residue 12 carries the insertion code A: its label ALA12A is not the range's ALA12.
    std::string text = "HELIX    1   1 ALA A   12  LEU A   20  1\n";
    const char* names[] = {"ALA", "GLY", "LEU"};
    for (int k = 0; k < 9; ++k) {
        // Nine residues numbered 12 to 20. The first is ALA with insertion code A and the last
        // LEU, so only that code keeps the range from matching.
        AtomSpec a;
        a.serial = k + 1;
        a.number = 12 + k;
        a.residue = k == 0 ? "ALA" : k == 8 ? "LEU" : names[k % 3];
        a.insertion = k == 0 ? 'A' : ' ';
        a.x = 3.8 * k;
        text += AtomLine(a);
    }
    ChemDoc doc;
    PlainPDB reader;
    Read(reader, text, doc);
    const auto chains = Below<AminoAcidChain>(*doc.GetTreeRoot());
    ASSERT_EQ(chains.size(), 1u);
    // A start that is not found cancels the whole range, even though its end, LEU 20, is there.
    EXPECT_EQ(Environments(*chains[0]), std::vector<int>(9, 0));
}

// The HEADER's code goes to the first model alone; the second must not inherit it and ends with an
// empty label.
TEST(ImportPDBTest, LaterModelsTakeTheFileNameOnly)
{
    ChemDoc doc;
    std::string text = "HEADER    HYDROLASE                               01-JAN-00   1ABC              \n";
    for (int model = 1; model <= 2; ++model)
        text += FormatText("MODEL        %d\n", model) + AtomLine({}) + "ENDMDL\n";
    PlainPDB reader;
    Read(reader, text, doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetLabel(), "1abc");
    EXPECT_EQ(molecules[1]->GetLabel(), "");
}

// One residue outside the table does not decide the kind of a chain: the two amino acids after MSE
// still make it an amino acid chain, with MSE as a member. The heme chain stays a general one.
TEST(ImportPDBTest, ChainKindsFollowTheirResiduesInPlace)
{
    ChemDoc doc;
    std::string text;
    const char* residues[] = {"MSE", "ALA", "GLY"};  // starts with a residue the table lacks
    for (int k = 0; k < 3; ++k) {
        AtomSpec a;
        a.serial = k + 1;
        a.residue = residues[k];
        a.number = k + 1;
        a.x = 3.8 * k;
        text += AtomLine(a);
    }
    text += "TER\n";
    AtomSpec ligand;
    ligand.record = "HETATM";
    ligand.residue = "HEM";
    ligand.chain = 'B';
    ligand.name = "FE  ";
    ligand.serial = 9;
    ligand.x = 30;
    text += AtomLine(ligand);
    PlainPDB reader;
    Read(reader, text, doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 1u);
    const Molecule& molecule = *molecules[0];
    // Order matters below: the sequence is child 0, chain A child 1 and the ligand's chain child
    // 2. Turning a chain into another kind must not move it.
    ASSERT_EQ(molecule.GetNumChildren(), 3);
    EXPECT_TRUE(molecule.GetChild(0)->IsA(ProteinSequence::classType));
    ASSERT_TRUE(molecule.GetChild(1)->IsA(AminoAcidChain::classType));
    EXPECT_EQ(molecule.GetChild(1)->GetLabel(), "A");
    EXPECT_EQ(molecule.GetChild(1)->GetNumChildren(), 3);
    EXPECT_EQ(molecule.GetChild(1)->GetChild(0)->GetLabel(), "MSE1");
    EXPECT_FALSE(molecule.GetChild(2)->IsA(AminoAcidChain::classType));
}

// The molecule stays, but with no amino acid in it no ProteinSequence may be left below it.
TEST(ImportPDBTest, AMoleculeOfLigandsAndWatersLosesItsSequence)
{
    ChemDoc doc;
    AtomSpec water;
    water.record = "HETATM";
    water.residue = "HOH";
    water.name = " O  ";
    PlainPDB reader;
    Read(reader, AtomLine(water), doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 1u);
    EXPECT_EQ(Below<ProteinSequence>(*molecules[0]).size(), 0u);
}

TEST(ImportPDBTest, ConectBondsOnlyWithinBondingDistance)
{
    ChemDoc doc;
    std::string text;
    // Seen from the first atom, three partners are 1.5 away (the fourth atom lies along y) and the
    // last is 9 away. CONECT names all four, but the far one must not be bonded.
    const double xs[] = {0, 1.5, -1.5, 0, 9};
    for (int k = 0; k < 5; ++k) {
        AtomSpec a;
        a.record = "HETATM";
        a.residue = "LIG";
        a.serial = k + 1;
        a.name = k == 0 ? " C1 " : " C2 ";
        a.x = xs[k];
        a.y = k == 3 ? 1.5 : 0;
        a.element = " C";
        text += AtomLine(a);
    }
    text += "CONECT    1    2    3    4    5\n";
    PlainPDB reader;
    Read(reader, text, doc);
    const auto atoms = Below<Atom3d>(*doc.GetTreeRoot());
    ASSERT_EQ(atoms.size(), 5u);
    // Three of the four partners named become bonds.
    EXPECT_EQ(atoms[0]->GetNumBonds(), 3);
    EXPECT_EQ(atoms[4]->GetNumBonds(), 0);
}

// A ligand entry: serial 1 and 2 carbons 1.5 apart, serial 3 an oxygen (when three) 1.2 from
// carbon 1 in z; placed at the offset, with CONECT records of its own serials.
std::string LigandEntry(int atoms, double x, double y, double z, const std::string& conect)
{
    std::string text;
    // The table has three rows, so atoms may be at most 3. The oxygen is written last and drops
    // out when it is 2.
    const double at[3][3] = {{0, 0, 0}, {1.5, 0, 0}, {0, 0, -1.2}};
    for (int k = 0; k < atoms; ++k) {
        AtomSpec a;
        a.record = "HETATM";
        a.residue = "LIG";
        // Serials start at 1 in each entry, so entries joined into one text repeat them. A CONECT
        // record is then unique only within its own entry.
        a.serial = k + 1;
        a.name = k == 2 ? " O3 " : k == 0 ? " C1 " : " C2 ";
        a.element = k == 2 ? " O" : " C";
        a.x = x + at[k][0];
        a.y = y + at[k][1];
        a.z = z + at[k][2];
        text += AtomLine(a);
    }
    return text + conect;
}

// Entries ended by END, as docking programs write one per pose, are molecules of their own,
// each bonded within itself; a CONECT record names its own entry's atoms even where a serial
// of an earlier entry is missing from it.
TEST(ImportPDBTest, ConcatenatedEntriesAreSeparateMolecules)
{
    // Entry 2's carbon 1 lies 1.2 below entry 1's oxygen, and entry 2 names serial 3, which
    // only entry 1 has.
    const std::string first = LigandEntry(3, 0, 0, 0, "CONECT    1    2    3\n") + "END\n";
    const std::string second = LigandEntry(2, 0, 0, -2.4, "CONECT    1    2    3\n") + "END\n";
    ChemDoc doc;
    PlainPDB reader;
    Read(reader, first + second, doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 2u);
    ASSERT_EQ(Below<Atom3d>(*molecules[0]).size(), 3u);
    ASSERT_EQ(Below<Atom3d>(*molecules[1]).size(), 2u);
    for (const Atom3d* atom : Below<Atom3d>(*molecules[1]))
        EXPECT_EQ(atom->GetNumBonds(), 1) << atom->GetLabel();
    // A serial looked up across entries would bond carbon 1 of entry 2 to the oxygen of entry 1
    // and give a fourth bond.
    EXPECT_EQ(Below<Bond>(*doc.GetTreeRoot()).size(), 3u) << "C1-C2 and C1-O3 of entry 1, C1-C2 of entry 2";

    // Ten copies on one spot: each copy's own two bonds, none of zero length, none between.
    std::string copies;
    // CONECT names both bonds from either end here, and each must still be made once: two per
    // copy, twenty in all.
    for (int k = 0; k < 10; ++k)
        copies += LigandEntry(3, 0, 0, 0, "CONECT    1    2    3\nCONECT    2    1\nCONECT    3    1\n") + "END\n";
    ChemDoc spot;
    // The reader has already imported another text, so serials, atoms and molecules of that run
    // must not show up in this one.
    Read(reader, copies, spot);
    const auto spotMolecules = Below<Molecule>(*spot.GetTreeRoot());
    ASSERT_EQ(spotMolecules.size(), 10u);
    for (const Molecule* molecule : spotMolecules) {
        EXPECT_EQ(Below<Atom3d>(*molecule).size(), 3u);
        // Equivalent atoms of the ten copies coincide, so a search by distance across molecules
        // would find many more bonds than these two.
        EXPECT_EQ(Below<Bond>(*molecule).size(), 2u);
    }
    EXPECT_EQ(Below<Bond>(*spot.GetTreeRoot()).size(), 20u);
}

// END only ends an entry that has atoms and is followed by more: at the end, twice in a row or
// before any atom it changes nothing; a MODEL after it starts the next molecule itself.
TEST(ImportPDBTest, EndStartsAMoleculeOnlyBeforeMoreAtoms)
{
    const std::string a = LigandEntry(2, 0, 0, 0, "");
    // Shifted by 5 in y, the second entry has a text of its own. The search for b below depends on
    // that.
    const std::string b = LigandEntry(2, 0, 5, 0, "");
    struct Case {
        std::string text;
        std::size_t molecules;
    };
    // ENDMDL and ENDROOT begin with END but do not end an entry, so both leave one molecule; "END"
    // followed by blanks does end it. A REMARK between END and the next atom does not prevent the
    // second molecule.
    const Case cases[] = {
        {a, 1},
        {a + "END\n", 1},
        {a + "END\nEND\n", 1},
        {"END\n" + a, 1},
        {a + "ENDMDL\n" + b, 1},
        {a + "ENDROOT\n" + b, 1},
        {a + "END\n" + b, 2},
        {a + "END\nEND\n" + b + "END\n", 2},
        {a + "END\nREMARK  pose 2\n" + b, 2},
        {a + "END   \n" + b, 2},
        {"MODEL        1\n" + a + "ENDMDL\nEND\nMODEL        2\n" + b + "ENDMDL\nEND\n", 2},
        {"MODEL        1\n" + a + "ENDMDL\nMODEL        2\n" + b + "ENDMDL\nEND\n", 2},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        PlainPDB reader;
        Read(reader, c.text, doc);
        const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
        EXPECT_EQ(molecules.size(), c.molecules) << c.text;
        // A text that contains b has both ligands and so four atoms; otherwise it has the two of
        // a. None may be lost, however the molecules are divided.
        EXPECT_EQ(Below<Atom3d>(*doc.GetTreeRoot()).size(), c.text.find(b) == std::string::npos ? 2u : 4u) << c.text;
        // An END or MODEL handled twice would show up as a molecule without atoms.
        for (const Molecule* molecule : molecules)
            EXPECT_FALSE(Below<Atom3d>(*molecule).empty()) << c.text;
    }

    // A HEADER after END names the next entry's molecule.
    ChemDoc doc;
    PlainPDB reader;
    // The second code must not rename the first molecule, which is complete by then.
    Read(reader, "HEADER    LIGAND                                  01-JAN-00   1ABC\n" + a + "END\n" +
                     "HEADER    LIGAND                                  01-JAN-00   2XYZ\n" + b, doc);
    const auto molecules = Below<Molecule>(*doc.GetTreeRoot());
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetLabel(), "1abc");
    EXPECT_EQ(molecules[1]->GetLabel(), "2xyz");
}

// SEQRES chain A MET ALA GLY SER; coordinates hold ALA 2 and SER 4 of A.
TEST(ImportPDBTest, SeqresFillsTheGapsOfItsOwnChain)
{
    // The SEQRES text, the residues with coordinates, the labels expected after filling, and
    // whether a ligand chain comes before chain A.
    struct Case {
        std::string seqres;
        std::vector<std::pair<const char*, int>> residues;  // chain A
        std::vector<std::string> expected;
        bool ligandFirst;
    };
    // A residue filled in is numbered by its place in the sequence, not by its neighbours. In the
    // second case SER is third in the sequence and becomes SER3, although it stands between GLY6
    // and THR8.
    const Case cases[] = {
        {"SEQRES   1 A    4  MET ALA GLY SER\n", {{"ALA", 2}, {"SER", 4}}, {"MET1", "ALA2", "GLY3", "SER4"}, false},
        {"SEQRES   1 A    4  ALA GLY SER THR\n", {{"ALA", 5}, {"GLY", 6}, {"THR", 8}}, {"ALA5", "GLY6", "SER3", "THR8"}, false},
        // Residues past the sequence's end follow in their order.
        {"SEQRES   1 A    2  MET ALA\n", {{"ALA", 2}, {"GLY", 3}, {"SER", 4}}, {"MET1", "ALA2", "GLY3", "SER4"}, false},
        // A ligand chain standing first consumes nothing of chain A.
        {"SEQRES   1 A    4  MET ALA GLY SER\n", {{"ALA", 2}, {"SER", 4}}, {"MET1", "ALA2", "GLY3", "SER4"}, true},
    };
    for (const Case& c : cases) {
        std::string text = c.seqres;
        int serial = 1;
        // The ligand chain L has no SEQRES record. If it used up places of the sequence, chain A
        // would be filled from the wrong position.
        if (c.ligandFirst) {
            AtomSpec ligand;
            ligand.record = "HETATM";
            ligand.residue = "NAG";
            ligand.chain = 'L';
            ligand.x = 50;
            ligand.serial = serial++;
            text += AtomLine(ligand);
        }
        for (const auto& [name, number] : c.residues) {
            AtomSpec a;
            a.residue = name;
            a.number = number;
            a.serial = serial++;
            a.x = 3.8 * number;
            text += AtomLine(a);
        }
        ChemDoc doc;
        PlainPDB reader;
        // SEQRES records are used only on request.
        reader.SetReadSeqresRecords(true);
        Read(reader, text, doc);
        const Chain* chainA = nullptr;
        // Chains are searched by label, since a ligand chain may come before chain A.
        for (Chain* chain : Below<Chain>(*doc.GetTreeRoot())) {
            if (chain->GetLabel() == "A")
                chainA = chain;
        }
        ASSERT_NE(chainA, nullptr);
        std::vector<std::string> labels;
        for (Residue* residue : Below<Residue>(*chainA))
            labels.push_back(residue->GetLabel());
        EXPECT_EQ(labels, c.expected) << c.seqres;
        // Residues added from the sequence have no atoms, so the atom count remains that of the
        // coordinate lines, one per residue.
        EXPECT_EQ(Below<Atom3d>(*chainA).size(), c.residues.size());
    }
}

// The sequence alone must not create a molecule, even with the option on; there is no chain to
// fill. The import still succeeds.
TEST(ImportPDBTest, SeqresWithoutAtomsDoesNothing)
{
    ChemDoc doc;
    PlainPDB reader;
    reader.SetReadSeqresRecords(true);
    EXPECT_TRUE(Read(reader, "SEQRES   1 A    4  MET ALA GLY SER\n", doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 0);
}

// A line with each text placed from its 1-based column.
std::string Placed(const std::vector<std::pair<std::size_t, std::string>>& pieces)
{
    // Columns count from 1, so 0 is not allowed: column - 1 would wrap and replace would throw.
    // Pieces overwrite what is there, and later ones win where they overlap.
    std::string line(80, ' ');
    for (const auto& [column, text] : pieces)
        line.replace(column - 1, text.size(), text);
    return line + "\n";
}

TEST(ImportPDBTest, OptionalRecordsBecomeNamedGroups)
{
    // The SSBOND record names CYS 99, which has no coordinates, so its group ends up with one
    // member.
    std::string text =
        "SITE     1 AC1  3 HIS A  10  GLY A  11  ALA A  12                               \n"
        "SITE     1 AC2  2 LEU A  13  ALA A  14                                          \n"
        "SSBOND   1 HIS A   10    CYS A   99                                             \n"
        "CISPEP   1 GLY A   11    ALA A   12          0        -2.34                     \n";
    // Atom slots at their columns; the first HYDBND line has a blank column 31, so its third
    // slot is not read.
    text += Placed({{1, "SLTBRG"}, {13, " CA  HIS A  10"}, {43, " CA  GLY A  11"}});
    text += Placed({{1, "HYDBND"}, {13, " CA  HIS A  10"}, {29, "CA   GLY A  11"}, {45, " CA  ALA A  12"}});
    text += Placed({{1, "HYDBND"}, {13, " CA  HIS A  10"}, {29, " CA  GLY A  11"}, {45, " CA  LEU A  13"}});
    // The residues 10 to 14 the records refer to, one atom each, so a group of residues and a
    // group of atoms can be told apart by name and size only.
    const char* names[] = {"HIS", "GLY", "ALA", "LEU", "ALA"};
    for (int k = 0; k < 5; ++k) {
        AtomSpec a;
        a.serial = k + 1;
        a.residue = names[k];
        a.number = 10 + k;
        a.x = 3.8 * k;
        text += AtomLine(a);
    }
    ChemDoc doc;
    PlainPDB reader;
    // Each kind of group has a switch of its own, and all five are turned on here.
    reader.SetCollectSITEs(true);
    reader.SetCollectSSBONDs(true);
    reader.SetCollectCISPEPs(true);
    reader.SetCollectSLTBRGs(true);
    reader.SetCollectHYDBNDs(true);
    Read(reader, text, doc);
    std::map<std::string, int> sizes;
    // The map is keyed by label and the comparison covers all of it, so an extra or misnamed group
    // fails as surely as a wrong size.
    for (NamedCollection* group : Below<NamedCollection>(*doc.GetTreeRoot()))
        sizes[group->GetLabel()] = group->GetSize();
    // Each site has its own group with its name in the label. The hydrogen bonds count three
    // atoms: HIS 10 and GLY 11, named by both lines but counted once, and LEU 13 from the second
    // line. ALA 12 stands in the slot that is not read.
    const std::map<std::string, int> expected = {
        {"Active Site AC1", 3},     {"Active Site AC2", 2},    {"Disulfide Residues", 1},
        {"Cis-peptide Residues", 2}, {"Salt Bridge Atoms", 2}, {"Hydrogen Bond Atoms", 3},
    };
    EXPECT_EQ(sizes, expected);
}

TEST(ImportPDBTest, HetatmsGatherInACollectionWhenAsked)
{
    AtomSpec ligand;
    ligand.record = "HETATM";
    ligand.residue = "LIG";
    // One ATOM and one HETATM line, so a size of 1 shows that ordinary atoms stay out of the
    // group.
    const std::string text = AtomLine({}) + AtomLine(ligand);
    for (const bool on : {false, true}) {
        ChemDoc doc;
        PlainPDB reader;
        reader.SetCollectHETATMs(on);
        Read(reader, text, doc);
        const auto groups = Below<NamedCollection>(*doc.GetTreeRoot());
        // With the option off there must be no group at all, not an empty one.
        ASSERT_EQ(groups.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_EQ(groups[0]->GetLabel(), "Hetatm");
            EXPECT_EQ(groups[0]->GetSize(), 1);
        }
    }
}

// HEADER and TITLE lines are kept along with REMARK, in file order and without their line ends;
// atom lines are not.
TEST(ImportPDBTest, RemarksAreKeptWhenAsked)
{
    ChemDoc doc;
    PlainPDB reader;
    reader.SetParseRemarks(true);
    Read(reader, "HEADER    TEST\nREMARK   2 RESOLUTION.\nTITLE     T\n" + AtomLine({}), doc);
    std::vector<std::string> remarks;
    reader.GetRemarks(remarks);
    EXPECT_EQ(remarks, (std::vector<std::string>{"HEADER    TEST", "REMARK   2 RESOLUTION.", "TITLE     T"}));
}

// One option is left alone to show that the copy takes over what was set and does not simply turn
// everything on.
TEST(ImportPDBTest, CopyKeepsTheOptions)
{
    ImportPDB reader;
    reader.SetReadSeqresRecords(true);
    reader.SetCollectHYDBNDs(true);
    const auto copy = reader.Copy();
    // The cast is unchecked and relies on Copy making an ImportPDB. The reference is valid as long
    // as copy holds the object.
    const auto& pdb = static_cast<const ImportPDB&>(*copy);
    EXPECT_TRUE(pdb.GetReadSeqresRecords());
    EXPECT_TRUE(pdb.GetCollectHYDBNDs());
    EXPECT_FALSE(pdb.GetCollectSITEs());
    std::vector<std::string> types;
    pdb.AppendFileTypeFilter(types);
    EXPECT_EQ(types, (std::vector<std::string>{"pdb", "ent"}));
    EXPECT_TRUE(pdb.IsFileType("ent"));
    // Types are compared with case: "PDB" does not match "pdb".
    EXPECT_FALSE(pdb.IsFileType("PDB"));
}

} // namespace
